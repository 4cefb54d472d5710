// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace vortan {

// The instruction sets the transforms' byte loops are built for. Every path gives the same bytes;
// a path may only run where IsCodePathSupported says the CPU has it. BestCodePath is the fastest
// such path, chosen once per process.
enum class CodePath
{
    Portable, // the compiler's baseline for the target (SSE2 on x86-64)
    Avx2,
};

bool IsCodePathSupported(CodePath path);
CodePath BestCodePath();

// The loops the block operations are made of, all over the first `count` bytes of `block`, built
// for one code path. Without side tables or state: the callers work out where a block starts.
struct BlockLoops
{
    void (*xorConstant)(std::uint8_t* block, std::size_t count, std::uint8_t mask);
    void (*addConstant)(std::uint8_t* block, std::size_t count, std::uint8_t addend);
    void (*xorStream)(std::uint8_t* block, std::size_t count, const std::uint8_t* stream);
    // block[i] += base[i] + factor[i] * n, or -= for subtractLinear, with n = i + 1 modulo 256.
    void (*addLinear)(std::uint8_t* block, std::size_t count, const std::uint8_t* base, const std::uint8_t* factor);
    void (*subtractLinear)(std::uint8_t* block, std::size_t count, const std::uint8_t* base,
                           const std::uint8_t* factor);
};

// The loops of `path`, which must be supported.
const BlockLoops& LoopsFor(CodePath path);

} // namespace vortan
