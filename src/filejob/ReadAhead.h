// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/posix/FileSystem.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <pthread.h>

namespace vortan {

// Reads a file ahead of the thread that uses its bytes: while that thread works on one piece, a
// reader thread reads the next one into the other of two buffers. The reader only reads; the
// thread that takes the pieces does everything else, so the two share nothing but the hand-over
// of the two buffers below.
//
// Piece i holds the file's bytes up to (i + 1) * pieceSize, from `start` for the first piece and
// from i * pieceSize for the others, so every piece but the last ends on a multiple of pieceSize.
class ReadAhead
{
public:
    struct Piece
    {
        std::uint8_t* bytes = nullptr;
        posix::IoResult read; // ended on the file's last piece; a failure or a stop ends the reading too
    };

    // `buffers`: two of at least `pieceSize` bytes each, which the reader fills in turn. `stop` says
    // whether a read that a signal interrupted gives up; the reader thread asks it.
    ReadAhead(posix::FileSystem& files, int fd, std::int64_t start, std::size_t pieceSize,
              std::array<std::uint8_t*, 2> buffers, std::function<bool()> stop);
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    // Tells the reader to stop, and waits until it has: no read goes on once this returns.
    ~ReadAhead();

    // Starts reading; false when no thread could be made (nothing was read then). Never throws:
    // where memory is short, even an exception may not be had.
    bool start();

    // The next piece, once read. Its bytes are the caller's until the next call, which hands its
    // buffer back to the reader. While it waits, `stop` is asked every few milliseconds: when it
    // says so, the piece is an interrupted one. Rethrows what a read threw. Not called again after
    // a piece that ended the reading (the end of the file, a failure, a stop).
    Piece next(const std::function<bool()>& stop);

private:
    enum class Slot
    {
        Free,  // the reader may fill it
        Read,  // holds the next piece, not taken yet
        Taken, // the caller works on its bytes
    };

    static void* runReader(void* self);
    void run();
    posix::IoResult readPiece(std::int64_t index, std::uint8_t* buffer);

    posix::FileSystem& m_files;
    const int m_fd;
    const std::int64_t m_start;
    const std::size_t m_pieceSize;
    const std::array<std::uint8_t*, 2> m_buffers;
    const std::function<bool()> m_stop;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex: piece i goes to buffer i % 2.
    std::array<Slot, 2> m_slots{Slot::Free, Slot::Free};
    std::array<posix::IoResult, 2> m_results;
    std::array<std::exception_ptr, 2> m_thrown; // what reading the piece threw
    std::int64_t m_nextToTake = 0;
    bool m_quit = false;
    std::atomic<bool> m_quitting{false}; // m_quit, for reads to check without the lock

    // Started last, once everything above is ready; joined by the destructor when started.
    pthread_t m_reader{};
    bool m_started = false;
};

} // namespace vortan
