// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt Widgets program does to show a window: the baseline of the start-up timing.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenêtre minimale"));
    window.resize(589, 433);
    window.show();
    return QApplication::exec();
}
