// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/art/Art.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vortan::art {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The old sixteen-colour palette (the part of it we use): the icon keeps to these alone.
constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kMaroon = 0xff800000;
constexpr QRgb kGreen = 0xff008000;
constexpr QRgb kOlive = 0xff808000;
constexpr QRgb kGray = 0xff808080;
constexpr QRgb kSilver = 0xffc0c0c0;
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kLime = 0xff00ff00;
constexpr QRgb kYellow = 0xffffff00;
constexpr QRgb kWhite = 0xffffffff;

struct ArmColours
{
    QRgb fill;
    QRgb edge;
};

constexpr ArmColours kArms[3] = {{kYellow, kOlive}, {kLime, kGreen}, {kRed, kMaroon}};

QImage BlankImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// One arm of the vortex, a blade that starts as a point at `outer` and thickens as it winds in to
// `inner`. The thickness is taken along the radius, which keeps neighbouring arms parallel. The two
// edges sit at `outsideEdge` and `insideEdge` half-thicknesses from the arm's middle line, so a band
// of the blade (its shaded side, say) is the same call with other edges.
QPainterPath SpiralArm(QPointF centre, double outer, double inner, double startAngle, double sweep, double width,
                       double outsideEdge = 1.0, double insideEdge = -1.0)
{
    constexpr int kSteps = 64;
    QPolygonF outside;
    QPolygonF inside;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps;
        const double radius = outer + (inner - outer) * t;
        const double half = 0.5 * width * std::pow(std::sin(t * kPi / 2.0), 0.8);
        const double angle = startAngle + sweep * t;
        const QPointF direction(std::cos(angle), std::sin(angle));
        outside << centre + direction * (radius + outsideEdge * half);
        inside << centre + direction * (radius + insideEdge * half);
    }
    QPainterPath path;
    path.moveTo(outside.first());
    for (qsizetype i = 1; i < outside.size(); ++i)
        path.lineTo(outside[i]);
    for (qsizetype i = inside.size() - 1; i >= 0; --i)
        path.lineTo(inside[i]);
    path.closeSubpath();
    return path;
}

// The 16 px icon, set by hand: at that size nothing drawn with curves stays sharp.
// ' ' clear, '.' black, 'g' grey, 'W' white, 'R' red, 'L' lime, 'Y' yellow.
constexpr const char* kIcon16[16] = {
    " gggggggggggggg ", //
    "g......RRR.Y...g", //
    "g...RRRRRRR.Y..g", //
    "g..RRRRRRRRR.Y.g", //
    "g.RRRL.....RR.Yg", //
    "g.RLL.WWWW..RYYg", //
    "g.RL.WW..WW.RYYg", //
    "gRLL.WW..WW.YYYg", //
    "gRLL.WW..WW.YYYg", //
    "gRLL.W....W.YYYg", //
    "g.LLL.WWWW.YYY.g", //
    "g..LLL....YYYY.g", //
    "g..LLLL.YYYY...g", //
    "g...LLLLLLLLL..g", //
    "g.....LLLLL....g", //
    " gggggggggggggg ", //
};

QImage Icon16()
{
    QImage image = BlankImage(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            QRgb colour = 0;
            switch (kIcon16[y][x]) {
            case '.':
                colour = kBlack;
                break;
            case 'g':
                colour = kGray;
                break;
            case 'W':
                colour = kWhite;
                break;
            case 'R':
                colour = kRed;
                break;
            case 'L':
                colour = kLime;
                break;
            case 'Y':
                colour = kYellow;
                break;
            default:
                continue;
            }
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

// A keyhole: a round head over a foot that flares from `neck` to `foot` half-widths.
QPainterPath Keyhole(QPointF head, double radius, double neck, double foot, double length)
{
    QPainterPath path;
    path.addEllipse(head, radius, radius);
    QPolygonF shape;
    shape << head + QPointF(-neck, 0.0) << head + QPointF(neck, 0.0) << head + QPointF(foot, length)
          << head + QPointF(-foot, length);
    path.addPolygon(shape);
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

// The icon on a 32 x 32 grid; the painter is already scaled to the real size.
void DrawIcon(QPainter& painter, int size)
{
    const bool small = size < 24;
    const bool shaded = size >= 64;
    const double pixel = 32.0 / size;
    const QPointF centre(16.0, 16.0);

    // The tile, with a one-pixel rim at every size.
    painter.setPen(QPen(QColor(kGray), pixel));
    painter.setBrush(QColor(kBlack));
    const double rim = pixel / 2.0;
    painter.drawRoundedRect(QRectF(rim, rim, 32.0 - 2.0 * rim, 32.0 - 2.0 * rim), 4.0, 4.0);

    // Three arms winding clockwise into the middle, each outlined in black so they stay apart.
    // From 64 px up there is room for a shadow along each arm's inner side and a gleam on its outer.
    const QPen outline(QColor(kBlack), small ? 2.0 : 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (int arm = 0; arm < 3; ++arm) {
        const double start = -kPi / 2.0 + arm * 2.0 * kPi / 3.0;
        const double sweep = 1.15 * kPi;
        painter.setPen(outline);
        painter.setBrush(QColor(kArms[arm].fill));
        painter.drawPath(SpiralArm(centre, 14.5, 5.0, start, sweep, 9.0));
        if (shaded) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(kArms[arm].edge));
            painter.drawPath(SpiralArm(centre, 14.5, 5.0, start, sweep, 9.0, -0.35, -0.85));
            painter.setBrush(QColor(kWhite));
            painter.drawPath(SpiralArm(centre, 14.5, 5.0, start, sweep, 9.0, 0.7, 0.45));
        }
    }

    // The eye everything falls into is a lock.
    painter.setPen(outline);
    painter.setBrush(QColor(kWhite));
    painter.drawEllipse(centre, 6.5, 6.5);
    if (shaded) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(kSilver));
        QPainterPath lower;
        lower.addEllipse(centre, 5.75, 5.75);
        QPainterPath upper;
        upper.addEllipse(centre + QPointF(-1.0, -1.0), 5.75, 5.75);
        painter.drawPath(lower.subtracted(upper));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kBlack));
    painter.drawPath(Keyhole(QPointF(16.0, 14.0), 2.5, 1.0, 2.0, 6.0));
}

// Hex digits three pixels wide and five high, one row of three bits per line, top row first.
constexpr std::uint16_t kDigits[16] = {
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'111'001'111,
    0b101'101'111'001'001, 0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'010'010'010,
    0b111'101'111'101'111, 0b111'101'111'001'111, 0b010'101'111'101'101, 0b110'101'110'101'110,
    0b011'100'100'100'011, 0b110'101'101'101'110, 0b111'100'110'100'111, 0b111'100'110'100'100,
};

void DrawDigit(QPainter& painter, int x, int y, int digit, const QColor& colour)
{
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (kDigits[digit & 15] >> (14 - 3 * row - column) & 1)
                painter.fillRect(QRect(x + column, y + row, 1, 1), colour);
        }
    }
}

// `count` hex digits of `value`, the first one's top left corner at (x, y), four pixels apart and
// ringed in black so they stay legible over anything.
void DrawHex(QPainter& painter, int x, int y, int value, int count, const QColor& colour)
{
    for (int i = 0; i < count; ++i) {
        const int digit = value >> (4 * (count - 1 - i));
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx)
                DrawDigit(painter, x + 4 * i + dx, y + dy, digit, QColor(kBlack));
        }
    }
    for (int i = 0; i < count; ++i)
        DrawDigit(painter, x + 4 * i, y, value >> (4 * (count - 1 - i)), colour);
}

// Where a thing caught in the vortex is at `radius`, having come in from `angle` at the rim.
// The arms wind by the same law, so whatever follows it flows along them.
QPointF OnSwirl(QPointF centre, double angle, double radius, double rim, double sweep, double squash)
{
    const double turned = angle + sweep * (1.0 - radius / rim);
    return centre + QPointF(std::cos(turned) * radius, std::sin(turned) * radius * squash);
}

// The way back out along the swirl from `at`, `length` pixels of it: the wake of whatever is there.
QPainterPath Wake(QPointF centre, QPointF at, double length, double rim, double sweep, double squash)
{
    const QPointF offset = at - centre;
    const double radius = std::hypot(offset.x(), offset.y() / squash);
    const double turned = std::atan2(offset.y() / squash, offset.x());
    const double angle = turned - sweep * (1.0 - radius / rim);
    QPainterPath path;
    path.moveTo(at);
    QPointF last = at;
    double travelled = 0.0;
    for (double further = 0.25; travelled < length; further += 0.25) {
        const QPointF next = OnSwirl(centre, angle, radius + further, rim, sweep, squash);
        travelled += std::hypot(next.x() - last.x(), next.y() - last.y());
        path.lineTo(next);
        last = next;
    }
    return path;
}

// A small fixed-seed generator, so the picture is the same on every run.
class Dice
{
public:
    explicit Dice(std::uint32_t seed) : state_(seed) {}
    std::uint32_t Next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    double Unit() { return static_cast<double>(Next() & 0xffff) / 65536.0; }

private:
    std::uint32_t state_;
};

// Brings an opaque picture down to the 216 colours of the 6 x 6 x 6 cube the old 256-colour
// screens shared, with a 4 x 4 ordered dither standing in for the shades in between. Pure black,
// white and the full primaries are in the cube, so they come through unchanged.
void ToColourCube(QImage& image)
{
    constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const auto level = [](int value, double threshold) {
        return std::clamp(static_cast<int>(std::floor(value / 51.0 + threshold)), 0, 5) * 51;
    };
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double threshold = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
            const QRgb pixel = line[x];
            line[x] =
                qRgb(level(qRed(pixel), threshold), level(qGreen(pixel), threshold), level(qBlue(pixel), threshold));
        }
    }
}

} // namespace

QImage WindowIconImage(int size)
{
    size = std::clamp(size, 8, 1024);
    if (size <= 16) {
        const QImage image = Icon16();
        return size == 16 ? image : image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QImage image = BlankImage(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(size / 32.0, size / 32.0);
    DrawIcon(painter, size);
    painter.end();
    return image;
}

QPixmap WindowIconPixmap(int size)
{
    return QPixmap::fromImage(WindowIconImage(size));
}

void PaintWindowIcon(QPainter& painter, int size)
{
    DrawIcon(painter, std::clamp(size, 17, 1024));
}

QIcon WindowIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(WindowIconPixmap(size));
    return icon;
}

QPixmap AboutPicture()
{
    constexpr int kWidth = 120;
    constexpr int kHeight = 91;
    const QPointF centre(60.0, 37.0);
    constexpr double kRim = 39.0;
    constexpr double kSweep = 1.3 * kPi;
    constexpr double kSquash = 0.82;

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(kBlack));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // A dim glow behind the whirl.
    QRadialGradient haze(centre, kRim);
    haze.setColorAt(0.0, QColor(60, 0, 90));
    haze.setColorAt(0.6, QColor(24, 0, 48));
    haze.setColorAt(1.0, QColor(0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(haze);
    painter.drawEllipse(centre, kRim, kRim * kSquash);

    // Far specks drifting in along the arms.
    Dice dice(0x564f5254u);
    for (int i = 0; i < 90; ++i) {
        const double angle = dice.Unit() * 2.0 * kPi;
        const double radius = 8.0 + 34.0 * std::sqrt(dice.Unit());
        const QPointF at = OnSwirl(centre, angle, radius, kRim, kSweep, kSquash);
        const int light = 70 + static_cast<int>(150.0 * radius / kRim);
        painter.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1.0, 1.0),
                         QColor(light, light, std::min(255, light + 40)));
    }

    // The arms, white hot in the middle and cooling to their own colour, then dark at the tips.
    painter.save();
    painter.translate(centre);
    painter.scale(1.0, kSquash);
    for (int arm = 0; arm < 3; ++arm) {
        const double start = -kPi / 2.0 + arm * 2.0 * kPi / 3.0;
        const QColor fill(kArms[arm].fill);
        QRadialGradient heat(QPointF(0.0, 0.0), kRim);
        heat.setColorAt(0.0, QColor(kWhite));
        heat.setColorAt(0.25, fill.lighter(130));
        heat.setColorAt(0.55, fill);
        heat.setColorAt(1.0, QColor(kArms[arm].edge).darker(150));
        painter.setPen(QPen(QColor(kBlack), 1.2));
        painter.setBrush(heat);
        painter.drawPath(SpiralArm(QPointF(0.0, 0.0), kRim - 1.0, 7.0, start, kSweep, 13.0));
        // A thin bright streak along each arm's outer side.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 150));
        painter.drawPath(SpiralArm(QPointF(0.0, 0.0), kRim - 1.0, 7.0, start, kSweep, 13.0, 0.75, 0.5));
    }
    painter.restore();

    // Bytes being pulled in, each leaving a wake along the way it came; single bits further in.
    struct Flying
    {
        int x;
        int y;
        int value;
        int digits;
        QRgb colour;
    };
    constexpr Flying kFlying[] = {
        {4, 33, 0x4F, 2, kWhite},   {62, 1, 0xA7, 2, kYellow},  {90, 5, 0x3C, 2, kLime}, {84, 63, 0xE1, 2, kWhite},
        {47, 70, 0x96, 2, kRed},    {23, 22, 0x0D, 2, kYellow}, {9, 62, 0x7E, 2, kLime}, {107, 43, 0xC5, 2, kRed},
        {104, 19, 0xB2, 2, kWhite}, {78, 12, 1, 1, kSilver},    {30, 40, 0, 1, kSilver}, {66, 60, 1, 1, kSilver},
        {94, 49, 0, 1, kSilver},
    };
    for (const Flying& thing : kFlying) {
        const QPointF at(thing.x + 2.0 * thing.digits - 0.5, thing.y + 2.5);
        const QPainterPath wake = Wake(centre, at, thing.digits == 2 ? 18.0 : 9.0, kRim, kSweep, kSquash);
        QLinearGradient fade(at, wake.currentPosition());
        fade.setColorAt(0.0, QColor(thing.colour));
        fade.setColorAt(1.0, QColor(0, 0, 0, 0));
        painter.setPen(QPen(QBrush(fade), thing.digits == 2 ? 1.5 : 1.0, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(wake);
        DrawHex(painter, thing.x, thing.y, thing.value, thing.digits, QColor(thing.colour));
    }

    // The eye, and the lock in it.
    QRadialGradient glow(centre, 13.0);
    glow.setColorAt(0.0, QColor(255, 255, 255, 255));
    glow.setColorAt(0.5, QColor(255, 255, 190, 230));
    glow.setColorAt(1.0, QColor(255, 255, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, 13.0, 13.0);
    painter.setPen(QPen(QColor(kBlack), 1.2));
    QRadialGradient ball(centre + QPointF(-2.0, -2.0), 8.0);
    ball.setColorAt(0.0, QColor(kWhite));
    ball.setColorAt(0.7, QColor(230, 230, 230));
    ball.setColorAt(1.0, QColor(150, 150, 150));
    painter.setBrush(ball);
    painter.drawEllipse(centre, 6.5, 6.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kBlack));
    painter.drawPath(Keyhole(centre + QPointF(0.0, -2.0), 2.2, 0.9, 1.9, 5.5));

    // The name underneath, in the windows' own letters.
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                      QStringLiteral("Nimbus Roman"), QStringLiteral("DejaVu Serif")});
    font.setStyleHint(QFont::Serif);
    font.setBold(true);
    font.setPixelSize(15);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    const QRect band(0, 76, kWidth, 15);
    painter.setFont(font);
    painter.setPen(QColor(kMaroon));
    painter.drawText(band.translated(1, 1), Qt::AlignCenter, QStringLiteral("VORTAN"));
    QLinearGradient metal(0.0, band.top() + 2.0, 0.0, band.bottom() - 1.0);
    metal.setColorAt(0.0, QColor(kYellow));
    metal.setColorAt(1.0, QColor(kRed));
    painter.setPen(QPen(QBrush(metal), 1.0));
    painter.drawText(band, Qt::AlignCenter, QStringLiteral("VORTAN"));

    painter.end();
    ToColourCube(image);
    return QPixmap::fromImage(image);
}

} // namespace vortan::art
