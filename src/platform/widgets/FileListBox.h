// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DirectoryListBox.h"

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

namespace vortan::platform {

// The file list: the ordinary files of one directory matching "*.*" (every name), hidden files
// left out, with the desktop's file icons, sorted; single selection. Showing a directory leaves no
// file selected and reports a change; so does a selection moving to another file. A new list names
// the current directory but shows nothing until it is told what to show.
//
// Reading a folder happens on a thread of its own (FolderListing.h): setDirectory and reread return
// at once, and the list changes once the folder has answered; a later request (or showFiles)
// replaces one still pending, whose `done` is told so. Keys typed at the list before it shows what was asked for are
// kept and given to it then, in order; a list still filling takes in the rest of its files before it answers a key.
class FileListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit FileListBox(QWidget* parent = nullptr);

    QString directory() const { return m_directory; }
    // Full name of the selected file (directory, "/" unless it ends with one, name); empty when none.
    QString fileName() const;
    // Whether a folder asked for has not answered yet, or nothing was shown yet.
    bool reading() const { return m_pending != 0 || !m_shown; }

    // Shows `files`, the files of `path` as read with its subdirectories: nothing is read again.
    void showFiles(const QString& path, const QStringList& files);
    // Reads `path`, makes it the process's current directory and shows it; `done`, when given, is
    // called once it is shown or refused (a refusal keeps the old entries), never within the call.
    void setDirectory(const QString& path, WhenEntered done = {});
    // Reads the same directory again.
    void reread(WhenEntered done = {});
    // A folder of many files is shown as the event loop turns; this adds the rest at once, for
    // whoever looks for a file by name.
    void finishFilling();

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void addUnlisted(qsizetype most);
    void giveHeldKeys();

    QString m_directory;
    int m_lastRow = -1;
    QStringList m_unlisted; // the directory's files, of which those before m_nextUnlisted are in
    qsizetype m_nextUnlisted = 0;
    QTimer m_filling;
    bool m_shown = false;
    std::uint64_t m_pending = 0; // the request waited for; 0 for none
    std::uint64_t m_lastRequest = 0;
    WhenEntered m_pendingDone;
    std::vector<std::unique_ptr<QKeyEvent>> m_heldKeys;
};

} // namespace vortan::platform
