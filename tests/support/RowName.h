// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace vortan::test {

// `name` as a GoogleTest parameter name, which takes only letters, digits and '_': any other
// character becomes '_'.
inline std::string SafeTestName(std::string_view name)
{
    std::string safe(name);
    for (char& c : safe) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9')) {
            c = '_';
        }
    }
    return safe;
}

// Names each test of a table after its row's `name` member. The rows also define PrintTo, so that
// test lists and failures show that name rather than the row's raw bytes.
struct RowName
{
    template <typename Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return SafeTestName(info.param.name);
    }
};

} // namespace vortan::test
