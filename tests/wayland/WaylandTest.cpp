// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The real windows on a Wayland compositor (weston, headless), where the compositor alone places
// windows: the dialogs stand transient for the main window, the gauge shows over the dialog's
// client area, and nothing warns.
#include "Cryptics.h"
#include "ProgramWindows.h"
#include "ScriptedBoxes.h"
#include "Startup.h"
#include "Windows.h"
#include "aboutboxx.h"
#include "crypteur.h"
#include "crypticx.h"
#include "filejob/Messages.h"
#include "progress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>
#include <memory>

using namespace vortan;

namespace {

// Runs the program's windows through one ordered sequence: the setup slot makes a work folder and
// shows the main window, later slots click through a scrambling job and the about box, and the
// last one checks the messages gathered on the way. The message handler is installed before the
// application object exists, so platform start-up is covered too; it prints each message and adds
// those that are neither debug nor info to this list. QtTest runs slots in declaration order, so
// the check of the list has to stay last.
QStringList g_warnings;

void Record(QtMsgType type, const QMessageLogContext& /*context*/, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << text;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

class WaylandTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    std::unique_ptr<test::ProgramWindows> m_windows;
    // Points into m_windows, which owns it, so it must not be used once cleanupTestCase has run.
    test::ScriptedBoxes* m_boxes = nullptr;

    QString path(const QString& name) const { return m_work.filePath(name); }

private slots:
    void initTestCase()
    {
        // A failure in this slot skips the tests, so a run on another platform stops here instead
        // of checking that platform's window handling.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        QVERIFY(m_work.isValid());
        QFile plain(path(QStringLiteral("plain.bin")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write(QByteArray(4 << 20, 'v')); // a few hundred pieces: the gauge moves
        plain.close();
        QVERIFY(QDir::setCurrent(m_work.path()));
        m_windows = std::make_unique<test::ProgramWindows>();
        m_boxes = &m_windows->boxes;
        m_boxes->shown.clear(); // no tune here: reported, and start-up goes on
        QVERIFY(m_windows->showMainWindow());
    }

    void cleanupTestCase() { m_windows.reset(); }

    void dialogsStandOverTheMainWindowAndTheGaugeInTheDialog()
    {
        Form1->filesource->setText(path(QStringLiteral("plain.bin")));
        // Polls with the event loop running until the field has been filled; only then is its text
        // replaced by the full path of the output.
        QTRY_VERIFY(!Form1->filedestin->text().isEmpty()); // the folder, then the name typed
        Form1->filedestin->setText(path(QStringLiteral("plain.vtn")));
        QTest::mouseClick(Form1->Crypters, Qt::LeftButton);
        QVERIFY(test::WaitForSwap());
        QVERIFY(QTest::qWaitForWindowExposed(Form4));
        QCOMPARE(Form4->windowHandle()->transientParent(), Form1->windowHandle());

        int seen = 0;
        int inside = 0;
        // Counts paints while the click below is handled, as the connection is cut right after it.
        // Equal geometry means that the progress window, a child of the dialog, starts at (0, 0)
        // and has the size of its client area.
        const auto connection = connect(avance->Gauge1, &platform::Gauge::percentPainted, this, [&] {
            ++seen;
            if (avance->isVisible() && avance->parentWidget() == Form4 && avance->geometry() == Form4->rect())
                ++inside;
        });
        QTest::mouseClick(Form4->bOk, Qt::LeftButton);
        disconnect(connection);
        QCOMPARE(m_boxes->shown, QStringList{QStringLiteral("message: ") + QString::fromUtf8(messages::Scrambled)});
        // Without a single paint, the comparison of the two counters would pass as 0 == 0.
        QVERIFY(seen > 0);
        QCOMPARE(inside, seen);
        QVERIFY(!avance->isVisible());
        QVERIFY(Form1->isVisible());
        QVERIFY(QFile::exists(path(QStringLiteral("plain.vtn"))));
    }

    void aboutBoxStandsOverTheMainWindow()
    {
        Form1->Apropos1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(AboutBox));
        QCOMPARE(AboutBox->windowHandle()->transientParent(), Form1->windowHandle());
        QVERIFY(test::WaitForSwap());
        QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
        QVERIFY(test::WaitForSwap());
        QVERIFY(!AboutBox->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void nothingWarned() { QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n')))); }
};

int main(int argc, char** argv)
{
    qInstallMessageHandler(Record);
    VortanApplication application(argc, argv);
    SetUpApplication(application);
    WaylandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WaylandTest.moc"
