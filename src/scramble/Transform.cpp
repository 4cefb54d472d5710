// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Transform.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace vortan {

namespace {

// KeyedOM: the scrambling formula of each case that can occur, as a whole number; unscrambling
// subtracts what scrambling adds. Selector = 1 (n odd) + 2 (p odd) + 4 (t = 1) + 8 (k odd).
// The other selectors need n odd without t = 1 or the reverse, which full blocks never give.
std::optional<int> KeyedOMScramble(int selector, int x, int n, int p, int t, int k)
{
    switch (selector) {
    case 0:
        return x + k;
    case 2:
        return x - n + KeyedOMc2;
    case 5:
        return x + k + t;
    case 7:
        return x - k + 2 * n;
    case 8:
        return x + k - KeyedOMc8;
    case 10:
        return x - k - t - p;
    case 13:
        return x - k - KeyedOMc13;
    case 15:
        return x - k + t + p + n - KeyedOMc15;
    default:
        return std::nullopt;
    }
}

std::uint8_t Low8(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

// KeyedCS, keys of 2 to 255 characters: the place used at `phase` of the walk 1, 2, ..., L, L-1, ..., 2.
std::size_t BouncePlace(std::size_t phase, std::size_t length)
{
    return phase < length ? phase + 1 : 2 * length - 1 - phase;
}

std::size_t KeyedCSPhase(const TransformState& state, std::size_t length, std::size_t period)
{
    if (length == 1) {
        return 0;
    }
    if (length > 255) {
        return state.BounceIndex; // the index never turns back and runs 1..255, 0, 1, ...
    }
    const long index = state.BounceIndex;
    const long len = static_cast<long>(length);
    long phase = 0;
    if (state.BounceStep > 0) {
        phase = index - 1;
    } else if (index != 1) {
        phase = 2 * len - 1 - index;
    }
    const long p = static_cast<long>(period);
    return static_cast<std::size_t>(((phase % p) + p) % p);
}

void SetKeyedCSPhase(TransformState& state, std::size_t phase, std::size_t length)
{
    if (length == 1) {
        return; // a one-character key keeps the index at 1
    }
    if (length > 255) {
        state.BounceIndex = static_cast<std::uint8_t>(phase);
        state.BounceStep = +1;
        return;
    }
    if (phase == 0) {
        state.BounceIndex = 1;
        state.BounceStep = -1;
    } else {
        state.BounceIndex = static_cast<std::uint8_t>(BouncePlace(phase, length));
        state.BounceStep = phase < length ? +1 : -1;
    }
}

} // namespace

Key::Key(std::string_view bytes) : m_bytes(bytes)
{
    const std::size_t length = m_bytes.size();
    if (length == 0) {
        return;
    }

    if (length == 1) {
        m_csPeriod = 1;
    } else if (length <= 255) {
        m_csPeriod = 2 * (length - 1);
    } else {
        m_csPeriod = 256;
    }
    m_csStream.resize(m_csPeriod + ScrambleBlockSize);
    for (std::size_t e = 0; e < m_csStream.size(); ++e) {
        const std::size_t phase = e % m_csPeriod;
        std::uint8_t character = 0;
        if (length == 1) {
            character = at(1);
        } else if (length <= 255) {
            character = at(BouncePlace(phase, length));
        } else if (phase != 0) {
            character = at(phase); // place 0 lets the byte pass unchanged
        }
        m_csStream[e] = character;
    }

    // Within a block, n is odd exactly when t = 1, so each byte's offset is linear in n:
    // base + factor * n, with both taken from the formula at n = 0 and n = 1.
    for (unsigned parity = 0; parity < 2; ++parity) {
        m_omBase[parity].resize(length + ScrambleBlockSize);
        m_omFactor[parity].resize(length + ScrambleBlockSize);
        for (std::size_t e = 0; e < length + ScrambleBlockSize; ++e) {
            const int p = static_cast<int>(e % length) + 1;
            const int k = at(static_cast<std::size_t>(p));
            const bool nOdd = (e & 1U) == parity;
            const int t = nOdd ? 1 : 0;
            const int selector = (nOdd ? 1 : 0) + (p % 2 == 1 ? 2 : 0) + (t == 1 ? 4 : 0) + (k % 2 == 1 ? 8 : 0);
            // n = 2 has the parity of n = 0, n = 1 that of n = 3: evaluate at matching parities.
            const int at0 = *KeyedOMScramble(selector, 0, nOdd ? 1 : 0, p, t, k);
            const int at2 = *KeyedOMScramble(selector, 0, nOdd ? 3 : 2, p, t, k);
            const int factor = (at2 - at0) / 2;
            m_omFactor[parity][e] = Low8(factor);
            m_omBase[parity][e] = Low8(at0 - factor * (nOdd ? 1 : 0));
        }
    }
}

void SimpleCSBlock(JobDirection /*direction*/, std::uint8_t* block, std::size_t count, CodePath path)
{
    LoopsFor(path).xorConstant(block, count, SimpleCSMask);
}

void SimpleOMBlock(JobDirection direction, std::uint8_t* block, std::size_t count, CodePath path)
{
    const std::uint8_t addend = direction == JobDirection::Scramble ? SimpleOMAddend : Low8(-SimpleOMAddend);
    LoopsFor(path).addConstant(block, count, addend);
}

void KeyedCSBlock(TransformState& state, JobDirection /*direction*/, const Key& key, std::uint8_t* block,
                  std::size_t count, CodePath path)
{
    assert(key.length() >= 1 && count <= ScrambleBlockSize);
    if (count == 0 || key.length() == 0) {
        return;
    }
    const std::size_t period = key.csPeriod();
    const std::size_t phase = KeyedCSPhase(state, key.length(), period);
    LoopsFor(path).xorStream(block, count, key.csStream() + phase);
    SetKeyedCSPhase(state, (phase + count) % period, key.length());
}

void KeyedOMBlock(TransformState& state, JobDirection direction, const Key& key, std::uint8_t* block, std::size_t count,
                  CodePath path)
{
    assert(key.length() >= 1 && count <= ScrambleBlockSize);
    if (count == 0 || key.length() == 0) {
        return;
    }
    const std::size_t length = key.length();
    const std::int32_t position = std::max<std::int32_t>(state.CyclePosition, 0);
    // 0-based place of the block's first byte: the position advances by one, or returns to 1.
    const std::size_t first = static_cast<std::size_t>(position) < length ? static_cast<std::size_t>(position) : 0;

    // A block starting with Toggle = 1 would pair odd n with t = 0: no case has a formula for that,
    // and such bytes pass unchanged. Only a short block before the last could lead here.
    if ((state.Toggle & 1U) == 0) {
        const std::uint8_t* base = key.omBase(first & 1U) + first;
        const std::uint8_t* factor = key.omFactor(first & 1U) + first;
        const BlockLoops& loops = LoopsFor(path);
        if (direction == JobDirection::Scramble) {
            loops.addLinear(block, count, base, factor);
        } else {
            loops.subtractLinear(block, count, base, factor);
        }
    }
    state.CyclePosition = static_cast<std::int32_t>((first + count - 1) % length + 1);
    state.Toggle = static_cast<std::uint8_t>((state.Toggle ^ count) & 1U);
}

void TransformBlock(TransformState& state, ScrambleKind kind, JobDirection direction, const Key& key,
                    std::uint8_t* block, std::size_t count, CodePath path)
{
    switch (kind) {
    case ScrambleKind::SimpleCS:
        SimpleCSBlock(direction, block, count, path);
        break;
    case ScrambleKind::SimpleOM:
        SimpleOMBlock(direction, block, count, path);
        break;
    case ScrambleKind::KeyedCS:
        KeyedCSBlock(state, direction, key, block, count, path);
        break;
    case ScrambleKind::KeyedOM:
        KeyedOMBlock(state, direction, key, block, count, path);
        break;
    }
}

void TransformChunk(TransformState& state, ScrambleKind kind, JobDirection direction, const Key& key,
                    std::uint8_t* data, std::size_t size, CodePath path)
{
    for (std::size_t offset = 0; offset < size; offset += ScrambleBlockSize) {
        TransformBlock(state, kind, direction, key, data + offset, std::min(ScrambleBlockSize, size - offset), path);
    }
}

} // namespace vortan
