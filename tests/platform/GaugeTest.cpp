// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Gauge.h"

#include <QImage>
#include <QSet>
#include <QtTest>
#include <cstdint>
#include <limits>
#include <stdexcept>

using vortan::platform::Gauge;

namespace {

// The window's font for the gauge.
QFont GaugeFont()
{
    // The size is in pixels and not in points, so the height asked for does not change with the
    // screen's resolution.
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// A gauge that counts its paints.
class CountingGauge : public Gauge
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        Gauge::paintEvent(event);
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot named without it, which then runs once for each row.
class GaugeTest : public QObject
{
    Q_OBJECT

private slots:
    void percentAndClamping_data();
    void percentAndClamping();
    void loweringMaxPullsProgressDown();
    void maxBelowMinIsRefused();
    void paintsOncePerPercentage();
    void maxChangePaintsOnlyWhenItChanges();
    void fillReachesThePercentage_data();
    void fillReachesThePercentage();
    void textIsInvertedOverBothParts();
};

void GaugeTest::percentAndClamping_data()
{
    QTest::addColumn<qint64>("max");
    QTest::addColumn<qint64>("progress");
    QTest::addColumn<qint64>("heldProgress");
    QTest::addColumn<int>("percent");

    // The rows near the limit catch a percentage worked out as progress times 100 in 64 bits: 2^62
    // times 100 overflows, although the answer, 99, is small.
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    // Minimum and maximum are both 0 here, so the progress is held at 0 and the percentage must
    // come out as 0 without a division by zero.
    QTest::newRow("empty range") << qint64(0) << qint64(5) << qint64(0) << 0;
    QTest::newRow("above max held at max") << qint64(100) << qint64(150) << qint64(100) << 100;
    QTest::newRow("below min held at min") << qint64(100) << qint64(-5) << qint64(0) << 0;
    QTest::newRow("one byte done") << qint64(1) << qint64(1) << qint64(1) << 100;
    QTest::newRow("two bytes, one done") << qint64(2) << qint64(1) << qint64(1) << 50;
    QTest::newRow("truncated, not rounded") << qint64(101) << qint64(100) << qint64(100) << 99;
    // The sum needs no brackets of its own, since + binds tighter than <<: the value passed is
    // 2^31 + 1. Out of 3 times 2^31 that is 33.3 percent, cut to 33.
    QTest::newRow("beyond 2^31") << (qint64(3) << 31) << (qint64(1) << 31) + 1 << (qint64(1) << 31) + 1 << 33;
    QTest::newRow("beyond 2^32") << (qint64(1) << 33) << (qint64(1) << 32) << (qint64(1) << 32) << 50;
    QTest::newRow("near 2^62") << (qint64(1) << 62) + 3 << (qint64(1) << 62) << (qint64(1) << 62) << 99;
    // A hair under 100 percent still reads 99: the gauge says 100 once the last unit is done.
    QTest::newRow("one short of int64 max") << top << top - 1 << top - 1 << 99;
    QTest::newRow("half of int64 max") << top << top / 2 << top / 2 << 49;
    QTest::newRow("int64 max done") << top << top << top << 100;
}

void GaugeTest::percentAndClamping()
{
    QFETCH(qint64, max);
    QFETCH(qint64, progress);
    QFETCH(qint64, heldProgress);
    QFETCH(int, percent);

    Gauge gauge;
    // The maximum goes first, because a progress is held to the range in force when it is set.
    gauge.setMaxValue(max);
    gauge.setProgress(progress);
    QCOMPARE(gauge.MaxValue(), max);
    QCOMPARE(gauge.Progress(), heldProgress);
    QCOMPARE(gauge.percentDone(), percent);
}

void GaugeTest::loweringMaxPullsProgressDown()
{
    Gauge gauge;
    gauge.setMaxValue(1000);
    gauge.setProgress(800);
    gauge.setMaxValue(500);
    QCOMPARE(gauge.Progress(), qint64(500));
    QCOMPARE(gauge.percentDone(), 100);

    // The 300 cut away by the lower maximum do not come back: 500 out of 2000 is 25 percent.
    gauge.setMaxValue(2000); // raising it leaves progress alone
    QCOMPARE(gauge.Progress(), qint64(500));
    QCOMPARE(gauge.percentDone(), 25);
}

void GaugeTest::maxBelowMinIsRefused()
{
    Gauge gauge;
    gauge.setMaxValue(40);
    gauge.setProgress(30);
    // The refusal has to come before anything is changed, so both values set above must still be
    // there.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, gauge.setMaxValue(-1));
    QCOMPARE(gauge.MaxValue(), qint64(40));
    QCOMPARE(gauge.Progress(), qint64(30));
}

void GaugeTest::paintsOncePerPercentage()
{
    constexpr qint64 total = 10000;
    CountingGauge gauge;
    gauge.resize(200, 24);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    gauge.setMaxValue(total);

    // Nothing runs the event loop below: every paint counted is a synchronous one.
    QSet<int> percentages{gauge.percentDone()};
    // Taken after the showing and the change of maximum, so that their paints stay out of the
    // count.
    const int before = gauge.paints;
    for (qint64 value = 1; value <= total; ++value) {
        gauge.setProgress(value);
        percentages.insert(gauge.percentDone());
    }
    // The starting percentage is in the set but needs no new paint, hence the 1 taken off. From 0
    // to 100 there are 101 percentages, so 10000 steps make 100 paints.
    QCOMPARE(gauge.paints - before, percentages.size() - 1);

    const int afterward = gauge.paints;
    gauge.setProgress(total);
    gauge.setProgress(total + 1); // clamped to the same value
    QCOMPARE(gauge.paints, afterward);
}

void GaugeTest::maxChangePaintsOnlyWhenItChanges()
{
    CountingGauge gauge;
    gauge.resize(200, 24);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));

    const int before = gauge.paints;
    gauge.setMaxValue(gauge.MaxValue());
    QCOMPARE(gauge.paints, before);
    // Tripling is a real change whatever positive maximum the gauge starts with. The one paint
    // must have happened by the next line, as no event loop runs in between.
    gauge.setMaxValue(gauge.MaxValue() * 3);
    QCOMPARE(gauge.paints, before + 1);
}

void GaugeTest::fillReachesThePercentage_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("lastFilledX"); // 0 is the frame: nothing filled

    // A 200-pixel gauge has 198 pixels inside its frame, from x = 1.
    QTest::newRow("0 %") << 0 << 0;
    // The filled width is cut to whole pixels: 198 * 1 / 100 = 1.98 gives 1, 33 percent gives
    // 65.34 and so 65, and 99 percent gives 196.02 and so 196. As the fill starts at x = 1, the
    // width is also the last filled x.
    QTest::newRow("1 %") << 1 << 1;
    QTest::newRow("33 %") << 33 << 65;
    QTest::newRow("99 %") << 99 << 196;
    QTest::newRow("100 %") << 100 << 198;
}

void GaugeTest::fillReachesThePercentage()
{
    QFETCH(int, percent);
    QFETCH(int, lastFilledX);

    Gauge gauge;
    gauge.setFont(GaugeFont());
    gauge.resize(200, 40);
    // The maximum is left as the gauge has it at first; the rows count on it being 100, so that
    // the progress is the percentage.
    gauge.setProgress(percent);
    const QImage image = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Holds when a widget pixel is one image pixel, which the fixed coordinates below depend on.
    QCOMPARE(image.size(), QSize(200, 40));

    // The first row inside the frame lies above the text.
    QCOMPARE(QColor(image.pixel(0, 1)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(199, 1)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(100, 0)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(100, 39)), QColor(Qt::black));
    // At either end one of the two colour checks drops out, because it would hit the black frame:
    // x = 0 when nothing is filled, x = 199 when everything is.
    if (lastFilledX > 0)
        QCOMPARE(QColor(image.pixel(lastFilledX, 1)), QColor(Qt::red));
    if (lastFilledX < 198)
        QCOMPARE(QColor(image.pixel(lastFilledX + 1, 1)), QColor(Qt::white));
}

void GaugeTest::textIsInvertedOverBothParts()
{
    Gauge gauge;
    gauge.setFont(GaugeFont());
    gauge.resize(200, 40);
    gauge.setProgress(50);
    const QImage image = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // 99 pixels of red from x = 1, white from x = 100; "50%" straddles the boundary.
    const QRect inner(1, 1, 198, 38);
    const QRect textBox = QFontMetrics(gauge.font()).boundingRect(inner, Qt::AlignCenter, QStringLiteral("50%"));
    // If the text lay wholly on one side, one of the two flags below could not become true and the
    // failure would point at the wrong thing.
    QVERIFY(textBox.left() < 100 && textBox.right() >= 100);

    // One pure pixel on each side is enough: smoothed edges of the letters have mixed colours, so
    // not all text pixels can be expected to match.
    bool inverseOfRed = false;   // cyan on the red part
    bool inverseOfWhite = false; // black on the white part
    for (int y = textBox.top(); y <= textBox.bottom(); ++y) {
        for (int x = textBox.left(); x <= textBox.right(); ++x) {
            const QColor pixel(image.pixel(x, y));
            if (x < 100)
                inverseOfRed = inverseOfRed || pixel == QColor(Qt::cyan);
            else
                inverseOfWhite = inverseOfWhite || pixel == QColor(Qt::black);
        }
    }
    QVERIFY(inverseOfRed);
    QVERIFY(inverseOfWhite);
}

QTEST_MAIN(GaugeTest)
#include "GaugeTest.moc"
