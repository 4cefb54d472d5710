// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The real desktop program on a real X server with a window manager, driven by keys and clicks
// sent through the server and checked from what the server shows.
#include "X11Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <unistd.h>

using vortan::test::MainTitle;
using vortan::test::PrivateScreen;
using vortan::test::ScrambleTitle;
using vortan::test::SeenWindow;
using vortan::test::X11Desktop;

namespace {

const QString UnscrambleTitle = QStringLiteral("Vortan  -  Système de Décryptage ");
const QString BoxTitle = QStringLiteral("Vortan"); // the program's own boxes
const QString AboutTitle = QStringLiteral("  A propos");
const QString ProgressTitle = QStringLiteral(" Vortan - Progression");
const QString ErrorTitle = X11Desktop::Exact(QStringLiteral("Erreur"));
const QString AttentionTitle = X11Desktop::Exact(QStringLiteral("ATTENTION ! "));

constexpr int Tolerance = 1; // pixels

// Integer division truncating toward zero, as the placement rules use it.
int Div(int a, int b)
{
    return a / b;
}

QPoint CentredOver(const QRect& main, const QSize& own)
{
    return {main.left() + Div(main.width() - own.width(), 2), main.top() + Div(main.height() - own.height(), 2)};
}

QPoint CentredOnScreen(const QSize& screen, const QSize& own, bool clamp)
{
    QPoint at(Div(screen.width() - own.width(), 2), Div(screen.height() - own.height(), 2));
    if (clamp)
        at = QPoint(qMax(at.x(), 0), qMax(at.y(), 0));
    return at;
}

// How far a window's outer top-left lies from where it belongs, as "dx,dy".
QString Offset(const QPoint& seen, const QPoint& expected)
{
    return QStringLiteral("%1,%2").arg(seen.x() - expected.x()).arg(seen.y() - expected.y());
}

bool Near(const QPoint& seen, const QPoint& expected, int tolerance = Tolerance)
{
    return qAbs(seen.x() - expected.x()) <= tolerance && qAbs(seen.y() - expected.y()) <= tolerance;
}

// The program under QT_SCALE_FACTOR=`scale`, on a screen of `screen` device pixels of its own
// (none: the suite's 1280 x 1024 one). Everything is checked in device pixels, as the X server
// shows it.
struct ScaleCase
{
    const char* name;
    qreal scale;
    QSize screen;
    // How far a window may lie from its place, in device pixels. The program computes places in
    // whole logical pixels: a frame side of openbox's (1 and 20 device pixels) rounds to the
    // nearest logical pixel, and half a size difference truncates to a whole logical pixel where
    // the check truncates to a whole device pixel. Each costs up to half a logical pixel, one
    // logical pixel in all: as many device pixels as the scale, rounded up.
    int tolerance;
};

// Big enough for every window at scale 2, main window and frame included, as at scale 1 on the
// suite's screen.
const QSize LargeScreen(2048, 1536);

// Scale 1 first, scale 2 last.
const ScaleCase Scales[] = {
    {"scale 1", 1.0, QSize(), 1},
    {"scale 1.5", 1.5, LargeScreen, 2},
    {"scale 2", 2.0, LargeScreen, 2},
};

// A client size given in logical pixels, as the X server shows it: Qt rounds a scaled size to the
// nearest device pixel.
QSize Scaled(const QSize& logical, qreal scale)
{
    return {qRound(logical.width() * scale), qRound(logical.height() * scale)};
}

struct DialogCase
{
    const char* name;
    QString openKeys;
    QString title;
    QSize client; // logical pixels
    QString closeKeys;
};

// The red pixels of the gauge's bar: its filled part.
// The red bar's length in pixels, read on the gauge's second row, which the centred percentage
// never reaches: a count over the whole gauge would move with the text's ink.
int BarLength(const QImage& image)
{
    int red = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, 2);
        red += qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60 ? 1 : 0;
    }
    return red;
}

class DesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_desktop.isOpen()) << "no X server (DISPLAY)";
        ASSERT_TRUE(m_work.isValid());
    }

    void TearDown() override
    {
        stop();
        leavePrivateScreen();
    }

    void stop()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            if (!m_program.waitForFinished(5000))
                m_program.kill();
            m_program.waitForFinished(5000);
        }
    }

    // The desktop looks at the suite's screen again before a private one ends: Xlib ends the
    // process when its server goes away under it.
    void leavePrivateScreen()
    {
        if (m_screen != nullptr) {
            m_desktop.reopen({});
            m_screen.reset();
        }
    }

    // From here on the program runs under `row`'s scale, on a private screen when `row` names one;
    // the program running so far is stopped.
    void useScale(const ScaleCase& row)
    {
        stop();
        leavePrivateScreen();
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(row.scale));
        if (row.screen.isEmpty())
            return;
        m_screen =
            std::make_unique<PrivateScreen>(QStringLiteral(VORTAN_XVFB), QStringLiteral(VORTAN_OPENBOX), row.screen);
        ASSERT_FALSE(m_screen->display().isEmpty()) << "no private X server with a window manager";
        m_environment.insert(QStringLiteral("DISPLAY"), m_screen->display());
        ASSERT_TRUE(m_desktop.reopen(m_screen->display()));
        ASSERT_EQ(m_desktop.screenSize(), row.screen);
    }

    QString path(const QString& name) const { return m_work.path() + QLatin1Char('/') + name; }

    // Starts the program in the work folder and waits for its main window; a box shown while it
    // starts (no tune, no sound device) is acknowledged.
    SeenWindow start()
    {
        m_program.setWorkingDirectory(m_work.path());
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.setProcessEnvironment(m_environment);
        m_program.start(QStringLiteral(VORTAN_PROGRAM), {});
        EXPECT_TRUE(m_program.waitForStarted());
        const std::optional<SeenWindow> main = m_desktop.waitForAcknowledgingBoxes(MainTitle, BoxTitle);
        EXPECT_TRUE(main.has_value());
        return main.value_or(SeenWindow{});
    }

    // Waits for the main window to be back on the screen and settled: at the same place on two
    // looks 100 ms apart (a window manager may place it anew and the program put it back).
    SeenWindow waitForMainWindow()
    {
        std::optional<SeenWindow> main;
        const bool settled = X11Desktop::waitUntil(
            [&] {
                const auto before = m_desktop.waitFor(MainTitle);
                QThread::msleep(100);
                main = m_desktop.waitFor(MainTitle);
                return before && main && before->outer == main->outer;
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(settled);
        return main.value_or(SeenWindow{});
    }

    // A point of the main window's central area (below its menu bar) in screen coordinates.
    static QPoint InMainWindow(const SeenWindow& main, const QPoint& central)
    {
        const int menuBar = main.client.height() - 412;
        return main.client.topLeft() + QPoint(central.x(), menuBar + central.y());
    }

    // Picks the source by clicking its row in the source pane's file list (rows sorted by name,
    // 16 px high) and types the destination's name after the directory in its path field.
    void choosePaths(const SeenWindow& main, int sourceRow, const QString& destination)
    {
        m_desktop.click(InMainWindow(main, QPoint(26 + 14 + 60, 48 + 176 + 2 + 8 + 16 * sourceRow)));
        m_desktop.click(InMainWindow(main, QPoint(306 + 14 + 200, 48 + 271 + 12)));
        m_desktop.key(QStringLiteral("End"));
        m_desktop.type(destination);
    }

    // Waits for the success message and acknowledges it.
    void acknowledge(const QString& title)
    {
        const auto box = m_desktop.waitFor(title, std::nullopt, std::chrono::seconds(120));
        ASSERT_TRUE(box.has_value()) << qPrintable(title);
        m_desktop.key(QStringLiteral("Return"));
        EXPECT_TRUE(m_desktop.waitGone(title));
    }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray readFile(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    X11Desktop m_desktop;
    QTemporaryDir m_work;
    QProcess m_program;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment(); // the program's
    std::unique_ptr<PrivateScreen> m_screen; // set while the program runs on a screen of its own
};

// The placement table: the main window centred on the screen at start, every dialog and the about
// box centred over it on their first, second and third showings (the about box's first showing
// centred on the screen), and the main window back in its place after each; at every scale.
TEST_F(DesktopTest, EveryWindowLandsWhereItBelongsOnEveryShowing)
{
    const DialogCase dialogs[] = {
        {"Form4", QStringLiteral("ctrl+s"), ScrambleTitle, QSize(313, 146), QStringLiteral("alt+q")},
        {"Form3", QStringLiteral("ctrl+c"), ScrambleTitle, QSize(321, 213), QStringLiteral("alt+q")},
        {"form2", QStringLiteral("ctrl+d"), UnscrambleTitle, QSize(321, 220), QStringLiteral("alt+q")},
        {"AboutBox", QStringLiteral("ctrl+o"), AboutTitle, QSize(298, 213), QStringLiteral("Return")},
    };
    for (const ScaleCase& row : Scales) {
        SCOPED_TRACE(row.name);
        useScale(row);
        if (HasFatalFailure())
            return;
        const SeenWindow first = start();
        const QSize screen = m_desktop.screenSize();
        const QPoint mainExpected = CentredOnScreen(screen, first.outer.size(), false);
        EXPECT_TRUE(Near(first.outer.topLeft(), mainExpected, row.tolerance))
            << "Form1 at start off by " << qPrintable(Offset(first.outer.topLeft(), mainExpected));
        std::printf("%s: Form1 at %d,%d, off by %s px\n", row.name, first.outer.x(), first.outer.y(),
                    qPrintable(Offset(first.outer.topLeft(), mainExpected)));

        SeenWindow main = first;
        for (int showing = 1; showing <= 3; ++showing) {
            for (const DialogCase& dialog : dialogs) {
                m_desktop.key(dialog.openKeys);
                const auto seen = m_desktop.waitFor(dialog.title, Scaled(dialog.client, row.scale));
                ASSERT_TRUE(seen.has_value()) << dialog.name << " showing " << showing;
                const bool onScreen = showing == 1 && QLatin1String(dialog.name) == QLatin1String("AboutBox");
                const QPoint expected = onScreen ? CentredOnScreen(screen, seen->outer.size(), true)
                                                 : CentredOver(main.outer, seen->outer.size());
                EXPECT_TRUE(Near(seen->outer.topLeft(), expected, row.tolerance))
                    << dialog.name << " showing " << showing << " off by "
                    << qPrintable(Offset(seen->outer.topLeft(), expected));
                std::printf("%s: %s showing %d off by %s px\n", row.name, dialog.name, showing,
                            qPrintable(Offset(seen->outer.topLeft(), expected)));
                m_desktop.key(dialog.closeKeys);
                ASSERT_TRUE(m_desktop.waitGone(dialog.title)) << dialog.name;
                main = waitForMainWindow();
                EXPECT_EQ(main.outer, first.outer) << "Form1 after " << dialog.name << " showing " << showing;
            }
        }
        std::printf("%s: Form1 at %d,%d after every showing\n", row.name, main.outer.x(), main.outer.y());
    }
}

// Every message box's frame is centred on the screen within a pixel, the error box (no parent) as
// the ones that belong to a dialog, at scale 1 and 2.
TEST_F(DesktopTest, MessageBoxFramesAreCentredOnTheScreen)
{
    const struct
    {
        const char* name;
        QString openKeys; // with no source chosen and no key typed
        QString dialogTitle;
        QString boxTitle;
        QString closeKeys; // the dialog's, once the box is acknowledged; none when the job closed it
    } boxes[] = {
        {"no source: error box", QStringLiteral("ctrl+s"), ScrambleTitle, ErrorTitle, QString()},
        {"no key: attention box", QStringLiteral("ctrl+c"), ScrambleTitle, AttentionTitle, QStringLiteral("alt+q")},
    };
    for (const ScaleCase& row : {Scales[0], Scales[2]}) {
        SCOPED_TRACE(row.name);
        useScale(row);
        if (HasFatalFailure())
            return;
        start();
        const QSize screen = m_desktop.screenSize();
        for (const auto& box : boxes) {
            // Keys go to the window with the focus: each window is given it before its keys.
            ASSERT_TRUE(m_desktop.waitActive(waitForMainWindow())) << box.name;
            m_desktop.key(box.openKeys);
            const auto dialog = m_desktop.waitFor(box.dialogTitle);
            ASSERT_TRUE(dialog.has_value()) << box.name;
            ASSERT_TRUE(m_desktop.waitActive(*dialog)) << box.name;
            m_desktop.key(QStringLiteral("alt+o"));
            const auto seen = m_desktop.waitFor(box.boxTitle);
            ASSERT_TRUE(seen.has_value()) << box.name;
            // Seen once the window manager has framed it: the box does not move after that.
            QThread::msleep(200);
            const auto settled = m_desktop.waitFor(box.boxTitle);
            ASSERT_TRUE(settled.has_value()) << box.name;
            const QPoint expected = CentredOnScreen(screen, settled->outer.size(), true);
            EXPECT_TRUE(Near(settled->outer.topLeft(), expected, 1))
                << box.name << " off by " << qPrintable(Offset(settled->outer.topLeft(), expected));
            std::printf("%s: %s at %d,%d, off by %s px\n", row.name, box.name, settled->outer.x(), settled->outer.y(),
                        qPrintable(Offset(settled->outer.topLeft(), expected)));
            m_desktop.key(QStringLiteral("Return"));
            ASSERT_TRUE(m_desktop.waitGone(box.boxTitle)) << box.name;
            if (!box.closeKeys.isEmpty())
                m_desktop.key(box.closeKeys);
            ASSERT_TRUE(m_desktop.waitGone(box.dialogTitle)) << box.name;
        }
    }
}

// A job of a few hundred MB: the progress window lies over the dialog's client area, the gauge
// is on the screen and its red bar grows.
TEST_F(DesktopTest, GaugeIsVisibleAndGrowsDuringALongJob)
{
    constexpr qint64 size = qint64(300) << 20;
    {
        QFile source(path(QStringLiteral("big.bin")));
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        ASSERT_TRUE(source.resize(size));
    }
    const SeenWindow main = start();
    choosePaths(main, 0, QStringLiteral("big.vtn"));
    m_desktop.key(QStringLiteral("ctrl+s"));
    const auto dialog = m_desktop.waitFor(ScrambleTitle, QSize(313, 146));
    ASSERT_TRUE(dialog.has_value());
    m_desktop.key(QStringLiteral("alt+o"));

    const auto progress = m_desktop.waitFor(ProgressTitle, std::nullopt, std::chrono::seconds(30));
    ASSERT_TRUE(progress.has_value());
    const int side = Div(dialog->outer.width() - dialog->client.width(), 2);
    const QPoint over(dialog->outer.left() + side,
                      dialog->outer.top() + dialog->outer.height() - dialog->client.height() - side);
    EXPECT_TRUE(Near(progress->outer.topLeft(), over))
        << "off by " << qPrintable(Offset(progress->outer.topLeft(), over));
    EXPECT_EQ(progress->client.size(), QSize(313, 146));

    const QRect gauge(progress->client.topLeft() + QPoint(12, 58), QSize(289, 29));
    // A look counts only if the window was still there after it: the job may end during a look,
    // and the screen then shows what lay beneath.
    const auto progressShown = [this] {
        return m_desktop.waitFor(ProgressTitle, std::nullopt, std::chrono::milliseconds(0)).has_value();
    };
    std::vector<int> lengths;
    while (progressShown()) {
        const QImage look = m_desktop.grab(gauge);
        if (!progressShown())
            break;
        lengths.push_back(BarLength(look));
    }
    acknowledge(X11Desktop::Exact(QStringLiteral("Vortan")));

    ASSERT_FALSE(lengths.empty()) << "the progress window was never seen whole";
    const std::set<int> distinct(lengths.begin(), lengths.end());
    EXPECT_GE(distinct.size(), 3U) << "the bar was seen at too few lengths: " << lengths.size() << " looks";
    EXPECT_TRUE(std::is_sorted(lengths.begin(), lengths.end())) << "the bar shrank";
    EXPECT_GT(lengths.back(), 0);
    EXPECT_EQ(QFileInfo(path(QStringLiteral("big.vtn"))).size(), size + 1);
    waitForMainWindow();
}

// A keyed scramble and its unscramble through the windows give the file back byte for byte; the
// reopened unscrambling dialog has the focus on OK again, so Enter runs OK.
TEST_F(DesktopTest, ScrambleAndUnscrambleThroughTheWindows)
{
    QByteArray plain(3 << 20, Qt::Uninitialized);
    QRandomGenerator generator(20261216);
    generator.fillRange(reinterpret_cast<quint32*>(plain.data()), plain.size() / 4);
    writeFile(QStringLiteral("plain.bin"), plain);
    const QString key = QStringLiteral("Clef_secrete9");

    SeenWindow main = start();
    choosePaths(main, 0, QStringLiteral("secret.vtn"));
    m_desktop.key(QStringLiteral("ctrl+c"));
    ASSERT_TRUE(m_desktop.waitFor(ScrambleTitle, QSize(321, 213)).has_value());
    m_desktop.type(key); // the key field has the focus on the first showing
    m_desktop.key(QStringLiteral("alt+o"));
    acknowledge(X11Desktop::Exact(QStringLiteral("Vortan")));
    const QByteArray scrambled = readFile(QStringLiteral("secret.vtn"));
    ASSERT_EQ(scrambled.size(), plain.size() + 1);
    EXPECT_NE(scrambled.mid(1), plain);

    main = waitForMainWindow();
    choosePaths(main, 1, QStringLiteral("back.bin")); // plain.bin, secret.vtn
    m_desktop.key(QStringLiteral("ctrl+d"));
    const auto dialog = m_desktop.waitFor(UnscrambleTitle, QSize(321, 220));
    ASSERT_TRUE(dialog.has_value());
    m_desktop.click(dialog->client.topLeft() + QPoint(72 + 20, 63 + 8));   // "Crypté avec C&ode CS"
    m_desktop.type(key);                                                   // the key field took the focus
    m_desktop.click(dialog->client.topLeft() + QPoint(41 + 47, 184 + 12)); // "&Ok"
    acknowledge(X11Desktop::Exact(QStringLiteral("Vortan")));
    EXPECT_TRUE(readFile(QStringLiteral("back.bin")) == plain);

    // Reopened, the dialog gives the focus back to OK: Enter runs it (no source: an error box).
    waitForMainWindow();
    m_desktop.key(QStringLiteral("ctrl+d"));
    ASSERT_TRUE(m_desktop.waitFor(UnscrambleTitle, QSize(321, 220)).has_value());
    m_desktop.key(QStringLiteral("Return"));
    acknowledge(ErrorTitle);
    waitForMainWindow();
}

// Started in a folder that no longer exists (it cannot be listed, even by root), the program
// comes up all the same (its boxes, the failure's among them, acknowledged) and keeps running.
TEST_F(DesktopTest, StartsInAFolderThatCannotBeListed)
{
    const QString gone = path(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkdir(gone));
    m_program.setWorkingDirectory(gone);
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    // The shell enters the folder, removes it, then becomes the program.
    m_program.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && rmdir \"$1\" && exec \"$2\""),
                     QStringLiteral("sh"), gone, QStringLiteral(VORTAN_PROGRAM)});
    ASSERT_TRUE(m_program.waitForStarted());
    EXPECT_TRUE(m_desktop.waitForAcknowledgingBoxes(MainTitle, BoxTitle).has_value()) << "the program did not come up";
    EXPECT_EQ(m_program.state(), QProcess::Running);
}

// A FUSE file system whose daemon stopped answering (a dead network server, a hung FUSE
// program): the program still comes up and answers, and entering that mount only says it does
// not answer.
TEST_F(DesktopTest, StartsAndAnswersWhileAMountHangs)
{
    if (::access("/dev/fuse", R_OK | W_OK) != 0 || QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty())
        GTEST_SKIP() << "needs /dev/fuse and bindfs";
    const QString inside = path(QStringLiteral("inside"));
    const QString mount = path(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(inside + QStringLiteral("/sub")) && QDir().mkdir(mount));
    QProcess daemon;
    daemon.start(QStringLiteral("bindfs"), {QStringLiteral("-f"), inside, mount});
    ASSERT_TRUE(daemon.waitForStarted());
    ASSERT_TRUE(X11Desktop::waitUntil([&] { return QFileInfo::exists(mount + QStringLiteral("/sub")); },
                                      std::chrono::seconds(10)));
    ::kill(static_cast<pid_t>(daemon.processId()), SIGSTOP);
    const auto resume = qScopeGuard([&daemon, &mount] {
        ::kill(static_cast<pid_t>(daemon.processId()), SIGCONT);
        X11Desktop::waitUntil(
            [&mount] {
                return QStorageInfo(mount).rootPath() != mount ||
                       QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), mount}) == 0;
            },
            std::chrono::seconds(10));
        daemon.waitForFinished(10000);
    });

    const SeenWindow main = start();
    ASSERT_NE(main.id, 0UL) << "no main window while a mount hangs";
    m_desktop.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(m_desktop.waitFor(ScrambleTitle).has_value()) << "the window does not answer";
    m_desktop.key(QStringLiteral("alt+q"));
    ASSERT_TRUE(m_desktop.waitGone(ScrambleTitle));
    waitForMainWindow();
    EXPECT_EQ(m_program.state(), QProcess::Running);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
