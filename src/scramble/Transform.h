// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BlockLoops.h"
#include "ScrambleKind.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vortan {

// What the keyed transforms carry from one block to the next within one file job. A job makes one
// with these start values and hands it, in file order, to every TransformBlock call of the job.
struct TransformState
{
    std::uint8_t BounceIndex = 1;   // KeyedCS: 1-based place of the next key character; wraps 255 -> 0
    std::int8_t BounceStep = +1;    // KeyedCS: +1 or -1
    std::int32_t CyclePosition = 0; // KeyedOM: place used for the latest byte; 0 before the first
    std::uint8_t Toggle = 0;        // KeyedOM: flips before every byte
};

// A key taken once for a job: its bytes (one per character, 0..255) and the tables that let the
// keyed transforms run over a block without per-byte branching. Building it allocates; the
// transforms never do. An empty key serves the keyless kinds only.
class Key
{
public:
    Key() = default;
    explicit Key(std::string_view bytes);

    std::size_t length() const { return m_bytes.size(); }
    std::uint8_t at(std::size_t place) const { return m_bytes[place - 1]; } // place counted from 1

    // KeyedCS: the characters of one turn of the walk (place 0 passes bytes unchanged), repeated
    // so that any block starting inside the turn reads them contiguously.
    const std::uint8_t* csStream() const { return m_csStream.data(); }
    std::size_t csPeriod() const { return m_csPeriod; }

    // KeyedOM, scrambling sense: byte += omBase[parity][e] + omFactor[parity][e] * n, where e is the
    // extended key place (0-based) and parity that of the key place of the block's first byte.
    const std::uint8_t* omBase(unsigned parity) const { return m_omBase[parity].data(); }
    const std::uint8_t* omFactor(unsigned parity) const { return m_omFactor[parity].data(); }

private:
    std::string m_bytes;
    std::vector<std::uint8_t> m_csStream;
    std::size_t m_csPeriod = 0;
    std::array<std::vector<std::uint8_t>, 2> m_omBase;
    std::array<std::vector<std::uint8_t>, 2> m_omFactor;
};

// The block operations: each transforms the first `count` bytes of `block` in place, count from 0
// to ScrambleBlockSize; with 0 nothing changes, the state included. `path` must be supported; every
// path gives the same bytes.
void SimpleCSBlock(JobDirection direction, std::uint8_t* block, std::size_t count, CodePath path = BestCodePath());
void SimpleOMBlock(JobDirection direction, std::uint8_t* block, std::size_t count, CodePath path = BestCodePath());
void KeyedCSBlock(TransformState& state, JobDirection direction, const Key& key, std::uint8_t* block, std::size_t count,
                  CodePath path = BestCodePath());
void KeyedOMBlock(TransformState& state, JobDirection direction, const Key& key, std::uint8_t* block, std::size_t count,
                  CodePath path = BestCodePath());

// The one entry through which a job transforms a scramble block. Keyed kinds need a key of at least
// one character; keyless kinds ignore key and state.
void TransformBlock(TransformState& state, ScrambleKind kind, JobDirection direction, const Key& key,
                    std::uint8_t* block, std::size_t count, CodePath path = BestCodePath());

// Transforms a chunk read in one go as consecutive scramble blocks of ScrambleBlockSize bytes; only
// the last may be shorter. The bytes are exactly those of reading and transforming block by block.
void TransformChunk(TransformState& state, ScrambleKind kind, JobDirection direction, const Key& key,
                    std::uint8_t* data, std::size_t size, CodePath path = BestCodePath());

} // namespace vortan
