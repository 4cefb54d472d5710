// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The windows as a screen reader sees them through Qt's accessibility interfaces: names, roles and
// order of the controls, the dialogs, the gauge, and text put in the fields by a screen reader.
#include "Cryptics.h"
#include "FocusMarker.h"
#include "ProgramWindows.h"
#include "QtFiles.h"
#include "ScriptedBoxes.h"
#include "Startup.h"
#include "Windows.h"
#include "aboutboxx.h"
#include "crypteur.h"
#include "crypticx.h"
#include "decrypte.h"
#include "filejob/Messages.h"
#include "platform/help/HelpWindow.h"
#include "progress.h"

#include <QAccessible>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <map>
#include <memory>
#include <utility>

using namespace vortan;

namespace {

// Compares what the program's windows report through Qt's accessibility interfaces with tables of
// expected values, and writes into fields through those interfaces as a screen reader would. The
// helpers walk the accessible tree and find windows by the names used in the tables; a table row
// for the focus test holds a list of these structs. One set of windows, built in the setup slot,
// serves the whole run, so a value left in a field or gauge carries over to later tests. Tests
// that need files choose both paths in the main window before opening a dialog from its button.
struct Control
{
    QString objectName;
    QAccessible::Role role;
    QString name;
};
using Controls = QList<Control>;

// The interface remains owned by Qt's accessibility cache, so callers must not delete it.
QAccessibleInterface* Accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The focusable widgets under `node`, depth first as a screen reader walks the tree; a focusable
// control is not entered (a list's rows, a combo box's parts).
void CollectFocusable(QAccessibleInterface* node, QList<QAccessibleInterface*>& found)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        // Skipped nodes are not descended into either, so nothing beneath a child without a widget
        // is collected.
        if (child == nullptr || child->object() == nullptr || !child->object()->isWidgetType())
            continue;
        if (child->state().focusable)
            found.append(child);
        else
            CollectFocusable(child, found);
    }
}

// What a screen reader says a control is called: its name, or for a combo box (whose name is its
// selected entry here) the first label that labels it.
QString SpokenName(QAccessibleInterface* control)
{
    if (control->role() == QAccessible::ComboBox) {
        // Each relation pairs an interface with its kind, so the inner `first` is the label
        // itself. A combo box without a label gives an empty name, which then shows up as a
        // difference in the row's comparison.
        const auto labels = control->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    return control->text(QAccessible::Name);
}

// Every object of the tree under `node`.
void CollectAll(QAccessibleInterface* node, QList<QObject*>& found)
{
    for (int i = 0; i < node->childCount(); ++i) {
        // Unlike CollectFocusable, this enters each child it finds, whatever its kind. An
        // interface without an object adds a null entry, so callers check that the pointer they
        // search for is not null.
        if (QAccessibleInterface* child = node->child(i)) {
            found.append(child->object());
            CollectAll(child, found);
        }
    }
}

QWidget* WindowNamed(const QString& name)
{
    // Built at each call, so that it holds the present values of the global pointers. A name that
    // is not in the map makes at() throw std::out_of_range instead of yielding a null window.
    const std::map<QString, QWidget*> windows = {
        {QStringLiteral("Form1"), Form1}, {QStringLiteral("Form4"), Form4},       {QStringLiteral("Form3"), Form3},
        {QStringLiteral("form2"), form2}, {QStringLiteral("AboutBox"), AboutBox}, {QStringLiteral("avance"), avance},
    };
    return windows.at(name);
}

// Builds the full text expected in the refusal box, in the singular or the plural. The tables
// write quoted characters with ordinary spaces, and the spaces just inside the guillemets become
// U+00A0 here, while those between entries stay ordinary. A name such as "U+200B" has no
// guillemets and passes through unchanged. The copy is needed because replace() edits its string
// in place.
QString Unusable(bool one, const QString& named)
{
    return (one ? QStringLiteral("La clef contient un caractère qui ne peut pas servir\u00A0: ")
                : QStringLiteral("La clef contient des caractères qui ne peuvent pas servir\u00A0: ")) +
           QString(named)
               .replace(QStringLiteral("« "), QStringLiteral("«\u00A0"))
               .replace(QStringLiteral(" »"), QStringLiteral("\u00A0»")) +
           QStringLiteral(". Une clef ne peut contenir que des lettres latines (accentuées ou non), des chiffres, des "
                          "signes de ponctuation et quelques symboles comme €.");
}

} // namespace

// Lets the list travel in a QVariant, which addColumn and QFETCH rely on. The macro specialises a
// Qt template, so it has to stand outside the namespaces, and before the first use as a column.
Q_DECLARE_METATYPE(Controls)

class AccessibilityTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    std::unique_ptr<test::ProgramWindows> m_windows;
    // Borrowed from m_windows, and valid from initTestCase until cleanupTestCase resets the owner.
    test::ScriptedBoxes* m_boxes = nullptr;

    QString path(const QString& name) const { return m_work.path() + QLatin1Char('/') + name; }

    // Picks the source through the list, since its path field is read-only and follows the
    // selected row, and types the destination. The destination goes in last, once the timer has
    // stopped, or the typed path could be overwritten.
    void choosePaths(const QString& source, const QString& destination)
    {
        QVERIFY(test::WaitForPanes());
        const QList<QListWidgetItem*> found = Form1->Listesource->findItems(source, Qt::MatchExactly);
        // Exactly one row must match; on failure the message gives the name that was looked for.
        QVERIFY2(found.size() == 1, qPrintable(source));
        Form1->Listesource->setCurrentItem(found.first());
        QCOMPARE(Form1->filesource->text(), path(source));
        QTRY_VERIFY(!Form1->Timer1->isActive()); // it would fill in the directory again
        Form1->filedestin->setText(path(destination));
    }

    // The click returns while the dialog is still open, so the caller can go on to work its
    // controls. The main window must be visible beforehand, because the button belongs to it.
    static void open(QWidget* dialog, QPushButton* button)
    {
        QVERIFY(Form1->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(dialog->isVisible());
    }

    // What a screen reader's "set text" does: straight into the field, past its validator.
    static void setThroughScreenReader(QLineEdit* field, const QString& text)
    {
        QAccessibleEditableTextInterface* editable = Accessible(field)->editableTextInterface();
        QVERIFY(editable != nullptr);
        // The range from 0 to the present length covers the whole content, so old text is replaced
        // rather than added to. The comparison after it proves that the field took the text
        // unaltered, even text that typing could not have entered.
        editable->replaceText(0, static_cast<int>(field->text().size()), text);
        QCOMPARE(field->text(), text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        QFile plain(path("plain.bin"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write(QByteArray(3000, 'p'));
        plain.close();
        QFile two(path("two.vtn")); // a simple CS file: its kind byte, then one byte
        QVERIFY(two.open(QIODevice::WriteOnly));
        // The explicit length makes the file exactly two bytes long.
        two.write(QByteArray("\xC8\x41", 2));
        two.close();
        // Set before the windows are built: choosePaths looks for its files in the source list
        // without first navigating to this folder. The files are already written by then, so the
        // list can show them.
        QVERIFY(QDir::setCurrent(m_work.path()));
        m_windows = std::make_unique<test::ProgramWindows>();
        m_boxes = &m_windows->boxes;
        QVERIFY(m_windows->showMainWindow());
    }

    void cleanupTestCase() { m_windows.reset(); }

    // QtTest calls this before each test and each data row, which lets tests compare the record of
    // boxes with a list of exactly one entry.
    void init() { m_boxes->shown.clear(); }

    // The order within each list matters, because the test compares it with both the accessible
    // tree and the focus chain. In the keyed scrambling dialog, for example, the two radio buttons
    // come after the push buttons.
    void focusableControlsHaveNamesAndRolesInTabOrder_data()
    {
        using A = QAccessible;
        QTest::addColumn<QString>("window");
        QTest::addColumn<Controls>("controls");
        QTest::newRow("main window") << "Form1"
                                     << Controls{{"drivesource", A::ComboBox, "Lecteurs source"},
                                                 {"Directorysource", A::List, "Dossiers source"},
                                                 {"Listesource", A::List, "Fichiers source"},
                                                 {"filesource", A::EditableText, "Fichier source"},
                                                 {"Drivedestin", A::ComboBox, "Lecteurs de destination"},
                                                 {"Directorydestin", A::List, "Dossiers de destination"},
                                                 {"Listedestin", A::List, "Fichiers de destination"},
                                                 {"filedestin", A::EditableText, "Fichier de destination"},
                                                 {"Help", A::Button, "Help"},
                                                 {"Crypters", A::Button, "Crypter Simple"},
                                                 {"crypterc", A::Button, "Crypter Codé"},
                                                 {"Decrypter", A::Button, "Décrypter"},
                                                 {"Quitter", A::Button, "Quitter"}};
        QTest::newRow("simple scrambling") << "Form4"
                                           << Controls{{"cscs", A::RadioButton, "Crypter simple mode CS"},
                                                       {"csom", A::RadioButton, "Crypter simple mode OM"},
                                                       {"bOk", A::Button, "Ok"},
                                                       {"bQuitter", A::Button, "Quitter"}};
        QTest::newRow("keyed scrambling") << "Form3"
                                          << Controls{{"passeword", A::EditableText, "Entrez la clef de Cryptage"},
                                                      {"Bok", A::Button, "Ok"},
                                                      {"Bcancel", A::Button, "Quitter"},
                                                      {"cocs", A::RadioButton, "Cryptage codé mode CS"},
                                                      {"RadioButton2", A::RadioButton, "Cryptage codé mode OM"}};
        QTest::newRow("unscrambling") << "form2"
                                      << Controls{{"Simple", A::RadioButton, "Crypté Simple OM"},
                                                  {"Codee", A::RadioButton, "Crypté avec Code OM"},
                                                  {"passeword", A::EditableText, "Entrez le Code :"},
                                                  {"ok", A::Button, "Ok"},
                                                  {"Quitte", A::Button, "Quitter"},
                                                  {"simplecs", A::RadioButton, "Crypté Simple CS"},
                                                  {"codeecs", A::RadioButton, "Crypté avec Code CS"}};
        QTest::newRow("about box") << "AboutBox" << Controls{{"OKButton", A::Button, "Ok"}};
        // An empty list is an expectation too: this window must offer no focusable control at all.
        QTest::newRow("progress window") << "avance" << Controls{};
    }

    void focusableControlsHaveNamesAndRolesInTabOrder()
    {
        QFETCH(QString, window);
        QFETCH(Controls, controls);
        // The window may be hidden despite the variable's name, as this test opens no dialog; the
        // tree and the focus chain can be read all the same.
        QWidget* shown = WindowNamed(window);
        QList<QAccessibleInterface*> found;
        CollectFocusable(Accessible(shown), found);
        QStringList seen;
        QStringList expected;
        for (QAccessibleInterface* control : found) {
            // Name, role number and spoken name are joined into one string per control, so a
            // single list comparison covers content, order and count, and a failure prints
            // readable text.
            seen << QStringLiteral("%1 %2 \"%3\"")
                        .arg(control->object()->objectName())
                        .arg(int(control->role()))
                        .arg(SpokenName(control));
        }
        for (const Control& control : controls) {
            expected << QStringLiteral("%1 %2 \"%3\"").arg(control.objectName).arg(int(control.role)).arg(control.name);
        }
        QCOMPARE(seen, expected);

        // The Tab key visits them in the same order (the radio buttons that are no Tab stop have
        // their place in the chain all the same).
        QStringList chain;
        // The focus chain is a ring that includes the window itself, so the walk starts just after
        // it and ends on coming back to it. The limit of 1000 steps ends the loop if the chain
        // never returns there.
        QWidget* next = shown->nextInFocusChain();
        for (int steps = 0; next != shown && steps < 1000; ++steps) {
            // The chain also passes through widgets that take no focus, such as labels and frames,
            // so only those already found in the tree are kept.
            if (std::any_of(found.begin(), found.end(), [next](auto* c) { return c->object() == next; }))
                chain << next->objectName();
            next = next->nextInFocusChain();
        }
        QStringList tree;
        for (QAccessibleInterface* control : found)
            tree << control->object()->objectName();
        // Both lists hold the same set of controls unless one is missing from the chain, so a
        // difference here means a wrong order or a lost control.
        QCOMPARE(chain, tree);
    }

    void windowsHaveTheirRoleAndName_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        // Names are compared exactly, so the spaces at the start and in the middle of this title
        // count.
        QTest::newRow("main window") << "Form1" << int(QAccessible::Window)
                                     << "   VORTAN     © 2026 Les développeurs de Vortan";
        QTest::newRow("simple scrambling") << "Form4" << int(QAccessible::Dialog) << "Vortan - Cryptage simple";
        QTest::newRow("keyed scrambling") << "Form3" << int(QAccessible::Dialog) << "Vortan - Cryptage codé";
        QTest::newRow("unscrambling") << "form2" << int(QAccessible::Dialog) << "Vortan - Décryptage";
        QTest::newRow("about box") << "AboutBox" << int(QAccessible::Dialog) << "À propos de Vortan";
        QTest::newRow("progress window") << "avance" << int(QAccessible::Dialog) << "Vortan - Progression";
    }

    void windowsHaveTheirRoleAndName()
    {
        QFETCH(QString, window);
        QFETCH(int, role);
        QFETCH(QString, name);
        QAccessibleInterface* accessible = Accessible(WindowNamed(window));
        // Cast to int on both sides, to match the type of the table's column.
        QCOMPARE(int(accessible->role()), role);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }

    void gaugeIsAProgressBarAtItsPercentage_data()
    {
        QTest::addColumn<qint64>("max");
        QTest::addColumn<qint64>("progress");
        QTest::addColumn<int>("percent");
        QTest::newRow("empty") << qint64(200) << qint64(0) << 0;
        QTest::newRow("a quarter") << qint64(200) << qint64(50) << 25;
        // 2 of 3 is 66.67 percent, and the expected 66 shows that the fraction is dropped, not
        // rounded.
        QTest::newRow("truncated") << qint64(3) << qint64(2) << 66;
        // 5 << 32 and 1 << 32 both have zero in their low 32 bits, so arithmetic cut down to 32
        // bits could not arrive at 20.
        QTest::newRow("past 4 GiB") << (qint64(5) << 32) << (qint64(1) << 32) << 20;
        QTest::newRow("full") << qint64(7) << qint64(7) << 100;
    }

    void gaugeIsAProgressBarAtItsPercentage()
    {
        QFETCH(qint64, max);
        QFETCH(qint64, progress);
        QFETCH(int, percent);
        platform::Gauge* gauge = avance->Gauge1;
        // The gauge is shared by the rows, and a failed check returns before the reset at the end.
        // Going to zero first keeps an old progress from lying above the new maximum.
        gauge->setProgress(0);
        gauge->setMaxValue(max);
        gauge->setProgress(progress);
        QAccessibleInterface* accessible = Accessible(gauge);
        QCOMPARE(accessible->role(), QAccessible::ProgressBar);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Progression du travail"));
        QAccessibleValueInterface* value = accessible->valueInterface();
        QVERIFY(value != nullptr);
        // The interface reports the percentage on a scale of 0 to 100, not the gauge's own
        // numbers: a progress of 50 with a maximum of 200 reads as 25.
        QCOMPARE(value->currentValue().toInt(), percent);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 100);
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("%1%").arg(percent));
        value->setCurrentValue(3); // a screen reader cannot move it
        // Compares the gauge's own progress rather than the percentage, so even a change too small
        // to move the percentage would be noticed.
        QCOMPARE(gauge->Progress(), progress);
        gauge->setProgress(0);
    }

    void radioButtonWithTheFocusIsMarked()
    {
        open(Form4, Form1->Crypters);
        // QApplication::focusWidget() follows the active window, so the focus can be checked only
        // once the dialog is active.
        QVERIFY(QTest::qWaitForWindowActive(Form4));
        QCOMPARE(QApplication::focusWidget(), Form4->cscs); // the dialog opens on the kind
        auto* marker = Form4->findChild<FocusMarker*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(marker != nullptr);
        QVERIFY(marker->isVisible());
        // The marker is two pixels larger on each side: around a button of 100 by 20 at (10, 10)
        // it would be 104 by 24 at (8, 8).
        QCOMPARE(marker->geometry(), Form4->cscs->geometry().adjusted(-2, -2, 2, 2));
        // Leaves the dialog through its own handler, since the next test opens it again from the
        // main window.
        Form4->bQuitterClick();
    }

    void focusMarkerIsNoPartOfTheTree()
    {
        open(Form4, Form1->Crypters);
        QVERIFY(QTest::qWaitForWindowActive(Form4));
        // Moves the focus off the radio button on which the dialog opens, so the marker is looked
        // for with a push button focused.
        Form4->bOk->setFocus();
        auto* marker = Form4->findChild<FocusMarker*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(marker != nullptr); // shown or hidden, it is no control
        QList<QObject*> all;
        CollectAll(Accessible(Form4), all);
        // An empty collection would let the next check pass without proving anything.
        QVERIFY(!all.isEmpty());
        QVERIFY(!all.contains(marker));
        Form4->bQuitterClick();

        // The main window's too.
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->Help->setFocus();
        marker = Form1->findChild<FocusMarker*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(marker != nullptr);
        all.clear();
        CollectAll(Accessible(Form1), all);
        // Finding a known control shows that the walk really reached the window's contents, which
        // gives the marker's absence its meaning.
        QVERIFY(all.contains(Form1->Help));
        QVERIFY(!all.contains(marker));
    }

    void unusableKeyIsRefusedByName_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("kindButton");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("box");
        QTest::newRow("another alphabet, keyed CS") << "Form3"
                                                    << "cocs"
                                                    << "ключ" << Unusable(false, "« к », « л », « ю », « ч »");
        QTest::newRow("one character among usable ones, keyed OM") << "Form3"
                                                                   << "RadioButton2"
                                                                   << "clé漢clé" << Unusable(true, "« 漢 »");
        // The letter occurs three times in the key but is named once, and the sentence is in the
        // singular: the count is of different characters, not of occurrences.
        QTest::newRow("each named once, unscrambling keyed CS") << "form2"
                                                                << "codeecs"
                                                                << "жжabcж" << Unusable(true, "« ж »");
        QTest::newRow("invisible character by its code, unscrambling keyed OM")
            << "form2"
            << "Codee"
            << "abc\u200Bdef" << Unusable(true, "U+200B");
        // The key has twelve different letters: the first ten are named in order of appearance,
        // and the ellipsis stands for the last two, « к » and « л ».
        QTest::newRow("ten named at most") << "Form3"
                                           << "cocs"
                                           << "абвгдежзийкл"
                                           << Unusable(false, "« а », « б », « в », « г », « д », « е », « ж », « з », "
                                                              "« и », « й », …");
    }

    // A screen reader puts text in the key field past its validator: OK says what is wrong with the
    // key, and no job runs.
    void unusableKeyIsRefusedByName()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, kindButton);
        QFETCH(QString, key);
        QFETCH(QString, box);
        const bool unscrambling = dialog == QLatin1String("form2");
        // Both paths are usable, which leaves the key as the one thing to refuse; the output name
        // is checked below to show that no file was made.
        choosePaths(QStringLiteral("plain.bin"), QStringLiteral("never.out"));
        QWidget* window = WindowNamed(dialog);
        open(window, unscrambling ? Form1->Decrypter : Form1->crypterc);
        // The button is found by the object name in the row, so one test covers both keyed kinds
        // of both dialogs.
        window->findChild<QRadioButton*>(kindButton)->click();
        QLineEdit* field = unscrambling ? form2->passeword : Form3->passeword;
        setThroughScreenReader(field, key);
        QTest::mouseClick(unscrambling ? form2->ok : Form3->Bok, Qt::LeftButton);
        // The comparison is with a one-entry list, so a second box, such as a report of a finished
        // job, would fail it as well.
        QCOMPARE(m_boxes->shown, QStringList{QStringLiteral("attention: ") + box});
        QVERIFY(window->isVisible());
        QVERIFY(!avance->isVisible());
        QVERIFY(!QFile::exists(path("never.out")));
        // The refused key stays in the field, and the dialog stays open, so the user can correct
        // it.
        QCOMPARE(field->text(), key);
        // The dialog is reused by later rows and tests, so the key must not stay behind in it.
        field->clear();
        if (unscrambling)
            form2->QuitteClick();
        else
            Form3->BcancelClick();
        QVERIFY(Form1->isVisible());
    }

    // Enters an unusable key while a keyed kind is selected, then switches to a keyless one. The
    // text remains in the field, yet the job must run to its end instead of being refused as in
    // the test above.
    void keylessKindIgnoresTheKeyField()
    {
        choosePaths(QStringLiteral("two.vtn"), QStringLiteral("two.back"));
        open(form2, Form1->Decrypter);
        form2->codeecs->click();
        setThroughScreenReader(form2->passeword, QStringLiteral("ключ"));
        form2->simplecs->click();
        QTest::mouseClick(form2->ok, Qt::LeftButton);
        QCOMPARE(m_boxes->shown, QStringList{QStringLiteral("message: ") + QString::fromUtf8(messages::Unscrambled)});
        // The kind byte is not carried into the output, so two bytes become one: 0x41 ^ 0xA7 is
        // 0xE6. The cast is needed because QByteArray takes a char.
        QCOMPARE(test::ReadAll(path("two.back")), QByteArray(1, static_cast<char>(0x41 ^ 0xA7)));
        form2->passeword->clear();
    }

    void sourcePathStaysReadOnlyToScreenReaders()
    {
        choosePaths(QStringLiteral("plain.bin"), QStringLiteral("chosen.out"));
        const QString chosen = path("plain.bin");
        QAccessibleInterface* source = Accessible(Form1->filesource);
        QCOMPARE(source->role(), QAccessible::EditableText);
        QVERIFY(source->state().readOnly);
        // There are two ways to write through accessibility: the editable text interface, which
        // must be absent here, and setText() on the value, which must change nothing. Both the
        // field and the value it reports are compared with the chosen path afterwards.
        QVERIFY(source->editableTextInterface() == nullptr);
        source->setText(QAccessible::Value, QStringLiteral("/etc/passwd"));
        QCOMPARE(Form1->filesource->text(), chosen);
        QCOMPARE(source->text(QAccessible::Value), chosen);

        // Still read like any text: the whole, a part, a selection.
        QAccessibleTextInterface* text = source->textInterface();
        QVERIFY(text != nullptr);
        QCOMPARE(text->characterCount(), static_cast<int>(chosen.size()));
        QCOMPARE(text->text(0, text->characterCount()), chosen);
        // The end offset is exclusive: 1 to 4 selects the three characters at offsets 1, 2 and 3,
        // hence mid(1, 3) below.
        text->setSelection(0, 1, 4);
        QCOMPARE(Form1->filesource->selectedText(), chosen.mid(1, 3));
        // Neither offset can be -1 for a real selection, so a call that left them unset would be
        // noticed.
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(std::make_pair(start, end), std::make_pair(1, 4));
        QCOMPARE(text->selectionCount(), 1);
        text->removeSelection(0);
        QCOMPARE(text->selectionCount(), 0);

        // The destination, which the user types, stays editable.
        QAccessibleInterface* destination = Accessible(Form1->filedestin);
        QVERIFY(!destination->state().readOnly);
        QAccessibleEditableTextInterface* editable = destination->editableTextInterface();
        QVERIFY(editable != nullptr);
        // The same whole-range replacement as in setThroughScreenReader, here proving that the
        // read-only treatment is confined to the source field.
        editable->replaceText(0, static_cast<int>(Form1->filedestin->text().size()), path("typed.out"));
        QCOMPARE(Form1->filedestin->text(), path("typed.out"));
    }

    void helpWindowPanesAreNamed()
    {
        // Built locally and never shown: names and roles have to be in place as soon as the window
        // is constructed.
        platform::HelpWindow help;
        QAccessibleInterface* contents = Accessible(help.contentsView());
        QCOMPARE(contents->role(), QAccessible::Tree);
        QCOMPARE(contents->text(QAccessible::Name), QStringLiteral("Sommaire de l'aide"));
        QAccessibleInterface* page = Accessible(help.browser());
        QCOMPARE(page->text(QAccessible::Name), QStringLiteral("Page d'aide"));
        QVERIFY(page->state().readOnly);
    }
};

int main(int argc, char** argv)
{
    // QTEST_MAIN would create a plain QApplication, so main is written out to use the program's
    // own class. Set-up has to come before qExec, whose first slot builds the windows.
    VortanApplication application(argc, argv);
    SetUpApplication(application);
    AccessibilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AccessibilityTest.moc"
