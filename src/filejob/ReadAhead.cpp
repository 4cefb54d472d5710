// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadAhead.h"

#include <chrono>
#include <csignal>
#include <utility>

namespace vortan {

namespace {

// How often a wait for the next piece asks whether to stop.
constexpr std::chrono::milliseconds StopCheckInterval{5};

// 262,144 bytes. The piece buffers come from the caller, so their size does not count against this
// stack.
constexpr std::size_t ReaderStackBytes = 256 * 1024;

} // namespace

// Only stores its arguments: no thread exists until start(), which can report failure by its
// result. The buffers stay the caller's and must outlive the reader.
ReadAhead::ReadAhead(posix::FileSystem& files, int fd, std::int64_t start, std::size_t pieceSize,
                     std::array<std::uint8_t*, 2> buffers, std::function<bool()> stop)
    : m_files(files), m_fd(fd), m_start(start), m_pieceSize(pieceSize), m_buffers(buffers), m_stop(std::move(stop))
{
}

ReadAhead::~ReadAhead()
{
    {
        // Set under the lock so that the reader cannot test m_quit, miss the change and then sleep
        // through the notification. m_quit ends a wait for a free slot, m_quitting a read in
        // progress.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_quitting = true;
    }
    m_changed.notify_all();
    if (m_started) {
        ::pthread_join(m_reader, nullptr);
    }
}

bool ReadAhead::start()
{
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        return false;
    }
    // The reader's calls go a few frames deep: a small stack does, and starts where memory is tight.
    ::pthread_attr_setstacksize(&attributes, ReaderStackBytes);
    // Signals go to the thread that started the reading, whose calls a stop must interrupt: the
    // reader starts with them all blocked.
    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    // A new thread inherits its creator's signal mask, so the mask is set before this call and
    // restored after it, whether or not the call succeeds.
    m_started = ::pthread_create(&m_reader, &attributes, &ReadAhead::runReader, this) == 0;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::pthread_attr_destroy(&attributes);
    return m_started;
}

void* ReadAhead::runReader(void* self)
{
    static_cast<ReadAhead*>(self)->run();
    return nullptr;
}

ReadAhead::Piece ReadAhead::next(const std::function<bool()>& stop)
{
    const std::size_t slot = static_cast<std::size_t>(m_nextToTake % 2);
    std::unique_lock<std::mutex> lock(m_mutex);
    // Pieces 0, 1, 2 use slots 0, 1, 0. Asking for piece 2 therefore frees slot 1, where the
    // reader can put piece 3. On the first call nothing is taken yet.
    if (m_slots[1 - slot] == Slot::Taken) {
        m_slots[1 - slot] = Slot::Free;
        m_changed.notify_all();
    }
    while (!m_changed.wait_for(lock, StopCheckInterval, [&] { return m_slots[slot] == Slot::Read; })) {
        // `stop` is the caller's code: run unlocked, it cannot hold up the reader's hand-over.
        lock.unlock();
        const bool stopping = stop && stop();
        lock.lock();
        if (stopping) {
            Piece stopped;
            stopped.read.status = posix::IoStatus::Interrupted;
            return stopped;
        }
    }
    m_slots[slot] = Slot::Taken;
    ++m_nextToTake;
    // The exchange empties the slot, so the exception is held here no longer than its delivery.
    if (m_thrown[slot]) {
        std::rethrow_exception(std::exchange(m_thrown[slot], nullptr));
    }
    return {m_buffers[slot], m_results[slot]};
}

void ReadAhead::run()
{
    for (std::int64_t index = 0;; ++index) {
        const std::size_t slot = static_cast<std::size_t>(index % 2);
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_quit || m_slots[slot] == Slot::Free; });
            if (m_quit) {
                return;
            }
        }
        posix::IoResult result;
        std::exception_ptr thrown;
        // An exception leaving a thread's function would end the program, so it is kept for next()
        // to rethrow.
        try {
            result = readPiece(index, m_buffers[slot]);
        } catch (...) {
            thrown = std::current_exception();
        }
        const bool last = thrown || result.status != posix::IoStatus::Done || result.ended;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // Result and exception are stored before the slot turns Read, all under one lock, so
            // next() never sees half a hand-over.
            m_results[slot] = result;
            m_thrown[slot] = thrown;
            m_slots[slot] = Slot::Read;
        }
        m_changed.notify_all();
        if (last) {
            return;
        }
    }
}

// With a start of 10 and pieces of 4096, piece 0 reads 4086 bytes from 10, and piece 1 reads 4096
// from 4096. The start must not exceed the piece size, or the first length would be negative
// before its cast.
posix::IoResult ReadAhead::readPiece(std::int64_t index, std::uint8_t* buffer)
{
    const auto pieceSize = static_cast<std::int64_t>(m_pieceSize);
    const std::int64_t from = index == 0 ? m_start : index * pieceSize;
    const std::int64_t to = (index + 1) * pieceSize;
    return posix::ReadFullAt(m_files, m_fd, buffer, static_cast<std::size_t>(to - from), from,
                             [this] { return m_quitting.load() || (m_stop && m_stop()); });
}

} // namespace vortan
