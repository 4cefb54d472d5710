// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Gauge.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <stdexcept>

namespace vortan::platform {

namespace {

// The inverse of a colour, as an XOR with white gives it.
QColor Inverse(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return QColor(255 - rgb.red(), 255 - rgb.green(), 255 - rgb.blue());
}

QString PercentText(int percent)
{
    return QStringLiteral("%1%").arg(percent);
}

// The gauge as a screen reader reads it: a progress bar whose value is the whole percentage drawn
// on it. The 64-bit values themselves mean nothing to a listener (and do not fit the doubles a
// screen reader gets).
class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit GaugeAccessible(Gauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return PercentText(gauge()->percentDone());
        return QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return gauge()->percentDone(); }
    void setCurrentValue(const QVariant& /*value*/) override {} // only the job moves it
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    Gauge* gauge() const { return static_cast<Gauge*>(widget()); }
};

QAccessibleInterface* GaugeInterface(const QString& className, QObject* object)
{
    if (object != nullptr && className == QLatin1String(Gauge::staticMetaObject.className()))
        return new GaugeAccessible(static_cast<Gauge*>(object));
    return nullptr;
}

} // namespace

Gauge::Gauge(QWidget* parent) : QWidget(parent)
{
    // The whole surface is painted every time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    [[maybe_unused]] static const bool accessible = [] {
        QAccessible::installFactory(GaugeInterface);
        return true;
    }();
}

void Gauge::announcePercent()
{
    QAccessibleValueChangeEvent event(this, percentDone());
    QAccessible::updateAccessibility(&event);
}

void Gauge::setMaxValue(std::int64_t value)
{
    if (value < m_min)
        throw std::invalid_argument("Gauge: MaxValue below MinValue");
    if (value == m_max)
        return;
    const int before = percentDone();
    m_max = value;
    if (m_progress > m_max)
        m_progress = m_max;
    repaint();
    if (percentDone() != before)
        announcePercent();
}

void Gauge::setProgress(std::int64_t value)
{
    const std::int64_t clamped = value < m_min ? m_min : (value > m_max ? m_max : value);
    if (clamped == m_progress)
        return;
    const int before = percentDone();
    m_progress = clamped;
    if (percentDone() != before) {
        repaint();
        announcePercent();
        emit percentPainted();
    }
}

int Gauge::percentDone() const
{
    if (m_max <= m_min)
        return 0;
    // Both differences fit an unsigned 64-bit value (the range is at most 2^64 - 1); their
    // product with 100 needs 71 bits.
    __extension__ using Wide = unsigned __int128;
    const auto span = static_cast<std::uint64_t>(m_max) - static_cast<std::uint64_t>(m_min);
    const auto done = static_cast<std::uint64_t>(m_progress) - static_cast<std::uint64_t>(m_min);
    return static_cast<int>(static_cast<Wide>(done) * 100U / span);
}

void Gauge::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);

    // A one-pixel black frame around the bar.
    const QRect whole = rect();
    painter.fillRect(whole, Qt::black);
    const QRect inner = whole.adjusted(1, 1, -1, -1);
    if (inner.isEmpty())
        return;

    const int percent = percentDone();
    const int filledWidth = static_cast<int>(static_cast<std::int64_t>(inner.width()) * percent / 100);
    const QRect filled(inner.left(), inner.top(), filledWidth, inner.height());
    const QRect empty(inner.left() + filledWidth, inner.top(), inner.width() - filledWidth, inner.height());
    painter.fillRect(filled, ForeColor);
    painter.fillRect(empty, BackColor);

    // The text is drawn twice, each time clipped to one part of the bar and in the inverse of
    // that part's colour, so every glyph shows up whatever lies under it (antialiased edges
    // included, which a raster XOR would spoil).
    const QString text = PercentText(percent);
    painter.setFont(font());
    painter.setClipRect(filled);
    painter.setPen(Inverse(ForeColor));
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.setClipRect(empty);
    painter.setPen(Inverse(BackColor));
    painter.drawText(inner, Qt::AlignCenter, text);
}

} // namespace vortan::platform
