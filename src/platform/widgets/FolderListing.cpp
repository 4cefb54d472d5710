// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderListing.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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

using Outcome = FolderAnswer::Outcome;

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
    std::vector<std::uint32_t> order(names.spans.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int byRank = view(ranked, a).compare(view(ranked, b));
        return byRank != 0 ? byRank < 0 : view(names.bytes, a) < view(names.bytes, b);
    });
    QStringList sorted;
    sorted.reserve(static_cast<qsizetype>(order.size()));
    for (const std::uint32_t index : order)
        sorted.push_back(QString::fromLatin1(names.bytes.data() + names.spans[index].first,
                                             static_cast<qsizetype>(names.spans[index].second)));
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
FolderAnswer ReadFolder(const QString& path)
{
    FolderAnswer answer;
    answer.path = path;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        answer.outcome = Outcome::Missing;
        return answer;
    }
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        answer.outcome = Outcome::Unreadable;
        return answer;
    }
    auto folder = std::make_shared<OpenFolder>(fd);
    const int listed = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (entries == nullptr) {
        if (listed >= 0)
            ::close(listed);
        answer.outcome = Outcome::Unreadable;
        return answer;
    }
    Names directories;
    Names files;
    while (const dirent* entry = ::readdir(entries)) {
        if (entry->d_name[0] == '.')
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat target
            {
            };
            if (::fstatat(fd, entry->d_name, &target, 0) != 0)
                continue;
            type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            directories.add(entry->d_name);
        else if (type == DT_REG)
            files.add(entry->d_name);
    }
    ::closedir(entries);
    answer.listing.directories = Sorted(directories);
    answer.listing.files = Sorted(files);
    answer.folder = std::move(folder);
    return answer;
}

// Who waits for a reading: called once, on the interface thread.
struct Waiter
{
    QPointer<const QObject> context;
    std::function<void(const FolderAnswer&)> answer;
    std::uint64_t id = 0;
};

// One folder being read. The reading thread hands its answer to the interface thread through
// `post`, which holds the receiver while it lives.
struct Reading
{
    std::vector<Waiter> waiters;
    // Asked once the reading was under way: the folder may have changed since it began, so they
    // are answered by one more reading, begun when this one ends.
    std::vector<Waiter> later;
    bool joinable = true; // until the event loop turns after the reading began
    bool stuck = false;   // past a waiter's time limit, still reading
};

class Readings;

// What reading threads may still reach once the program is ending: the receiver of their answers,
// cleared when it goes.
struct Mailbox
{
    std::mutex mutex;
    Readings* receiver = nullptr;
};

class Readings : public QObject
{
public:
    Readings() : m_mailbox(std::make_shared<Mailbox>()) { m_mailbox->receiver = this; }
    ~Readings() override
    {
        const std::lock_guard<std::mutex> lock(m_mailbox->mutex);
        m_mailbox->receiver = nullptr;
    }

    void request(const QString& path, const QObject* context, std::function<void(const FolderAnswer&)> answer,
                 std::chrono::milliseconds limit)
    {
        const std::uint64_t id = ++m_lastId;
        auto reading = m_readings.find(path);
        if (reading == m_readings.end()) {
            if (m_stuck >= MostStuckReadings) {
                answerLater(path, Outcome::NotAnswering, context, std::move(answer));
                return;
            }
            start(path);
            reading = m_readings.find(path);
        }
        Reading& shared = reading->second;
        (shared.joinable ? shared.waiters : shared.later).push_back(Waiter{context, std::move(answer), id});
        QTimer::singleShot(limit, Qt::PreciseTimer, this, [this, path, id] { giveUp(path, id); });
    }

    int reading() const { return static_cast<int>(m_readings.size()); }
    int stuck() const { return m_stuck; }

private:
    // Detached: a thread stuck in a file system that does not answer can be neither joined nor
    // stopped, and must not hold the window. It ends with the process at the latest.
    bool launch(const QString& path)
    {
        try {
            std::thread([mailbox = m_mailbox, path] {
                auto answer = std::make_shared<FolderAnswer>(ReadFolder(path));
                const std::lock_guard<std::mutex> lock(mailbox->mutex);
                if (mailbox->receiver != nullptr)
                    QMetaObject::invokeMethod(
                        mailbox->receiver, [receiver = mailbox->receiver, answer] { receiver->deliver(*answer); },
                        Qt::QueuedConnection);
            }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    void answerLater(const QString& path, Outcome outcome, const QObject* context,
                     std::function<void(const FolderAnswer&)> answer)
    {
        FolderAnswer given;
        given.path = path;
        given.outcome = outcome;
        QMetaObject::invokeMethod(
            this,
            [context = QPointer<const QObject>(context), answer = std::move(answer), given] {
                if (context)
                    answer(given);
            },
            Qt::QueuedConnection);
    }

    // A reading of `path`, begun at the next turn of the event loop: it answers the requests made
    // until then, and so begins after each of them.
    void start(const QString& path)
    {
        m_readings.emplace(path, Reading{});
        QTimer::singleShot(0, this, [this, path] {
            const auto reading = m_readings.find(path);
            if (reading == m_readings.end())
                return;
            reading->second.joinable = false;
            if (launch(path))
                return;
            // No thread to be had: said not to answer, as a folder past the cap is.
            const Reading refused = std::move(reading->second);
            m_readings.erase(reading);
            for (const std::vector<Waiter>* waiters : {&refused.waiters, &refused.later})
                for (const Waiter& waiter : *waiters)
                    answerLater(path, Outcome::NotAnswering, waiter.context, waiter.answer);
        });
    }

    void deliver(const FolderAnswer& answer)
    {
        const auto reading = m_readings.find(answer.path);
        if (reading == m_readings.end())
            return;
        const Reading done = std::move(reading->second);
        m_readings.erase(reading);
        if (done.stuck)
            --m_stuck;
        if (!done.later.empty()) {
            start(answer.path);
            m_readings.find(answer.path)->second.waiters = done.later;
        }
        for (const Waiter& waiter : done.waiters)
            if (waiter.context)
                waiter.answer(answer);
    }

    void giveUp(const QString& path, std::uint64_t id)
    {
        const auto reading = m_readings.find(path);
        if (reading == m_readings.end())
            return;
        const auto byId = [id](const Waiter& each) { return each.id == id; };
        std::vector<Waiter>* waiters = &reading->second.waiters;
        auto waiter = std::find_if(waiters->begin(), waiters->end(), byId);
        if (waiter == waiters->end()) {
            waiters = &reading->second.later;
            waiter = std::find_if(waiters->begin(), waiters->end(), byId);
            if (waiter == waiters->end())
                return;
        }
        const Waiter late = std::move(*waiter);
        waiters->erase(waiter);
        if (!std::exchange(reading->second.stuck, true))
            ++m_stuck;
        FolderAnswer given;
        given.path = path;
        given.outcome = Outcome::NotAnswering;
        if (late.context)
            late.answer(given);
    }

    std::shared_ptr<Mailbox> m_mailbox;
    std::map<QString, Reading> m_readings;
    std::uint64_t m_lastId = 0;
    int m_stuck = 0;
};

// Made with the first request and gone with the application: no answer reaches a window after.
Readings& TheReadings()
{
    static Readings* readings = nullptr;
    if (readings == nullptr) {
        readings = new Readings;
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] {
            delete readings;
            readings = nullptr;
        });
    }
    return *readings;
}

} // namespace

OpenFolder::~OpenFolder()
{
    ::close(m_fd);
}

QString FolderAnswer::failure() const
{
    switch (outcome) {
    case Outcome::Listed:
        return {};
    case Outcome::Missing:
        return QStringLiteral("Le dossier « %1 » n'existe pas").arg(path);
    case Outcome::Unreadable:
        return QStringLiteral("Le dossier « %1 » ne peut pas être lu").arg(path);
    case Outcome::NotAnswering:
        break;
    }
    return QStringLiteral("Le dossier « %1 » ne répond pas").arg(path);
}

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

void ReadFolderLater(const QString& path, const QObject* context, std::function<void(const FolderAnswer&)> answer,
                     std::chrono::milliseconds limit)
{
    TheReadings().request(path, context, std::move(answer), limit);
}

int FoldersBeingRead()
{
    return TheReadings().reading();
}

int StuckReadings()
{
    return TheReadings().stuck();
}

} // namespace vortan::platform
