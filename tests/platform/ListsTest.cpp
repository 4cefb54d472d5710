// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/DriveComboBox.h"
#include "platform/widgets/FileListBox.h"
#include "platform/widgets/FolderListing.h"
#include "platform/widgets/ItemHeight.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/PaneIcons.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <random>
#include <unistd.h>

using vortan::platform::DirectoryListBox;
using vortan::platform::DriveComboBox;
using vortan::platform::Entered;
using vortan::platform::FileListBox;
using vortan::platform::FolderTimeLimit;
using vortan::platform::Volume;
using vortan::platform::WhenEntered;

namespace {

QStringList Texts(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

QListWidgetItem* Entry(const QListWidget& list, const QString& text)
{
    // Gives null when the text is missing and also when several entries carry it, so a caller's
    // null check covers both.
    const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
    return found.size() == 1 ? found.front() : nullptr;
}

// What the window system delivers: press, release, then a double-click and its release.
void DoubleClick(QListWidget& list, QListWidgetItem* item)
{
    // The item must lie in the visible part of a shown list. Item views take mouse events through
    // their viewport, so the point is in its coordinates.
    const QPoint at = list.visualItemRect(item).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
}

void Click(QListWidget& list, QListWidgetItem* item)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
}

// Runs a list's request and waits for its end: the French reason it was refused, empty when the
// folder is shown.
template <typename Request> QString Awaited(Request request)
{
    // The optional tells an answer without a failure from no answer yet. When ten seconds pass
    // without one, the text returned is not empty, so a comparison with the empty string fails and
    // shows why.
    std::optional<Entered> result;
    request([&result](const Entered& entered) { result = entered; });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 10000))
        return QStringLiteral("(no answer)");
    return result->failure;
}

// Turns the request, which answers later through a callback, into a call that returns the answer;
// the event loop runs meanwhile.
QString SetDrive(DirectoryListBox& box, const QString& root)
{
    return Awaited([&](WhenEntered done) { box.setDrive(root, std::move(done)); });
}

QString SetDirectory(DirectoryListBox& box, const QString& path)
{
    return Awaited([&](WhenEntered done) { box.setDirectory(path, std::move(done)); });
}

QString SetDirectory(FileListBox& box, const QString& path)
{
    return Awaited([&](WhenEntered done) { box.setDirectory(path, std::move(done)); });
}

// Records the application's error boxes instead of showing them.
class RecordedBoxes : public vortan::platform::MessageBoxes
{
public:
    // Installed for exactly as long as the object lives. The destructor puts back null and not an
    // earlier recorder, so two of them must not overlap.
    RecordedBoxes() { vortan::platform::SetMessageBoxes(this); }
    ~RecordedBoxes() override { vortan::platform::SetMessageBoxes(nullptr); }

    QStringList shown;

    void attention(const QString& text) override { shown << text; }
    // The comma expression records the text and then answers false, as if the user had said no.
    bool attentionYesNo(const QString& text) override { return (shown << text, false); }
    void error(const QString& text, const QString& /*details*/) override { shown << text; }
    bool confirmation(const QString& text) override { return (shown << text, false); }
    void message(const QString& text) override { shown << text; }
    // The prefix and the full stop mark this kind of box, so a test can tell it from the others,
    // which record the bare text.
    void applicationError(const QString& text) override { shown << QStringLiteral("stop: ") + text + "."; }
};

} // namespace

// Two fake volumes in a temporary directory:
//   vol1/  a/  a/b/  a/inner.txt  C/  .h/  x.txt  noext  Y.dat  .hidden
//   vol2/  d/
class ListsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and each data row, and cleanup after it, so a
    // test may delete or add files without disturbing the next one.
    void init();
    void cleanup();

    void directoryListStartsAtCurrentDirectory();
    void directoryListEntries_data();
    void directoryListEntries();
    void openingAnEntry_data();
    void openingAnEntry();
    void enteringTheShownDirectoryDoesNothing();
    void driveRemembersItsLastDirectory();
    void unenterableDirectoryChangesNothing_data();
    void unenterableDirectoryChangesNothing();
    void unreachableDriveChangesNothing_data();
    void unreachableDriveChangesNothing();
    void openingAVanishedEntryChangesNothing();
    void folderThatDoesNotAnswerChangesNothing();

    void fileListShowsOrdinaryFiles();
    void namesSortAsTheCollatorDoes_data();
    void namesSortAsTheCollatorDoes();
    void fileNameFollowsSelection_data();
    void fileNameFollowsSelection();
    void selectionMovesReport();
    void rereadReports();
    void unreadableDirectoryKeepsFiles_data();
    void unreadableDirectoryKeepsFiles();

    void driveEntriesFollowCurrentDirectory();
    void programmaticDriveChange_data();
    void programmaticDriveChange();
    void userDriveChange();
    void firstShowReportsOnce();
    void heldIconsKeepTheirRoomUntilReleased();
    void keysWaitForTheFolderAskedFor();

private:
    QString vol1(const QString& relative = QString()) const { return under(m_vol1, relative); }
    QString vol2(const QString& relative = QString()) const { return under(m_vol2, relative); }
    static QString under(const QString& root, const QString& relative)
    {
        // An empty name gives the root without a trailing slash, the form in which the lists
        // report it.
        return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    }
    // The volume's root in a data table, where the temporary paths are not known yet.
    QString resolve(const QString& text) const { return text == QLatin1String("<vol1>") ? m_vol1 : text; }
    std::unique_ptr<DriveComboBox> makeDriveBox() const;

    // Entering a folder in a list changes the current directory of the whole process; cleanup
    // returns to this one.
    QString m_startDirectory;
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_vol1;
    QString m_vol2;
};

void ListsTest::initTestCase()
{
    m_startDirectory = QDir::currentPath();
}

void ListsTest::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    // Resolves symbolic links in the temporary path, so that the expected paths can be compared as
    // text with QDir::currentPath().
    const QString root = QFileInfo(m_temp->path()).canonicalFilePath();
    m_vol1 = root + QStringLiteral("/vol1");
    m_vol2 = root + QStringLiteral("/vol2");
    // mkpath also makes the parents, so vol1 and vol2 come into being here, before the files below
    // are put into them.
    for (const QString& dir : {vol1("a/b"), vol1("C"), vol1(".h"), vol2("d")})
        QVERIFY(QDir().mkpath(dir));
    for (const QString& file : {vol1("x.txt"), vol1("noext"), vol1("Y.dat"), vol1(".hidden"), vol1("a/inner.txt")}) {
        QFile f(file);
        // Opening for writing creates the empty file, and the QFile closes it at the end of the
        // turn.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

void ListsTest::cleanup()
{
    // Left first, so that the process does not stand in the tree while it is being deleted.
    QVERIFY(QDir::setCurrent(m_startDirectory));
    m_temp.reset();
}

// --- DirectoryListBox ---------------------------------------------------------------------------

void ListsTest::directoryListStartsAtCurrentDirectory()
{
    QVERIFY(QDir::setCurrent(vol1("a/b")));
    const DirectoryListBox box;
    QCOMPARE(box.directory(), vol1("a/b"));

    // The levels from the volume's root down to b, then b's subdirectories (none).
    const QString drive = box.drive();
    // The temporary directory may lie on a volume of its own, so the drive is not known
    // beforehand. The added slash keeps a root such as /tm from passing for a parent of /tmp.
    QVERIFY(drive == QLatin1String("/") || vol1().startsWith(drive + QLatin1Char('/')));
    QStringList levels{drive};
    // Takes the root off and splits the rest. With the drive / and the path /tmp/t/vol1/a/b the
    // levels are /, tmp, t, vol1, a and b. With the drive /tmp the rest begins with a slash, whose
    // empty first part is skipped.
    levels << vol1("a/b").mid(drive.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QCOMPARE(Texts(box), levels);
    QCOMPARE(box.currentRow(), levels.size() - 1);
}

void ListsTest::directoryListEntries_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("currentRow"); // the current directory's level; subdirectories follow

    // The folder a comes before C because case is ignored in the order; x.txt is missing as a file
    // and .h as a hidden folder.
    QTest::newRow("volume root") << "" << QStringList{"<vol1>", "a", "C"} << 0;
    QTest::newRow("one down") << "a" << QStringList{"<vol1>", "a", "b"} << 1;
    QTest::newRow("two down, no subdirectory") << "a/b" << QStringList{"<vol1>", "a", "b"} << 2;
    QTest::newRow("no hidden directory") << "C" << QStringList{"<vol1>", "C"} << 1;
}

void ListsTest::directoryListEntries()
{
    QFETCH(QString, directory);
    QFETCH(QStringList, entries);
    QFETCH(int, currentRow);

    DirectoryListBox box;
    // The list takes the given path as the root of a volume without asking whether it is a mount
    // point, which is what lets two plain directories play the volumes.
    QCOMPARE(SetDrive(box, vol1()), QString());
    QCOMPARE(SetDirectory(box, vol1(directory)), QString());
    for (QString& entry : entries)
        entry = resolve(entry);
    QCOMPARE(Texts(box), entries);
    QCOMPARE(box.currentRow(), currentRow);
    QCOMPARE(box.drive(), vol1());
    QCOMPARE(box.directory(), vol1(directory));
}

void ListsTest::openingAnEntry_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("byKeyboard"); // Enter on the entry rather than a double-click
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("changes");

    QTest::newRow("level above") << "a/b"
                                 << "a" << false << "a" << 1;
    QTest::newRow("volume root level") << "a/b"
                                       << "<vol1>" << false << "" << 1;
    QTest::newRow("subdirectory") << ""
                                  << "a" << false << "a" << 1;
    QTest::newRow("subdirectory by Enter") << "a"
                                           << "b" << true << "a/b" << 1;
    QTest::newRow("level above by Enter") << "a"
                                          << "<vol1>" << true << "" << 1;
    // This level is the folder already shown, so opening it must not report a change, unlike the
    // rows above.
    QTest::newRow("current level") << "a"
                                   << "a" << false << "a" << 0;
}

void ListsTest::openingAnEntry()
{
    QFETCH(QString, start);
    QFETCH(QString, entry);
    QFETCH(bool, byKeyboard);
    QFETCH(QString, entered);
    QFETCH(int, changes);

    DirectoryListBox box;
    QCOMPARE(SetDrive(box, vol1()), QString());
    QCOMPARE(SetDirectory(box, vol1(start)), QString());
    box.resize(300, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    QListWidgetItem* item = Entry(box, resolve(entry));
    QVERIFY(item != nullptr);
    // Created after the setup, so the signals sent by SetDrive and SetDirectory are not counted.
    QSignalSpy spy(&box, &DirectoryListBox::changed);
    if (byKeyboard) {
        box.setCurrentItem(item);
        QTest::keyClick(&box, Qt::Key_Return);
    } else {
        DoubleClick(box, item);
    }
    // The folder is read after the event handler has returned; the macro keeps the event loop
    // turning until the reading is over, and the signal count is settled by then.
    QTRY_VERIFY(!box.reading());
    QCOMPARE(spy.count(), changes);
    QCOMPARE(box.directory(), vol1(entered));
    QCOMPARE(QDir::currentPath(), vol1(entered));
}

void ListsTest::enteringTheShownDirectoryDoesNothing()
{
    DirectoryListBox box;
    QCOMPARE(SetDrive(box, vol1()), QString());
    QCOMPARE(SetDirectory(box, vol1("a")), QString());
    QSignalSpy spy(&box, &DirectoryListBox::changed);
    // Four spellings of one folder: a trailing slash, a step down and up again, and a leading dot
    // must all be recognised as the folder shown. The callback still answers, with no failure.
    for (const QString& same : {vol1("a"), vol1("a/"), vol1("a/b/.."), vol1("./a")})
        QCOMPARE(SetDirectory(box, same), QString());
    QCOMPARE(spy.count(), 0);

    // A real move right afterwards must be reported, which shows that the silence above was not a
    // list gone dead.
    QCOMPARE(SetDirectory(box, vol1("a/b")), QString());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(QDir::currentPath(), vol1("a/b"));
}

void ListsTest::driveRemembersItsLastDirectory()
{
    DirectoryListBox box;
    QSignalSpy spy(&box, &DirectoryListBox::changed);
    QCOMPARE(SetDrive(box, vol1()), QString());
    QCOMPARE(box.directory(), vol1());
    QCOMPARE(SetDirectory(box, vol1("a/b")), QString());
    // One signal for the drive and one for the folder.
    QCOMPARE(spy.count(), 2);

    QCOMPARE(SetDrive(box, vol2()), QString()); // its root the first time
    QCOMPARE(box.drive(), vol2());
    QCOMPARE(box.directory(), vol2());
    QCOMPARE(QDir::currentPath(), vol2());
    QCOMPARE(SetDirectory(box, vol2("d")), QString());
    QCOMPARE(spy.count(), 4);

    QCOMPARE(SetDrive(box, vol1()), QString());
    QCOMPARE(box.directory(), vol1("a/b"));
    QCOMPARE(QDir::currentPath(), vol1("a/b"));
    QCOMPARE(Texts(box), (QStringList{vol1(), "a", "b"}));
    // One signal and not two: the drive opens straight at the folder remembered for it, without
    // showing its root on the way.
    QCOMPARE(spy.count(), 5);

    QCOMPARE(SetDrive(box, vol1()), QString()); // the drive shown: nothing
    QCOMPARE(spy.count(), 5);
    QCOMPARE(SetDrive(box, vol2()), QString());
    QCOMPARE(box.directory(), vol2("d"));
    QCOMPARE(spy.count(), 6);
}

void ListsTest::unenterableDirectoryChangesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("removeIt"); // made, then removed before entering

    QTest::newRow("removed directory") << "gone" << true;
    QTest::newRow("never existed") << "never" << false;
    QTest::newRow("a file") << "x.txt" << false;
    QTest::newRow("empty path") << QString() << false;
}

void ListsTest::unenterableDirectoryChangesNothing()
{
    QFETCH(QString, target);
    QFETCH(bool, removeIt);

    DirectoryListBox box;
    QCOMPARE(SetDrive(box, vol1()), QString());
    QCOMPARE(SetDirectory(box, vol1("a")), QString());
    // vol1() of an empty name would be the volume's root, a folder that can be entered, so the
    // empty path is passed on as it is.
    const QString path = target.isEmpty() ? QString() : vol1(target);
    if (removeIt) {
        QVERIFY(QDir().mkdir(path));
        QVERIFY(QDir().rmdir(path));
    }
    // Taken before the request, to show that a refused one leaves the entries alone.
    const QStringList entries = Texts(box);

    QSignalSpy spy(&box, &DirectoryListBox::changed);
    // The reason must be given, but its wording is not checked here.
    QVERIFY(!SetDirectory(box, path).isEmpty());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(box.directory(), vol1("a"));
    QCOMPARE(box.drive(), vol1());
    QCOMPARE(QDir::currentPath(), vol1("a"));
    QCOMPARE(Texts(box), entries);
}

void ListsTest::unreachableDriveChangesNothing_data()
{
    QTest::addColumn<bool>("visited"); // the volume is there, the directory last used on it gone

    QTest::newRow("volume gone") << false;
    QTest::newRow("last directory gone") << true;
}

void ListsTest::unreachableDriveChangesNothing()
{
    QFETCH(bool, visited);

    DirectoryListBox box;
    QCOMPARE(SetDrive(box, vol1()), QString());
    QCOMPARE(SetDirectory(box, vol1("a/b")), QString());
    // Leaves vol1 with a/b remembered for it, so that asking for vol1 again means entering that
    // folder.
    QCOMPARE(SetDrive(box, vol2()), QString());
    QString drive = vol1();
    // In one case vol1 is still there but its remembered folder is gone, and the list must refuse
    // instead of falling back on the root. In the other the volume itself does not exist.
    if (visited)
        QVERIFY(QDir().rmdir(vol1("a/b")));
    else
        drive = vol2() + QStringLiteral("-gone");
    const QStringList entries = Texts(box);

    QSignalSpy spy(&box, &DirectoryListBox::changed);
    QVERIFY(!SetDrive(box, drive).isEmpty());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(box.drive(), vol2());
    QCOMPARE(box.directory(), vol2());
    QCOMPARE(QDir::currentPath(), vol2());
    QCOMPARE(Texts(box), entries);
}

void ListsTest::openingAVanishedEntryChangesNothing()
{
    DirectoryListBox box;
    QCOMPARE(SetDrive(box, vol1()), QString());
    box.resize(300, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QListWidgetItem* item = Entry(box, QStringLiteral("C"));
    QVERIFY(item != nullptr);
    // Removed after the list was filled, so the entry can still be clicked although its folder is
    // gone.
    QVERIFY(QDir().rmdir(vol1("C")));

    // Has to exist before the double-click, so that the error is recorded here instead of shown.
    RecordedBoxes boxes;
    QSignalSpy spy(&box, &DirectoryListBox::changed);
    DoubleClick(box, item); // no exception may leave the event handler
    QTRY_VERIFY(!boxes.shown.isEmpty());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(box.directory(), vol1());
    QCOMPARE(QDir::currentPath(), vol1());
    // The user is told why nothing happened, in the application's error box.
    QCOMPARE(boxes.shown, QStringList{QStringLiteral("stop: Le dossier « %1 » n'existe pas.").arg(vol1("C"))});
}

// A folder on a FUSE file system whose daemon is stopped: the lists never wait for it. The event loop
// goes on turning while they ask; after the time limit they give up with their usual error and stay
// as they were. Asking again joins the reading still under way, and past a few stuck readings no
// further thread is started.
void ListsTest::folderThatDoesNotAnswerChangesNothing()
{
    // The test needs a file system that can be made to hang on demand; without FUSE and bindfs
    // there is none, and it is skipped.
    if (::access("/dev/fuse", R_OK | W_OK) != 0 || QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty())
        QSKIP("needs /dev/fuse and bindfs");
    const QString mount = vol2(QStringLiteral("mnt"));
    QVERIFY(QDir().mkpath(mount));
    QVERIFY(QDir().mkpath(vol1(QStringLiteral("a/b/deep"))));
    // One folder more than the cap on stuck readings, so that one is left that has not been asked
    // for when the cap is reached.
    for (int i = 0; i < vortan::platform::MostStuckReadings + 1; ++i)
        QVERIFY(QDir().mkpath(vol1(QStringLiteral("a/s%1").arg(i))));
    QProcess daemon;
    // With -f bindfs stays in the foreground, so the process started here is the daemon itself and
    // the signals sent to its id reach it.
    daemon.start(QStringLiteral("bindfs"), {QStringLiteral("-f"), vol1(QStringLiteral("a")), mount});
    QVERIFY(daemon.waitForStarted());
    // The subfolder seen through the mount shows that it is up. Stopped sooner, the daemon might
    // not have mounted anything, and the lists would find an ordinary empty folder.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mount + QStringLiteral("/b")), 10000);
    ::kill(static_cast<pid_t>(daemon.processId()), SIGSTOP);

    QVERIFY(QDir::setCurrent(vol1()));
    DirectoryListBox directories;
    FileListBox files;
    QCOMPARE(SetDirectory(directories, vol1()), QString());
    const QStringList entries = Texts(directories);
    // The count covers the whole program, so the checks below compare with what it was before the
    // first request.
    const int readingBefore = vortan::platform::FoldersBeingRead();

    // The longest time the event loop goes without turning while the lists ask.
    QElapsedTimer sinceTurn;
    qint64 longestHold = 0;
    QTimer beat;
    beat.setInterval(5);
    // restart() gives the milliseconds since the last beat and starts counting anew, so the
    // maximum is the longest gap between two beats, the 5 ms interval included.
    connect(&beat, &QTimer::timeout, [&] { longestHold = std::max(longestHold, sinceTurn.restart()); });
    sinceTurn.start();
    beat.start();

    std::optional<Entered> directoryAnswer;
    std::optional<Entered> fileAnswer;
    std::optional<Entered> sameFolderAnswer;
    QElapsedTimer timer;
    timer.start();
    directories.setDirectory(mount + QStringLiteral("/b/deep"), [&](const Entered& e) { directoryAnswer = e; });
    files.setDirectory(mount + QStringLiteral("/b"), [&](const Entered& e) { fileAnswer = e; });
    // A second list asks for the same folder as `files`: three requests are open, but two folders
    // are being read.
    FileListBox second;
    second.setDirectory(mount + QStringLiteral("/b"), [&](const Entered& e) { sameFolderAnswer = e; });
    QCOMPARE(vortan::platform::FoldersBeingRead(), readingBefore + 2); // one reading per folder
    QVERIFY(directories.reading());
    // Each request must be answered, the one that joined a reading included. Four times the limit
    // leaves room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(directoryAnswer && fileAnswer && sameFolderAnswer, 4 * FolderTimeLimit.count());
    // The 50 ms are slack for a timer that fires a little early. An answer well before the limit
    // would mean that the lists gave up for some other reason.
    QVERIFY2(timer.elapsed() >= FolderTimeLimit.count() - 50, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(directoryAnswer->notAnswering && directoryAnswer->failure.contains(QStringLiteral("ne répond pas")),
             qPrintable(directoryAnswer->failure));
    QVERIFY(fileAnswer->notAnswering);
    QVERIFY(sameFolderAnswer->notAnswering);
    QCOMPARE(directories.directory(), vol1());
    QCOMPARE(Texts(directories), entries);
    QCOMPARE(QDir::currentPath(), vol1());

    // Asked again, the folder joins its reading, still stuck.
    QCOMPARE(SetDirectory(files, mount + QStringLiteral("/b")).contains(QStringLiteral("ne répond pas")), true);
    // The second request for the folder has timed out too, yet the count is unchanged: no new
    // reading was begun for it.
    QCOMPARE(vortan::platform::FoldersBeingRead(), readingBefore + 2);
    // More stuck folders: past the cap, a new one is refused at once, with no thread for it.
    for (int i = 0; vortan::platform::StuckReadings() < vortan::platform::MostStuckReadings; ++i)
        QVERIFY(SetDirectory(files, mount + QStringLiteral("/s%1").arg(i)).contains(QStringLiteral("ne répond pas")));
    const int readingAtCap = vortan::platform::FoldersBeingRead();
    timer.restart();
    // The loop above used lower numbers, so this folder has no reading to join and the refusal can
    // come only from the cap.
    QVERIFY(SetDirectory(files, mount + QStringLiteral("/s%1").arg(vortan::platform::MostStuckReadings))
                .contains(QStringLiteral("ne répond pas")));
    // Half the limit tells a refusal at once from one that waited for the time to run out.
    QVERIFY(timer.elapsed() < FolderTimeLimit.count() / 2);
    QCOMPARE(vortan::platform::FoldersBeingRead(), readingAtCap);
    beat.stop();
    // Covers the waiting as well. A list that touched the stopped mount on this thread would hold
    // the beat until the daemon went on.
    QVERIFY2(longestHold < 100, qPrintable(QString::number(longestHold)));

    // Going on, the daemon first answers the readings still waiting; the mount is busy until then.
    ::kill(static_cast<pid_t>(daemon.processId()), SIGCONT);
    QTRY_COMPARE_WITH_TIMEOUT(vortan::platform::StuckReadings(), 0, 10000);
    // While something is mounted there, the path is the root of its own volume; afterwards the
    // volume found is the one that holds the directory.
    const auto mounted = [&mount] { return QFileInfo(mount).exists() && QStorageInfo(mount).rootPath() == mount; };
    // The unmounting is tried again until it succeeds. The first half ends the attempts when the
    // mount is already gone, in which case the command would fail each time.
    QTRY_VERIFY_WITH_TIMEOUT(
        !mounted() || QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), mount}) == 0, 10000);
    QVERIFY(daemon.waitForFinished(10000));
}

// --- FileListBox --------------------------------------------------------------------------------

void ListsTest::namesSortAsTheCollatorDoes_data()
{
    // Names are given as bytes, since a file name on Linux need not be valid UTF-8.
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QStringList>("expected"); // empty: only as the collation keys sort them

    // Punctuation comes before digits and digits before letters, and the capital goes first when
    // only the case differs. Digits are compared one at a time and not as a number, so 10 stands
    // before 9.
    QTest::newRow("punctuation, digits, case")
        << QList<QByteArray>{"b.txt", "a.txt", "A.txt", "_x", "10", "9", "a-b", "ab", "a b", "a.b", "B"}
        << QStringList{"_x", "10", "9", "a b", "a-b", "a.b", "A.txt", "a.txt", "ab", "B", "b.txt"};
    QTest::newRow("prefixes") << QList<QByteArray>{"abc", "ab", "a", "abcd", "Ab", "ABC"}
                              << QStringList{"a", "Ab", "ab", "ABC", "abc", "abcd"};
    // Accents and other scripts go through collation keys, mixed with plain names.
    QTest::newRow("accents") << QList<QByteArray>{"été", "ete", "Ete", "etre", "être", "zèbre", "Ω"}
                             << QStringList{"Ete", "ete", "été", "etre", "être", "zèbre", "Ω"};
    QTest::newRow("not UTF-8") << QList<QByteArray>{"b", QByteArray("\xff\xfe", 2), "a"} << QStringList();
    QTest::newRow("control character") << QList<QByteArray>{"a\tb", "ab", "a b"} << QStringList();

    // Many names of every printable character, long shared beginnings included.
    std::mt19937 random(20261216);
    // The generator has a fixed seed, so each run makes the same names and a failure can be
    // repeated.
    const std::string alphabet = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCXYZ[\\]^_`abcxyz{|}~";
    QList<QByteArray> many;
    for (int i = 0; i < 4000; ++i) {
        // Each third name shares its first eight characters with the others of its kind, so those
        // comparisons are decided late in the name.
        QByteArray name = i % 3 == 0 ? QByteArray("fichier-") : QByteArray();
        // From 1 to 6 random characters; names this short are likely to repeat, so duplicates are
        // sorted as well.
        const int length = 1 + static_cast<int>(random() % 6);
        for (int j = 0; j < length; ++j)
            name += alphabet[random() % alphabet.size()];
        many << name;
    }
    QTest::newRow("many printable names") << many << QStringList();
}

void ListsTest::namesSortAsTheCollatorDoes()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(QStringList, expected);

    // Else the plain names would be sorted by keys too, and compared with themselves.
    QVERIFY(vortan::platform::SortsAsciiByCharacter());
    // The order by collation keys is the reference that SortedNames has to match. Rows with an
    // expected list check the reference too.
    const QStringList byKeys = vortan::platform::SortedNamesByKeys(names);
    QCOMPARE(vortan::platform::SortedNames(names), byKeys);
    if (!expected.isEmpty())
        QCOMPARE(byKeys, expected);
}

void ListsTest::fileListShowsOrdinaryFiles()
{
    FileListBox box;
    QSignalSpy spy(&box, &FileListBox::changed);
    QCOMPARE(SetDirectory(box, vol1()), QString());
    QCOMPARE(spy.count(), 1);
    // Names without a dot included, case ignored in the order, no directories, no hidden files.
    QCOMPARE(Texts(box), (QStringList{"noext", "x.txt", "Y.dat"}));
    QCOMPARE(box.directory(), vol1());
    QCOMPARE(QDir::currentPath(), vol1());
    // Nothing is selected after a reading, so the file name is empty although files are shown.
    QVERIFY(box.selectedItems().isEmpty());
    QCOMPARE(box.fileName(), QString());
}

void ListsTest::fileNameFollowsSelection_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fileName"); // under vol1

    QTest::newRow("plain") << ""
                           << "x.txt"
                           << "x.txt";
    QTest::newRow("given with a trailing slash") << "/"
                                                 << "noext"
                                                 << "noext";
    QTest::newRow("subdirectory") << "/a"
                                  << "inner.txt"
                                  << "a/inner.txt";
}

void ListsTest::fileNameFollowsSelection()
{
    QFETCH(QString, directory);
    QFETCH(QString, file);
    QFETCH(QString, fileName);

    FileListBox box;
    // The text is appended as it stands and not through vol1(), so that the trailing slash really
    // reaches the list; the file name must not end up with two.
    QCOMPARE(SetDirectory(box, vol1() + directory), QString());
    QSignalSpy spy(&box, &FileListBox::changed);
    QListWidgetItem* item = Entry(box, file);
    QVERIFY(item != nullptr);
    box.setCurrentItem(item);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(box.fileName(), vol1(fileName));

    // The entry stays the current one but is no longer selected, and the file name goes by the
    // selection.
    box.clearSelection();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(box.fileName(), QString());
}

void ListsTest::selectionMovesReport()
{
    FileListBox box;
    QCOMPARE(SetDirectory(box, vol1()), QString());
    box.resize(300, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    QSignalSpy spy(&box, &FileListBox::changed);
    Click(box, Entry(box, QStringLiteral("x.txt")));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(box.fileName(), vol1("x.txt"));
    Click(box, Entry(box, QStringLiteral("x.txt"))); // already selected
    QCOMPARE(spy.count(), 1);
    // The order is noext, x.txt, Y.dat, so one step down from x.txt lands on Y.dat; a move by key
    // reports just like a click.
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(box.fileName(), vol1("Y.dat"));
    Click(box, Entry(box, QStringLiteral("noext")));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(box.fileName(), vol1("noext"));
}

void ListsTest::rereadReports()
{
    FileListBox box;
    QCOMPARE(SetDirectory(box, vol1()), QString());
    box.setCurrentItem(Entry(box, QStringLiteral("x.txt")));
    QFile added(vol1("added.bin"));
    QVERIFY(added.open(QIODevice::WriteOnly));
    added.close();
    // Moves the process elsewhere, so the last check proves that reading again also returns to the
    // list's own folder.
    QVERIFY(QDir::setCurrent(vol2()));

    QSignalSpy spy(&box, &FileListBox::changed);
    QCOMPARE(Awaited([&](WhenEntered done) { box.reread(std::move(done)); }), QString());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(Texts(box), (QStringList{"added.bin", "noext", "x.txt", "Y.dat"}));
    // The selection does not survive the new reading, although x.txt is still there, and its loss
    // adds no second signal.
    QCOMPARE(box.fileName(), QString());
    QCOMPARE(QDir::currentPath(), vol1());
}

void ListsTest::unreadableDirectoryKeepsFiles_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("removeIt"); // made, then removed before reading

    QTest::newRow("removed directory") << "gone" << true;
    QTest::newRow("never existed") << "never" << false;
    QTest::newRow("a file") << "x.txt" << false;
}

void ListsTest::unreadableDirectoryKeepsFiles()
{
    QFETCH(QString, target);
    QFETCH(bool, removeIt);

    FileListBox box;
    QCOMPARE(SetDirectory(box, vol1()), QString());
    // A selection is made first, since a refused reading must keep that as well as the entries.
    box.setCurrentItem(Entry(box, QStringLiteral("x.txt")));
    if (removeIt) {
        QVERIFY(QDir().mkdir(vol1(target)));
        QVERIFY(QDir().rmdir(vol1(target)));
    }
    const QStringList entries = Texts(box);

    QSignalSpy spy(&box, &FileListBox::changed);
    QVERIFY(!SetDirectory(box, vol1(target)).isEmpty());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(Texts(box), entries);
    QCOMPARE(box.directory(), vol1());
    QCOMPARE(box.fileName(), vol1("x.txt"));
    QCOMPARE(QDir::currentPath(), vol1());
}

// --- DriveComboBox ------------------------------------------------------------------------------

std::unique_ptr<DriveComboBox> ListsTest::makeDriveBox() const
{
    auto box = std::make_unique<DriveComboBox>();
    // Fixed volumes in place of the system's. The first holds the other two, so a path in vol1
    // lies on two of them and the box has to choose the nearer root.
    const QVector<Volume> volumes{{"racine", "/"}, {"un", m_vol1}, {"deux", m_vol2}};
    // The lambda holds its own copy of the volumes, so it still works after this function has
    // returned.
    box->setVolumeSource([volumes] { return volumes; });
    return box;
}

void ListsTest::driveEntriesFollowCurrentDirectory()
{
    QVERIFY(QDir::setCurrent(vol1("a")));
    const std::unique_ptr<DriveComboBox> box = makeDriveBox();
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(0), QStringLiteral("racine [/]"));
    QCOMPARE(box->itemText(1), QStringLiteral("un [%1]").arg(vol1()));
    QCOMPARE(box->itemText(2), QStringLiteral("deux [%1]").arg(vol2()));
    for (int i = 0; i < box->count(); ++i)
        QVERIFY(!box->itemIcon(i).isNull());
    QCOMPARE(box->drive(), vol1());

    // Re-reading the list follows the current directory, silently.
    QVERIFY(QDir::setCurrent(vol2("d")));
    QSignalSpy spy(box.get(), &DriveComboBox::changed);
    box->setVolumeSource([this] { return QVector<Volume>{{"racine", "/"}, {"deux", m_vol2}}; });
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->drive(), vol2());
    QCOMPARE(spy.count(), 0);
}

void ListsTest::programmaticDriveChange_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("drive");
    QTest::addColumn<int>("changes");

    QTest::newRow("another volume") << "vol2"
                                    << "vol2" << 1;
    QTest::newRow("inside another volume") << "vol2/d"
                                           << "vol2" << 1;
    QTest::newRow("same volume") << "vol1"
                                 << "vol1" << 0;
    QTest::newRow("inside the same volume") << "vol1/a"
                                            << "vol1" << 0;
    // This path lies in neither temporary volume, so the nearest root that holds it is /.
    QTest::newRow("the volume holding it") << "/etc"
                                           << "/" << 1;
}

void ListsTest::programmaticDriveChange()
{
    QFETCH(QString, target);
    QFETCH(QString, drive);
    QFETCH(int, changes);

    // Replaces the first four characters: vol2/d becomes the real path of vol2 followed by /d,
    // while /etc passes unchanged. The table is filled before init has made the paths.
    auto onVolumes = [this](const QString& text) {
        if (text.startsWith(QLatin1String("vol1")))
            return m_vol1 + text.mid(4);
        if (text.startsWith(QLatin1String("vol2")))
            return m_vol2 + text.mid(4);
        return text;
    };
    // The box starts on the volume of the current directory, here vol1, which is why the rows that
    // stay on vol1 expect no change.
    QVERIFY(QDir::setCurrent(vol1("a")));
    const std::unique_ptr<DriveComboBox> box = makeDriveBox();
    QSignalSpy spy(box.get(), &DriveComboBox::changed);
    box->setDrive(onVolumes(target));
    QCOMPARE(box->drive(), onVolumes(drive));
    QCOMPARE(spy.count(), changes);
}

void ListsTest::userDriveChange()
{
    QVERIFY(QDir::setCurrent(vol1()));
    const std::unique_ptr<DriveComboBox> box = makeDriveBox();
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));

    QSignalSpy spy(box.get(), &DriveComboBox::changed);
    // The entries are /, vol1 and vol2, and the box starts on the second; Down reaches the last
    // and Home the first.
    QTest::keyClick(box.get(), Qt::Key_Down);
    QCOMPARE(box->drive(), vol2());
    QCOMPARE(spy.count(), 1);
    QTest::keyClick(box.get(), Qt::Key_Down); // already the last one
    QCOMPARE(box->drive(), vol2());
    QCOMPARE(spy.count(), 1);
    QTest::keyClick(box.get(), Qt::Key_Home);
    QCOMPARE(box->drive(), QStringLiteral("/"));
    QCOMPARE(spy.count(), 2);
}

void ListsTest::firstShowReportsOnce()
{
    const std::unique_ptr<DriveComboBox> box = makeDriveBox();
    QSignalSpy spy(box.get(), &DriveComboBox::changed);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // The first showing reports the drive although nobody has changed it; the second, below, must
    // not repeat that.
    QCOMPARE(spy.count(), 1);
    box->hide();
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QCOMPARE(spy.count(), 1);
}

// Keys typed at a list before it shows the folder asked for reach it, in order, once it does; a list
// still filling answers End and typed letters as if it were full.
void ListsTest::keysWaitForTheFolderAskedFor()
{
    const QString many = vol2("d");
    // The numbers are filled to four digits, from fichier-0000 to fichier-4999, so their text
    // order is also their numeric order.
    for (int i = 0; i < 5000; ++i)
        QVERIFY(QFile(many + QStringLiteral("/fichier-%1").arg(i, 4, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly));
    // Sorts after all the others, so End must reach it, and it is the one name that a typed z can
    // find. With it the folder holds 5001 files.
    QVERIFY(QFile(many + QStringLiteral("/zèbre.txt")).open(QIODevice::WriteOnly));
    FileListBox files;
    files.resize(200, 120);
    files.show();
    QVERIFY(QTest::qWaitForWindowExposed(&files));
    files.setDirectory(many);
    // The request has returned while the reading goes on, so the two keys that follow meet a list
    // without its files.
    QVERIFY(files.reading());
    QTest::keyClick(&files, Qt::Key_Down); // before the folder has answered: the first file
    QTest::keyClick(&files, Qt::Key_End);
    QTRY_VERIFY(!files.reading());
    // With no current entry the comparison is made with an empty string, so lost keys show up as a
    // failed check and not as a null access.
    QCOMPARE(files.currentItem() ? files.currentItem()->text() : QString(), QStringLiteral("zèbre.txt"));

    // Read again: the list fills in turns as the event loop turns, but a key looks at the whole of it.
    bool typed = false;
    files.setDirectory(many, [&](const Entered&) {
        // True only when the list is still short of its 5001 entries at this moment. Otherwise the
        // key would meet a full list, and the wait below fails instead of passing without having
        // tested anything.
        typed = files.count() < 5001;
        QTest::keyClicks(&files, QStringLiteral("z"));
    });
    QTRY_VERIFY(typed);
    QCOMPARE(files.currentItem() ? files.currentItem()->text() : QString(), QStringLiteral("zèbre.txt"));

    DirectoryListBox directories;
    directories.resize(200, 120);
    directories.show();
    QVERIFY(QTest::qWaitForWindowExposed(&directories));
    directories.setDirectory(vol1());
    // The order of the two keys matters: Return handled before End would open the level already
    // shown, which changes nothing.
    QTest::keyClick(&directories, Qt::Key_End); // the last subdirectory, "C"
    QTest::keyClick(&directories, Qt::Key_Return);
    QTRY_COMPARE(directories.directory(), vol1("C"));
    QVERIFY(!directories.reading());
}

QTEST_MAIN(ListsTest)
#include "ListsTest.moc"

// --- Icons held at start-up ---------------------------------------------------------------------

namespace {

// Whether `icon` draws anything at the lists' size.
bool Draws(const QIcon& icon)
{
    // A blank icon that just keeps its room is not null, so the pixels have to be looked at.
    const QImage image = icon.pixmap(vortan::platform::ListItemHeight).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    // Also reached for an icon without a picture: its image has no rows, and the loops do not run.
    return false;
}

} // namespace

// Held, the panes' widgets show empty room where their icons go, at the icons' size, and look
// nothing up; released, every one of them shows its icons.
void ListsTest::heldIconsKeepTheirRoomUntilReleased()
{
    QVERIFY(QDir::setCurrent(vol1("a")));
    QVERIFY(QFile(vol1("a/notes.txt")).open(QIODevice::WriteOnly));
    // Called before the widgets are made, so that they are filled while the icons are held.
    vortan::platform::HoldPaneIcons();
    // A failed check returns from the test at once. The guard then releases the icons, which would
    // otherwise stay held for whatever runs later in this program.
    auto release = qScopeGuard([] { vortan::platform::ReleasePaneIcons(); });
    const std::unique_ptr<DriveComboBox> drives = makeDriveBox();
    DirectoryListBox directories;
    QCOMPARE(Awaited([&](WhenEntered done) { directories.startAt(vol1("a"), std::move(done)); }), QString());
    FileListBox files;
    QCOMPARE(SetDirectory(files, vol1("a")), QString());
    files.resize(200, 60);
    // On an empty list the loops below would pass without checking anything.
    QVERIFY(directories.count() >= 2);
    QVERIFY(files.count() >= 1);
    QCOMPARE(drives->iconSize(), QSize(16, 16));
    // The two conditions together mean a placeholder: an icon is there and takes up its room, but
    // all its pixels are transparent.
    for (int i = 0; i < drives->count(); ++i)
        QVERIFY(!drives->itemIcon(i).isNull() && !Draws(drives->itemIcon(i)));
    for (int i = 0; i < directories.count(); ++i)
        QVERIFY(!Draws(directories.item(i)->icon()));
    // The file list is judged by its picture and not by the icons of its items, so a later
    // difference shows that something new was drawn.
    const QImage before = files.grab().toImage();

    // Dismissed because the release is now made by hand, in the middle of the test, and the guard
    // would make it a second time.
    release.dismiss();
    vortan::platform::ReleasePaneIcons();
    for (int i = 0; i < drives->count(); ++i)
        QVERIFY(Draws(drives->itemIcon(i)));
    for (int i = 0; i < directories.count(); ++i)
        QVERIFY(Draws(directories.item(i)->icon()));
    QVERIFY(files.grab().toImage() != before); // the file's icon is drawn now
    QFile::remove(vol1("a/notes.txt"));
}
