// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

class QAction;
class QHelpEngine;
class QHelpEngineCore;
class QModelIndex;
class QTreeView;

namespace vortan::platform {

// Shows the pages of a help file: links, style sheets and images inside it come from the help
// engine; links to the web open in the desktop's browser, never here.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpBrowser(QWidget* parent = nullptr);

    // The engine the pages come from (not owned); nullptr shows nothing.
    void setEngine(const QHelpEngineCore* engine);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    void followLink(const QUrl& url);

    QPointer<const QHelpEngineCore> m_engine;
};

// The help window: the contents of the help file beside the page shown, back and forward buttons,
// the page's title in the caption. One per program, hidden rather than closed.
class HelpWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the help file of `engine` (not owned; it must outlive the window or be replaced first).
    // Forgets the pages seen so far.
    void setEngine(QHelpEngine* engine);

    // Shows the contents page, the first entry of the contents: now, or as soon as the engine has
    // read the contents.
    void showContentsPage();
    void showPage(const QUrl& url);
    // Brings the window up in front, ready for the keyboard.
    void present();

    HelpBrowser* browser() const { return m_browser; }
    QTreeView* contentsView() const { return m_contents; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }

private:
    void contentsRead();
    void openContentsEntry(const QModelIndex& index);
    void pageShown(const QUrl& url);
    void selectContentsEntry(const QUrl& url);

    QPointer<QHelpEngine> m_engine;
    HelpBrowser* m_browser = nullptr;
    QTreeView* m_contents = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    bool m_contentsReady = false;
    bool m_contentsPageWanted = false;
    bool m_forgetPagesSeen = false;
};

} // namespace vortan::platform
