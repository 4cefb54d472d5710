// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vortan::test {

using Bytes = std::vector<std::uint8_t>;

// The whole content of the regular file at `path` (a link to one counts); nothing when no regular
// file is there or it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Makes `bytes` the whole content of the file at `path`; throws when it cannot.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// The same two, with bytes.
std::optional<Bytes> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);

} // namespace vortan::test
