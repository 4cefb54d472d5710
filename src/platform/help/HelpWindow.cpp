// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QDesktopServices>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>

namespace vortan::platform {

namespace {

// Shows a help file as a contents tree beside a page browser and keeps the two in step. Choosing
// an entry loads its page; a page reached by a link or through the history selects its entry in
// return. Pages come out of the help engine, so setEngine must precede any request to show one.
// The contents arrive later, in the background, so a request for the contents page may wait until
// contentsRead runs. An accessibility interface, registered with the first browser, lets assistive
// tools read the page as text.
const QString HelpCaption = QStringLiteral("Aide de Vortan");

bool IsHelpUrl(const QUrl& url)
{
    return url.scheme() == QLatin1String("qthelp");
}

// The help page as assistive tools read it: a document whose text is the page's plain text. Qt's
// own interface calls a read-only text view a label and gives its text as the document holds it,
// with the marks (U+FDD0, U+FDD1) that stand for the start and end of each table. The plain text
// has the same length, each mark made a line break, so that offsets are the document's positions.
class HelpPageAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit HelpPageAccessible(HelpBrowser* page) : QAccessibleWidget(page, QAccessible::Document) {}

    // Assistive tools obtain the text functions through this call; inheriting the interface alone
    // would not make them reachable.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    // Index 0 is the sole selection a text cursor can have. Any other index, or no selection,
    // gives the empty range 0 to 0.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        const QTextCursor cursor = page()->textCursor();
        const bool has = selectionIndex == 0 && cursor.hasSelection();
        *startOffset = has ? cursor.selectionStart() : 0;
        *endOffset = has ? cursor.selectionEnd() : 0;
    }
    int selectionCount() const override { return page()->textCursor().hasSelection() ? 1 : 0; }
    // A text cursor holds one selection, so adding one replaces the one before.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = page()->textCursor();
        cursor.clearSelection();
        page()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = page()->textCursor();
        // The first call drops the anchor at the start, the second moves the cursor and keeps the
        // anchor. The end offset is thus where the cursor stands afterwards.
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        page()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return page()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = page()->textCursor();
        cursor.setPosition(clamped(position));
        page()->setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override
    {
        // The end offset is exclusive: 3 to 7 gives the four characters 3, 4, 5 and 6.
        return plain().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(plain().size()); }
    QRect characterRect(int offset) const override
    {
        QTextCursor cursor = page()->textCursor();
        cursor.setPosition(clamped(offset));
        const QRect at = page()->cursorRect(cursor);
        // cursorRect answers in viewport coordinates, while accessibility works in screen
        // coordinates. offsetAtPoint converts the other way.
        return QRect(page()->viewport()->mapToGlobal(at.topLeft()), at.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return page()->cursorForPosition(page()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int startIndex, int /*endIndex*/) override
    {
        setCursorPosition(startIndex);
        page()->ensureCursorVisible();
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return QString();
    }

private:
    HelpBrowser* page() const { return static_cast<HelpBrowser*>(widget()); }
    // Built anew from the document at each call, so lengths and offsets follow a page change
    // without any cached copy to refresh.
    QString plain() const { return page()->toPlainText(); }
    // The length itself is a valid position, after the last character. In a page of 10 characters,
    // -3 becomes 0 and 25 becomes 10. QTextCursor does not move to a position outside the
    // document.
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
};

// Qt offers every object's class name to the installed factories; nullptr leaves all but the help
// browser to the others.
QAccessibleInterface* HelpPageInterface(const QString& className, QObject* object)
{
    if (object != nullptr && className == QLatin1String(HelpBrowser::staticMetaObject.className()))
        return new HelpPageAccessible(static_cast<HelpBrowser*>(object));
    return nullptr;
}

} // namespace

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // A static local is initialised once, so further browsers do not install the factory again.
    [[maybe_unused]] static const bool accessible = [] {
        QAccessible::installFactory(HelpPageInterface);
        return true;
    }();
    // Links are followed here, so that web links leave the help alone.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
}

void HelpBrowser::setEngine(const QHelpEngineCore* engine)
{
    m_engine = engine;
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    // A page names its images and style sheets relative to itself: b.png on doc/a.html becomes
    // doc/b.png. The scheme can be tested only after that.
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    if (IsHelpUrl(url))
        return m_engine ? QVariant(m_engine->fileData(url)) : QVariant();
    return QTextBrowser::loadResource(type, name);
}

// Help links stay in this browser and enter its history; others go to the desktop's handler. A URL
// with no scheme is ignored.
void HelpBrowser::followLink(const QUrl& url)
{
    if (IsHelpUrl(url))
        setSource(url);
    else if (!url.scheme().isEmpty())
        QDesktopServices::openUrl(url);
}

HelpWindow::HelpWindow(QWidget* parent) : QMainWindow(parent, Qt::Window)
{
    setWindowTitle(HelpCaption);

    m_back = new QAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Précédent"), this);
    m_back->setToolTip(QStringLiteral("Précédent"));
    m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    // Both actions start disabled and then follow the browser's history signals connected below.
    m_back->setEnabled(false);
    m_forward = new QAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Suivant"), this);
    m_forward->setToolTip(QStringLiteral("Suivant"));
    m_forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    m_forward->setEnabled(false);

    auto* toolBar = addToolBar(QStringLiteral("Navigation"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Otherwise the window's context menu could hide the tool bar, and the navigation buttons with
    // it.
    toolBar->toggleViewAction()->setEnabled(false);
    toolBar->addAction(m_back);
    toolBar->addAction(m_forward);

    // Created without a parent: the splitter takes ownership of the tree and the browser when they
    // are added.
    m_contents = new QTreeView;
    m_contents->setAccessibleName(QStringLiteral("Sommaire de l'aide"));
    m_contents->setHeaderHidden(true);
    m_contents->setUniformRowHeights(true);
    m_contents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_browser = new HelpBrowser;
    m_browser->setAccessibleName(QStringLiteral("Page d'aide"));

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    // Extra width goes to the page at index 1. The starting sizes, 190 and 450, add up to the
    // window's 640.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({190, 450});
    setCentralWidget(splitter);
    resize(640, 480);

    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::pageShown);
    // A click opens an entry whatever the style says; Enter (and a double click) too.
    connect(m_contents, &QTreeView::clicked, this, &HelpWindow::openContentsEntry);
    // One double click can send both signals; openContentsEntry ignores an entry whose page
    // already shows, so the page is not loaded twice.
    connect(m_contents, &QTreeView::activated, this, &HelpWindow::openContentsEntry);
}

void HelpWindow::setEngine(QHelpEngine* engine)
{
    // Must come before m_engine changes: afterwards the old model could no longer be reached, and
    // its signals would still alter this window's state.
    if (m_engine)
        disconnect(m_engine->contentModel(), nullptr, this, nullptr);
    m_engine = engine;
    m_browser->setEngine(engine);
    m_browser->clear();
    // The history is not cleared here but in showPage, once a page of the new file is in place.
    m_forgetPagesSeen = true;
    setWindowTitle(HelpCaption);
    // A request still waiting for the previous file's contents is dropped with them.
    m_contentsPageWanted = false;
    m_contentsReady = false;
    m_contents->setModel(engine ? engine->contentModel() : nullptr);
    if (!engine)
        return;
    // The engine reads the contents in the background once it is set up.
    QHelpContentModel* model = engine->contentModel();
    // Contents read anew make the model unusable for a while, so the flag falls until
    // contentsCreated comes.
    connect(model, &QHelpContentModel::contentsCreationStarted, this, [this] { m_contentsReady = false; });
    connect(model, &QHelpContentModel::contentsCreated, this, &HelpWindow::contentsRead);
}

void HelpWindow::showContentsPage()
{
    if (!m_engine)
        return;
    // Only noted here; contentsRead calls this method again once the entries exist.
    if (!m_contentsReady) {
        m_contentsPageWanted = true;
        return;
    }
    QHelpContentModel* model = m_engine->contentModel();
    // The contents page is that of the first top-level entry. With empty contents the index is
    // invalid and nothing changes.
    if (const QModelIndex first = model->index(0, 0); first.isValid())
        showPage(model->contentItemAt(first)->url());
}

void HelpWindow::showPage(const QUrl& url)
{
    // A page asked for by name outranks a waiting contents page, which would otherwise replace it
    // when the contents arrive.
    m_contentsPageWanted = false;
    m_browser->setSource(url);
    if (m_forgetPagesSeen) {
        // The browser keeps the page it shows; those before were another file's.
        m_browser->clearHistory();
        m_forgetPagesSeen = false;
    }
}

void HelpWindow::present()
{
    // Clears just the minimized bit, so a maximized window comes back maximized. show() alone
    // would leave a minimized window minimized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void HelpWindow::contentsRead()
{
    m_contentsReady = true;
    // Depth 0 opens the top-level entries, so their direct children show and deeper levels stay
    // closed.
    m_contents->expandToDepth(0);
    // If a page was shown before the contents were ready, its entry could not be selected then;
    // the else branch catches up.
    if (m_contentsPageWanted)
        showContentsPage();
    else
        selectContentsEntry(m_browser->source());
}

void HelpWindow::openContentsEntry(const QModelIndex& index)
{
    const QHelpContentItem* item = m_engine ? m_engine->contentModel()->contentItemAt(index) : nullptr;
    // clear() empties the document but leaves the source URL, so the same URL counts as shown only
    // while the document has content.
    if (!item || (item->url() == m_browser->source() && !m_browser->document()->isEmpty()))
        return;
    showPage(item->url());
}

void HelpWindow::pageShown(const QUrl& url)
{
    // Line breaks and runs of blanks in the page's title become single blanks, fit for a title
    // bar.
    const QString title = m_browser->documentTitle().simplified();
    setWindowTitle(title.isEmpty() ? HelpCaption : HelpCaption + QStringLiteral(" – ") + title);
    // source() still names the previous page while the browser tells of the new one.
    selectContentsEntry(url);
}

void HelpWindow::selectContentsEntry(const QUrl& url)
{
    if (!m_engine || !m_contentsReady)
        return;
    // A link into the middle of a page must still find that page's entry, so the part after # is
    // dropped on both sides. If several entries share the page, the first in reading order is
    // selected.
    const QUrl page = url.adjusted(QUrl::RemoveFragment);
    QHelpContentModel* model = m_engine->contentModel();
    // Depth first through the contents, the way they read.
    QList<QModelIndex> pending{QModelIndex()};
    // The list works as a stack. Children are prepended from last to first: with A (holding A1 and
    // A2) and B, the root gives A, B, and taking A leaves A1, A2, B. The root's invalid index has
    // no item of its own and just supplies the top rows.
    while (!pending.isEmpty()) {
        const QModelIndex index = pending.takeFirst();
        const QHelpContentItem* item = index.isValid() ? model->contentItemAt(index) : nullptr;
        if (item && item->url().adjusted(QUrl::RemoveFragment) == page) {
            // Setting the current index sends neither clicked nor activated, so this does not load
            // the page again.
            m_contents->setCurrentIndex(index);
            m_contents->scrollTo(index);
            return;
        }
        for (int row = model->rowCount(index) - 1; row >= 0; --row)
            pending.prepend(model->index(row, 0, index));
    }
    // The page has no entry: an invalid index removes the mark from the previous page's entry.
    m_contents->setCurrentIndex(QModelIndex());
}

} // namespace vortan::platform
