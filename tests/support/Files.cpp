// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vortan::test {

// Reads and writes whole files in binary mode, so that no line ending is changed on the way. The
// versions for byte vectors convert and pass the work on to the string versions, which hold the
// file handling. A file that cannot be read gives nothing, while a failed write throws.
std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::error_code error;
    // The overload with an error code reports a missing path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check covers both failures: a stream that did not open stays failed, and write does
    // nothing on it.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::optional<Bytes> ReadFile(const std::string& path)
{
    const std::optional<std::string> content = ReadWholeFile(path);
    // An empty file is not caught here: it has content of length 0 and gives an empty vector.
    if (!content) {
        return std::nullopt;
    }
    return Bytes(content->begin(), content->end());
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace vortan::test
