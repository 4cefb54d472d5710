// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace vortan::platform {

// What the panes show of a folder: its visible subfolders and its visible ordinary files (links
// to either count as what they lead to), each sorted as the lists sort, case ignored, in the
// user's language order.
struct FolderListing
{
    QStringList directories;
    QStringList files;
};

// Folder entries' names (as the file system gives them) decoded and sorted as the lists sort them:
// case ignored, in French order, names alike in that order by their characters.
QStringList SortedNames(const QList<QByteArray>& names);
// The same order, made the slow and simple way: a collation key per name. For tests.
QStringList SortedNamesByKeys(const QList<QByteArray>& names);
// Whether names of printable ASCII alone are sorted character by character, without keys (the
// collator orders them so). For tests.
bool SortsAsciiByCharacter();

// How long the window waits for a folder before it says the folder does not answer.
constexpr std::chrono::milliseconds FolderTimeLimit{2000};
// How many readings may be stuck past their time limit at once; past that, a folder not yet being
// read is said not to answer at once, and no further thread is started for it.
constexpr int MostStuckReadings = 4;

// An open folder, for entering it without looking its path up again.
class OpenFolder
{
public:
    explicit OpenFolder(int fd) : m_fd(fd) {}
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// How a folder answered a reading.
struct FolderAnswer
{
    enum class Outcome
    {
        Listed,
        Missing,
        Unreadable,
        NotAnswering,
    };
    QString path;
    Outcome outcome = Outcome::Listed;
    FolderListing listing;                    // when Listed
    std::shared_ptr<const OpenFolder> folder; // when Listed
    // Why the folder cannot be shown, in French; empty when Listed.
    QString failure() const;
};

// Reads `path` (absolute) on a thread of its own and gives the answer to `answer` on the interface
// thread, through its event loop, never within this call: the window never waits for a file system.
// A folder that has not answered within `limit` is answered NotAnswering; its reading goes on.
// One reading per folder at a time, begun at the next turn of the event loop: the requests made
// until then share it, and each of them sees the folder as it is after the request. Those made
// later, while it is under way, share one more reading begun when it ends; with a stuck reading,
// they wait for it and are answered NotAnswering in time.
// Nothing is answered once `context` is gone. Interface thread only.
void ReadFolderLater(const QString& path, const QObject* context, std::function<void(const FolderAnswer&)> answer,
                     std::chrono::milliseconds limit = FolderTimeLimit);

// How many folders are being read now, and how many of those are past their time limit. For tests.
int FoldersBeingRead();
int StuckReadings();

} // namespace vortan::platform
