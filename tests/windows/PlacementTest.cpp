#include "Placement.h"

#include "Windows.h"

#include <QtTest>

using namespace vortan;

class PlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void centredOver_data()
    {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("own");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("dialog over 595x457 at 100,50")
            << QRect(100, 50, 595, 457) << QSize(327, 248) << QPoint(234, 154);
        QTest::newRow("3 px taller than the main window")
            << QRect(100, 50, 595, 457) << QSize(327, 460) << QPoint(234, 49);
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
        const QRect over = OverClientArea(frame, client);
        QCOMPARE(over, QRect(203, 122, client.width(), client.height()));
        QCOMPARE(QPoint(Div(over.width() - 289, 2), Div(over.height() - 29, 2)), gauge);
    }

    void helpFilePath_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("path");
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
};

QTEST_APPLESS_MAIN(PlacementTest)
#include "PlacementTest.moc"
