// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>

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

// Reads `path` (absolute) on a thread of its own and waits at most `limit` for it, so that a file
// system that stops answering cannot freeze the window: the reading goes on alone, and its
// result is dropped. Throws DirectoryError when the folder does not exist or cannot be read, and
// FolderNotAnswering when it does not answer in time.
FolderListing ListFolder(const QString& path, std::chrono::milliseconds limit = FolderTimeLimit);

// Starts reading `path` (absolute) now, for the next ListFolder of it to take: the program's start
// folder is read while the main window is being made. Past its first few thousand entries, the
// reading goes on only once LetStartReadingFinish or ListFolder of it is called (or a second has
// passed). Interface thread only.
void StartReading(const QString& path);

// Lets the reading StartReading began read on past its first entries: the window has painted.
// Interface thread only.
void LetStartReadingFinish();

// Whether the reading of `path` that StartReading began is still under way; false when none was
// begun for it, or when ListFolder has taken it. Interface thread only; never waits.
bool StillReading(const QString& path);

// While one lives, on the interface thread, a folder is read only once: the panes that show it
// share what was read. For steps that show the same folder several times in a row, during which
// nothing can change it (start-up, showing the main window again).
class SharedListings
{
public:
    SharedListings();
    SharedListings(const SharedListings&) = delete;
    SharedListings& operator=(const SharedListings&) = delete;
    ~SharedListings();

    // What was read of `path` while this lives, or nullptr.
    static const FolderListing* find(const QString& path);
    static void keep(const QString& path, const FolderListing& listing);

private:
    QHash<QString, FolderListing> m_listings;
    SharedListings* m_outer;
};

} // namespace vortan::platform
