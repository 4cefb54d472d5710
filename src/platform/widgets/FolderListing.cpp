// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderListing.h"

#include "DirectoryListBox.h"

#include <QCollator>
#include <QFile>
#include <algorithm>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vortan::platform {

namespace {

enum class Outcome
{
    Listed,
    Missing,
    Unreadable,
};

struct Reading
{
    Outcome outcome = Outcome::Listed;
    FolderListing listing;
};

// Sorts by collation keys, made once a name: comparing names with the collator itself costs a
// collation per comparison. Names that collate alike keep a fixed order.
void SortNames(QStringList& names, const QCollator& collator)
{
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(static_cast<std::size_t>(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.emplace_back(collator.sortKey(names[i].toLower()), i);
    std::sort(keys.begin(), keys.end(), [&names](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first);
        return order != 0 ? order < 0 : names[a.second] < names[b.second];
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(names[key.second]));
    names = std::move(sorted);
}

// The folder's entries by what they are; links are followed, special files, hidden entries
// and broken links left out. Most file systems tell what an entry is without a look at it.
Reading ReadFolder(const QString& path)
{
    Reading reading;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        reading.outcome = Outcome::Missing;
        return reading;
    }
    DIR* folder = ::opendir(encoded.constData());
    if (folder == nullptr) {
        reading.outcome = Outcome::Unreadable;
        return reading;
    }
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat target
            {
            };
            if (::fstatat(::dirfd(folder), entry->d_name, &target, 0) != 0)
                continue;
            type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            reading.listing.directories.push_back(QFile::decodeName(entry->d_name));
        else if (type == DT_REG)
            reading.listing.files.push_back(QFile::decodeName(entry->d_name));
    }
    ::closedir(folder);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    SortNames(reading.listing.directories, collator);
    SortNames(reading.listing.files, collator);
    return reading;
}

// What the reading thread and the window share; whoever lets go last frees it.
struct Handover
{
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Reading> reading;
};

// Starts reading `path` on a thread of its own; nothing when no thread can be had.
std::shared_ptr<Handover> Launch(const QString& path)
{
    auto handover = std::make_shared<Handover>();
    try {
        // Detached: a thread stuck in a file system that does not answer can be neither joined
        // nor stopped, and must not hold the window. It ends with the process at the latest.
        std::thread([handover, path] {
            Reading reading = ReadFolder(path);
            {
                const std::lock_guard<std::mutex> lock(handover->mutex);
                handover->reading = std::move(reading);
            }
            handover->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return handover;
}

// A reading started at start-up, for the first ListFolder of its folder; interface thread only.
QString g_startedPath;
std::shared_ptr<Handover> g_started;

Reading ReadWithin(const QString& path, std::chrono::milliseconds limit)
{
    std::shared_ptr<Handover> handover =
        path == g_startedPath ? std::exchange(g_started, nullptr) : std::shared_ptr<Handover>();
    g_startedPath.clear();
    if (!handover)
        handover = Launch(path);
    if (!handover)
        return ReadFolder(path); // no thread to be had: read here
    std::unique_lock<std::mutex> lock(handover->mutex);
    if (!handover->done.wait_for(lock, limit, [&handover] { return handover->reading.has_value(); }))
        throw FolderNotAnswering(QStringLiteral("Le dossier « %1 » ne répond pas").arg(path).toStdString());
    return std::move(*handover->reading);
}

thread_local SharedListings* g_shared = nullptr;

} // namespace

FolderListing ListFolder(const QString& path, std::chrono::milliseconds limit)
{
    if (path.isEmpty())
        throw DirectoryError(QStringLiteral("Le dossier « %1 » n'existe pas").arg(path).toStdString());
    if (const FolderListing* known = SharedListings::find(path))
        return *known;
    Reading reading = ReadWithin(path, limit);
    switch (reading.outcome) {
    case Outcome::Missing:
        throw DirectoryError(QStringLiteral("Le dossier « %1 » n'existe pas").arg(path).toStdString());
    case Outcome::Unreadable:
        throw DirectoryError(QStringLiteral("Le dossier « %1 » ne peut pas être lu").arg(path).toStdString());
    case Outcome::Listed:
        break;
    }
    SharedListings::keep(path, reading.listing);
    return std::move(reading.listing);
}

void StartReading(const QString& path)
{
    g_started = Launch(path);
    g_startedPath = g_started ? path : QString();
}

SharedListings::SharedListings() : m_outer(g_shared)
{
    g_shared = this;
}

SharedListings::~SharedListings()
{
    g_shared = m_outer;
}

const FolderListing* SharedListings::find(const QString& path)
{
    if (g_shared == nullptr)
        return nullptr;
    const auto known = g_shared->m_listings.constFind(path);
    return known == g_shared->m_listings.constEnd() ? nullptr : &*known;
}

void SharedListings::keep(const QString& path, const FolderListing& listing)
{
    if (g_shared != nullptr)
        g_shared->m_listings.insert(path, listing);
}

} // namespace vortan::platform
