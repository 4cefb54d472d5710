// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Progress.h"

#include <algorithm>
#include <cstdio>

namespace vortan::cli {

namespace {

// Builds the text of one progress line from plain numbers, without printing or keeping anything
// between calls. FormatProgress works out the rate and the time left, has Megabytes and Duration
// word them, then fits a bar into the columns that remain.
constexpr double BytesPerMegabyte = 1024.0 * 1024.0;
constexpr std::size_t DefaultColumns = 80;
constexpr std::size_t MaxBarWidth = 30;
constexpr std::size_t MinBarWidth = 10;
// Below this the throughput is mostly noise.
constexpr double MinSecondsForRate = 0.1;

// Unused trailing arguments are ignored by snprintf, so one helper serves formats with one to
// three numbers.
std::string Format(const char* format, long long a, long long b = 0, long long c = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

} // namespace

std::string Megabytes(double bytes)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", bytes / BytesPerMegabyte);
    std::string result = text;
    std::replace(result.begin(), result.end(), '.', ',');
    return result;
}

std::string Duration(std::int64_t seconds)
{
    // 359999 still gives "99:59:59"; 360000 and negative values give dashes.
    if (seconds < 0 || seconds >= 100 * 3600) {
        return "--:--";
    }
    if (seconds < 3600) {
        return Format("%lld:%02lld", seconds / 60, seconds % 60);
    }
    return Format("%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string FormatProgress(std::int64_t done, std::int64_t total, double seconds, std::size_t columns)
{
    const std::size_t width = (columns == 0 ? DefaultColumns : columns) - 1;
    // Also guards the division by `rate` below, which must not be zero.
    const bool rateKnown = seconds >= MinSecondsForRate && done > 0;
    const double rate = rateKnown ? static_cast<double>(done) / seconds : 0.0;
    const std::string rateText = (rateKnown ? Megabytes(rate) : std::string("--")) + " Mo/s";

    std::string line;
    if (total < 0) {
        line = Megabytes(static_cast<double>(done)) + " Mo  " + rateText;
    } else {
        // `done` may pass `total`; clamping keeps the percentage at 100 and the bar within its
        // width.
        const std::int64_t clamped = std::clamp<std::int64_t>(done, 0, total);
        const std::int64_t percent = total == 0 ? 100 : clamped * 100 / total;
        const std::string head = Format("%3lld %%", percent);
        std::string eta = "--:--";
        if (rateKnown) {
            const double left = static_cast<double>(total - clamped) / rate;
            // Rounds up: 4.2 seconds left shows as 5.
            eta = Duration(static_cast<std::int64_t>(left + 0.999));
        }
        const std::string tail = "  " + rateText + "  reste " + eta;
        const std::size_t fixed = head.size() + tail.size() + 3; // " [" and "]"
        // Tested first because the subtraction is unsigned and would wrap. With 30 fixed
        // characters, 80 columns give a bar of 30, while 40 columns leave 9, too few for a bar.
        const std::size_t barWidth = width > fixed ? std::min(MaxBarWidth, width - fixed) : 0;
        if (barWidth >= MinBarWidth) {
            const auto filled =
                total == 0 ? barWidth : static_cast<std::size_t>(clamped * static_cast<std::int64_t>(barWidth) / total);
            line = head + " [" + std::string(filled, '#') + std::string(barWidth - filled, '-') + "]" + tail;
        } else {
            line = head + tail;
        }
    }
    if (line.size() > width) {
        line.resize(width);
    }
    return line;
}

} // namespace vortan::cli
