// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A file dragged from another program onto the main window, with the mouse, through the X
// server's drag and drop: the file dropped on the Source pane is what the next job scrambles.
#include "MouseDrag.h"
#include "X11Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using vortan::test::DragWithTheMouse;
using vortan::test::MainTitle;
using vortan::test::ScrambleTitle;
using vortan::test::SeenWindow;
using vortan::test::X11Desktop;

namespace {

const QString SourceTitle = QStringLiteral("Source du glisser");

TEST(DragTest, FileDroppedOnTheSourcePaneIsScrambled)
{
    X11Desktop desktop;
    ASSERT_TRUE(desktop.isOpen()) << "no X server (DISPLAY)";
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // In a folder of its own: the pane shows it only once the drop has been taken.
    ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("dossier")));
    const QString dragged = work.path() + QStringLiteral("/dossier/plain.bin");
    const QByteArray plain(70000, 'p');
    {
        QFile file(dragged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(plain), plain.size());
    }

    QProcess program;
    program.setWorkingDirectory(work.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(VORTAN_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());
    // A box shown while it starts (no tune, no sound device) is acknowledged.
    const std::optional<SeenWindow> main = desktop.waitForAcknowledgingBoxes(MainTitle, QStringLiteral("Vortan"));
    ASSERT_TRUE(main.has_value());

    QProcess source;
    source.setProcessChannelMode(QProcess::ForwardedChannels);
    source.start(QStringLiteral(DRAG_SOURCE), {dragged, QStringLiteral("20"), QStringLiteral("20")});
    ASSERT_TRUE(source.waitForStarted());
    const auto sourceWindow = desktop.waitFor(SourceTitle);
    ASSERT_TRUE(sourceWindow.has_value());

    // The middle of the Source pane's file list, in the main window's central area.
    const int menuBar = main->client.height() - 412;
    const QPoint sourcePane = main->client.topLeft() + QPoint(26 + 14 + 60, menuBar + 48 + 176 + 40);
    ASSERT_TRUE(DragWithTheMouse(sourceWindow->client.center(), sourcePane));
    // The drop is taken once the program has fetched the dragged name: the Source pane's path
    // field then shows it, dark letters on white.
    const QRect sourceField(main->client.topLeft() + QPoint(26 + 14 + 2, menuBar + 48 + 271 + 4), QSize(200, 14));
    EXPECT_TRUE(X11Desktop::waitUntil(
        [&] {
            const QImage field = desktop.grab(sourceField);
            for (int y = 0; y < field.height(); ++y)
                for (int x = 0; x < field.width(); ++x)
                    if (qGray(field.pixel(x, y)) < 128)
                        return true;
            return false;
        },
        std::chrono::seconds(10)))
        << "the source field stayed empty";

    // The destination: the start folder, as the path field shows it, and a name typed after it.
    desktop.click(main->client.topLeft() + QPoint(306 + 14 + 200, menuBar + 48 + 271 + 12));
    desktop.key(QStringLiteral("End"));
    desktop.type(QStringLiteral("out.vtn"));
    desktop.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(desktop.waitFor(ScrambleTitle).has_value());
    desktop.key(QStringLiteral("alt+o"));
    const auto done =
        desktop.waitFor(X11Desktop::Exact(QStringLiteral("Vortan")), std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(done.has_value()) << "no success box";
    desktop.key(QStringLiteral("Return"));

    QFile out(work.path() + QStringLiteral("/out.vtn"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "nothing was scrambled";
    EXPECT_EQ(out.size(), plain.size() + 1); // the kind byte, then the dropped file's bytes

    for (QProcess* started : {&program, &source}) {
        started->terminate();
        if (!started->waitForFinished(5000))
            started->kill();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
