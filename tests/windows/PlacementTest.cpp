// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Placement.h"

#include "Startup.h"
#include "WindowSystem.h"
#include "Windows.h"

#include <QtTest>
#include <vector>

using namespace vortan;

namespace {

// "vortan" and `arguments` as main() receives them.
class CommandLine
{
public:
    explicit CommandLine(const QStringList& arguments) : m_encoded{"vortan"}
    {
        for (const QString& argument : arguments)
            m_encoded << argument.toUtf8();
        // The pointers are taken in a second pass, when m_encoded no longer changes, and point
        // into the byte arrays it holds.
        for (const QByteArray& argument : m_encoded)
            m_pointers.push_back(argument.constData());
    }
    int argc() const { return static_cast<int>(m_pointers.size()); }
    const char* const* argv() const { return m_pointers.data(); }

private:
    // These bytes back the pointers from argv(), so a caller has to keep the object alive while it
    // uses them or anything returned from them.
    QList<QByteArray> m_encoded;
    std::vector<const char*> m_pointers;
};

} // namespace

class PlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void centredOver_data()
    {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("own");
        QTest::addColumn<QPoint>("topLeft");
        // Half the spare room goes before the dialog: 100 + (595 - 327) / 2 = 234 across, and 50 +
        // (457 - 248) / 2 = 154 down, the half of 209 being cut to 104.
        QTest::newRow("dialog over 595x457 at 100,50")
            << QRect(100, 50, 595, 457) << QSize(327, 248) << QPoint(234, 154);
        // The half of a negative remainder is cut towards zero: (457 - 460) / 2 gives -1, so the
        // top is 49; rounding down would give 48.
        QTest::newRow("3 px taller than the main window")
            << QRect(100, 50, 595, 457) << QSize(327, 460) << QPoint(234, 49);
        // Across, (300 - 305) / 2 is cut to -2, so the dialog sticks out to the left by 2 px and
        // is not held at 0.
        QTest::newRow("wider than the main window") << QRect(0, 0, 300, 200) << QSize(305, 100) << QPoint(-2, 50);
    }
    void centredOver()
    {
        QFETCH(QRect, main);
        QFETCH(QSize, own);
        QFETCH(QPoint, topLeft);
        QCOMPARE(CentredOver(main, own), topLeft);
    }

    void centredOnScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("own");
        QTest::addColumn<bool>("clamp");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("640x480, main window 595x457") << QSize(640, 480) << QSize(595, 457) << false << QPoint(22, 11);
        QTest::newRow("3 px taller than the screen") << QSize(640, 480) << QSize(595, 483) << false << QPoint(22, -1);
        // Without the clamp the place would be (-30, -1), from (640 - 700) / 2 and (480 - 483) /
        // 2; with it both coordinates stop at 0.
        QTest::newRow("about box rule clamps at 0") << QSize(640, 480) << QSize(700, 483) << true << QPoint(0, 0);
    }
    void centredOnScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, own);
        QFETCH(bool, clamp);
        QFETCH(QPoint, topLeft);
        QCOMPARE(CentredOnScreen(screen, own, clamp), topLeft);
    }

    // The progress window covers a dialog's client area, and the 289 x 29 gauge is centred in it.
    void overClientArea_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QPoint>("gauge");
        // For Form4, (313 - 289) / 2 = 12 and (146 - 29) / 2 = 58, the half of 117 being cut.
        QTest::newRow("Form4") << QSize(313, 146) << QPoint(12, 58);
        QTest::newRow("Form3") << QSize(321, 213) << QPoint(16, 92);
        QTest::newRow("form2") << QSize(321, 220) << QPoint(16, 95);
    }
    void overClientArea()
    {
        QFETCH(QSize, client);
        QFETCH(QPoint, gauge);
        // A frame of 3 px sides and bottom and a 22 px title bar.
        const QRect frame(200, 100, client.width() + 6, client.height() + 25);
        // The client's place follows from the size differences: 6 px of extra width make 3 px a
        // side, and 25 px of extra height less a 3 px bottom leave 22, hence 200 + 3 and 100 + 22.
        const QRect over = OverClientArea(frame, client);
        QCOMPARE(over, QRect(203, 122, client.width(), client.height()));
        QCOMPARE(QPoint(Div(over.width() - 289, 2), Div(over.height() - 29, 2)), gauge);
    }

    // X's device pixels and Qt's logical ones: a whole logical pixel is `ratio` device pixels wide,
    // counted from the screen's top-left, and a fraction rounds to the nearest.
    void deviceToLogical_data()
    {
        QTest::addColumn<QPoint>("device");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<QPoint>("logical");
        QTest::newRow("scale 1") << QPoint(434, 356) << 1.0 << QPoint() << QPoint(434, 356);
        QTest::newRow("scale 2") << QPoint(868, 712) << 2.0 << QPoint() << QPoint(434, 356);
        QTest::newRow("scale 2, odd pixel rounds up") << QPoint(869, 713) << 2.0 << QPoint() << QPoint(435, 357);
        QTest::newRow("scale 1.5") << QPoint(651, 534) << 1.5 << QPoint() << QPoint(434, 356);
        // 100 / 1.5 is 66.67 and 101 / 1.5 is 67.33, so two neighbouring device pixels share the
        // logical pixel 67.
        QTest::newRow("scale 1.5, fractions") << QPoint(100, 101) << 1.5 << QPoint() << QPoint(67, 67);
        QTest::newRow("scale 2, left of the screen") << QPoint(-10, -4) << 2.0 << QPoint() << QPoint(-5, -2);
        // The origin is not scaled: it is taken off before dividing and added back after, 2048 +
        // 868 / 2 = 2482. Dividing the whole 2916 would give 1458.
        QTest::newRow("scale 2, second screen")
            << QPoint(2048 + 868, 712) << 2.0 << QPoint(2048, 0) << QPoint(2048 + 434, 356);
    }
    void deviceToLogical()
    {
        QFETCH(QPoint, device);
        QFETCH(qreal, ratio);
        QFETCH(QPoint, origin);
        QFETCH(QPoint, logical);
        QCOMPARE(window_system::ToLogical(device, ratio, origin), logical);
    }

    // Every logical place survives the trip to device pixels and back: a window put back where it
    // stood does not creep, at any scale.
    void logicalPlacesSurviveTheRoundTrip_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("scale 1") << 1.0 << QPoint();
        QTest::newRow("scale 1.25") << 1.25 << QPoint();
        QTest::newRow("scale 1.5") << 1.5 << QPoint();
        QTest::newRow("scale 2") << 2.0 << QPoint();
        QTest::newRow("scale 2, second screen") << 2.0 << QPoint(1920, 0);
        QTest::newRow("scale 3") << 3.0 << QPoint();
    }
    void logicalPlacesSurviveTheRoundTrip()
    {
        QFETCH(qreal, ratio);
        QFETCH(QPoint, origin);
        // Steps of 7 reach each remainder of 4, so at scale 1.25 the quarter fractions all occur;
        // x starts below 0 to cover places left of the origin.
        for (int x = -40; x < 2100; x += 7) {
            const QPoint logical = origin + QPoint(x, 2100 - x);
            const QPoint device = window_system::ToDevice(logical, ratio, origin);
            // Rounding may shift a device place by half a pixel at most. At scale 1.25, x = 2
            // becomes 2.5 and so 2 or 3; divided back, that is 1.6 or 2.4, and both round to 2.
            QVERIFY(qAbs((device - origin).x() - (logical - origin).x() * ratio) <= 0.5);
            QVERIFY(qAbs((device - origin).y() - (logical - origin).y() * ratio) <= 0.5);
            QCOMPARE(window_system::ToLogical(device, ratio, origin), logical);
        }
    }

    // The frame's sides, as the window manager announces them in device pixels: openbox's
    // 1 px sides, title bar and handle.
    void frameToLogical_data()
    {
        QTest::addColumn<QMargins>("device");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QMargins>("logical");
        QTest::newRow("scale 1") << QMargins(1, 25, 1, 5) << 1.0 << QMargins(1, 25, 1, 5);
        QTest::newRow("scale 2") << QMargins(2, 24, 2, 6) << 2.0 << QMargins(1, 12, 1, 3);
        // 1 / 2, 25 / 2 and 5 / 2 are 0.5, 12.5 and 2.5, giving 1, 13 and 3: a 1 px side does not
        // vanish at scale 2.
        QTest::newRow("scale 2, halves round up") << QMargins(1, 25, 1, 5) << 2.0 << QMargins(1, 13, 1, 3);
        QTest::newRow("scale 1.5") << QMargins(1, 25, 1, 5) << 1.5 << QMargins(1, 17, 1, 3);
        QTest::newRow("no frame") << QMargins() << 2.0 << QMargins();
    }
    void frameToLogical()
    {
        QFETCH(QMargins, device);
        QFETCH(qreal, ratio);
        QFETCH(QMargins, logical);
        QCOMPARE(window_system::ToLogical(device, ratio), logical);
    }

    void helpFilePath_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("path");
        // A directory that already ends in a slash gets no second one.
        QTest::newRow("root") << "/"
                              << "/Vortan.HLP";
        QTest::newRow("folder") << "/opt/outils/crypt"
                                << "/opt/outils/crypt/vortan.HLP";
    }
    void helpFilePath()
    {
        QFETCH(QString, directory);
        QFETCH(QString, path);
        QCOMPARE(HelpFilePath(directory), path);
    }

    // X11 where both X11 and Wayland are offered; what the user names wins.
    void preferredPlatform_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("named"); // QT_QPA_PLATFORM
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("platform");
        QTest::newRow("both offered") << QByteArray(":0") << QByteArray("wayland-0") << QByteArray() << QStringList()
                                      << QByteArray("xcb");
        QTest::newRow("both, with a file") << QByteArray(":0") << QByteArray("wayland-0") << QByteArray()
                                           << QStringList{"notes.txt"} << QByteArray("xcb");
        // An empty result means that no platform is preferred, so with one display system on offer
        // the choice is left open.
        QTest::newRow("Wayland alone") << QByteArray() << QByteArray("wayland-0") << QByteArray() << QStringList()
                                       << QByteArray();
        QTest::newRow("X11 alone") << QByteArray(":0") << QByteArray() << QByteArray() << QStringList() << QByteArray();
        QTest::newRow("user names Wayland")
            << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("wayland") << QStringList() << QByteArray();
        QTest::newRow("-platform given") << QByteArray(":0") << QByteArray("wayland-0") << QByteArray()
                                         << QStringList{"-platform", "wayland"} << QByteArray();
    }
    void preferredPlatform()
    {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, named);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, platform);
        // An empty column means the variable is absent, not set to nothing. The environment
        // belongs to the whole process, so each row sets or unsets all three variables and
        // inherits nothing from the row before.
        const auto setOrUnset = [](const char* name, const QByteArray& value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        setOrUnset("DISPLAY", display);
        setOrUnset("WAYLAND_DISPLAY", wayland);
        setOrUnset("QT_QPA_PLATFORM", named);
        const CommandLine argv(arguments);
        QCOMPARE(PreferredPlatform(argv.argc(), argv.argv()), platform);
    }

    // Options are judged before any display is needed: the program's and Qt's pass, others are named.
    void unknownOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("unknown"); // empty: none
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("a file") << QStringList{"notes.txt"} << QString();
        QTest::newRow("standard input's name") << QStringList{"-"} << QString();
        QTest::newRow("mistyped") << QStringList{"--bogus"} << QStringLiteral("--bogus");
        QTest::newRow("single dash") << QStringList{"notes.txt", "-x"} << QStringLiteral("-x");
        // -platform and --style take the next argument as their value and -reverse takes none, so
        // "xcb" and "Fusion" are passed over and -q is the first one judged unknown.
        QTest::newRow("after Qt's options")
            << QStringList{"-platform", "xcb", "--style", "Fusion", "-reverse", "-q"} << QStringLiteral("-q");
        QTest::newRow("Qt's value looks like an option") << QStringList{"-qwindowtitle", "-titre-"} << QString();
        QTest::newRow("Qt's option with =") << QStringList{"-style=Fusion", "--stylesheet=a.qss"} << QString();
        QTest::newRow("own options") << QStringList{"-h", "--version"} << QString();
        // After "--" an argument is a file name even when it starts with a dash.
        QTest::newRow("after --") << QStringList{"--", "-fichier"} << QString();
        // Option names have to match in full; a shortened one is reported even though its value
        // follows.
        QTest::newRow("prefix of a Qt option") << QStringList{"-plat", "xcb"} << QStringLiteral("-plat");
    }
    void unknownOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, unknown);
        const CommandLine argv(arguments);
        const char* found = UnknownOption(argv.argc(), argv.argv());
        // UnknownOption returns null when it finds nothing, and the pointer it does return may lie
        // in argv, so it is turned into a QString while argv is still alive.
        QCOMPARE(found ? QString::fromUtf8(found) : QString(), unknown);
    }
};

// No application object is made here: the functions under test take plain values, so the tests run
// without a display.
QTEST_APPLESS_MAIN(PlacementTest)
#include "PlacementTest.moc"
