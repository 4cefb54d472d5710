// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Files dragged from a file manager onto the main window's panes, through Qt's drop events.
#include "ProgramWindows.h"
#include "ScriptedBoxes.h"
#include "Startup.h"
#include "Windows.h"
#include "crypteur.h"

#include <QMimeData>
#include <QUrl>
#include <QtTest>
#include <memory>

using namespace vortan;

// Plays drags on the main window as the three events Qt delivers, enter, move and drop, sent
// straight to the target widget without a window system. Each row names a target, the dropped
// items, whether the drop is taken, and what the two path fields hold afterwards. The rows share
// one set of windows, so both panes are first brought back to the work folder. Loading and
// look-ups run in the background, so the test waits for them before it reads a field.
class DropTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    std::unique_ptr<test::ProgramWindows> m_windows;
    test::ScriptedBoxes* m_boxes = nullptr;

    QString path(const QString& name) const { return m_work.path() + QLatin1Char('/') + name; }

    // Drags `urls` over `target` at `at` and drops them there, as a file manager does; whether
    // the drop was taken.
    static bool Drop(QWidget* target, const QPoint& at, const QList<QUrl>& urls)
    {
        // The events keep only a pointer to this object, so it has to live until the drop has been
        // handled, the wait in between included.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // What a local path names is looked up on a thread as the drag comes in.
        if (!QTest::qWaitFor([] { return !Form1->lookingUp(); }))
            return false;
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        // A refused move ends the drag with no drop event, just as Qt delivers no drop where the
        // last move was refused.
        if (!move.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    // Where a pane's drop lands: the middle of its frame, or the path field itself.
    static std::pair<QWidget*, QPoint> Target(const QString& where)
    {
        if (where == QLatin1String("source field"))
            return {Form1->filesource, Form1->filesource->rect().center()};
        if (where == QLatin1String("destination field"))
            return {Form1->filedestin, Form1->filedestin->rect().center()};
        // The casts give both branches of the conditional the common type QWidget*.
        QWidget* pane = where == QLatin1String("source") ? static_cast<QWidget*>(Form1->source)
                                                         : static_cast<QWidget*>(Form1->Destination);
        // The event goes to the main window, so the point must be in its coordinates. A pane 180
        // wide at (200, 40) gives (290, 70): half its width across and 30 pixels down.
        return {Form1, pane->mapTo(Form1, QPoint(pane->width() / 2, 30))};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        // mkpath creates the missing parent as well, so this one call makes both folders.
        QVERIFY(QDir().mkpath(path(QStringLiteral("dossier/sous"))));
        for (const char* name : {"plain.bin", "dossier/autre.txt"}) {
            QFile file(path(QString::fromUtf8(name)));
            // Opening for writing is enough to create the file; it stays empty, as only its path
            // matters here.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir::setCurrent(m_work.path()));
        m_windows = std::make_unique<test::ProgramWindows>();
        m_boxes = &m_windows->boxes;
        QVERIFY(m_windows->showMainWindow());
    }

    void cleanupTestCase() { m_windows.reset(); }

    void drops_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("dropped"); // names in the work folder, or URLs with "://"
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("source");      // the source field after the drop
        QTest::addColumn<QString>("destination"); // the destination field after the drop

        const QString none;
        // The typed parameters turn the braced lists and literals into the exact column types,
        // which streaming into a row requires.
        const auto row = [](const char* name, const char* where, QStringList dropped, bool taken, QString source,
                            QString destination) {
            QTest::newRow(name) << QString::fromUtf8(where) << dropped << taken << source << destination;
        };
        // An empty source means that the field must be empty after the drop; an empty destination
        // means that the field must keep the text it had before.
        row("file on the source pane", "source", {"dossier/autre.txt"}, true, "dossier/autre.txt", "");
        row("file on the source field", "source field", {"plain.bin"}, true, "plain.bin", "");
        row("folder on the source pane", "source", {"dossier"}, false, none, "");
        row("two files on the source pane", "source", {"plain.bin", "dossier/autre.txt"}, false, none, "");
        row("remote file on the source pane", "source", {"https://exemple.org/plain.bin"}, false, none, "");
        row("missing file on the source pane", "source", {"absent.bin"}, false, none, "");
        row("file on the destination pane", "destination", {"dossier/autre.txt"}, true, none, "dossier/autre.txt");
        row("file on the destination field", "destination field", {"plain.bin"}, true, none, "plain.bin");
        // A folder is taken here though the source pane refuses one: the path ends in a slash,
        // ready for a file name to be added.
        row("folder on the destination pane", "destination", {"dossier/sous"}, true, none, "dossier/sous/");
        row("remote file on the destination pane", "destination", {"sftp://hôte/plain.bin"}, false, none, "");
    }

    void drops()
    {
        QFETCH(QString, where);
        QFETCH(QStringList, dropped);
        QFETCH(bool, taken);
        QFETCH(QString, source);
        QFETCH(QString, destination);

        // Both panes back on the work folder, nothing chosen.
        Form1->chooseSourceFile(m_work.path());
        Form1->chooseDestinationFile(m_work.path());
        QVERIFY(vortan::test::WaitForPanes());
        Form1->filesource->clear();
        // Read only after the panes have settled, because going back to the work folder may change
        // this field.
        const QString destinationBefore = Form1->filedestin->text();
        m_boxes->shown.clear();

        QList<QUrl> urls;
        // Names with a scheme are kept as remote URLs; the others become file URLs inside the work
        // folder, whether or not the file exists.
        for (const QString& name : dropped)
            urls << (name.contains(QLatin1String("://")) ? QUrl(name) : QUrl::fromLocalFile(path(name)));
        const auto [target, at] = Target(where);
        QCOMPARE(Drop(target, at, urls), taken);
        QVERIFY(vortan::test::WaitForPanes());

        QCOMPARE(Form1->filesource->text(), source.isEmpty() ? QString() : path(source));
        QCOMPARE(Form1->filedestin->text(), destination.isEmpty() ? destinationBefore : path(destination));
        // The pane must show the folder part of the path. For "dossier/autre.txt" that is
        // "dossier"; for "dossier/sous/" the final slash makes it "dossier/sous" itself.
        if (taken && !destination.isEmpty())
            QCOMPARE(Form1->Directorydestin->directory(), QFileInfo(path(destination)).absolutePath());
        // Holds for refused rows too: a drop that is not taken must raise no message box.
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(m_boxes->shown.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(DropTest)
#include "DropTest.moc"
