// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>

namespace vortan::platform {

namespace {

const QString HelpCaption = QStringLiteral("Aide de Vortan");

bool IsHelpUrl(const QUrl& url)
{
    return url.scheme() == QLatin1String("qthelp");
}

} // namespace

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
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
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    if (IsHelpUrl(url))
        return m_engine ? QVariant(m_engine->fileData(url)) : QVariant();
    return QTextBrowser::loadResource(type, name);
}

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
    m_back->setEnabled(false);
    m_forward = new QAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Suivant"), this);
    m_forward->setToolTip(QStringLiteral("Suivant"));
    m_forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    m_forward->setEnabled(false);

    auto* toolBar = addToolBar(QStringLiteral("Navigation"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->toggleViewAction()->setEnabled(false);
    toolBar->addAction(m_back);
    toolBar->addAction(m_forward);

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
    connect(m_contents, &QTreeView::activated, this, &HelpWindow::openContentsEntry);
}

void HelpWindow::setEngine(QHelpEngine* engine)
{
    if (m_engine)
        disconnect(m_engine->contentModel(), nullptr, this, nullptr);
    m_engine = engine;
    m_browser->setEngine(engine);
    m_browser->clear();
    m_forgetPagesSeen = true;
    setWindowTitle(HelpCaption);
    m_contentsPageWanted = false;
    m_contentsReady = false;
    m_contents->setModel(engine ? engine->contentModel() : nullptr);
    if (!engine)
        return;
    // The engine reads the contents in the background once it is set up.
    QHelpContentModel* model = engine->contentModel();
    connect(model, &QHelpContentModel::contentsCreationStarted, this, [this] { m_contentsReady = false; });
    connect(model, &QHelpContentModel::contentsCreated, this, &HelpWindow::contentsRead);
}

void HelpWindow::showContentsPage()
{
    if (!m_engine)
        return;
    if (!m_contentsReady) {
        m_contentsPageWanted = true;
        return;
    }
    QHelpContentModel* model = m_engine->contentModel();
    if (const QModelIndex first = model->index(0, 0); first.isValid())
        showPage(model->contentItemAt(first)->url());
}

void HelpWindow::showPage(const QUrl& url)
{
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
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void HelpWindow::contentsRead()
{
    m_contentsReady = true;
    m_contents->expandToDepth(0);
    if (m_contentsPageWanted)
        showContentsPage();
    else
        selectContentsEntry(m_browser->source());
}

void HelpWindow::openContentsEntry(const QModelIndex& index)
{
    const QHelpContentItem* item = m_engine ? m_engine->contentModel()->contentItemAt(index) : nullptr;
    if (!item || (item->url() == m_browser->source() && !m_browser->document()->isEmpty()))
        return;
    showPage(item->url());
}

void HelpWindow::pageShown(const QUrl& url)
{
    const QString title = m_browser->documentTitle().simplified();
    setWindowTitle(title.isEmpty() ? HelpCaption : HelpCaption + QStringLiteral(" – ") + title);
    // source() still names the previous page while the browser tells of the new one.
    selectContentsEntry(url);
}

void HelpWindow::selectContentsEntry(const QUrl& url)
{
    if (!m_engine || !m_contentsReady)
        return;
    const QUrl page = url.adjusted(QUrl::RemoveFragment);
    QHelpContentModel* model = m_engine->contentModel();
    // Depth first through the contents, the way they read.
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex index = pending.takeFirst();
        const QHelpContentItem* item = index.isValid() ? model->contentItemAt(index) : nullptr;
        if (item && item->url().adjusted(QUrl::RemoveFragment) == page) {
            m_contents->setCurrentIndex(index);
            m_contents->scrollTo(index);
            return;
        }
        for (int row = model->rowCount(index) - 1; row >= 0; --row)
            pending.prepend(model->index(row, 0, index));
    }
    m_contents->setCurrentIndex(QModelIndex());
}

} // namespace vortan::platform
