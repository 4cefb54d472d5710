// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Io.h"

#include "Signals.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vortan::cli {

// True means that the caller should go ahead with its read or write, not that it will succeed.
// When poll itself fails the answer is also true, so that the call that follows meets the error
// and reports it.
bool WaitUnlessStopped(int fd, short events)
{
    for (;;) {
        if (StopSignal() != 0) {
            return false;
        }
        // The wait has no time limit, so a stop that came just after the test above could go
        // unnoticed if only fd were watched; the notifier ends the wait. Without a notifier, a
        // signal that interrupts poll leads back to the test.
        pollfd watched[2] = {{fd, events, 0}, {StopNotifier(), POLLIN, 0}};
        const nfds_t count = StopNotifier() >= 0 ? 2 : 1;
        const int ready = ::poll(watched, count, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return true;
        }
        // Looked at before fd: when both are ready, the stop wins.
        if (count == 2 && watched[1].revents != 0) {
            return false;
        }
        if (watched[0].revents != 0) {
            return true;
        }
    }
}

// A write may take only part of the text: if 4 of 10 bytes go, the loop continues with the other
// 6. Stops are not looked at, so a message can still be written after one.
bool WriteText(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

ReadResult ReadUpTo(int fd, std::size_t limit)
{
    ReadResult result;
    char buffer[4096];
    for (;;) {
        if (!WaitUnlessStopped(fd, POLLIN)) {
            result.status = ReadResult::Status::Stopped;
            return result;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.status = ReadResult::Status::Failed;
            result.error = errno;
            return result;
        }
        if (got == 0) {
            return result;
        }
        // One byte past the limit is what sets `truncated`. With a limit of 10, ten bytes followed
        // by the end of input are a complete result; an eleventh is dropped and reported.
        const std::size_t room = limit - result.bytes.size();
        if (static_cast<std::size_t>(got) > room) {
            result.bytes.append(buffer, room);
            result.truncated = true;
            return result;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

posix::Opened StoppableFileSystem::openForReading(const std::string& path)
{
    const posix::Opened opened = FileSystem::openForReading(path);
    rememberIfRegular(opened.fd);
    return opened;
}

posix::TemporaryFile StoppableFileSystem::createTemporary(const std::string& destination)
{
    posix::TemporaryFile file = FileSystem::createTemporary(destination);
    rememberIfRegular(file.fd);
    return file;
}

long StoppableFileSystem::readSome(int fd, void* buffer, std::size_t size)
{
    return goOn(fd, POLLIN) ? FileSystem::readSome(fd, buffer, size) : -1;
}

long StoppableFileSystem::writeSome(int fd, const void* buffer, std::size_t size)
{
    return goOn(fd, POLLOUT) ? FileSystem::writeSome(fd, buffer, size) : -1;
}

long StoppableFileSystem::readSomeAt(int fd, void* buffer, std::size_t size, std::int64_t at)
{
    return goOn(fd, POLLIN) ? FileSystem::readSomeAt(fd, buffer, size, at) : -1;
}

long StoppableFileSystem::writeSomeAt(int fd, const void* buffer, std::size_t size, std::int64_t at)
{
    return goOn(fd, POLLOUT) ? FileSystem::writeSomeAt(fd, buffer, size, at) : -1;
}

bool StoppableFileSystem::goOn(int fd, short events) const
{
    // Only descriptors that may block pay for a poll. A regular file is always ready for poll, so
    // looking at the stop signal is enough. EINTR with the callers' -1 makes a stop look like an
    // interrupted system call.
    if (mayBlock(fd) ? !WaitUnlessStopped(fd, events) : StopSignal() != 0) {
        errno = EINTR;
        return false;
    }
    return true;
}

posix::Status StoppableFileSystem::close(int fd)
{
    // Forgotten before closing, because the system reuses descriptor numbers: a pipe given this
    // number later would pass for a regular file, and a stop would not end a wait on it.
    m_regularFiles.erase(std::remove(m_regularFiles.begin(), m_regularFiles.end(), fd), m_regularFiles.end());
    return FileSystem::close(fd);
}

bool StoppableFileSystem::mayBlock(int fd) const
{
    // A descriptor not opened through this class, such as standard input, is not in the list and
    // so counts as one that may block.
    return std::find(m_regularFiles.begin(), m_regularFiles.end(), fd) == m_regularFiles.end();
}

void StoppableFileSystem::rememberIfRegular(int fd)
{
    struct stat st
    {
    };
    // A failed open gives a negative descriptor, which is skipped. If fstat fails the file is not
    // listed, which costs a poll before each transfer but loses no stop.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        m_regularFiles.push_back(fd);
    }
}

} // namespace vortan::cli
