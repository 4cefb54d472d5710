// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The real desktop program with a file system that stops answering (a FUSE daemon stopped by
// SIGSTOP) in each place a path can take: the program's window keeps answering throughout, since
// its interface thread never waits on a file system.
#include "X11Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using vortan::test::MainTitle;
using vortan::test::PingWatch;
using vortan::test::ScrambleTitle;
using vortan::test::SeenWindow;
using vortan::test::X11Desktop;

namespace {

const QString BoxTitle = X11Desktop::Exact(QStringLiteral("Vortan")); // the program's own boxes
// The longest the event loop may go without answering.
constexpr std::chrono::milliseconds MostHeld{100};
// How long a folder has to answer before the program says it does not (and some room).
constexpr std::chrono::milliseconds PastTimeLimit{3000};

class DeadMountTest;

// A place the dead mount takes, and what the user does there.
struct Position
{
    const char* name;
    // Where the program starts: in the work folder, with its current folder inside the mount, or
    // in the work folder with a file inside the mount to open in the Source pane.
    enum class Start
    {
        Outside,
        Inside,
        WithFileInside,
    } start;
    // What the user does once the daemon is stopped; the watch runs meanwhile.
    std::function<void(DeadMountTest&, const SeenWindow& main)> act;
    // Whether the program then says, in its error box, that the folder does not answer.
    bool saysNotAnswering;
};

class DeadMountTest : public ::testing::TestWithParam<Position>
{
public:
    X11Desktop m_desktop;
    QTemporaryDir m_work;
    QProcess m_daemon;
    QProcess m_program;

    QString path(const QString& name) const { return m_work.path() + QLatin1Char('/') + name; }
    QString mount() const { return path(QStringLiteral("mnt")); }

    void stopDaemon() { ::kill(static_cast<pid_t>(m_daemon.processId()), SIGSTOP); }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_desktop.isOpen()) << "no X server (DISPLAY)";
        if (::access("/dev/fuse", R_OK | W_OK) != 0 ||
            QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty())
            GTEST_SKIP() << "needs /dev/fuse and bindfs";
        ASSERT_TRUE(m_work.isValid());
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("inside/sous"))));
        ASSERT_TRUE(QDir().mkpath(mount()));
        QFile plain(path(QStringLiteral("plain.bin")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(QByteArray(100000, 'v'));
        plain.close();
        m_daemon.start(QStringLiteral("bindfs"), {QStringLiteral("-f"), path(QStringLiteral("inside")), mount()});
        ASSERT_TRUE(m_daemon.waitForStarted());
        ASSERT_TRUE(X11Desktop::waitUntil([this] { return QFileInfo::exists(mount() + QStringLiteral("/sous")); },
                                          std::chrono::seconds(10)));
    }

    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(m_daemon.processId()), SIGCONT);
        X11Desktop::waitUntil(
            [this] {
                return QStorageInfo(mount()).rootPath() != mount() ||
                       QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), mount()}) == 0;
            },
            std::chrono::seconds(10));
        m_daemon.waitForFinished(10000);
    }

    // Starts the program in `folder`: in a shell that enters it, stops the daemon when asked to,
    // then becomes the program, so that the program's first look at its folder finds it dead.
    void start(const QString& folder, bool stopFirst, const QStringList& arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_work.path());
        // LeakSanitizer stops every thread at exit to look at memory, and a thread inside a request
        // to a stopped FUSE daemon cannot be stopped: the sanitized program would never end.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString stop = stopFirst ? QStringLiteral("kill -STOP %1 && ").arg(m_daemon.processId()) : QString();
        m_program.start(QStringLiteral("/bin/sh"),
                        QStringList{QStringLiteral("-c"),
                                    QStringLiteral("cd \"$1\" && shift && %1exec \"$@\"").arg(stop),
                                    QStringLiteral("sh"), folder, QStringLiteral(VORTAN_PROGRAM)} +
                            arguments);
        ASSERT_TRUE(m_program.waitForStarted());
    }
};

TEST_P(DeadMountTest, TheWindowKeepsAnswering)
{
    const Position& position = GetParam();
    const bool inside = position.start == Position::Start::Inside;
    const bool stopFirst = position.start != Position::Start::Outside;
    QStringList arguments;
    if (position.start == Position::Start::WithFileInside)
        arguments << mount() + QStringLiteral("/sous/fichier.bin");
    start(inside ? mount() + QStringLiteral("/sous") : m_work.path(), stopFirst, arguments);
    const std::optional<SeenWindow> main = m_desktop.waitFor(MainTitle, std::nullopt, std::chrono::seconds(20));
    ASSERT_TRUE(main.has_value()) << "the main window never showed";
    // Settled: the other windows are made (the panes show what they read, or wait for the mount).
    QThread::msleep(1500);

    const auto watch = std::make_unique<PingWatch>(QString(), main->id);
    if (!stopFirst)
        stopDaemon();
    position.act(*this, *main);
    // A file is looked up, then its folder read: two time limits.
    const bool box =
        m_desktop.waitFor(BoxTitle, std::nullopt, PastTimeLimit * (arguments.isEmpty() ? 1 : 2)).has_value();
    EXPECT_EQ(box, position.saysNotAnswering);
    EXPECT_GT(watch->answered(), 10);
    EXPECT_LT(watch->longest(), MostHeld) << "the event loop was held " << watch->longest().count() << " ms";
    if (box) {
        m_desktop.key(QStringLiteral("Return"));
        EXPECT_TRUE(m_desktop.waitGone(BoxTitle));
    }
    // The program answers the user still, and ends when asked (at its main window, once the window
    // manager has given it the keyboard back).
    EXPECT_TRUE(m_desktop.waitActive(*main));
    m_desktop.key(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(m_program.waitForFinished(10000)) << "the program did not end";
}

void Key(DeadMountTest& test, const QString& keys)
{
    for (const QString& key : keys.split(QLatin1Char(' ')))
        test.m_desktop.key(key);
}

// Opens the scrambling dialog on a destination inside the dead mount and presses OK there: the
// job waits for the mount, and the window manager's close request ends it, leaving nothing.
void JobIntoTheMount(DeadMountTest& test, const SeenWindow& main)
{
    // A point of the main window's central area, on the screen.
    const auto at = [&main](const QPoint& central) {
        return main.client.topLeft() + QPoint(central.x(), main.client.height() - 412 + central.y());
    };
    test.m_desktop.click(at(QPoint(26 + 14 + 60, 48 + 176 + 2 + 8))); // the source list's first file
    test.m_desktop.click(at(QPoint(306 + 14 + 200, 48 + 271 + 12)));  // the destination field
    test.m_desktop.key(QStringLiteral("ctrl+a"));
    test.m_desktop.key(QStringLiteral("BackSpace"));
    test.m_desktop.type(test.mount() + QStringLiteral("/sous/nouveau.vtn"));
    test.m_desktop.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(test.m_desktop.waitFor(ScrambleTitle).has_value());
    test.m_desktop.key(QStringLiteral("alt+o"));
    QThread::msleep(1500); // the job waits on the mount
    test.m_desktop.key(QStringLiteral("alt+F4"));
    EXPECT_TRUE(test.m_desktop.waitGone(ScrambleTitle, std::chrono::seconds(5)))
        << "the close request did not end the job";
    EXPECT_TRUE(test.m_desktop.waitFor(MainTitle, std::nullopt, std::chrono::seconds(5)).has_value());
    ::kill(static_cast<pid_t>(test.m_daemon.processId()), SIGCONT);
    QThread::msleep(500);
    EXPECT_EQ(QDir(test.path(QStringLiteral("inside/sous")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
    ::kill(static_cast<pid_t>(test.m_daemon.processId()), SIGSTOP);
}

const Position Positions[] = {
    {"CurrentFolder", Position::Start::Inside, [](DeadMountTest&, const SeenWindow&) {}, true},
    {"SourceFile", Position::Start::WithFileInside, [](DeadMountTest&, const SeenWindow&) {}, true},
    {"SourceFolder", Position::Start::Outside,
     [](DeadMountTest& test, const SeenWindow&) { Key(test, QStringLiteral("Tab m Return")); }, true},
    {"DestinationFolder", Position::Start::Outside,
     [](DeadMountTest& test, const SeenWindow&) { Key(test, QStringLiteral("Tab Tab Tab Tab Tab m Return")); }, true},
    {"Volume", Position::Start::Outside,
     [](DeadMountTest& test, const SeenWindow&) { Key(test, QStringLiteral("End")); }, false},
    {"JobDestination", Position::Start::Outside, JobIntoTheMount, false},
};

INSTANTIATE_TEST_SUITE_P(Positions, DeadMountTest, ::testing::ValuesIn(Positions),
                         [](const ::testing::TestParamInfo<Position>& row) { return row.param.name; });

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
