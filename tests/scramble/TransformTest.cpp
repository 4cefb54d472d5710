// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scramble/Transform.h"

#include "LiteralTransforms.h"
#include "RowName.h"

#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <tuple>

namespace vortan {
namespace {

// Checks the scrambling transforms in three ways: against results worked out by hand, against the
// slow rules in the literal namespace, and by unscrambling what was scrambled. The hand-worked and
// round-trip tests go through the Transform helper, which runs a whole job from a fresh state. The
// comparisons with the literal rules call TransformBlock directly, choose the code path, and carry
// one state from block to block on each side. Random keys and data come from fixed seeds, so a
// failure repeats.
constexpr ScrambleKind AllKinds[] = {ScrambleKind::SimpleCS, ScrambleKind::SimpleOM, ScrambleKind::KeyedCS,
                                     ScrambleKind::KeyedOM};

// Keeps the low 8 bits of each draw. The generator is taken by reference, so a later call
// continues its sequence; changing the order of calls changes the data.
std::vector<std::uint8_t> RandomBytes(std::size_t size, std::mt19937& generator)
{
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return bytes;
}

// The string is used as plain bytes: a key may contain NUL and values above 127, which is why the
// length is given and no terminator is relied on.
std::string RandomKey(std::size_t length, std::mt19937& generator)
{
    std::string key(length, '\0');
    for (auto& c : key) {
        c = static_cast<char>(generator());
    }
    return key;
}

// Takes the data by value and works on that copy in place, so the caller's vector stays as it was
// and can be compared afterwards. The new state makes the call start at the first byte of a job.
// The whole job goes to TransformChunk at once, so rows that reach past byte 2048 also test what
// it does at a block border.
std::vector<std::uint8_t> Transform(ScrambleKind kind, JobDirection direction, const std::string& keyBytes,
                                    std::vector<std::uint8_t> data)
{
    TransformState state;
    const Key key(keyBytes);
    TransformChunk(state, kind, direction, key, data.data(), data.size());
    return data;
}

// KeyedCS over zero bytes shows the walk: each output byte is the key character used.
struct WalkCase
{
    const char* name;
    std::size_t keyLength;
    std::size_t firstByte; // 1-based byte of the job where `places` starts
    std::vector<int> places;
};

void PrintTo(const WalkCase& row, std::ostream* out)
{
    *out << row.name;
}

class KeyedCSWalkTest : public ::testing::TestWithParam<WalkCase>
{
};

TEST_P(KeyedCSWalkTest, UsesThePlacesOfTheBouncingWalk)
{
    const WalkCase& c = GetParam();
    std::string key(c.keyLength, '\0');
    for (std::size_t place = 1; place <= c.keyLength; ++place) {
        // Places above 255 have no byte value of their own. They hold 0xEE, which no row expects,
        // so a walk that reached place 256 would show up as 238.
        key[place - 1] = static_cast<char>(place <= 255 ? place : 0xEE); // place p holds byte p
    }
    // The job has to run from its first byte, because the walk at firstByte depends on the bytes
    // before it. For firstByte 254 and five places that makes 253 + 5 = 258 bytes.
    const std::size_t size = c.firstByte - 1 + c.places.size();
    const auto out = Transform(ScrambleKind::KeyedCS, JobDirection::Scramble, key, std::vector<std::uint8_t>(size));
    const std::vector<int> used(out.begin() + static_cast<long>(c.firstByte - 1), out.end());
    EXPECT_EQ(used, c.places); // place 0 lets the byte through: 0
}

// A key of 4 repeats after 2 * 4 - 2 = 6 bytes, so byte 2047 has phase 2046 mod 6 = 0 and uses
// place 1: the walk goes on across the block border. A key of 255 still turns at its end. From 256
// on, the index goes from 255 to 0 without reaching the end, and the walk repeats after 256 bytes,
// so byte 510 uses place 254 just as byte 254 does.
INSTANTIATE_TEST_SUITE_P(
    Walks, KeyedCSWalkTest,
    ::testing::Values(WalkCase{"two", 2, 1, {1, 2, 1, 2, 1, 2}}, WalkCase{"three", 3, 1, {1, 2, 3, 2, 1, 2, 3, 2, 1}},
                      WalkCase{"four", 4, 1, {1, 2, 3, 4, 3, 2, 1, 2, 3, 4, 3, 2, 1}},
                      WalkCase{"four_across_blocks", 4, 2047, {1, 2, 3, 4}}, // byte 2049: phase 2048 mod 6 = 2
                      WalkCase{"long_255_turns_back", 255, 253, {253, 254, 255, 254, 253}},
                      WalkCase{"long_256_wraps_through_0", 256, 254, {254, 255, 0, 1, 2}},
                      WalkCase{"long_2500_wraps_through_0", 2500, 510, {254, 255, 0, 1}}),
    test::RowName());

TEST(KeyedCSTest, OneCharacterKeyXorsEveryByteWithIt)
{
    // 3000 bytes go past the first block, so the index has to stay on the one character there too.
    // XOR undoes itself, so the direction makes no difference to the result.
    const auto out =
        Transform(ScrambleKind::KeyedCS, JobDirection::Unscramble, "\x5A", std::vector<std::uint8_t>(3000, 0x0F));
    EXPECT_EQ(out, std::vector<std::uint8_t>(3000, 0x0F ^ 0x5A));
}

// KeyedOM over bytes of 100, values worked out by hand from the case formulas.
struct OmCase
{
    const char* name;
    std::string key;
    // Counted from 1, as in WalkCase. The bytes before it are also 100 and are transformed as
    // well, to bring the key position and the toggle to where they belong.
    std::size_t firstByte;
    std::vector<int> expected;
};

void PrintTo(const OmCase& row, std::ostream* out)
{
    *out << row.name;
}

class KeyedOMExampleTest : public ::testing::TestWithParam<OmCase>
{
};

TEST_P(KeyedOMExampleTest, ScramblesBytesOf100AsWorkedOut)
{
    const OmCase& c = GetParam();
    const std::size_t size = c.firstByte - 1 + c.expected.size();
    const auto out =
        Transform(ScrambleKind::KeyedOM, JobDirection::Scramble, c.key, std::vector<std::uint8_t>(size, 100));
    EXPECT_EQ(std::vector<int>(out.begin() + static_cast<long>(c.firstByte - 1), out.end()), c.expected);
    // And the unscrambling formulas take them back.
    EXPECT_EQ(Transform(ScrambleKind::KeyedOM, JobDirection::Unscramble, c.key, out),
              std::vector<std::uint8_t>(size, 100));
}

// The position in the key and the toggle run on across blocks, while n starts again at 1. Byte
// 2049 is 3 * 683, so a key of three characters is at its third place, and an odd count of flips
// leaves the toggle at 1: the even key gives 100 - 30 + 2 * 1 = 72.
INSTANTIATE_TEST_SUITE_P(
    Examples, KeyedOMExampleTest,
    ::testing::Values(
        // cases 7, 0, 7, 2, 5, 2, 7: b1 - k1 + 2, b2 + k2, b3 - k3 + 6, ...
        OmCase{"even_key_first_bytes", std::string("\x0A\x14\x1E"), 1, {92, 120, 76, 127, 121, 125, 104}},
        // cases 15, 8, 15, 10, 13, 10, 15
        OmCase{"odd_key_first_bytes", std::string("\x0B\x15\x1F"), 1, {10, 12, 250, 88, 139, 66, 16}},
        // byte 2049: n = 1 again, p = 3, t = 1
        OmCase{"even_key_byte_2049", std::string("\x0A\x14\x1E"), 2049, {72}},
        OmCase{"odd_key_byte_2049", std::string("\x0B\x15\x1F"), 2049, {248}},
        // one character: p is always 1, cases 7 and 2 (even) or 15 and 10 (odd)
        OmCase{"one_even_character", std::string("\x0A"), 1, {92, 129, 96, 127}},
        OmCase{"one_odd_character", std::string("\x0B"), 1, {10, 88, 12, 88}}),
    test::RowName());

TEST(KeylessTest, SimpleCSAndSimpleOMWorkOnEachByteAlone)
{
    // The values make the addition leave the byte range in both directions: 0xF0 + 0x3B is 0x12B,
    // kept as 0x2B, and 0x00 - 0x3B becomes 0xC5. The mask itself is among the inputs because XOR
    // turns it into 0.
    const std::vector<std::uint8_t> plain = {0x00, SimpleCSMask, 0xF0, 0x10};
    EXPECT_EQ(Transform(ScrambleKind::SimpleCS, JobDirection::Scramble, "", plain),
              (std::vector<std::uint8_t>{SimpleCSMask, 0x00, 0xF0 ^ SimpleCSMask, 0x10 ^ SimpleCSMask}));
    EXPECT_EQ(Transform(ScrambleKind::SimpleOM, JobDirection::Scramble, "", plain),
              (std::vector<std::uint8_t>{0x3B, 0xE2, 0x2B, 0x4B}));
    EXPECT_EQ(Transform(ScrambleKind::SimpleOM, JobDirection::Unscramble, "", plain),
              (std::vector<std::uint8_t>{0xC5, 0x6C, 0xB5, 0xD5}));
}

TEST(TransformBlockTest, CountZeroChangesNothingNotEvenTheState)
{
    const Key key("abcdef");
    for (ScrambleKind kind : AllKinds) {
        TransformState state;
        // Both positions are valid places in the six-character key and away from its start, so a
        // call that reset or advanced them would be noticed.
        state.BounceIndex = 4;
        state.CyclePosition = 5;
        std::uint8_t byte = 42;
        TransformBlock(state, kind, JobDirection::Scramble, key, &byte, 0);
        EXPECT_EQ(byte, 42);
        EXPECT_EQ(state.BounceIndex, 4);
        EXPECT_EQ(state.BounceStep, 1);
        EXPECT_EQ(state.CyclePosition, 5);
        EXPECT_EQ(state.Toggle, 0);
    }
}

// The block loops use precomputed tables and come in one build per instruction set; every build
// must give exactly the bytes and the state of the byte-by-byte rules, for every key length that
// matters and across many blocks.
const char* PathName(CodePath path)
{
    // Becomes part of test names, where googletest allows letters, digits and underscores only.
    return path == CodePath::Avx2 ? "avx2" : "portable";
}

class AgainstLiteralRulesTest : public ::testing::TestWithParam<std::tuple<CodePath, std::size_t>>
{
};

TEST_P(AgainstLiteralRulesTest, BytesAndStateMatchBlockByBlock)
{
    const auto [path, keyLength] = GetParam();
    // Running AVX2 instructions on a CPU without them would end the whole test program, so the
    // check has to come before the first TransformBlock call.
    if (!IsCodePathSupported(path)) {
        GTEST_SKIP() << "this CPU cannot run the " << PathName(path) << " build of the block loops";
    }
    // Seeding with the key length gives each length its own key and data, the same ones for both
    // code paths.
    std::mt19937 generator(static_cast<unsigned>(keyLength));
    const std::string keyBytes = RandomKey(keyLength, generator);
    const Key key(keyBytes);
    // Nine full blocks and a last one of 1531 bytes, an odd length that is no multiple of a
    // 32-byte vector.
    const auto data = RandomBytes(9 * ScrambleBlockSize + 1531, generator);
    for (ScrambleKind kind : AllKinds) {
        for (JobDirection direction : {JobDirection::Scramble, JobDirection::Unscramble}) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << static_cast<int>(kind) << " direction " << static_cast<int>(direction));
            // Both sides start from the same bytes and a new state for each kind and direction.
            // Random bytes serve for unscrambling too, since its rules are defined for any byte
            // value.
            auto fast = data;
            auto slow = data;
            TransformState state;
            literal::WalkState walk;
            for (std::size_t offset = 0; offset < data.size(); offset += ScrambleBlockSize) {
                const std::size_t count = std::min(ScrambleBlockSize, data.size() - offset);
                TransformBlock(state, kind, direction, key, fast.data() + offset, count, path);
                literal::TransformBlock(walk, kind, direction, keyBytes, slow.data() + offset, count);
                // Comparing the state after each block tells which block went wrong first. It also
                // catches a wrong state after the last block, which no byte would show.
                ASSERT_EQ(state.BounceIndex, walk.bounceIndex) << "after byte " << offset + count;
                ASSERT_EQ(state.BounceStep, walk.bounceStep);
                ASSERT_EQ(state.CyclePosition, walk.cyclePosition);
                ASSERT_EQ(state.Toggle, walk.toggle);
            }
            ASSERT_EQ(fast, slow);
        }
    }
}

// A key of 1 has a rule of its own, 255 is the longest that turns back, and 256 is the shortest
// that wraps through 0. The lengths around 2048 make the key just shorter than a block, equal to
// it, and just longer.
INSTANTIATE_TEST_SUITE_P(KeyLengths, AgainstLiteralRulesTest,
                         ::testing::Combine(::testing::Values(CodePath::Portable, CodePath::Avx2),
                                            ::testing::Values(1, 2, 3, 4, 5, 17, 128, 254, 255, 256, 257, 1000, 2047,
                                                              2048, 2049, 2500)),
                         [](const auto& row) {
                             return std::string(PathName(std::get<0>(row.param))) + "_length_" +
                                    std::to_string(std::get<1>(row.param));
                         });

// A job's last block may have any length: every length around the loops' vector widths must
// still give the byte-by-byte rules' bytes.
class ShortLastBlockTest : public ::testing::TestWithParam<CodePath>
{
};

TEST_P(ShortLastBlockTest, MatchesTheLiteralRulesForEveryLeftoverLength)
{
    const CodePath path = GetParam();
    if (!IsCodePathSupported(path)) {
        GTEST_SKIP() << "this CPU cannot run the " << PathName(path) << " build of the block loops";
    }
    std::mt19937 generator(11);
    const std::string keyBytes = RandomKey(5, generator);
    const Key key(keyBytes);
    const auto data = RandomBytes(2 * ScrambleBlockSize, generator);
    // 130 is four 32-byte vectors and 2 bytes more, so the leftovers run from a single byte to
    // several vectors with a remainder.
    for (std::size_t last = 1; last <= 130; ++last) {
        for (ScrambleKind kind : AllKinds) {
            for (JobDirection direction : {JobDirection::Scramble, JobDirection::Unscramble}) {
                auto fast = data;
                auto slow = data;
                TransformState state;
                literal::WalkState walk;
                // One full block first, so the last one starts inside the key and the walk.
                TransformBlock(state, kind, direction, key, fast.data(), ScrambleBlockSize, path);
                literal::TransformBlock(walk, kind, direction, keyBytes, slow.data(), ScrambleBlockSize);
                // The KeyedOM position carries over: after 2048 bytes a key of 5 has stopped at
                // place 3, so this call starts with place 4.
                TransformBlock(state, kind, direction, key, fast.data() + ScrambleBlockSize, last, path);
                literal::TransformBlock(walk, kind, direction, keyBytes, slow.data() + ScrambleBlockSize, last);
                // Compares the full buffers, not just the transformed part: bytes after the last
                // block must still be the original ones, so a loop that writes too far within the
                // buffer fails here.
                ASSERT_EQ(fast, slow) << "last block of " << last << " bytes, kind " << static_cast<int>(kind)
                                      << " direction " << static_cast<int>(direction);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ShortLastBlockTest, ::testing::Values(CodePath::Portable, CodePath::Avx2),
                         [](const auto& row) { return std::string(PathName(row.param)); });

struct RoundTripCase
{
    std::size_t keyLength;
    std::size_t size;
};

void PrintTo(const RoundTripCase& row, std::ostream* out)
{
    *out << "key " << row.keyLength << ", size " << row.size;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(RoundTripTest, UnscramblingGivesThePlainBytesBack)
{
    std::mt19937 generator(7);
    const std::string key = RandomKey(GetParam().keyLength, generator);
    // Every byte value, under every case, including far-reaching formula results.
    std::vector<std::uint8_t> plain(GetParam().size);
    // The counter is a std::uint8_t and goes from 255 back to 0, so the sizes from 2047 up contain
    // each byte value at least seven times.
    std::iota(plain.begin(), plain.end(), std::uint8_t{0});
    for (ScrambleKind kind : AllKinds) {
        const auto scrambled = Transform(kind, JobDirection::Scramble, key, plain);
        // Leaves out the sizes 0 and 1. Empty data cannot change, and a single byte may come out
        // the same by chance, for example under KeyedCS when the key byte is 0.
        if (plain.size() > 16) {
            EXPECT_NE(scrambled, plain);
        }
        EXPECT_EQ(Transform(kind, JobDirection::Unscramble, key, scrambled), plain) << static_cast<int>(kind);
    }
}

std::vector<RoundTripCase> RoundTripCases()
{
    std::vector<RoundTripCase> cases;
    // Four key lengths times six sizes give 24 cases. The lengths 255 and 256 lie on either side
    // of the wrap in the KeyedCS walk, and the sizes lie around one and two blocks.
    for (std::size_t keyLength : {3, 255, 256, 2500}) {
        for (std::size_t size : {0, 1, 2047, 2048, 2049, 4097}) {
            cases.push_back({keyLength, size});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(KeysAndSizes, RoundTripTest, ::testing::ValuesIn(RoundTripCases()), [](const auto& row) {
    return "key_" + std::to_string(row.param.keyLength) + "_size_" + std::to_string(row.param.size);
});

} // namespace
} // namespace vortan
