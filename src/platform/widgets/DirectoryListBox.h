// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FolderListing.h"

#include <QHash>
#include <QKeyEvent>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vortan::platform {

// What became of a request to show a folder: done, or refused with the French reason.
struct Entered
{
    QString failure;           // empty when the folder is shown
    bool notAnswering = false; // refused because it did not answer in time
    bool replaced = false;     // given up for a later request, which decides what the list shows
    bool ok() const { return failure.isEmpty() && !replaced; }
};
using WhenEntered = std::function<void(const Entered&)>;

// The directory list: the path from the volume's root down to the current directory, one entry
// per level, then the current directory's subdirectories, sorted. Opening an entry (double-click,
// Enter, the accessible "Ouvrir") enters that directory. Entering a directory makes it the
// process's current directory and reports a change (signal changed); entering the directory
// already shown does nothing. An entry that cannot be entered (vanished, no permission, no answer
// in time) is reported by the application's error box and leaves the list as it is.
//
// Folders are read on threads of their own (FolderListing.h): every request returns at once and
// the list changes once the folder has answered. A request made while another is pending replaces
// it; the replaced one changes nothing, and its `done` is told so. Keys typed at the list meanwhile
// are kept and given to it, in order, once it shows the folder asked for.
class DirectoryListBox : public QListWidget
{
    Q_OBJECT

public:
    // Shows the levels of the process's current directory, but reads none of its subdirectories
    // until told which directory to show (startAt, setDirectory): a window sets it at once.
    explicit DirectoryListBox(QWidget* parent = nullptr);

    QString directory() const { return m_directory; } // absolute, no trailing "/" except "/"
    QString drive() const { return m_drive; }         // root path of the volume shown
    // The ordinary files of directory(), read with its subdirectories.
    const QStringList& files() const { return m_files; }
    // Whether a folder asked for has not answered yet.
    bool reading() const { return m_pending != 0; }

    // Each of these calls `done`, when given, on the interface thread once the folder asked for is
    // shown or refused, and never within the call. A refused request changes nothing.
    // Starts over on `path` and the volume holding it, as the constructor does on the current
    // directory.
    void startAt(const QString& path, WhenEntered done = {});
    // Starts over on what `other` shows, without reading anything.
    void startAs(const DirectoryListBox& other);
    // Enters the directory last used on volume `root` (its root the first time).
    void setDrive(const QString& root, WhenEntered done = {});
    // Enters `path`; without `done`, a refusal is reported in the application's error box.
    void setDirectory(const QString& path, WhenEntered done = {});

    // Looks up the folders' icons held until now (see PaneIcons.h).
    void showIcons();

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    enum class Request
    {
        Start,
        Drive,
        Directory,
    };
    void request(Request kind, const QString& target, const QString& drive, WhenEntered done);
    void finishAtOnce(WhenEntered done);
    void enter(Request kind, const QString& target, const QString& drive, const FolderAnswer& answer);
    void openEntry(QListWidgetItem* item);
    void fill();
    void giveHeldKeys();

    QString m_drive;
    QString m_directory;
    QStringList m_subdirectories; // of m_directory, as last read
    QStringList m_files;          // of m_directory, as last read
    bool m_read = false;          // whether m_subdirectories were read for m_directory
    int m_openRows = 0;           // the levels of m_directory's path, above its subdirectories
    QHash<QString, QString> m_lastDirectoryOnDrive;
    std::uint64_t m_pending = 0; // the request waited for; 0 for none
    std::uint64_t m_lastRequest = 0;
    WhenEntered m_pendingDone;
    QString m_pendingTarget; // the directory and drive the request waited for shows
    QString m_pendingDrive;
    std::vector<std::unique_ptr<QKeyEvent>> m_heldKeys;
};

} // namespace vortan::platform
