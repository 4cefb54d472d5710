// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QListWidget>
#include <QString>
#include <stdexcept>

namespace vortan::platform {

// A directory that cannot be entered: gone, not ready, no permission.
class DirectoryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A directory on a file system that did not answer in time.
class FolderNotAnswering : public DirectoryError
{
public:
    using DirectoryError::DirectoryError;
};

// The directory list: the path from the volume's root down to the current directory, one entry
// per level, then the current directory's subdirectories, sorted. Opening an entry (double-click,
// Enter) enters that directory. Entering a directory makes it the process's current directory and
// reports a change (signal changed); entering the directory already shown does nothing. An entry
// that cannot be entered (vanished, no permission) is reported by the application's error box and
// leaves the list as it is. Folders are read on a thread of their own: one on a file system that
// does not answer within a time limit counts as one that cannot be entered.
class DirectoryListBox : public QListWidget
{
    Q_OBJECT

public:
    // Shows the levels of the process's current directory, but reads none of its subdirectories
    // until told which directory to show (startAt, setDirectory): a window sets it at once.
    explicit DirectoryListBox(QWidget* parent = nullptr);

    QString directory() const { return m_directory; } // absolute, no trailing "/" except "/"
    QString drive() const { return m_drive; }         // root path of the volume shown

    // Starts over on `path` and the volume holding it, as the constructor does on the current
    // directory. Throws DirectoryError, changing nothing, when `path` cannot be entered.
    void startAt(const QString& path);
    // Enters the directory last used on volume `root` (its root the first time).
    // Throws DirectoryError, changing nothing, when it cannot be entered.
    void setDrive(const QString& root);
    // Throws DirectoryError, changing nothing, when `path` cannot be entered.
    void setDirectory(const QString& path);

    // Looks up the folders' icons held until now (see PaneIcons.h).
    void showIcons();

signals:
    void changed();

private:
    void openEntry(QListWidgetItem* item);
    void fill();

    QString m_drive;
    QString m_directory;
    QStringList m_subdirectories; // of m_directory, as last read
    bool m_read = false;          // whether m_subdirectories were read for m_directory
    int m_openRows = 0;           // the levels of m_directory's path, above its subdirectories
    QHash<QString, QString> m_lastDirectoryOnDrive;
};

} // namespace vortan::platform
