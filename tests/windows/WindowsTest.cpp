// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Windows.h"

#include "Cryptics.h"
#include "LiteralTransforms.h"
#include "Look.h"
#include "ProgramWindows.h"
#include "QtFiles.h"
#include "ScriptedBoxes.h"
#include "Startup.h"
#include "aboutboxx.h"
#include "crypteur.h"
#include "crypticx.h"
#include "decrypte.h"
#include "filejob/Messages.h"
#include "platform/widgets/FolderListing.h"
#include "progress.h"
#include "scramble/KeyText.h"
#include "scramble/KindByte.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QMessageBox>
#include <QStorageInfo>
#include <QToolTip>
#include <QtTest>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace vortan;

namespace {

using test::ReadAll;

std::vector<std::uint8_t> Bytes(const QByteArray& data)
{
    // The braces pick the constructor taking a pair of iterators; each char becomes an unsigned
    // byte, so "\xC8" reads as 200 whatever the sign of char.
    return {data.begin(), data.end()};
}

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// Types text as key presses, characters beyond ASCII included.
void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // The text travels in the event itself and the key code stays unknown, so characters such
        // as "œ" or "€" reach the field as typed text.
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// An object whose handler fails, as any handler of the program might.
class FailingHandler : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) {
            // The message has no full stop of its own; ScriptedBoxes::applicationError adds one to
            // what it records.
            throw std::runtime_error("Le répertoire a disparu");
        }
        return QObject::event(event);
    }
};

} // namespace

class WindowsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    QByteArray m_plain;
    // Declared after m_work and so destroyed before it; the windows have their panes on that
    // folder.
    std::unique_ptr<test::ProgramWindows> m_windows;
    // Borrowed from m_windows: set once the windows exist and not to be used after cleanupTestCase
    // destroys them.
    test::ScriptedBoxes* m_boxes = nullptr;

    QString path(const QString& name) const { return m_work.path() + QLatin1Char('/') + name; }

    void selectSource(const QString& name)
    {
        // The lists are read on threads, so the item can be looked for only when the panes are
        // idle. Choosing it is expected to put its full path in filesource, which the last check
        // confirms.
        QVERIFY(test::WaitForPanes());
        const QList<QListWidgetItem*> found = Form1->Listesource->findItems(name, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(name));
        Form1->Listesource->setCurrentItem(found.first());
        QCOMPARE(Form1->filesource->text(), path(name));
    }

    // Waits for Timer1 to refill the destination with the directory, then types a file name.
    void typeDestination(const QString& name)
    {
        QTRY_COMPARE(Form1->filedestin->text(), m_work.path() + QLatin1Char('/'));
        Form1->filedestin->setFocus();
        // End clears any selection and puts the caret after the slash, so the typed name is
        // appended to the folder instead of replacing it.
        QTest::keyClick(Form1->filedestin, Qt::Key_End);
        TypeText(Form1->filedestin, name);
        QCOMPARE(Form1->filedestin->text(), path(name));
    }

    void open(QWidget* dialog, QPushButton* button, const QKeySequence& shortcut)
    {
        QVERIFY(Form1->isVisible());
        // An empty shortcut means the button is clicked. Otherwise the keys are sent to the main
        // window, which has to be active for its shortcuts to work, and `button` plays no part.
        if (shortcut.isEmpty()) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            Form1->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Form1));
            QTest::keySequence(Form1, shortcut);
        }
        QVERIFY(test::WaitForSwap());
        QVERIFY(dialog->isVisible());
        QVERIFY(!Form1->isVisible());
    }

    static void typeKey(QLineEdit* field, const QString& key)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        TypeText(field, key);
        // A character that the field refuses shows up here as a failure, not later as a puzzling
        // mismatch of the output.
        QCOMPARE(field->text(), key);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        m_plain.resize(5000);
        for (int i = 0; i < m_plain.size(); ++i) {
            // 37 is odd, so 256 bytes in a row hold each byte value once: the first are 11, 48 and
            // 85. The 5000 bytes cover the range 19 times and part of a twentieth.
            m_plain[i] = static_cast<char>((i * 37 + 11) % 256);
        }
        QFile plain(path("plain.bin"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write(m_plain);
        plain.close();
        // plain.bin is written and the current folder changed before the windows are made, since
        // their panes read the start folder and the lists must already find the file there.
        QVERIFY(QDir::setCurrent(m_work.path()));
        m_windows = std::make_unique<test::ProgramWindows>();
        m_boxes = &m_windows->boxes;
        // No tune in the start folder: start-up reports it and goes on without music.
        QCOMPARE(m_boxes->shown, QStringList{QStringLiteral(
                                     "stop: Le fichier musical \u00AB\u00A0Vortan.mid\u00A0\u00BB est introuvable.")});
        QVERIFY(m_windows->showMainWindow());
    }

    // The windows are destroyed here, while the application object and the work folder still
    // exist.
    void cleanupTestCase() { m_windows.reset(); }

    void init()
    {
        QVERIFY(test::WaitForSwap()); // keys typed during a swap wait for its end
        // Each test and each data row starts with an empty record, so it can compare the whole
        // list. What start-up reported was checked in initTestCase, before the first call of this.
        m_boxes->shown.clear();
    }

    void startsWithTheMainWindowAlone()
    {
        // Slots run in the order they are declared, so this one sees the windows before another
        // test has opened a dialog.
        for (QWidget* window :
             {static_cast<QWidget*>(form2), static_cast<QWidget*>(Form3), static_cast<QWidget*>(AboutBox),
              static_cast<QWidget*>(avance), static_cast<QWidget*>(Form4)}) {
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
        }
        QCOMPARE(Form1->filesource->text(), QString());
        QTRY_COMPARE(Form1->filedestin->text(), m_work.path() + QLatin1Char('/'));
        // By the time the destination is filled Timer1 has stopped, so the check has to follow the
        // wait above.
        QVERIFY(!Form1->Timer1->isActive());
        QCOMPARE(ApplicationHelpFile, m_work.path() + QStringLiteral("/vortan.HLP"));
        QCOMPARE(Form1->titre1->text(), QStringLiteral("Vortan V1.0 par"));
        // QRect::right() is left + width - 1, so adding 1 gives the edge just past the label.
        QCOMPARE(Form1->titre1->geometry().right() + 1, 257);
        QCOMPARE(Form1->centralWidget()->size(), QSize(589, 412));
        QCOMPARE(Form4->size(), QSize(313, 146));
        QCOMPARE(Form3->size(), QSize(321, 213));
        QCOMPARE(form2->size(), QSize(321, 220));
        QCOMPARE(AboutBox->size(), QSize(298, 213));
        QVERIFY(m_boxes->shown.isEmpty());
    }

    // Each control is drawn in the family it names, bold at its height, or where the machine lacks
    // that family in its metric-compatible stand-in rather than whatever fontconfig would pick.
    void fontsAreTheNamedOnesOrTheirStandIns_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("standIn");
        QTest::addColumn<int>("pixels");

        QTest::newRow("title") << "titre1"
                               << "Times New Roman"
                               << "Liberation Serif" << 21;
        QTest::newRow("pane caption") << "source"
                                      << "MS Sans Serif"
                                      << "Liberation Sans" << 16;
        QTest::newRow("pane field") << "filedestin"
                                    << "Arial"
                                    << "Liberation Sans" << 13;
        QTest::newRow("button") << "Quitter"
                                << "MS Sans Serif"
                                << "Liberation Sans" << 12;
    }

    void fontsAreTheNamedOnesOrTheirStandIns()
    {
        QFETCH(QString, control);
        QFETCH(QString, named);
        QFETCH(QString, standIn);
        QFETCH(int, pixels);

        const auto* widget = Form1->findChild<QWidget*>(control);
        QVERIFY(widget != nullptr);
        // QFontInfo tells which font is really used, where widget->font() would only repeat the
        // one asked for.
        const QFontInfo drawn(widget->font());
        const bool installed = QFontDatabase::families().contains(named, Qt::CaseInsensitive);
        QCOMPARE(drawn.family(), installed ? named : standIn);
        QCOMPARE(drawn.pixelSize(), pixels);
        QVERIFY(drawn.bold());
    }

    void firstOpeningOfTheUnscramblingDialog()
    {
        open(form2, Form1->Decrypter, {});
        QVERIFY(QTest::qWaitForWindowActive(form2));
        QVERIFY(form2->simplecs->isChecked());
        QVERIFY(!form2->passeword->isEnabled());
        QVERIFY(!form2->Label1->isEnabled());
        // This focus holds for the first opening; a dialog keeps its last focus, so the test
        // belongs before those that use form2.
        QCOMPARE(QApplication::focusWidget(), form2->ok);
        form2->QuitteClick();
        QVERIFY(Form1->isVisible());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("scrambleBy"); // button, or a shortcut
        QTest::addColumn<QString>("kindButton");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("unscrambleBy");
        QTest::addColumn<QString>("unscrambleButton");
        QTest::addColumn<int>("kind");
        // The object names double as file names, so each row writes its own files, such as
        // cscs.vtn and cscs.back.
        QTest::newRow("simple CS, buttons") << ""
                                            << "cscs"
                                            << ""
                                            << ""
                                            << "simplecs" << int(ScrambleKind::SimpleCS);
        QTest::newRow("simple OM, shortcuts") << "Ctrl+S"
                                              << "csom"
                                              << ""
                                              << "Ctrl+D"
                                              << "Simple" << int(ScrambleKind::SimpleOM);
        QTest::newRow("keyed CS, buttons") << ""
                                           << "cocs"
                                           << "clé"
                                           << ""
                                           << "codeecs" << int(ScrambleKind::KeyedCS);
        // "œ" and "€" have Windows-1252 codes but no Latin-1 ones, so this key checks the
        // conversion to key bytes as well as the scrambling.
        QTest::newRow("keyed OM, shortcuts") << "Ctrl+C"
                                             << "RadioButton2"
                                             << "œuvre à 5 €"
                                             << "Ctrl+D"
                                             << "Codee" << int(ScrambleKind::KeyedOM);
    }

    void roundTrip()
    {
        QFETCH(QString, scrambleBy);
        QFETCH(QString, kindButton);
        QFETCH(QString, key);
        QFETCH(QString, unscrambleBy);
        QFETCH(QString, unscrambleButton);
        QFETCH(int, kind);
        const auto scrambleKind = static_cast<ScrambleKind>(kind);
        const QString scrambled = kindButton + QStringLiteral(".vtn");
        const QString back = kindButton + QStringLiteral(".back");

        selectSource(QStringLiteral("plain.bin"));
        typeDestination(scrambled);
        const bool keyed = IsKeyedKind(scrambleKind);
        QWidget* dialog = keyed ? static_cast<QWidget*>(Form3) : static_cast<QWidget*>(Form4);
        open(dialog, keyed ? Form1->crypterc : Form1->Crypters, QKeySequence(scrambleBy));
        dialog->findChild<QRadioButton*>(kindButton)->click();
        if (keyed) {
            typeKey(Form3->passeword, key);
        }
        QTest::mouseClick(keyed ? Form3->Bok : Form4->bOk, Qt::LeftButton);
        // Compared straight after the click: the job and its closing message are over when
        // mouseClick returns.
        QCOMPARE(m_boxes->shown, QStringList{QStringLiteral("message: ") + Text(messages::Scrambled)});
        QVERIFY(test::WaitForSwap());
        QVERIFY(!dialog->isVisible());
        QVERIFY(Form1->isVisible());
        QVERIFY(!avance->isVisible());
        QVERIFY(test::WaitForPanes());                  // every showing of the main window reads the lists again
        QCOMPARE(Form1->filesource->text(), QString()); // and so empties it

        // The scrambled file holds exactly the documented bytes.
        std::vector<std::uint8_t> body = Bytes(ReadAll(path(scrambled)));
        // The CS kinds write one kind byte ahead of the body, so it is checked and taken off
        // before the bodies are compared; the OM kinds have none.
        if (IsCsKind(scrambleKind)) {
            QVERIFY(!body.empty());
            QVERIFY(CheckKindByte(scrambleKind, body.front()));
            body.erase(body.begin());
        }
        const std::string keyBytes = KeyBytesFromUtf8(key.toStdString()).value();
        // The expected bytes are worked out from m_plain by literal::TransformBody rather than by
        // unscrambling the file, so an error that cancels itself out on the way back would still
        // be seen.
        QVERIFY(body == literal::TransformBody(scrambleKind, JobDirection::Scramble, keyBytes, Bytes(m_plain)));

        // init() runs between rows, not within one, so the first message is cleared by hand before
        // the second half.
        m_boxes->shown.clear();
        selectSource(scrambled);
        typeDestination(back);
        open(form2, Form1->Decrypter, QKeySequence(unscrambleBy));
        form2->findChild<QRadioButton*>(unscrambleButton)->click();
        if (keyed) {
            typeKey(form2->passeword, key);
        }
        QTest::mouseClick(form2->ok, Qt::LeftButton);
        QCOMPARE(m_boxes->shown, QStringList{QStringLiteral("message: ") + Text(messages::Unscrambled)});
        QVERIFY(test::WaitForSwap());
        QVERIFY(!form2->isVisible());
        QVERIFY(Form1->isVisible());
        QCOMPARE(ReadAll(path(back)), m_plain);
    }

    void refusedKeyLeavesTheDialogOpen()
    {
        selectSource(QStringLiteral("plain.bin"));
        typeDestination(QStringLiteral("never.vtn"));
        open(Form3, Form1->crypterc, {});
        typeKey(Form3->passeword, QStringLiteral("ab"));
        QTest::mouseClick(Form3->Bok, Qt::LeftButton);
        // A two-character key is refused with a message before anything is written: the dialog
        // stays up with the key still in it, and never.vtn does not exist.
        QCOMPARE(m_boxes->shown, QStringList{QStringLiteral("attention: ") + Text(messages::KeyTooShort)});
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form1->isVisible());
        QCOMPARE(Form3->passeword->text(), QStringLiteral("ab"));
        QVERIFY(!QFile::exists(path("never.vtn")));
        QTest::mouseClick(Form3->Bcancel, Qt::LeftButton);
        QVERIFY(test::WaitForSwap());
        QVERIFY(!Form3->isVisible());
        QVERIFY(Form1->isVisible());
    }

    void wrongKindByteLeavesTheDialogOpen()
    {
        // A 2-byte SimpleCS file: its kind byte fails as KeyedCS, and unscrambled as SimpleCS the
        // gauge stops at 50 %.
        QFile two(path("two.vtn"));
        QVERIFY(two.open(QIODevice::WriteOnly));
        two.write(QByteArray("\xC8\x41", 2));
        two.close();
        Form1->FormShow(); // the new file shows in the list
        selectSource(QStringLiteral("two.vtn"));
        typeDestination(QStringLiteral("two.back"));
        open(form2, Form1->Decrypter, {});
        form2->codeecs->click();
        typeKey(form2->passeword, QStringLiteral("k"));
        QTest::mouseClick(form2->ok, Qt::LeftButton);
        // The one-character key brings no KeyTooShort message here; the kind byte is what stops
        // the job, and two.back is not created.
        QCOMPARE(m_boxes->shown, QStringList{QStringLiteral("error: ") + Text(messages::WrongFormat)});
        QVERIFY(form2->isVisible());
        QVERIFY(!QFile::exists(path("two.back")));

        m_boxes->shown.clear();
        form2->simplecs->click();
        QTest::mouseClick(form2->ok, Qt::LeftButton);
        QCOMPARE(m_boxes->shown, QStringList{QStringLiteral("message: ") + Text(messages::Unscrambled)});
        QVERIFY(test::WaitForSwap());
        // The kind byte is dropped and the one body byte remains: 0x41 ^ 0xA7 = 0xE6.
        QCOMPARE(ReadAll(path("two.back")), QByteArray(1, static_cast<char>(0x41 ^ 0xA7)));
        // The gauge's maximum is the 2 bytes of the file and its progress the 1 body byte done,
        // and 1 of 2 is 50 %.
        QCOMPARE(avance->Gauge1->MaxValue(), 2);
        QCOMPARE(avance->Gauge1->Progress(), 1);
        QCOMPARE(avance->Gauge1->percentDone(), 50);
        // The progress window lay exactly over the dialog's client area.
        QCOMPARE(avance->size(), form2->size());
        // With the 289 x 29 gauge, (321 - 289) / 2 = 16 and (220 - 29) / 2 = 95, the half being
        // cut down.
        QCOMPARE(avance->Gauge1->pos(), QPoint(16, 95));
    }

    void keyFieldFollowsTheUnscramblingKind()
    {
        open(form2, Form1->Decrypter, {});
        form2->Codee->click();
        QVERIFY(form2->passeword->isEnabled());
        QVERIFY(form2->Label1->isEnabled());
        // focusWidget() of the window is the child that has or would get the focus, so the check
        // does not depend on form2 being active.
        QCOMPARE(form2->focusWidget(), form2->passeword);
        typeKey(form2->passeword, QStringLiteral("gardée"));
        form2->Simple->click();
        QVERIFY(!form2->passeword->isEnabled());
        QVERIFY(!form2->Label1->isEnabled());
        // Disabling the field must not clear it: the key typed for one keyed kind is there again
        // when another is chosen.
        QCOMPARE(form2->passeword->text(), QStringLiteral("gardée"));
        form2->codeecs->click();
        QCOMPARE(form2->passeword->text(), QStringLiteral("gardée"));
        QCOMPARE(form2->passeword->echoMode(), QLineEdit::Password);
        form2->close(); // the close box: the same as "&Quitter"
        QVERIFY(!form2->isVisible());
        QVERIFY(Form1->isVisible());
    }

    void keyFieldLimits()
    {
        QLineEdit* field = Form3->passeword;
        field->clear();
        // insert() obeys the length limit, so a full field of 2500 is reached without typing; the
        // extra "y" is then ignored.
        field->insert(QString(2500, QLatin1Char('x')));
        QCOMPARE(field->text().size(), 2500);
        field->setFocus();
        TypeText(field, QStringLiteral("y"));
        QCOMPARE(field->text().size(), 2500);
        field->clear();
        // "€" is in Windows-1252 and accepted, "Ω" is not and is dropped, so the text stays as
        // first typed.
        TypeText(field, QStringLiteral("clé€"));
        field->insert(QStringLiteral("漢字")); // pasted text outside Windows-1252 is refused whole
        TypeText(field, QStringLiteral("Ω"));
        QCOMPARE(field->text(), QStringLiteral("clé€"));
        field->clear();
    }

    void enterAndEscapeInADialog()
    {
        open(Form4, Form1->Crypters, {});
        QVERIFY(QTest::qWaitForWindowActive(Form4));
        Form4->cscs->setFocus();
        QTest::keyClick(Form4->cscs, Qt::Key_Return);
        QTest::keyClick(Form4, Qt::Key_Escape);
        QVERIFY(m_boxes->shown.isEmpty()); // Enter on a radio button runs no OK, Esc closes nothing
        QVERIFY(Form4->isVisible());
        Form4->bQuitter->setFocus();
        QTest::keyClick(Form4->bQuitter, Qt::Key_Return); // Enter presses the focused button
        QVERIFY(test::WaitForSwap());
        QVERIFY(!Form4->isVisible());
        QVERIFY(Form1->isVisible());
    }

    void showingTheMainWindowResetsThePaths()
    {
        selectSource(QStringLiteral("plain.bin"));
        // The wait lets Timer1 finish its refill first; otherwise it could overwrite the name set
        // on the next line.
        QTRY_VERIFY(!Form1->filedestin->text().isEmpty());
        Form1->filedestin->setText(path("typed.name"));
        open(Form4, Form1->Crypters, {});
        Form4->bQuitterClick();
        QVERIFY(test::WaitForPanes());
        QCOMPARE(Form1->filesource->text(), QString());
        QTRY_COMPARE(Form1->filedestin->text(), m_work.path() + QLatin1Char('/'));
    }

    // Keys typed while a window is being brought up wait for it; a message box that comes up
    // meanwhile still takes the keys typed at it.
    void keysTypedDuringASwapGoToTheNewWindow()
    {
        // The key field is where the dialog's focus was last.
        Form3->passeword->clear();
        // Form3 is opened once and closed with the key field focused, so that the later opening
        // gives the focus back to that field.
        Form1->cryptercClick();
        QVERIFY(test::WaitForSwap());
        Form3->passeword->setFocus();
        Form3->BcancelClick();
        QVERIFY(test::WaitForSwap());

        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keySequence(Form1, QKeySequence(QStringLiteral("Ctrl+C")));
        // The swap is still under way when keySequence returns; this check makes sure that the
        // typing below falls within it.
        QVERIFY(HoldingKeys());
        TypeText(Form1->filedestin, QStringLiteral("clef")); // still aimed at the main window
        QMessageBox box(QMessageBox::Information, QStringLiteral("Vortan"), QStringLiteral("boîte"), QMessageBox::Ok);
        // open() shows the box without blocking, as exec() would, so the test can send it Escape
        // while the keys for the windows are still held.
        box.open();
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(!box.isVisible());
        QVERIFY(test::WaitForSwap());
        QVERIFY(!Form1->filedestin->text().contains(QLatin1String("clef")));
        QCOMPARE(Form3->passeword->text(), QStringLiteral("clef"));
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form1->isVisible());
        Form3->BcancelClick();
    }

    void menuShortcutsWinOverThePathField()
    {
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->filedestin->setFocus();
        // A line edit would take Ctrl+C as Copy; here the menu's shortcut has to win and open
        // Form3.
        QTest::keyClick(Form1->filedestin, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(Form3->isVisible());
        QVERIFY(test::WaitForSwap());
        QVERIFY(!Form1->isVisible());
        Form3->BcancelClick();
        QVERIFY(Form1->isVisible());
    }

    void driveThatCannotBeEnteredRevertsSilently()
    {
        const QString root = QStringLiteral("/");
        // This list replaces the box's own source of volumes and stays in place for the tests that
        // follow; its second entry names a folder that does not exist.
        Form1->drivesource->setVolumeSource([] {
            return QVector<platform::Volume>{{QStringLiteral("racine"), QStringLiteral("/")},
                                             {QStringLiteral("absent"), QStringLiteral("/nonexistent-vortan-volume")}};
        });
        Form1->drivesource->setDrive(root);
        // The root has to be accepted first, because it is the drive that the failed choice must
        // fall back to.
        QTRY_COMPARE(Form1->lastdrivesource, root);
        const QString directory = Form1->Directorysource->directory();
        const QString file = Form1->filesource->text();

        Form1->drivesource->setDrive(QStringLiteral("/nonexistent-vortan-volume"));
        // The failure is known only when the read has ended, so the state is compared after it.
        QTRY_VERIFY(!Form1->Directorysource->reading());
        QCOMPARE(Form1->drivesource->drive(), root);
        QCOMPARE(Form1->Directorysource->directory(), directory);
        QCOMPARE(Form1->filesource->text(), file);
        QCOMPARE(Form1->lastdrivesource, root);
        QVERIFY(m_boxes->shown.isEmpty());
    }

    // Whatever chooses a keyed kind, the arrow keys included, the key field takes the focus, so
    // that the key typed next goes into it.
    void arrowingToAKeyedKindFocusesTheKeyField()
    {
        open(form2, Form1->Decrypter, {});
        QVERIFY(QTest::qWaitForWindowActive(form2));
        form2->simplecs->click();
        form2->simplecs->setFocus();
        // The key goes to whichever button now has the focus, as the focus moves with the choice.
        // Four steps at most keep the loop from running on if codeecs is not reached.
        for (int step = 0; step < 4 && !form2->codeecs->isChecked(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(form2->codeecs->isChecked());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form2->passeword));
        form2->QuitteClick();
    }

    void aboutBoxTakesTurnsWithTheMainWindow()
    {
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keySequence(Form1, QKeySequence(QStringLiteral("Ctrl+O")));
        QVERIFY(test::WaitForSwap());
        QVERIFY(AboutBox->isVisible());
        QVERIFY(!Form1->isVisible());
        QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
        QVERIFY(test::WaitForSwap());
        QVERIFY(!AboutBox->isVisible());
        QVERIFY(Form1->isVisible());
    }

    void musicCommandsWithoutATuneChangeNoMark_data()
    {
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("Musique") << "Ctrl+M";
        QTest::newRow("Pause") << "Ctrl+P";
    }

    void musicCommandsWithoutATuneChangeNoMark()
    {
        QFETCH(QString, shortcut);
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keySequence(Form1, QKeySequence(shortcut));
        QCOMPARE(m_boxes->shown, QStringList{QStringLiteral("stop: Aucun périphérique MCI ouvert.")});
        QVERIFY(Form1->Musique1->isChecked());
        QVERIFY(!Form1->Pause1->isChecked());
        Form1->Timer2Timer(); // a tick without a tune does nothing
        QCOMPARE(m_boxes->shown.size(), 1);
    }

    // Started in a folder that does not answer at once (a FUSE file system whose daemon is stopped
    // a moment): the window is made without waiting for it, keys typed at the panes meanwhile wait
    // for them, and the panes fill, quietly, once the folder answers; what waited for them runs then.
    void panesFillOnceTheStartFolderAnswers()
    {
        if (::access("/dev/fuse", R_OK | W_OK) != 0 ||
            QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty())
            QSKIP("needs /dev/fuse and bindfs");
        const QString inside = path(QStringLiteral("inside"));
        const QString mount = path(QStringLiteral("mnt"));
        QVERIFY(QDir().mkpath(inside + QStringLiteral("/sous-dossier/plus-bas")) && QDir().mkpath(mount));
        // The files are made in the order b, a, so finding a.txt first later shows that the list
        // is sorted. Opening creates each one empty.
        for (const char* name : {"b.txt", "a.txt"})
            QVERIFY(QFile(inside + QStringLiteral("/sous-dossier/") + QLatin1String(name)).open(QIODevice::WriteOnly));
        QProcess daemon;
        // "-f" keeps bindfs in the foreground, so processId() is the process that serves the
        // folder and the signals below stop and resume it.
        daemon.start(QStringLiteral("bindfs"), {QStringLiteral("-f"), inside, mount});
        QVERIFY(daemon.waitForStarted());
        const QString start = mount + QStringLiteral("/sous-dossier");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(start + QStringLiteral("/a.txt")), 10000);
        // The guard also runs when a check returns early. It wakes the daemon first, since a
        // stopped one could not answer, then leaves the folder, which as current folder would keep
        // the mount busy, and retries the unmount until it succeeds or 10 seconds pass.
        const auto unmount = qScopeGuard([&] {
            ::kill(static_cast<pid_t>(daemon.processId()), SIGCONT);
            QDir::setCurrent(m_work.path());
            const auto mounted = [&mount] { return QStorageInfo(mount).rootPath() == mount; };
            QTRY_VERIFY_WITH_TIMEOUT(
                !mounted() || QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), mount}) == 0,
                10000);
            daemon.waitForFinished(10000);
        });
        // The folder is entered while the daemon still answers; once it is stopped, this call
        // could hang.
        QVERIFY(QDir::setCurrent(start));
        ::kill(static_cast<pid_t>(daemon.processId()), SIGSTOP);
        m_boxes->shown.clear();

        // A second main window, apart from Form1. Declared after the guard, it is destroyed before
        // the unmount.
        TForm1 window(nullptr, start);
        QStringList order;
        // item(0) exists only when the list is filled, so the recorded name shows that the
        // callback ran after the read.
        window.whenPanesStarted([&] { order << window.Listesource->item(0)->text(); });
        QCOMPARE(window.Listesource->count(), 0);
        QCOMPARE(window.Directorysource->directory(), start);
        const int row = window.Directorysource->currentRow();
        // The key is held, so the row does not move yet; the last check finds it one row up.
        QTest::keyClick(window.Directorysource, Qt::Key_Up);
        QCOMPARE(window.Directorysource->currentRow(), row);
        // The event loop runs for 100 ms, giving a premature callback the chance to show itself.
        QTest::qWait(100);
        QVERIFY(order.isEmpty());

        ::kill(static_cast<pid_t>(daemon.processId()), SIGCONT);
        // A list of one name also shows that the callback ran once.
        QTRY_COMPARE(order, QStringList{QStringLiteral("a.txt")});
        for (const platform::FileListBox* files : {window.Listesource, window.Listedestin})
            QCOMPARE(files->count(), 2);
        QCOMPARE(window.Directorysource->item(window.Directorysource->count() - 1)->text(), QStringLiteral("plus-bas"));
        QTRY_COMPARE(window.filedestin->text(), start + QLatin1Char('/'));
        QCOMPARE(m_boxes->shown, QStringList());
        QCOMPARE(window.Directorysource->currentRow(), row - 1); // the key typed meanwhile
    }

    // The main window's five buttons, and nothing else, have hints: shown after a second, for two
    // seconds and a half, black on aqua.
    void hintsOnTheFiveButtons()
    {
        const QList<std::pair<QPushButton*, QString>> hinted{
            {Form1->Help, QStringLiteral("Vous dirige sur le fichier d'aide.")},
            {Form1->Crypters, QStringLiteral("Vous dirige sur les options de cryptages simples.")},
            {Form1->crypterc, QStringLiteral("Vous dirige sur les options de cryptages codés.")},
            {Form1->Decrypter, QStringLiteral("Vous dirige sur les actions de décryptages.")},
            {Form1->Quitter, QStringLiteral("Termine et quitte le programme.")},
        };
        for (const auto& [button, text] : hinted) {
            QCOMPARE(button->toolTip(), text);
            QCOMPARE(button->toolTipDuration(), 2500);
        }
        int withHints = 0;
        // The five texts are checked above; counting over all child widgets shows that no other
        // one has a hint.
        for (const QWidget* widget : Form1->findChildren<QWidget*>())
            withHints += widget->toolTip().isEmpty() ? 0 : 1;
        QCOMPARE(withHints, 5);
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 1000);
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(look::Aqua));
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText), QColor(Qt::black));
    }

    void errorEscapingAHandlerIsReportedAndTheProgramGoesOn()
    {
        FailingHandler handler;
        QEvent failing(QEvent::User);
        // sendEvent() delivers at once, through the application object, so the box is already
        // recorded when it returns.
        QCoreApplication::sendEvent(&handler, &failing);
        QCOMPARE(m_boxes->shown, QStringList{QStringLiteral("stop: Le répertoire a disparu.")});
        QVERIFY(Form1->isVisible());
    }
};

int main(int argc, char** argv)
{
    VortanApplication application(argc, argv);
    SetUpApplication(application);
    WindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowsTest.moc"
