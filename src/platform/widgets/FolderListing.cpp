// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderListing.h"

#include "DirectoryListBox.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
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

// A folder's names of one kind as read, undecoded, one after the other.
struct Names
{
    std::string bytes;
    std::vector<std::pair<std::size_t, std::size_t>> spans; // start and length in `bytes`
    bool printableAscii = true;                             // every byte from ' ' to '~'

    void add(const char* name)
    {
        const std::size_t start = bytes.size();
        bytes += name;
        for (std::size_t i = start; i < bytes.size(); ++i)
            printableAscii = printableAscii && bytes[i] >= ' ' && bytes[i] <= '~';
        spans.emplace_back(start, bytes.size() - start);
    }
};

QCollator ListCollator()
{
    // The program speaks French: its lists sort as French does, whatever the session's language,
    // and the same before and after the application sets its language at start-up.
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Sorts by collation keys, made once a name: comparing names with the collator itself costs a
// collation per comparison. Names that collate alike keep a fixed order.
QStringList SortByKeys(const Names& names, const QCollator& collator)
{
    QStringList decoded;
    decoded.reserve(static_cast<qsizetype>(names.spans.size()));
    for (const auto& [start, length] : names.spans)
        decoded.push_back(QFile::decodeName(QByteArray(names.bytes.data() + start, static_cast<qsizetype>(length))));
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(names.spans.size());
    for (qsizetype i = 0; i < decoded.size(); ++i)
        keys.emplace_back(collator.sortKey(decoded[i].toLower()), i);
    std::sort(keys.begin(), keys.end(), [&decoded](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first);
        return order != 0 ? order < 0 : decoded[a.second] < decoded[b.second];
    });
    QStringList sorted;
    sorted.reserve(decoded.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(decoded[key.second]));
    return sorted;
}

// Where each printable ASCII character stands in the collator's order, case ignored (from 1);
// all 0 when the collator does not order names of these characters one character after the
// other, as with contractions or ignored punctuation.
std::array<unsigned char, 128> AsciiRanks(const QCollator& collator)
{
    std::vector<char> characters;
    for (char c = ' '; c <= '~'; ++c)
        if (!(c >= 'A' && c <= 'Z'))
            characters.push_back(c);
    const auto text = [](char c) { return QString(QLatin1Char(c)); };
    std::sort(characters.begin(), characters.end(),
              [&](char a, char b) { return collator.compare(text(a), text(b)) < 0; });
    std::array<unsigned char, 128> ranks{};
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (i > 0 && collator.compare(text(characters[i - 1]), text(characters[i])) >= 0)
            return {}; // two characters alike
        ranks[static_cast<unsigned char>(characters[i])] = static_cast<unsigned char>(i + 1);
    }
    for (char c = 'A'; c <= 'Z'; ++c)
        ranks[static_cast<unsigned char>(c)] = ranks[static_cast<unsigned char>(c - 'A' + 'a')];
    // Pairs that one character after the other would order otherwise than a collator that ignores
    // punctuation or spaces, or joins letters.
    static const std::pair<const char*, const char*> samples[] = {
        {"a-b", "ab"}, {"a b", "ab"}, {"a.b", "a_b"}, {"a1", "a-1"}, {"ch", "cz"}, {"ll", "lz"}, {"ab", "abc"},
    };
    for (const auto& [first, second] : samples) {
        const int byRank = std::lexicographical_compare(
                               first, first + std::strlen(first), second, second + std::strlen(second),
                               [&ranks](char a, char b) {
                                   return ranks[static_cast<unsigned char>(a)] < ranks[static_cast<unsigned char>(b)];
                               })
                               ? -1
                               : 1;
        const int byCollator = collator.compare(QLatin1String(first), QLatin1String(second));
        if (byCollator == 0 || (byCollator < 0) != (byRank < 0))
            return {};
    }
    return ranks;
}

// The same order as SortByKeys for names of printable ASCII alone, character by character in
// the collator's order of characters: no key to make, nothing to decode before the end.
QStringList SortAscii(const Names& names, const std::array<unsigned char, 128>& ranks)
{
    std::string ranked = names.bytes;
    for (char& c : ranked)
        c = static_cast<char>(ranks[static_cast<unsigned char>(c)]);
    const auto view = [&names](const std::string& bytes, std::uint32_t i) {
        return std::string_view(bytes.data() + names.spans[i].first, names.spans[i].second);
    };
    // Each name's first 16 ranks as two numbers, padded with 0, which no character has: most
    // comparisons end there, without a look at the names.
    struct Entry
    {
        std::uint64_t head;
        std::uint64_t next;
        std::uint32_t index;
    };
    std::vector<Entry> entries(names.spans.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string_view name = view(ranked, static_cast<std::uint32_t>(i));
        std::uint64_t parts[2] = {0, 0};
        for (std::size_t j = 0; j < 16 && j < name.size(); ++j)
            parts[j / 8] |= std::uint64_t{static_cast<unsigned char>(name[j])} << (56 - 8 * (j % 8));
        entries[i] = {parts[0], parts[1], static_cast<std::uint32_t>(i)};
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        const int byRank = view(ranked, a.index).compare(view(ranked, b.index));
        return byRank != 0 ? byRank < 0 : view(names.bytes, a.index) < view(names.bytes, b.index);
    });
    QStringList sorted;
    sorted.reserve(static_cast<qsizetype>(entries.size()));
    for (const Entry& entry : entries)
        sorted.push_back(QString::fromLatin1(names.bytes.data() + names.spans[entry.index].first,
                                             static_cast<qsizetype>(names.spans[entry.index].second)));
    return sorted;
}

QStringList Sorted(const Names& names)
{
    if (names.printableAscii) {
        static const std::array<unsigned char, 128> ranks = AsciiRanks(ListCollator());
        if (ranks['a'] != 0)
            return SortAscii(names, ranks);
    }
    return SortByKeys(names, ListCollator());
}

Names NamesOf(const QList<QByteArray>& encoded)
{
    Names names;
    for (const QByteArray& name : encoded)
        names.add(name.constData());
    return names;
}

// The folder's entries by what they are; links are followed, special files, hidden entries
// and broken links left out. Most file systems tell what an entry is without a look at it.
// `pause`, when given, is called once the first `pauseAfter` entries are read.
Reading ReadFolder(const QString& path, const std::function<void()>& pause = {}, std::size_t pauseAfter = 0)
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
    Names directories;
    Names files;
    std::size_t entries = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (pause && ++entries == pauseAfter)
            pause();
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
            directories.add(entry->d_name);
        else if (type == DT_REG)
            files.add(entry->d_name);
    }
    ::closedir(folder);
    reading.listing.directories = Sorted(directories);
    reading.listing.files = Sorted(files);
    return reading;
}

// What the reading thread and the window share; whoever lets go last frees it.
struct Handover
{
    std::mutex mutex;
    std::condition_variable done; // the reading has ended, or may go on
    std::optional<Reading> reading;
    bool held = false; // a long reading waits, past its first entries, until this is lifted

    void lift()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            held = false;
        }
        done.notify_all();
    }
};

// How many entries of the start folder are read before the window shows: a usual folder whole,
// so that the window shows it from its first paint, in a few milliseconds at most.
constexpr std::size_t StartBurst = 4096;
// How long the rest of a longer start folder waits at most for the window to have painted.
constexpr std::chrono::seconds MostHeld{1};

// Starts reading `path` on a thread of its own; nothing when no thread can be had. A `held`
// reading waits, past its first StartBurst entries, until the handover is lifted (or MostHeld has
// passed).
std::shared_ptr<Handover> Launch(const QString& path, bool held = false)
{
    auto handover = std::make_shared<Handover>();
    handover->held = held;
    try {
        // Detached: a thread stuck in a file system that does not answer can be neither joined
        // nor stopped, and must not hold the window. It ends with the process at the latest.
        std::thread([handover, path] {
            // The window does not wait for the start folder's reading, but a folder of tens of
            // thousands of names read alongside would slow its making and drawing all the same,
            // even at a lower priority: the processor, the display server and the window manager
            // are busy then (measured on two cores). Past a usual folder's length, the reading
            // goes on once the window has painted.
            const auto wait = [&handover] {
                std::unique_lock<std::mutex> lock(handover->mutex);
                handover->done.wait_for(lock, MostHeld, [&handover] { return !handover->held; });
            };
            Reading reading = ReadFolder(path, wait, StartBurst); // a reading not held goes on at once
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
    if (handover)
        handover->lift(); // wanted now
    else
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

QStringList SortedNames(const QList<QByteArray>& names)
{
    return Sorted(NamesOf(names));
}

QStringList SortedNamesByKeys(const QList<QByteArray>& names)
{
    return SortByKeys(NamesOf(names), ListCollator());
}

bool SortsAsciiByCharacter()
{
    return AsciiRanks(ListCollator())['a'] != 0;
}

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
    g_started = Launch(path, true);
    g_startedPath = g_started ? path : QString();
}

void LetStartReadingFinish()
{
    if (g_started)
        g_started->lift();
}

bool StillReading(const QString& path)
{
    if (!g_started || path != g_startedPath)
        return false;
    const std::lock_guard<std::mutex> lock(g_started->mutex);
    return !g_started->reading.has_value();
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
