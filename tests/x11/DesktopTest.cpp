// The real desktop program on a real X server with a window manager, driven by keys and clicks
// sent through the server and checked from what the server shows.
#include "X11Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <set>

using vortan::test::SeenWindow;
using vortan::test::X11Desktop;

namespace {

const QString MainTitle = QStringLiteral("VORTAN");
const QString ScrambleTitle = QStringLiteral("Vortan  -  Système de Cryptage ");
const QString UnscrambleTitle = QStringLiteral("Vortan  -  Système de Décryptage ");
const QString AboutTitle = QStringLiteral("  A propos");
const QString ProgressTitle = QStringLiteral(" Vortan - Progression");
const QString ErrorTitle = X11Desktop::Exact(QStringLiteral("Erreur"));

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

bool Near(const QPoint& seen, const QPoint& expected)
{
    return qAbs(seen.x() - expected.x()) <= Tolerance && qAbs(seen.y() - expected.y()) <= Tolerance;
}

struct DialogCase
{
    const char* name;
    QString openKeys;
    QString title;
    QSize client;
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
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            if (!m_program.waitForFinished(5000))
                m_program.kill();
            m_program.waitForFinished(5000);
        }
    }

    QString path(const QString& name) const { return m_work.path() + QLatin1Char('/') + name; }

    // Starts the program in the work folder and waits for its main window; a box shown while it
    // starts (no tune, no sound device) is acknowledged.
    SeenWindow start()
    {
        m_program.setWorkingDirectory(m_work.path());
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(QStringLiteral(VORTAN_PROGRAM), {});
        EXPECT_TRUE(m_program.waitForStarted());
        std::optional<SeenWindow> main;
        X11Desktop::waitUntil(
            [&] {
                for (const SeenWindow& window : m_desktop.windows()) {
                    if (window.title.contains(MainTitle)) {
                        main = window;
                        return true;
                    }
                    if (window.title == QLatin1String("Vortan"))
                        m_desktop.key(QStringLiteral("Return"));
                }
                return false;
            },
            std::chrono::seconds(30));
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
};

// Part of the placement table: the main window centred on the screen at start, and every dialog
// and the about box centred over it on their first, second and third showings (the about box's
// first showing centred on the screen).
TEST_F(DesktopTest, EveryWindowLandsWhereItBelongsOnEveryShowing)
{
    const SeenWindow first = start();
    const QSize screen = m_desktop.screenSize();
    const QPoint mainExpected = CentredOnScreen(screen, first.outer.size(), false);
    EXPECT_TRUE(Near(first.outer.topLeft(), mainExpected))
        << "Form1 at start off by " << qPrintable(Offset(first.outer.topLeft(), mainExpected));

    const DialogCase dialogs[] = {
        {"Form4", QStringLiteral("ctrl+s"), ScrambleTitle, QSize(313, 146), QStringLiteral("alt+q")},
        {"Form3", QStringLiteral("ctrl+c"), ScrambleTitle, QSize(321, 213), QStringLiteral("alt+q")},
        {"form2", QStringLiteral("ctrl+d"), UnscrambleTitle, QSize(321, 220), QStringLiteral("alt+q")},
        {"AboutBox", QStringLiteral("ctrl+o"), AboutTitle, QSize(298, 213), QStringLiteral("Return")},
    };
    SeenWindow main = first;
    for (int showing = 1; showing <= 3; ++showing) {
        for (const DialogCase& dialog : dialogs) {
            m_desktop.key(dialog.openKeys);
            const auto seen = m_desktop.waitFor(dialog.title, dialog.client);
            ASSERT_TRUE(seen.has_value()) << dialog.name << " showing " << showing;
            const bool onScreen = showing == 1 && QLatin1String(dialog.name) == QLatin1String("AboutBox");
            const QPoint expected = onScreen ? CentredOnScreen(screen, seen->outer.size(), true)
                                             : CentredOver(main.outer, seen->outer.size());
            EXPECT_TRUE(Near(seen->outer.topLeft(), expected)) << dialog.name << " showing " << showing << " off by "
                                                               << qPrintable(Offset(seen->outer.topLeft(), expected));
            std::printf("%s showing %d: off by %s px\n", dialog.name, showing,
                        qPrintable(Offset(seen->outer.topLeft(), expected)));
            m_desktop.key(dialog.closeKeys);
            ASSERT_TRUE(m_desktop.waitGone(dialog.title)) << dialog.name;
            main = waitForMainWindow();
            EXPECT_EQ(main.outer, first.outer) << "Form1 after " << dialog.name << " showing " << showing;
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
    const bool up = X11Desktop::waitUntil(
        [&] {
            for (const SeenWindow& window : m_desktop.windows()) {
                if (window.title.contains(MainTitle))
                    return true;
                if (window.title == QLatin1String("Vortan"))
                    m_desktop.key(QStringLiteral("Return"));
            }
            return false;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(up) << "the program did not come up";
    EXPECT_EQ(m_program.state(), QProcess::Running);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
