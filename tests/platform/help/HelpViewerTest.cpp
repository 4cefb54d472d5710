// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/help/HelpViewer.h"

#include "QtFiles.h"
#include "platform/help/HelpText.h"
#include "platform/help/HelpWindow.h"
#include "platform/help/QtHelpViewer.h"

#include <QAccessible>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeView>
#include <QtTest>
#include <memory>

using vortan::platform::Help;
using vortan::platform::HelpViewer;
using vortan::platform::HelpWindow;
using vortan::platform::MakeHelpBox;
using vortan::platform::ParseJumpId;
using vortan::platform::PopupHtml;
using vortan::platform::QtHelpViewer;
using vortan::platform::SetHelpViewer;
using vortan::test::ReadAll;

namespace {

// The test help file: contents page sommaire.html, keywords 10, 40, 50 and "decrypter".
const QString HelpFile = QStringLiteral(VORTAN_TEST_HELP_FILE);
// Directory holding the page, picture and style sheet as plain files. The tests read them directly
// to compare them with what comes out of the help file.
const QString HelpData = QStringLiteral(VORTAN_TEST_HELP_DATA);

// The namespace and folder have to be those built into the test help file, since the browser's
// source is compared with the whole URL.
QUrl PageUrl(const QString& page)
{
    return QUrl(QStringLiteral("qthelp://fr.vortan.essai/aide/") + page);
}

QString Caption(const QString& title)
{
    return QStringLiteral("Aide de Vortan – ") + title;
}

// Names the kind of request in a table row, so that one test body can put the same refusal through
// each way into the viewer.
enum class Request
{
    Contents,
    Macro,
    Topic,
    Popup,
};

// `what` is the macro, or the context number of a topic or pop-up.
bool Ask(HelpViewer& viewer, Request request, QWidget* owner, const QString& helpFile, const QString& what)
{
    switch (request) {
    case Request::Contents:
        return viewer.showContents(owner, helpFile);
    case Request::Macro:
        return viewer.runMacro(owner, helpFile, what);
    case Request::Topic:
        // toInt() gives 0 for text that is no number, so rows for a topic or a pop-up must hold
        // digits.
        return viewer.showTopic(owner, helpFile, what.toInt());
    case Request::Popup:
        return viewer.showPopup(owner, helpFile, what.toInt());
    }
    // Not reached with the four values above; the switch has no default, and this gives the
    // function a return on every path.
    return false;
}

// Clicks the link whose text is `text` on the page shown.
void ClickLink(QTextBrowser* browser, const QString& text)
{
    // The first occurrence on the page is taken, so the text must not appear before the link
    // itself.
    const QTextCursor found = browser->document()->find(text);
    // A failure here is recorded but leaves this function only: the calling test goes on to its
    // next line.
    QVERIFY2(!found.isNull(), qPrintable(text));
    QTextCursor inside(browser->document());
    // One character in, the cursor stands between the first two letters, so its rectangle lies
    // within the link and not on its edge.
    inside.setPosition(found.selectionStart() + 1);
    // cursorRect() is in viewport coordinates, and it is the viewport that receives the mouse
    // events of a scroll area.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(inside).center());
}

// Accepts every request and does nothing with it. It serves by its address alone, to see whether
// Help() returns the installed viewer.
class RecordingViewer final : public HelpViewer
{
public:
    bool showContents(QWidget*, const QString&) override { return true; }
    bool runMacro(QWidget*, const QString&, const QString&) override { return true; }
    bool showTopic(QWidget*, const QString&, int) override { return true; }
    bool showPopup(QWidget*, const QString&, int) override { return true; }
};

// The arguments of one call to the report callback. The owner is borrowed, for comparison only.
struct Report
{
    QWidget* owner;
    QString text;
};

// The arguments of one call to the pop-up callback, without the position, which is not checked.
struct Popup
{
    QString html;
    QWidget* owner;
};

} // namespace

// Lets the tables have a Request column. It stands outside the unnamed namespace because the macro
// specialises a template of Qt's and must be used at global scope.
Q_DECLARE_METATYPE(Request)

class HelpViewerTest : public QObject
{
    Q_OBJECT

public slots:
    // Stands in for the desktop's browser.
    void openExternal(const QUrl& url) { m_opened.append(url); }

private slots:
    void init();
    void cleanup();

    void parseJumpId_data();
    void parseJumpId();
    void popupHtml_data();
    void popupHtml();
    void helpBox();
    void installedViewer();

    void contents();
    void contentsEntryOpensItsPage();
    void topic_data();
    void topic();
    void requestBringsTheWindowBack();
    void pageResourcesComeFromTheHelpFile();
    void backAndForwardAfterALink();
    void webLinksLeaveTheHelpAlone();
    void macro_data();
    void macro();
    void popup();
    void popupIsAWhatsThis();
    void missingFile_data();
    void missingFile();
    void unreadableFile_data();
    void unreadableFile();
    void missingTopic_data();
    void missingTopic();
    void changedHelpFileIsOpenedAgain();

private:
    HelpWindow* shownWindow() const;
    void checkRefusedWith(const QString& report) const;

    // Declared before the viewer, hence destroyed after it even where cleanup() has not run.
    std::unique_ptr<QWidget> m_owner;
    std::unique_ptr<QtHelpViewer> m_viewer;
    // This list and the next are filled by the callbacks set in init(), the last one by
    // openExternal().
    QList<Report> m_reports;
    QList<Popup> m_popups;
    QList<QUrl> m_opened;
};

// Qt Test runs this before each test function and again for each data row, so no window, history
// or report carries over from one to the next. The two callbacks take the place of the viewer's
// own boxes and pop-ups: a refusal then leaves an entry in m_reports instead of a box waiting for
// a click.
void HelpViewerTest::init()
{
    m_reports.clear();
    m_popups.clear();
    m_opened.clear();
    m_owner = std::make_unique<QWidget>();
    m_owner->setWindowTitle(QStringLiteral("Vortan"));
    m_owner->resize(200, 100);
    m_viewer = std::make_unique<QtHelpViewer>();
    m_viewer->setReport([this](QWidget* owner, const QString& text) { m_reports.append({owner, text}); });
    m_viewer->setPopup([this](const QPoint&, const QString& html, QWidget* owner) { m_popups.append({html, owner}); });
}

// The viewer has been handed the owner's pointer, so it goes first, while that pointer is still
// good.
void HelpViewerTest::cleanup()
{
    m_viewer.reset();
    m_owner.reset();
}

// Null when no window was made and also when there is one but it is hidden, so "nothing shown"
// takes a single check. A minimised window still counts as visible to Qt. The window stays the
// viewer's.
HelpWindow* HelpViewerTest::shownWindow() const
{
    HelpWindow* window = m_viewer->window();
    return window && window->isVisible() ? window : nullptr;
}

void HelpViewerTest::parseJumpId_data()
{
    QTest::addColumn<QString>("macro");
    QTest::addColumn<bool>("valid");
    // The file and id of a row that is not valid are never compared, as there is no result to
    // compare them with.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("id");

    // Both arguments empty is still a well-formed macro. What it means is decided later:
    // runMacro() accepts it and shows nothing.
    QTest::newRow("empty id") << R"(JumpID("",""))" << true << QString() << QString();
    QTest::newRow("numeric id") << R"(JumpID("","40"))" << true << QString() << QStringLiteral("40");
    QTest::newRow("named id in a file") << R"(JumpID("aide.HLP","decrypter"))" << true << QStringLiteral("aide.HLP")
                                        << QStringLiteral("decrypter");
    // Blanks are dropped inside the quotes too: " 40 " gives "40".
    QTest::newRow("spaces around the parts")
        << R"(  JumpID ( "" ,  " 40 " )  )" << true << QString() << QStringLiteral("40");
    QTest::newRow("any case") << R"(jumpid("","50"))" << true << QString() << QStringLiteral("50");
    QTest::newRow("short name") << R"(JI("","10"))" << true << QString() << QStringLiteral("10");
    QTest::newRow("nothing") << "" << false << QString() << QString();
    QTest::newRow("name alone") << "JumpID" << false << QString() << QString();
    QTest::newRow("one argument") << R"(JumpID("40"))" << false << QString() << QString();
    QTest::newRow("three arguments") << R"(JumpID("","40",""))" << false << QString() << QString();
    QTest::newRow("unquoted id") << R"(JumpID("",40))" << false << QString() << QString();
    QTest::newRow("unclosed") << R"(JumpID("","40")" << false << QString() << QString();
    QTest::newRow("stray quote") << R"(JumpID("","4"0"))" << false << QString() << QString();
    QTest::newRow("another macro") << R"(PopupID("","40"))" << false << QString() << QString();
    // Only a single macro is accepted. The first one is not taken out of a longer chain, so the
    // whole text is refused.
    QTest::newRow("two macros") << R"(JumpID("","40");Exit())" << false << QString() << QString();
}

void HelpViewerTest::parseJumpId()
{
    QFETCH(QString, macro);
    QFETCH(bool, valid);
    QFETCH(QString, file);
    QFETCH(QString, id);

    // An optional pair: the file comes first, then the id. An empty file is a valid result and
    // differs from no result at all.
    const auto jump = ParseJumpId(macro);
    QCOMPARE(jump.has_value(), valid);
    if (jump) {
        QCOMPARE(jump->first, file);
        QCOMPARE(jump->second, id);
    }
}

void HelpViewerTest::popupHtml_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("left");

    // A real page, with its title turned from a heading into bold text. The third paragraph must
    // be left out, as must the head, the picture and the styling.
    QTest::newRow("help page") << QString::fromUtf8(ReadAll(HelpData + QStringLiteral("/rubrique40.html")))
                               << QStringList{"<b>Crypter un fichier</b>",
                                              "<p>Choisissez le fichier à crypter dans le volet Source.</p>",
                                              "Le nouveau fichier prend le nom"}
                               << QStringList{"<title>", "<style>", "color", "troisième", "<img", "<h1"};
    // A link loses its tags but keeps its text, while an image goes entirely. The paragraph that
    // held nothing but the image must vanish with it, not stay behind as an empty "<p></p>".
    QTest::newRow("links and images inside")
        << "<html><body><h2>Titre <a href='x.html'>lié</a></h2><p><img src='i.png'></p>"
           "<p>Un <a href=\"y.html\">lien</a> ici.</p></body></html>"
        << QStringList{"<b>Titre lié</b>", "<p>Un lien ici.</p>"} << QStringList{"<a", "</a>", "<img", "<p></p>"};
    // The next heading ends the extract, here after one paragraph although two would fit.
    QTest::newRow("only the first section")
        << "<body><h1>Titre</h1><p>Résumé.</p><h2>Pour commencer</h2><p>Détail.</p></body>"
        << QStringList{"<b>Titre</b>", "<p>Résumé.</p>"} << QStringList{"commencer", "Détail"};
    // Without a heading no bold line is made up, and the extract still stops after the second
    // paragraph.
    QTest::newRow("no heading") << "<body><p>Premier.</p><p>Deuxième.</p><p>Troisième.</p></body>"
                                << QStringList{"<p>Premier.</p><p>Deuxième.</p>"} << QStringList{"Troisième", "<b>"};
    // The page title in the head is no substitute for a heading, even where no body element marks
    // where the text begins. An h3 will do as the heading.
    QTest::newRow("no body element") << "<head><title>Titre caché</title></head><h3>Seul</h3><p>Texte.</p>"
                                     << QStringList{"<b>Seul</b>", "<p>Texte.</p>"} << QStringList{"caché"};
    // With nothing to pick out, the content of the body is shown whole: inline tags stay, but the
    // script does not.
    QTest::newRow("neither heading nor paragraph")
        << "<html><head><script>alert(1)</script></head><body>Juste <i>du texte</i></body></html>"
        << QStringList{"Juste <i>du texte</i>"} << QStringList{"alert", "<body"};
}

void HelpViewerTest::popupHtml()
{
    QFETCH(QString, page);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, left);

    const QString html = PopupHtml(page);
    // The leading tag makes Qt take the string for rich text; without it Qt would have to guess
    // from the content.
    QVERIFY2(html.startsWith(QStringLiteral("<qt>")), qPrintable(html));
    for (const QString& part : shown)
        QVERIFY2(html.contains(part), qPrintable(part + QStringLiteral(" not in ") + html));
    for (const QString& part : left)
        QVERIFY2(!html.contains(part), qPrintable(part + QStringLiteral(" in ") + html));
}

void HelpViewerTest::helpBox()
{
    // The "<b>" in the path would vanish if the box read its text as markup, hence the check for
    // plain text below.
    const QString text = QStringLiteral("Le fichier d'aide « /a<b>/vortan.HLP » est introuvable.");
    const auto box = MakeHelpBox(m_owner.get(), text);
    QCOMPARE(box->windowTitle(), QStringLiteral("Aide de Vortan"));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->parentWidget(), m_owner.get());
}

void HelpViewerTest::installedViewer()
{
    RecordingViewer recording;
    SetHelpViewer(&recording);
    QCOMPARE(&Help(), static_cast<HelpViewer*>(&recording));
    // Null withdraws the installed viewer, and Help() falls back to a QtHelpViewer.
    SetHelpViewer(nullptr);
    QVERIFY(dynamic_cast<QtHelpViewer*>(&Help()) != nullptr);
    // Two calls have to give one object: a new viewer for each call would lose its window and
    // history.
    QCOMPARE(&Help(), &Help());
}

void HelpViewerTest::contents()
{
    m_owner->show();
    // The owner is active first, so that the later check on the help window shows that it took the
    // focus over.
    QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));

    QVERIFY(m_viewer->showContents(m_owner.get(), HelpFile));
    HelpWindow* window = shownWindow();
    QVERIFY(window);
    QCOMPARE(window->size(), QSize(640, 480));
    // Polled while events are handled, since the title need not be there when showContents()
    // returns. The checks just below are not polled and rely on this wait.
    QTRY_COMPARE(window->windowTitle(), Caption(QStringLiteral("Sommaire")));
    QCOMPARE(window->browser()->source(), PageUrl(QStringLiteral("sommaire.html")));
    QVERIFY(window->browser()->toPlainText().contains(QStringLiteral("Vortan brouille et débrouille des fichiers.")));
    QCOMPARE(window->contentsView()->currentIndex().data().toString(), QStringLiteral("Sommaire"));
    // Activation depends on the window system and comes through the event loop, so it can only be
    // waited for.
    QTRY_VERIFY(window->isActiveWindow());
    QVERIFY(m_reports.isEmpty());

    // Assistive tools read a document, and its text as the page shows it: no table marks.
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(window->browser());
    QVERIFY(page);
    QCOMPARE(page->role(), QAccessible::Document);
    QCOMPARE(page->text(QAccessible::Name), QStringLiteral("Page d'aide"));
    QAccessibleTextInterface* text = page->textInterface();
    QVERIFY(text);
    const QString told = text->text(0, text->characterCount());
    QCOMPARE(told, window->browser()->toPlainText());
    // QTextDocument keeps U+FDD0 and U+FDD1 in its raw text at the borders of frames and table
    // cells; toPlainText() turns them into line breaks. An interface that read the raw text would
    // pass them on to a screen reader.
    QVERIFY(!told.contains(QChar(0xFDD0)) && !told.contains(QChar(0xFDD1)));
}

void HelpViewerTest::contentsEntryOpensItsPage()
{
    QVERIFY(m_viewer->showContents(m_owner.get(), HelpFile));
    HelpWindow* window = shownWindow();
    QVERIFY(window);
    // Lets the contents settle before the tree is searched below.
    QTRY_COMPARE(window->windowTitle(), Caption(QStringLiteral("Sommaire")));

    QTreeView* view = window->contentsView();
    // The search is recursive because an entry may lie below another. It stops at the first hit,
    // so a size of 1 proves that the entry exists, not that it is the only one.
    const QModelIndexList entries =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Crypter un fichier"), 1,
                             Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(entries.size(), 1);
    // visualRect() is empty for an entry inside a collapsed branch, so the click also needs the
    // tree to show the entry.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entries.first()).center());
    QCOMPARE(window->browser()->source(), PageUrl(QStringLiteral("rubrique40.html")));
    QCOMPARE(window->windowTitle(), Caption(QStringLiteral("Crypter un fichier")));
    QCOMPARE(view->currentIndex(), entries.first());
}

void HelpViewerTest::topic_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    // Text from the page itself: it proves that the page was loaded, where the URL and title alone
    // would not.
    QTest::addColumn<QString>("firstParagraph");

    QTest::newRow("10") << 10 << "rubrique10.html"
                        << "Présentation"
                        << "La fenêtre principale montre la source à gauche et la destination à droite.";
    QTest::newRow("40") << 40 << "rubrique40.html"
                        << "Crypter un fichier"
                        << "Choisissez le fichier à crypter dans le volet Source.";
    QTest::newRow("50") << 50 << "rubrique50.html"
                        << "Décrypter un fichier"
                        << "Choisissez le fichier crypté, puis Décrypter.";
}

void HelpViewerTest::topic()
{
    QFETCH(int, context);
    QFETCH(QString, page);
    QFETCH(QString, title);
    QFETCH(QString, firstParagraph);

    m_owner->show();
    QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
    QVERIFY(m_viewer->showTopic(m_owner.get(), HelpFile, context));
    HelpWindow* window = shownWindow();
    QVERIFY(window);
    // The page and title must be in place as soon as showTopic() returns. The active window and
    // the contents entry are waited for below, as they may follow later.
    QCOMPARE(window->browser()->source(), PageUrl(page));
    QCOMPARE(window->windowTitle(), Caption(title));
    QVERIFY(window->browser()->toPlainText().contains(firstParagraph));
    QTRY_VERIFY(window->isActiveWindow());
    // The contents follow the page once read.
    QTRY_COMPARE(window->contentsView()->currentIndex().data().toString(), title);
    QVERIFY(m_reports.isEmpty());
    QVERIFY(m_popups.isEmpty());
}

void HelpViewerTest::requestBringsTheWindowBack()
{
    m_owner->show();
    QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
    QVERIFY(m_viewer->showTopic(m_owner.get(), HelpFile, 10));
    HelpWindow* window = shownWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The window is now both minimised and behind the owner, and the next request has to undo
    // both.
    window->showMinimized();
    m_owner->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));

    // The same pointer is used afterwards: the viewer is expected to reuse its window, not to open
    // a second one.
    QVERIFY(m_viewer->showTopic(m_owner.get(), HelpFile, 40));
    QVERIFY(!window->isMinimized());
    QTRY_VERIFY(window->isActiveWindow());
}

void HelpViewerTest::pageResourcesComeFromTheHelpFile()
{
    QVERIFY(m_viewer->showTopic(m_owner.get(), HelpFile, 40));
    HelpWindow* window = shownWindow();
    QVERIFY(window);

    const QByteArray image = ReadAll(HelpData + QStringLiteral("/images/point.png"));
    const QByteArray style = ReadAll(HelpData + QStringLiteral("/style.css"));
    // Guards the comparisons below: a resource that is not found gives empty bytes, which would
    // equal a file that could not be read.
    QVERIFY(!image.isEmpty() && !style.isEmpty());
    QTextBrowser* browser = window->browser();
    // A relative address, as a page writes it: it is resolved against the page shown. The style
    // sheet below is asked for by its full URL.
    QCOMPARE(
        browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/point.png"))).toByteArray(),
        image);
    QCOMPARE(
        browser->loadResource(QTextDocument::StyleSheetResource, PageUrl(QStringLiteral("style.css"))).toByteArray(),
        style);
    // The page took its heading colour from the help file's style sheet.
    QTextCursor heading(browser->document()->firstBlock());
    // charFormat() describes the character before the cursor, so the cursor has to stand behind
    // the first letter of the heading.
    heading.movePosition(QTextCursor::NextCharacter);
    // This colour must agree with the one in style.css of the test data.
    QCOMPARE(heading.charFormat().foreground().color(), QColor(0x1f, 0x4e, 0x79));
}

void HelpViewerTest::backAndForwardAfterALink()
{
    QVERIFY(m_viewer->showTopic(m_owner.get(), HelpFile, 40));
    HelpWindow* window = shownWindow();
    QVERIFY(window);
    // The keyboard shortcuts further down work only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTextBrowser* browser = window->browser();
    // The first page opened has nothing before it, so the history starts with this page and not
    // with an empty one.
    QVERIFY(!window->backAction()->isEnabled());
    QCOMPARE(window->backAction()->toolTip(), QStringLiteral("Précédent"));
    QCOMPARE(window->forwardAction()->toolTip(), QStringLiteral("Suivant"));

    ClickLink(browser, QStringLiteral("Décrypter un fichier"));
    QCOMPARE(browser->source(), PageUrl(QStringLiteral("rubrique50.html")));
    QCOMPARE(window->windowTitle(), Caption(QStringLiteral("Décrypter un fichier")));
    QVERIFY(window->backAction()->isEnabled());
    // Following a link puts the new page at the end of the history, so there is nothing to go
    // forward to.
    QVERIFY(!window->forwardAction()->isEnabled());

    window->backAction()->trigger();
    QCOMPARE(browser->source(), PageUrl(QStringLiteral("rubrique40.html")));
    QCOMPARE(window->windowTitle(), Caption(QStringLiteral("Crypter un fichier")));
    QVERIFY(!window->backAction()->isEnabled());
    QVERIFY(window->forwardAction()->isEnabled());

    window->forwardAction()->trigger();
    QCOMPARE(browser->source(), PageUrl(QStringLiteral("rubrique50.html")));

    // The shortcuts must move through the same history as the two actions: Alt+Left goes from page
    // 50 back to 40, Alt+Right to 50 again.
    QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(browser->source(), PageUrl(QStringLiteral("rubrique40.html")));
    QTest::keyClick(window, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(browser->source(), PageUrl(QStringLiteral("rubrique50.html")));
}

void HelpViewerTest::webLinksLeaveTheHelpAlone()
{
    // The handler is called by its name, so openExternal() has to be a slot. It is a public one
    // because Qt Test runs private slots as tests.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openExternal");
    // The handler belongs to the whole process. The guard removes it on every way out, including
    // the return hidden in a failing QVERIFY.
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });

    QVERIFY(m_viewer->showTopic(m_owner.get(), HelpFile, 40));
    HelpWindow* window = shownWindow();
    QVERIFY(window);
    ClickLink(window->browser(), QStringLiteral("le site"));
    QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/vortan"))});
    QCOMPARE(window->browser()->source(), PageUrl(QStringLiteral("rubrique40.html")));
    // The click must not leave a trace in the history either, or Back would lead to the page
    // already shown.
    QVERIFY(!window->backAction()->isEnabled());
}

void HelpViewerTest::macro_data()
{
    QTest::addColumn<QString>("helpFile");
    QTest::addColumn<QString>("macro");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("page"); // empty: no help window

    const QString absent = QStringLiteral("absent/vortan.HLP");
    // An empty jump succeeds without a window: the answer is true, and the page column stays
    // empty.
    QTest::newRow("stay") << HelpFile << R"(JumpID("",""))" << true << "";
    // The empty jump is accepted before the help file is looked for, so its absence is not
    // reported.
    QTest::newRow("stay, even without the file") << absent << R"(JumpID("",""))" << true << "";
    QTest::newRow("numeric id") << HelpFile << R"(JumpID("","40"))" << true << "rubrique40.html";
    QTest::newRow("named id") << HelpFile << R"(JumpID("","decrypter"))" << true << "rubrique50.html";
    // A file named in the macro is looked for in the directory of the help file, which here leads
    // back to the same file.
    QTest::newRow("file beside the help file")
        << HelpFile << R"(JumpID("vortan.HLP","10"))" << true << "rubrique10.html";
    QTest::newRow("another macro") << HelpFile << "Exit()" << false << "";
    QTest::newRow("unclosed") << HelpFile << R"(JumpID("","40")" << false << "";
}

void HelpViewerTest::macro()
{
    QFETCH(QString, helpFile);
    QFETCH(QString, macro);
    QFETCH(bool, shown);
    QFETCH(QString, page);

    QCOMPARE(m_viewer->runMacro(m_owner.get(), helpFile, macro), shown);
    // Holds for the refused rows too: a macro that cannot be understood gives false in silence,
    // unlike a missing file or topic, which is reported.
    QVERIFY(m_reports.isEmpty());
    if (page.isEmpty()) {
        QVERIFY(!shownWindow());
        return;
    }
    QVERIFY(shownWindow());
    QCOMPARE(shownWindow()->browser()->source(), PageUrl(page));
}

void HelpViewerTest::popup()
{
    QVERIFY(m_viewer->showPopup(m_owner.get(), HelpFile, 40));
    // Checked before first(), which needs a list that is not empty.
    QCOMPARE(m_popups.size(), 1);
    const Popup& shown = m_popups.first();
    QCOMPARE(shown.owner, m_owner.get());
    QVERIFY(shown.html.contains(QStringLiteral("Crypter un fichier")));
    QVERIFY(shown.html.contains(QStringLiteral("Choisissez le fichier à crypter dans le volet Source.")));
    QVERIFY(!shown.html.contains(QStringLiteral("troisième")));
    // A pop-up is no reason to open the help window.
    QVERIFY(!shownWindow());
    QVERIFY(m_reports.isEmpty());
}

void HelpViewerTest::popupIsAWhatsThis()
{
    m_owner->show();
    QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
    QtHelpViewer viewer; // pop-ups as the program shows them
    // Reports are still recorded, so a refusal shows up in the last check and not as a box on the
    // screen.
    viewer.setReport([this](QWidget* owner, const QString& text) { m_reports.append({owner, text}); });

    // With no pop-up open beforehand, the one found below can only come from this request.
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(viewer.showPopup(m_owner.get(), HelpFile, 40));
    QWidget* popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Escape);
    // The pop-up need not be gone when the key press returns, so its end is waited for.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(m_reports.isEmpty());
}

// After a refused request: `report` told once to the owner, and nothing shown.
void HelpViewerTest::checkRefusedWith(const QString& report) const
{
    // Exactly one report: a request that fails must not be announced again by another layer. This
    // also has to hold before first() is used.
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.first().owner, m_owner.get());
    QCOMPARE(m_reports.first().text, report);
    QVERIFY(!shownWindow());
    QVERIFY(m_popups.isEmpty());
}

void HelpViewerTest::missingFile_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("helpFile");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("shownPath");

    const QString absent = QStringLiteral("absent/vortan.HLP");
    // Reports name the absolute path. A relative one is resolved against the current directory, so
    // the user can tell where the file was looked for.
    const QString absolute = QDir::current().absoluteFilePath(absent);
    QTest::newRow("contents") << Request::Contents << absent << "" << absolute;
    QTest::newRow("macro") << Request::Macro << absent << R"(JumpID("","40"))" << absolute;
    // The help file given does exist, but the macro names another. The report must name that one,
    // in the directory of the help file and not in the current one.
    QTest::newRow("macro, another file") << Request::Macro << HelpFile << R"(JumpID("autre.HLP","40"))"
                                         << QFileInfo(HelpFile).dir().absoluteFilePath(QStringLiteral("autre.HLP"));
    QTest::newRow("topic") << Request::Topic << absent << "40" << absolute;
    QTest::newRow("popup") << Request::Popup << absent << "40" << absolute;
}

void HelpViewerTest::missingFile()
{
    QFETCH(Request, request);
    QFETCH(QString, helpFile);
    QFETCH(QString, what);
    QFETCH(QString, shownPath);

    QVERIFY(!Ask(*m_viewer, request, m_owner.get(), helpFile, what));
    checkRefusedWith(QStringLiteral("Le fichier d'aide « %1 » est introuvable.").arg(shownPath));
}

void HelpViewerTest::unreadableFile_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("what");

    QTest::newRow("contents") << Request::Contents << "";
    QTest::newRow("macro") << Request::Macro << R"(JumpID("","40"))";
    QTest::newRow("topic") << Request::Topic << "40";
    QTest::newRow("popup") << Request::Popup << "40";
}

void HelpViewerTest::unreadableFile()
{
    QFETCH(Request, request);
    QFETCH(QString, what);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The name is that of a help file and the file exists, so only its content can be the ground
    // for refusal. This keeps the message apart from the one for a missing file.
    const QString junk = dir.filePath(QStringLiteral("vortan.HLP"));
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Pas une aide.\n");
    // Closing writes the buffered text out, so the viewer finds it on the disk.
    file.close();

    QVERIFY(!Ask(*m_viewer, request, m_owner.get(), junk, what));
    checkRefusedWith(QStringLiteral("Le fichier d'aide « %1 » ne peut pas être lu.").arg(junk));
}

void HelpViewerTest::missingTopic_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("topic");

    QTest::newRow("topic") << Request::Topic << "99" << QStringLiteral("n° 99");
    QTest::newRow("popup") << Request::Popup << "99" << QStringLiteral("n° 99");
    // An id made of digits is reported as a number, as if the topic had been asked for directly;
    // the named id below appears in quotes.
    QTest::newRow("macro, numeric id") << Request::Macro << R"(JumpID("","99"))" << QStringLiteral("n° 99");
    QTest::newRow("macro, named id") << Request::Macro << R"(JumpID("","inconnu"))" << QStringLiteral("« inconnu »");
}

void HelpViewerTest::missingTopic()
{
    QFETCH(Request, request);
    QFETCH(QString, what);
    QFETCH(QString, topic);

    QVERIFY(!Ask(*m_viewer, request, m_owner.get(), HelpFile, what));
    // arg() with two values fills both places in one pass, so a percent sign in the first cannot
    // be taken for a place to fill.
    checkRefusedWith(QStringLiteral("La rubrique d'aide %1 est introuvable dans « %2 ».").arg(topic, HelpFile));
}

void HelpViewerTest::changedHelpFileIsOpenedAgain()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("Vortan.HLP"));
    QVERIFY(QFile::copy(HelpFile, copy));

    // Two requests for one unchanged file. Back being available afterwards shows that the second
    // one added to the history and did not start a new one.
    QVERIFY(m_viewer->showTopic(m_owner.get(), copy, 40));
    QVERIFY(m_viewer->showTopic(m_owner.get(), copy, 50));
    QVERIFY(shownWindow()->backAction()->isEnabled()); // the same file, still open

    // The same name with other contents.
    QFile file(copy);
    // Rewritten in place: the path stays the same and only the content differs. A viewer that went
    // by the name alone would still show page 40 from the file it had open.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("Pas une aide.\n");
    file.close();
    QVERIFY(!m_viewer->showTopic(m_owner.get(), copy, 40));
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.first().text, QStringLiteral("Le fichier d'aide « %1 » ne peut pas être lu.").arg(copy));

    // Another file: its pages only, none of the other's to go back to.
    QVERIFY(m_viewer->showTopic(m_owner.get(), HelpFile, 10));
    QCOMPARE(shownWindow()->browser()->source(), PageUrl(QStringLiteral("rubrique10.html")));
    QVERIFY(!shownWindow()->backAction()->isEnabled());

    // Gone.
    QVERIFY(QFile::remove(copy));
    QVERIFY(!m_viewer->showPopup(m_owner.get(), copy, 40));
    // The first report is still in the list, as nothing clears it within a test, so the new one is
    // the last of two.
    QCOMPARE(m_reports.size(), 2);
    QCOMPARE(m_reports.last().text, QStringLiteral("Le fichier d'aide « %1 » est introuvable.").arg(copy));
}

QTEST_MAIN(HelpViewerTest)
#include "HelpViewerTest.moc"
