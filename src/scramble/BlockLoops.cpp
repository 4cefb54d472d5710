// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockLoops.h"

#include <cassert>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// The loops are written plainly for the optimizer to vectorize; each path compiles the same
// bodies, inlined, for its own instruction set.
#if defined(__x86_64__) && defined(__GNUC__)
#define VORTAN_HAS_AVX2_PATH 1
// Lets the compiler use AVX2 in the marked functions alone. The rest of the file keeps the
// baseline, so the path can be chosen on a CPU without AVX2.
#define VORTAN_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define VORTAN_HAS_AVX2_PATH 0
#endif
// Inlining is forced because a body compiled on its own would be built for the baseline, even when
// called from an AVX2 function.
#define VORTAN_ALWAYS_INLINE inline __attribute__((always_inline))

namespace vortan {

namespace {

// Runs the byte loops of a block, each from one inlined body wrapped for the portable path and,
// where it is built, for AVX2. The AVX2 linear loops differ: they are written by hand and use the
// shared bodies for the last bytes only. Each path gathers its functions in a constant table,
// which LoopsFor hands out once a path is chosen, with BestCodePath or after asking
// IsCodePathSupported.
VORTAN_ALWAYS_INLINE void XorConstantBody(std::uint8_t* block, std::size_t count, std::uint8_t mask)
{
    for (std::size_t i = 0; i < count; ++i) {
        block[i] ^= mask;
    }
}

VORTAN_ALWAYS_INLINE void AddConstantBody(std::uint8_t* block, std::size_t count, std::uint8_t addend)
{
    for (std::size_t i = 0; i < count; ++i) {
        // The sum is an int and the cast keeps its low byte: 250 + 59 = 309 gives 53. Adding 256 -
        // a therefore takes a away again.
        block[i] = static_cast<std::uint8_t>(block[i] + addend);
    }
}

VORTAN_ALWAYS_INLINE void XorStreamBody(std::uint8_t* block, std::size_t count, const std::uint8_t* stream)
{
    for (std::size_t i = 0; i < count; ++i) {
        block[i] ^= stream[i];
    }
}

// n is a byte and goes from 255 to 0. Only the low byte of the int result counts: block 10, base
// 5, factor 200 and n = 3 give 615, stored as 103.
VORTAN_ALWAYS_INLINE void AddLinearBody(std::uint8_t* block, std::size_t count, const std::uint8_t* base,
                                        const std::uint8_t* factor, std::uint8_t n = 1)
{
    for (std::size_t i = 0; i < count; ++i, ++n) {
        block[i] = static_cast<std::uint8_t>(block[i] + base[i] + factor[i] * n);
    }
}

// Undoes AddLinearBody when base, factor and the first n are the same: 103 - 5 - 600 = -502,
// stored as 10.
VORTAN_ALWAYS_INLINE void SubtractLinearBody(std::uint8_t* block, std::size_t count, const std::uint8_t* base,
                                             const std::uint8_t* factor, std::uint8_t n = 1)
{
    for (std::size_t i = 0; i < count; ++i, ++n) {
        block[i] = static_cast<std::uint8_t>(block[i] - base[i] - factor[i] * n);
    }
}

namespace portable {

void XorConstant(std::uint8_t* block, std::size_t count, std::uint8_t mask)
{
    XorConstantBody(block, count, mask);
}

void AddConstant(std::uint8_t* block, std::size_t count, std::uint8_t addend)
{
    AddConstantBody(block, count, addend);
}

void XorStream(std::uint8_t* block, std::size_t count, const std::uint8_t* stream)
{
    XorStreamBody(block, count, stream);
}

void AddLinear(std::uint8_t* block, std::size_t count, const std::uint8_t* base, const std::uint8_t* factor)
{
    AddLinearBody(block, count, base, factor);
}

void SubtractLinear(std::uint8_t* block, std::size_t count, const std::uint8_t* base, const std::uint8_t* factor)
{
    SubtractLinearBody(block, count, base, factor);
}

// The order must be that of the fields in BlockLoops. AddLinear and SubtractLinear have the same
// signature, so swapping them would still compile.
constexpr BlockLoops Loops = {XorConstant, AddConstant, XorStream, AddLinear, SubtractLinear};

} // namespace portable

#if VORTAN_HAS_AVX2_PATH
namespace avx2 {

VORTAN_TARGET_AVX2 void XorConstant(std::uint8_t* block, std::size_t count, std::uint8_t mask)
{
    XorConstantBody(block, count, mask);
}

VORTAN_TARGET_AVX2 void AddConstant(std::uint8_t* block, std::size_t count, std::uint8_t addend)
{
    AddConstantBody(block, count, addend);
}

VORTAN_TARGET_AVX2 void XorStream(std::uint8_t* block, std::size_t count, const std::uint8_t* stream)
{
    XorStreamBody(block, count, stream);
}

// AVX2 has no 8-bit multiply. Within each 16-bit lane, f * n keeps the even byte's product in
// its low byte, and (f >> 8) * (n & 0xFF00) the odd byte's in its high byte: two multiplies for 32
// bytes, where the compiler widens and packs. n counts 1, 2, ... modulo 256 with the bytes.
template <bool Add>
VORTAN_TARGET_AVX2 void LinearAvx2(std::uint8_t* block, std::size_t count, const std::uint8_t* base,
                                   const std::uint8_t* factor)
{
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i highBytes = _mm256_set1_epi16(static_cast<short>(0xFF00));
    const __m256i step = _mm256_set1_epi8(32);
    __m256i n = _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                 25, 26, 27, 28, 29, 30, 31, 32);
    std::size_t i = 0;
    // Only whole groups of 32 are taken, so no load or store goes past count.
    for (; i + 32 <= count; i += 32) {
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(factor + i));
        // The odd byte of f reaches only the upper half of the product, which the mask clears.
        // Factor 200 times n = 3 is 0x258, leaving 0x58.
        const __m256i even = _mm256_and_si256(_mm256_mullo_epi16(f, n), lowBytes);
        // With n left in the upper byte, the product's low byte is zero, so the OR below merges
        // both halves without a carry. Factor 7 and n = 4 give 7 * 0x400 = 0x1C00.
        const __m256i odd = _mm256_mullo_epi16(_mm256_srli_epi16(f, 8), _mm256_and_si256(n, highBytes));
        const __m256i offset =
            _mm256_add_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i)), _mm256_or_si256(even, odd));
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + i),
                            Add ? _mm256_add_epi8(bytes, offset) : _mm256_sub_epi8(bytes, offset));
        // Each byte wraps by itself, so after eight rounds, 256 bytes, n is back at 1..32.
        n = _mm256_add_epi8(n, step);
    }
    // The rest, fewer than 32 bytes, with n going on from where the vectors stopped.
    if (Add) {
        // Byte i takes n = i + 1: with count = 70 the vectors stop at i = 64, and the last six
        // bytes use n = 65..70.
        AddLinearBody(block + i, count - i, base + i, factor + i, static_cast<std::uint8_t>(i + 1));
    } else {
        SubtractLinearBody(block + i, count - i, base + i, factor + i, static_cast<std::uint8_t>(i + 1));
    }
}

VORTAN_TARGET_AVX2 void AddLinear(std::uint8_t* block, std::size_t count, const std::uint8_t* base,
                                  const std::uint8_t* factor)
{
    LinearAvx2<true>(block, count, base, factor);
}

VORTAN_TARGET_AVX2 void SubtractLinear(std::uint8_t* block, std::size_t count, const std::uint8_t* base,
                                       const std::uint8_t* factor)
{
    LinearAvx2<false>(block, count, base, factor);
}

constexpr BlockLoops Loops = {XorConstant, AddConstant, XorStream, AddLinear, SubtractLinear};

} // namespace avx2
#endif

} // namespace

bool IsCodePathSupported(CodePath path)
{
    switch (path) {
    case CodePath::Portable:
        return true;
    case CodePath::Avx2:
#if VORTAN_HAS_AVX2_PATH
        return __builtin_cpu_supports("avx2") != 0;
#else
        return false;
#endif
    }
    return false;
}

CodePath BestCodePath()
{
    // Initialized on the first call, even when several threads arrive together; later calls only
    // read it.
    static const CodePath best = IsCodePathSupported(CodePath::Avx2) ? CodePath::Avx2 : CodePath::Portable;
    return best;
}

const BlockLoops& LoopsFor(CodePath path)
{
    // The assert is gone in NDEBUG builds, so callers must keep to the rule themselves: AVX2 code
    // on a CPU without it stops at an illegal instruction.
    assert(IsCodePathSupported(path));
#if VORTAN_HAS_AVX2_PATH
    if (path == CodePath::Avx2) {
        return avx2::Loops;
    }
#endif
    return portable::Loops;
}

} // namespace vortan
