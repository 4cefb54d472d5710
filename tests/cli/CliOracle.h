// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliHarness.h"
#include "LiteralTransforms.h"
#include "scramble/ScrambleKind.h"

#include <string>

// What vortan-cli must produce, from the independent transcription of the scrambling rules.
namespace vortan::clitest {

inline const char* KindName(ScrambleKind kind)
{
    switch (kind) {
    case ScrambleKind::SimpleCS:
        return "simple-cs";
    case ScrambleKind::SimpleOM:
        return "simple-om";
    case ScrambleKind::KeyedCS:
        return "keyed-cs";
    case ScrambleKind::KeyedOM:
        return "keyed-om";
    }
    return "";
}

inline std::string Oracle(ScrambleKind kind, JobDirection direction, const std::string& keyBytes,
                          const std::string& body)
{
    const std::vector<std::uint8_t> in(body.begin(), body.end());
    const std::vector<std::uint8_t> out = literal::TransformBody(kind, direction, keyBytes, in);
    return std::string(out.begin(), out.end());
}

// A scrambled file made by the rules: CS kinds start with a kind byte of their own range.
inline ::testing::AssertionResult ScrambledByTheRules(ScrambleKind kind, const std::string& keyBytes,
                                                      const std::string& plain, const std::string& scrambled)
{
    std::string body = scrambled;
    if (IsCsKind(kind)) {
        if (scrambled.empty()) {
            return ::testing::AssertionFailure() << "no kind byte";
        }
        const auto kindByte = static_cast<unsigned char>(scrambled[0]);
        const bool inRange = kind == ScrambleKind::SimpleCS ? kindByte >= 127 && kindByte <= 253 : kindByte <= 126;
        if (!inRange) {
            return ::testing::AssertionFailure() << "kind byte " << int(kindByte) << " out of range";
        }
        body.erase(0, 1);
    }
    return SameBytes(body, Oracle(kind, JobDirection::Scramble, keyBytes, plain));
}

} // namespace vortan::clitest
