// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>

namespace vortan::platform {

// A horizontal bar filled from the left with the whole percentage written in its middle, drawn
// inverted against what lies under it. Values are 64-bit. It paints itself at once (repaint, not a
// later update) when it changes, so it moves while the caller keeps the event loop waiting; a
// change of Progress repaints only when the whole percentage changes.
//
// Screen readers see a progress bar going from 0 to 100: the whole percentage it shows, announced
// each time that percentage changes.
class Gauge : public QWidget
{
    Q_OBJECT

public:
    explicit Gauge(QWidget* parent = nullptr);

    std::int64_t MinValue() const { return m_min; }
    std::int64_t MaxValue() const { return m_max; }
    std::int64_t Progress() const { return m_progress; }

    // Below MinValue the value is refused: std::invalid_argument.
    void setMaxValue(std::int64_t value);
    // Clamped into MinValue..MaxValue.
    void setProgress(std::int64_t value);

    // (Progress - MinValue) * 100 / (MaxValue - MinValue), truncated; 0 when the range is empty.
    int percentDone() const;

    QColor ForeColor = Qt::red;   // the filled part
    QColor BackColor = Qt::white; // the empty part

signals:
    // After the repaint that a new whole percentage of Progress brings: at most about a hundred
    // times over a run from MinValue to MaxValue. A caller keeping the event loop waiting can let
    // it run here.
    void percentPainted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void announcePercent();

    std::int64_t m_min = 0;
    std::int64_t m_max = 100;
    std::int64_t m_progress = 0;
};

} // namespace vortan::platform
