// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cryptics.h"
#include "ScriptedBoxes.h"
#include "Startup.h"
#include "Windows.h"
#include "aboutboxx.h"
#include "crypteur.h"
#include "crypticx.h"
#include "decrypte.h"
#include "platform/help/HelpViewer.h"
#include "progress.h"

#include <QtTest>

using namespace vortan;

namespace {

// Records the help requests; the contents request succeeds unless told otherwise.
class RecordingHelp : public platform::HelpViewer
{
public:
    // Registration lasts as long as the object: the destructor puts nullptr in its place, so the
    // program is not left with a pointer to a dead viewer.
    RecordingHelp() { platform::SetHelpViewer(this); }
    ~RecordingHelp() override { platform::SetHelpViewer(nullptr); }

    QStringList requests;
    bool contentsFound = true;

    bool showContents(QWidget*, const QString& file) override
    {
        // The request is recorded before the result is returned, so a contents request that is
        // made to fail still appears in the list.
        requests << QStringLiteral("contents ") + file;
        return contentsFound;
    }
    bool runMacro(QWidget*, const QString& file, const QString& macro) override
    {
        requests << QStringLiteral("macro ") + macro + QLatin1Char(' ') + file;
        return true;
    }
    bool showTopic(QWidget*, const QString&, int context) override
    {
        // The file is left out of the record; "window" or "popup" and the context number are what
        // the tests compare, as in "window 40".
        requests << QStringLiteral("window %1").arg(context);
        return true;
    }
    bool showPopup(QWidget*, const QString&, int context) override
    {
        requests << QStringLiteral("popup %1").arg(context);
        return true;
    }
};

} // namespace

class HelpTest : public QObject
{
    Q_OBJECT

private:
    // Members are built in this order before initTestCase runs, so the scripted boxes and the
    // recording viewer are in place when CreateWindows makes the windows.
    QTemporaryDir m_work;
    test::ScriptedBoxes m_boxes;
    RecordingHelp m_help;

    // Opens `window` the way the main window's commands do, and makes it the active one.
    static void bringUp(QWidget* window)
    {
        // Other visible top-level windows are hidden first, so that the requested one can become
        // active alone; menus are left as they are.
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other != window && other->isVisible() && !qobject_cast<QMenu*>(other)) {
                other->hide();
            }
        }
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

private slots:
    void initTestCase()
    {
        // The current folder is changed before the windows are made, because they start up in it.
        QVERIFY(QDir::setCurrent(m_work.path()));
        CreateWindows();
        bringUp(Form1);
    }

    void cleanupTestCase() { DestroyWindows(); }

    // QtTest calls this before each data row too, which lets the tests compare the whole list with
    // just the requests they caused.
    void init() { m_help.requests.clear(); }

    void f1AsksForTheFocusedControlsTopic_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control"); // empty: the window's first control keeps the focus
        QTest::addColumn<QString>("request");
        QTest::newRow("Form3, key field: pop-up") << "TForm3"
                                                  << "passeword"
                                                  << "popup 50";
        // The button expects the same 50 as the key field, so here the number comes from the
        // dialog and not from the button.
        QTest::newRow("Form3, OK button: the dialog's number") << "TForm3"
                                                               << "Bok"
                                                               << "popup 50";
        QTest::newRow("Form4: help window") << "TForm4"
                                            << "cscs"
                                            << "window 40";
        QTest::newRow("form2, radio button: pop-up") << "Tform2"
                                                     << "simplecs"
                                                     << "popup 60";
        QTest::newRow("about box: help window") << "TAboutBox"
                                                << "OKButton"
                                                << "window 130";
    }

    void f1AsksForTheFocusedControlsTopic()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, request);
        QWidget* target = nullptr;
        // The casts give the list one element type. The "window" column holds object names, and
        // target stays null, failing the check below, when none matches.
        for (QWidget* candidate : {static_cast<QWidget*>(Form3), static_cast<QWidget*>(Form4),
                                   static_cast<QWidget*>(form2), static_cast<QWidget*>(AboutBox)}) {
            if (candidate->objectName() == window) {
                target = candidate;
            }
        }
        QVERIFY(target);
        bringUp(target);
        QWidget* focus = target->findChild<QWidget*>(control);
        QVERIFY(focus);
        // The key goes to the focused control rather than to the window, since the topic depends
        // on which control has the focus.
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
        QCOMPARE(m_help.requests, QStringList{request});
        bringUp(Form1);
    }

    void f1InTheProgressWindowAsksForNothing()
    {
        bringUp(avance);
        QTest::keyClick(avance, Qt::Key_F1);
        QVERIFY(m_help.requests.isEmpty());
        avance->hide();
        bringUp(Form1);
    }

    void f1WithAMenuOpenAsksForTheItemOrItsMenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("request");
        // CrypterSimple1 has number 0, so the request falls back to its menu's number, 110; Index1
        // has a number of its own, 10.
        QTest::newRow("Actions, an item of number 0") << "CrypterSimple1"
                                                      << "window 110";
        QTest::newRow("Aide, Sommaire has its own number") << "Index1"
                                                           << "window 10";
        QTest::newRow("Aide, A propos") << "Apropos1"
                                        << "window 130";
    }

    void f1WithAMenuOpenAsksForTheItemOrItsMenu()
    {
        QFETCH(QString, item);
        QFETCH(QString, request);
        auto* action = Form1->findChild<QAction*>(item);
        QVERIFY(action);
        QMenu* menu = nullptr;
        for (QMenu* candidate : {Form1->Action1, Form1->Aide1}) {
            if (candidate->actions().contains(action)) {
                menu = candidate;
            }
        }
        QVERIFY(menu);
        // popup() returns at once, where exec() would wait for the menu to close, so the test can
        // go on to choose an item and press F1.
        menu->popup(Form1->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_F1);
        QCOMPARE(m_help.requests, QStringList{request});
        // F1 is expected to close the menu as well as ask for help.
        QVERIFY(!menu->isVisible());
    }

    void helpCommandShowsTheContentsThenJumps()
    {
        bringUp(Form1);
        QTest::mouseClick(Form1->Help, Qt::LeftButton);
        // The parentheses around the two-element list keep its comma from being read as a
        // separator of the macro's arguments.
        QCOMPARE(m_help.requests, (QStringList{QStringLiteral("contents ") + ApplicationHelpFile,
                                               QStringLiteral("macro JumpID(\"\",\"\") ") + ApplicationHelpFile}));
        m_help.requests.clear();
        QTest::keyClick(Form1, Qt::Key_F1); // F1 is the "&Sommaire" shortcut here
        QCOMPARE(m_help.requests.size(), 2);
    }

    void helpCommandWithoutAHelpFileSendsNoMacro()
    {
        m_help.contentsFound = false;
        Form1->HelpClick();
        // The flag is set back before the comparison, because a failing QCOMPARE returns at once
        // and would leave it false for a later test.
        m_help.contentsFound = true;
        QCOMPARE(m_help.requests, QStringList{QStringLiteral("contents ") + ApplicationHelpFile});
    }
};

int main(int argc, char** argv)
{
    VortanApplication application(argc, argv);
    SetUpApplication(application);
    HelpTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HelpTest.moc"
