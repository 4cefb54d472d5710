// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Keys typed ahead, through the X server, while the program's windows swap: each reaches the
// window the user asked for, in order, whatever the window manager's pace.
#include "X11Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using vortan::test::MainTitle;
using vortan::test::ScrambleTitle;
using vortan::test::SeenWindow;
using vortan::test::X11Desktop;

namespace {

const QString BoxTitle = X11Desktop::Exact(QStringLiteral("Vortan")); // the program's own boxes
const QString UnscrambleTitle = QStringLiteral("Vortan  -  Système de Décryptage ");
// Longer than the program holds keys for a window that has not got the keyboard yet.
constexpr std::chrono::milliseconds Settle{2500};

class TypeAheadBase
{
public:
    X11Desktop m_desktop;
    QTemporaryDir m_work;
    QProcess m_program;

    QString path(const QString& name) const { return m_work.path() + QLatin1Char('/') + name; }

    void prepare()
    {
        ASSERT_TRUE(m_desktop.isOpen()) << "no X server (DISPLAY)";
        ASSERT_TRUE(m_work.isValid());
        QFile plain(path(QStringLiteral("plain.bin")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        for (int i = 0; i < 70000; ++i)
            plain.putChar(static_cast<char>(i * 7 + i / 251));
    }

    void start(const QStringList& arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_work.path());
        m_program.setProcessEnvironment(environment);
        m_program.setWorkingDirectory(m_work.path());
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(QStringLiteral(VORTAN_PROGRAM), arguments);
        ASSERT_TRUE(m_program.waitForStarted());
    }

    void finish()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }

    // The titles of the program's windows on the screen now.
    QStringList shown() const
    {
        QStringList titles;
        for (const SeenWindow& window : m_desktop.windows())
            titles << window.title;
        return titles;
    }

    // Whether exactly one of the program's windows is on the screen, and its title has `title`.
    bool showsOnly(const QString& title) const
    {
        const QStringList titles = shown();
        return titles.size() == 1 && X11Desktop::Matches(titles.front(), title);
    }
};

// A burst of keys that open and close a dialog, typed while the windows swap.
struct Burst
{
    const char* name;
    QString opening; // typed, and its dialog waited for, before the burst; empty: none
    QStringList strokes;
    std::chrono::milliseconds between;
    QString end; // the only window on the screen once the keys have been taken
};

class TypeAheadTest : public ::testing::TestWithParam<Burst>, public TypeAheadBase
{
protected:
    void SetUp() override { prepare(); }
    void TearDown() override { finish(); }
};

TEST_P(TypeAheadTest, EveryKeyGoesWhereTheUserSentIt)
{
    const Burst& burst = GetParam();
    start();
    const std::optional<SeenWindow> main = m_desktop.waitFor(MainTitle);
    ASSERT_TRUE(main.has_value());
    ASSERT_TRUE(m_desktop.waitActive(*main));
    QThread::msleep(1500); // settled: the panes read, the other windows made
    if (!burst.opening.isEmpty()) {
        m_desktop.key(burst.opening);
        const std::optional<SeenWindow> dialog = m_desktop.waitFor(ScrambleTitle);
        ASSERT_TRUE(dialog.has_value());
        ASSERT_TRUE(m_desktop.waitActive(*dialog));
        ASSERT_TRUE(m_desktop.waitGone(MainTitle));
    }
    m_desktop.strokes(burst.strokes, burst.between);
    QThread::msleep(Settle.count());
    EXPECT_EQ(m_program.state(), QProcess::Running) << "the program ended";
    EXPECT_TRUE(showsOnly(burst.end)) << qPrintable(shown().join(QStringLiteral(" | ")));
}

const QStringList Quit = {QStringLiteral("alt+q")};
const QStringList Scramble = {QStringLiteral("ctrl+s")};

const Burst Bursts[] = {
    {"QuitThenScrambleAt20ms", QStringLiteral("ctrl+s"), Quit + Scramble, std::chrono::milliseconds(20), ScrambleTitle},
    {"QuitThenScrambleAt40ms", QStringLiteral("ctrl+s"), Quit + Scramble, std::chrono::milliseconds(40), ScrambleTitle},
    {"ScrambleQuitFourTimesAt40ms", QString(),
     (Scramble + Quit) + (Scramble + Quit) + (Scramble + Quit) + (Scramble + Quit), std::chrono::milliseconds(40),
     MainTitle},
    {"ScrambleQuitFourTimesAt80ms", QString(),
     (Scramble + Quit) + (Scramble + Quit) + (Scramble + Quit) + (Scramble + Quit), std::chrono::milliseconds(80),
     MainTitle},
    {"ScrambleQuitScrambleAt40ms", QString(), Scramble + Quit + Scramble, std::chrono::milliseconds(40), ScrambleTitle},
    // OK with no source brings an error box; Enter answers it while it is still coming, and the
    // main window, back, takes Ctrl+D.
    {"ErrorBoxAnsweredAsItComesAt20ms",
     QStringLiteral("ctrl+s"),
     {QStringLiteral("alt+o"), QStringLiteral("Return"), QStringLiteral("ctrl+d")},
     std::chrono::milliseconds(20),
     UnscrambleTitle},
};

INSTANTIATE_TEST_SUITE_P(Bursts, TypeAheadTest, ::testing::ValuesIn(Bursts),
                         [](const ::testing::TestParamInfo<Burst>& row) { return row.param.name; });

class TypeAheadAtStart : public ::testing::Test, public TypeAheadBase
{
protected:
    void SetUp() override { prepare(); }
    void TearDown() override { finish(); }
};

// The keyed dialog asked for a tenth of a second after the main window first shows, and its key
// typed at once, a hundred characters a second: the key field gets the whole key (the file
// scrambled with it unscrambles with it), and the main window none of it.
TEST_F(TypeAheadAtStart, TheKeyTypedAtOnceIsTheKeyUsed)
{
    const QString key = QStringLiteral("Sesame77");
    start();
    const std::optional<SeenWindow> first = m_desktop.waitFor(MainTitle);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(m_desktop.waitActive(*first));
    QThread::msleep(100);
    QStringList strokes{QStringLiteral("ctrl+c")};
    for (const QChar c : key)
        strokes << QString(c);
    m_desktop.strokes(strokes, std::chrono::milliseconds(10));
    QThread::msleep(Settle.count());
    ASSERT_TRUE(showsOnly(ScrambleTitle)) << qPrintable(shown().join(QStringLiteral(" | ")));

    // Back to the main window, the paths chosen there, and the dialog again: its key field kept
    // what was typed.
    m_desktop.key(QStringLiteral("alt+q"));
    const std::optional<SeenWindow> main = m_desktop.waitFor(MainTitle);
    ASSERT_TRUE(main.has_value());
    ASSERT_TRUE(m_desktop.waitActive(*main));
    QThread::msleep(500);
    const auto at = [&main](const QPoint& central) {
        return main->client.topLeft() + QPoint(central.x(), main->client.height() - 412 + central.y());
    };
    m_desktop.click(at(QPoint(26 + 14 + 60, 48 + 176 + 2 + 8))); // plain.bin, the source list's only file
    m_desktop.click(at(QPoint(306 + 14 + 200, 48 + 271 + 12)));  // the destination field
    m_desktop.key(QStringLiteral("End"));
    m_desktop.type(QStringLiteral("secret.vtn"));
    m_desktop.key(QStringLiteral("ctrl+c"));
    const std::optional<SeenWindow> dialog = m_desktop.waitFor(ScrambleTitle);
    ASSERT_TRUE(dialog.has_value());
    ASSERT_TRUE(m_desktop.waitActive(*dialog));
    m_desktop.key(QStringLiteral("alt+o"));
    ASSERT_TRUE(m_desktop.waitFor(BoxTitle).has_value()) << "no box after the job";
    m_desktop.key(QStringLiteral("Return"));

    QFile keyFile(path(QStringLiteral("key.txt")));
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
    keyFile.write(key.toUtf8());
    keyFile.close();
    const qint64 plainSize = QFileInfo(path(QStringLiteral("plain.bin"))).size();
    const qint64 scrambledSize = QFileInfo(path(QStringLiteral("secret.vtn"))).size();
    ASSERT_TRUE(scrambledSize == plainSize || scrambledSize == plainSize + 1) << scrambledSize;
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedChannels);
    cli.start(QStringLiteral(VORTAN_CLI),
              {QStringLiteral("unscramble"), QStringLiteral("--kind"),
               scrambledSize == plainSize ? QStringLiteral("keyed-om") : QStringLiteral("keyed-cs"),
               QStringLiteral("--key-file"), keyFile.fileName(), path(QStringLiteral("secret.vtn")),
               path(QStringLiteral("back.bin"))});
    ASSERT_TRUE(cli.waitForFinished(30000));
    ASSERT_EQ(cli.exitCode(), 0);
    QFile plain(path(QStringLiteral("plain.bin")));
    QFile back(path(QStringLiteral("back.bin")));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly) && back.open(QIODevice::ReadOnly));
    EXPECT_TRUE(plain.readAll() == back.readAll()) << "the file was scrambled with another key than the one typed";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
