// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HelpViewer.h"

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QHelpEngine;
class QMessageBox;
class QTemporaryDir;

namespace vortan::platform {

class HelpWindow;

// The box that tells why help could not be shown: caption "Aide de Vortan", warning icon, OK,
// over `owner`. Built but not shown.
std::unique_ptr<QMessageBox> MakeHelpBox(QWidget* owner, const QString& text);

// The viewer of the desktop program, over Qt Help. It opens the help file in a help engine of its
// own, whose collection lives in a temporary folder kept as long as the viewer, and opens it again
// when asked for another file or when the file changed on disk.
class QtHelpViewer final : public HelpViewer
{
public:
    // Tells the user why a request failed.
    using Report = std::function<void(QWidget* owner, const QString& text)>;
    // Shows a topic's pop-up text at `pos`, on behalf of `owner`.
    using Popup = std::function<void(const QPoint& pos, const QString& html, QWidget* owner)>;

    QtHelpViewer();
    ~QtHelpViewer() override;
    QtHelpViewer(const QtHelpViewer&) = delete;
    QtHelpViewer& operator=(const QtHelpViewer&) = delete;

    bool showContents(QWidget* owner, const QString& helpFile) override;
    bool runMacro(QWidget* owner, const QString& helpFile, const QString& macro) override;
    bool showTopic(QWidget* owner, const QString& helpFile, int context) override;
    bool showPopup(QWidget* owner, const QString& helpFile, int context) override;

    // MakeHelpBox(owner, text)->exec() unless replaced.
    void setReport(Report report);
    // QWhatsThis::showText unless replaced; it closes on a click or a key.
    void setPopup(Popup popup);

    // The help window, once a help file was opened; nullptr before.
    HelpWindow* window() const { return m_window.get(); }

private:
    bool open(QWidget* owner, const QString& helpFile);
    std::optional<QUrl> findTopic(QWidget* owner, const QString& id);
    bool showInWindow(QWidget* owner, const QString& helpFile, const QString& id);

    Report m_report;
    Popup m_popup;
    std::unique_ptr<QTemporaryDir> m_collectionDir;
    int m_collections = 0;
    // The file the engine shows, as it was when opened.
    QString m_helpFile;
    QDateTime m_helpFileModified;
    qint64 m_helpFileSize = -1;
    std::unique_ptr<QHelpEngine> m_engine;
    std::unique_ptr<HelpWindow> m_window;
};

} // namespace vortan::platform
