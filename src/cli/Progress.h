// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vortan::cli {

// One line of the progress display: percentage, bar, throughput and time left when the size is
// known (`total` >= 0), bytes done and throughput when it is not (a pipe). `seconds` is the time
// since the job began. ASCII only and at most `columns` - 1 characters, so it never wraps and a
// carriage return goes back to its start; `columns` 0 stands for 80.
std::string FormatProgress(std::int64_t done, std::int64_t total, double seconds, std::size_t columns);

// "12,3": one decimal, French decimal comma, in Mo (2^20 bytes).
std::string Megabytes(double bytes);

// "0:05", "12:34", "1:02:03"; "--:--" beyond 99 hours.
std::string Duration(std::int64_t seconds);

} // namespace vortan::cli
