// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/posix/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vortan::cli {

// Waits until `fd` is ready for `events` (POLLIN or POLLOUT) or a stopping signal has arrived;
// false for the latter. Errors on `fd` count as ready: the next call on it reports them.
bool WaitUnlessStopped(int fd, short events);

// Writes all of `text`, going on through signals: messages must get out even while stopping.
bool WriteText(int fd, std::string_view text);

struct ReadResult
{
    enum class Status
    {
        Done,
        Stopped, // a stopping signal arrived
        Failed,  // `error` holds errno
    };
    Status status = Status::Done;
    std::string bytes;
    bool truncated = false; // the input goes on past the limit
    int error = 0;
};

// Reads to the end of the input, keeping at most `limit` bytes.
ReadResult ReadUpTo(int fd, std::size_t limit);

// The real file system, except that a read or write that would block gives up with EINTR once a
// stopping signal has arrived, even one that came just before the call.
class StoppableFileSystem : public posix::FileSystem
{
public:
    posix::Opened openForReading(const std::string& path) override;
    posix::TemporaryFile createTemporary(const std::string& destination) override;
    long readSome(int fd, void* buffer, std::size_t size) override;
    long writeSome(int fd, const void* buffer, std::size_t size) override;
    long readSomeAt(int fd, void* buffer, std::size_t size, std::int64_t at) override;
    long writeSomeAt(int fd, const void* buffer, std::size_t size, std::int64_t at) override;
    posix::Status close(int fd) override;

private:
    // Whether a read or write on `fd` may wait for long: it may unless `fd` is a regular file
    // opened here. Regular files need no wait for readiness, which saves a call per read and write.
    bool mayBlock(int fd) const;
    // False, with errno EINTR, once a stopping signal has come; waits for readiness where needed.
    bool goOn(int fd, short events) const;
    void rememberIfRegular(int fd);

    std::vector<int> m_regularFiles;
};

} // namespace vortan::cli
