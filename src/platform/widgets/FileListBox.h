// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace vortan::platform {

// The file list: the ordinary files of one directory matching "*.*" (every name), hidden files
// left out, with the desktop's file icons, sorted; single selection. Reading the directory makes
// it the process's current directory, leaves no file selected and reports a change; so does a
// selection moving to another file. A new list names the current directory but shows nothing
// until setDirectory or reread.
class FileListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit FileListBox(QWidget* parent = nullptr);

    QString directory() const { return m_directory; }
    // Full name of the selected file (directory, "/" unless it ends with one, name); empty when none.
    QString fileName() const;

    // Shows `path` (reading it). Throws DirectoryError (DirectoryListBox.h), keeping the old
    // entries, when it cannot be read.
    void setDirectory(const QString& path);
    // Reads the same directory again.
    void reread();
    // A folder of many files is shown as the event loop turns; this adds the rest at once, for
    // whoever looks for a file by name.
    void finishFilling();

signals:
    void changed();

private:
    void addUnlisted(qsizetype most);

    QString m_directory;
    int m_lastRow = -1;
    QStringList m_unlisted; // the directory's files, of which those before m_nextUnlisted are in
    qsizetype m_nextUnlisted = 0;
    QTimer m_filling;
};

} // namespace vortan::platform
