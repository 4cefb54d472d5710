// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon into a hicolor icon theme folder:
//   vortan-iconrender THEME_DIR ICON_NAME SIZE...
// gives THEME_DIR/<SIZE>x<SIZE>/apps/ICON_NAME.png for each SIZE, and
// THEME_DIR/scalable/apps/ICON_NAME.svg. The pictures are those the running program draws.
#include "windows/art/Art.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>
#include <cstdio>

namespace {

bool WritePng(const QString& theme, const QString& name, int size)
{
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
    return QDir().mkpath(folder) &&
           vortan::art::WindowIconImage(size).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
}

bool WriteSvg(const QString& theme, const QString& name)
{
    const QString folder = theme + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(folder))
        return false;
    QSvgGenerator svg;
    svg.setFileName(folder + QLatin1Char('/') + name + QStringLiteral(".svg"));
    svg.setTitle(QStringLiteral("Vortan"));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRectF(0.0, 0.0, 256.0, 256.0));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(256.0 / 32.0, 256.0 / 32.0);
    vortan::art::PaintWindowIcon(painter, 256); // the details of the largest picture
    return painter.end();
}

} // namespace

int main(int argc, char** argv)
{
    // The SVG paint engine wants a GUI application; a build machine has no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    QList<int> sizes;
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        bool number = false;
        const int size = arguments[i].toInt(&number);
        if (!number || size < 16 || size > 1024)
            break;
        sizes.append(size);
    }
    if (sizes.isEmpty() || sizes.size() != arguments.size() - 3) {
        std::fputs("usage: vortan-iconrender THEME_DIR ICON_NAME SIZE... (sizes 16 to 1024)\n", stderr);
        return 2;
    }
    const QString& theme = arguments[1];
    const QString& name = arguments[2];
    for (const int size : sizes) {
        if (!WritePng(theme, name, size)) {
            std::fprintf(stderr, "vortan-iconrender: cannot write the %d px icon under %s\n", size, qPrintable(theme));
            return 1;
        }
    }
    if (!WriteSvg(theme, name)) {
        std::fprintf(stderr, "vortan-iconrender: cannot write the scalable icon under %s\n", qPrintable(theme));
        return 1;
    }
    return 0;
}
