// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestFiles.h"

#include "filejob/Messages.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace vortan::test {

// The standard fixes the output of std::mt19937, so the same seed gives the same bytes on every
// platform. Each byte is the low 8 bits of one draw, so a shorter result is a prefix of a longer
// one made with the same seed.
Bytes PatternBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return bytes;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0) {
        // A file that cannot be examined gives the same 0 as a file whose mode is 0000.
        return 0;
    }
    // Drops the file type but keeps the setuid, setgid and sticky bits: 0100644 becomes 0644.
    return st.st_mode & 07777;
}

// Both questions draw from this one queue, so {true, false} says yes to whichever is asked first
// and no to the next.
bool ScriptedUi::nextAnswer()
{
    if (answers.empty()) {
        return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedUi::error(const std::string& text, const std::string& cause)
{
    events.push_back("error: " + text);
    // causes grows only here, so its nth entry belongs to the nth "error: " event, not to
    // events[n].
    causes.push_back(cause);
}

bool ScriptedUi::askReplaceDestination()
{
    events.push_back("yes/no: " + std::string(messages::ReplaceDestination));
    return nextAnswer();
}

bool ScriptedUi::askReplaceProtectedDestination()
{
    events.push_back("confirmation: " + std::string(messages::DestinationProtected));
    return nextAnswer();
}

std::optional<std::string> ScriptedUi::askKey()
{
    events.push_back("key asked");
    return keyToGive;
}

void ScriptedUi::setGaugeMaximum(std::int64_t maximum)
{
    gaugeMaximum = maximum;
    events.push_back("maximum " + std::to_string(maximum));
}

void ScriptedUi::showProgress(JobOperation operation)
{
    // Indexed by the numeric value of JobOperation, so the order must follow the enumerators, and
    // a new operation needs its name here.
    static const char* const names[] = {"SimpleScramble", "KeyedScramble", "Unscramble"};
    events.push_back(std::string("show ") + names[static_cast<int>(operation)]);
}

void ScriptedUi::setGaugeProgress(std::int64_t progress)
{
    // A repeated value is recorded too. The starting value of -1 lets a first report of 0 pass.
    if (progress <= gaugeProgress) {
        events.push_back("progress went back");
    }
    gaugeProgress = progress;
    ++progressCalls;
}

int FaultyFileSystem::replaceBlocker(const std::string& path)
{
    return replaceBlockedBy != 0 ? replaceBlockedBy : FileSystem::replaceBlocker(path);
}

posix::Opened FaultyFileSystem::openForReading(const std::string& path)
{
    if (failOpenForReading) {
        return {-1, EACCES};
    }
    return FileSystem::openForReading(path);
}

posix::TemporaryFile FaultyFileSystem::createTemporary(const std::string& destination)
{
    if (failCreate) {
        posix::TemporaryFile refused;
        refused.error = EROFS;
        return refused;
    }
    posix::TemporaryFile file = FileSystem::createTemporary(destination);
    // Remembered so that close can tell the destination from the other descriptors.
    m_destination = file.fd;
    return file;
}

posix::Opened FaultyFileSystem::openUnnamed(const std::string& directory)
{
    if (noUnnamedFiles) {
        return {-1, EOPNOTSUPP};
    }
    return FileSystem::openUnnamed(directory);
}

posix::Status FaultyFileSystem::placeTemporary(posix::TemporaryFile& file, const std::string& destination,
                                               const posix::FileInfo& replacing)
{
    // Runs before the journal entry, so marks a test adds from the hook come ahead of "place".
    if (beforePlace) {
        beforePlace();
    }
    journal.emplace_back("place");
    return FileSystem::placeTemporary(file, destination, replacing);
}

posix::Status FaultyFileSystem::setAttributes(int fd, mode_t attributes)
{
    if (failSetAttributesWith != 0) {
        return {failSetAttributesWith};
    }
    return FileSystem::setAttributes(fd, attributes);
}

posix::Status FaultyFileSystem::syncData(int fd)
{
    // Entered before the fault is applied: the journal shows attempts, including those that fail.
    journal.emplace_back("sync data");
    if (failSyncDataWith != 0) {
        return {failSyncDataWith};
    }
    return FileSystem::syncData(fd);
}

posix::Status FaultyFileSystem::syncDirectory(const std::string& directory)
{
    journal.emplace_back("sync folder");
    if (failSyncDirectoryWith != 0) {
        return {failSyncDirectoryWith};
    }
    return FileSystem::syncDirectory(directory);
}

long FaultyFileSystem::readSome(int fd, void* buffer, std::size_t size)
{
    // beforeRead may shrink size, and the condition is evaluated first, so the real read gets the
    // reduced size.
    return beforeRead(size) ? FileSystem::readSome(fd, buffer, size) : -1;
}

long FaultyFileSystem::readSomeAt(int fd, void* buffer, std::size_t size, std::int64_t at)
{
    // Waits before beforeRead takes the mutex, so the other lane can go on reading and writing.
    // Once interruptAll ends the wait, beforeRead turns this call into an EINTR failure.
    if (stallReadsFrom >= 0 && at >= stallReadsFrom) {
        while (!interruptAll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return beforeRead(size) ? FileSystem::readSomeAt(fd, buffer, size, at) : -1;
}

long FaultyFileSystem::writeSome(int fd, const void* buffer, std::size_t size)
{
    return beforeWrite() ? FileSystem::writeSome(fd, buffer, size) : -1;
}

long FaultyFileSystem::writeSomeAt(int fd, const void* buffer, std::size_t size, std::int64_t at)
{
    return beforeWrite() ? FileSystem::writeSomeAt(fd, buffer, size, at) : -1;
}

// readSome and readSomeAt share one count, and failed calls count too. The order of the checks
// decides which fault wins: with failReadAtCall 3 and interruptEveryOtherRead, call 1 gives EINTR,
// call 2 reads and call 3 gives EIO.
bool FaultyFileSystem::beforeRead(std::size_t& size)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_reads;
    if (interruptAll) {
        errno = EINTR;
        return false;
    }
    if (m_reads == throwAtReadCall) {
        // The lock guard releases the mutex as the exception leaves.
        throw std::bad_alloc();
    }
    if (m_reads == failReadAtCall) {
        errno = EIO;
        return false;
    }
    if (interruptEveryOtherRead && m_reads % 2 == 1) {
        errno = EINTR;
        return false;
    }
    if (maxReadSize != 0 && size > maxReadSize) {
        size = maxReadSize;
    }
    if (randomReadSeed != 0) {
        if (m_reads == 1) {
            m_pieces.seed(randomReadSeed);
        }
        // Mostly small pieces, now and then one larger than a chunk.
        const std::size_t piece = m_pieces() % 4 == 0 ? m_pieces() % (3 * 1024 * 1024) : m_pieces() % 9000;
        // The added 1 keeps a draw of 0 from becoming a zero-byte read, which would look like the
        // end of the file. Any maxReadSize limit still holds, since size can only shrink here.
        size = std::min(size, piece + 1);
    }
    return true;
}

bool FaultyFileSystem::beforeWrite()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_writes;
    if (interruptAll) {
        errno = EINTR;
        return false;
    }
    // Only this one call fails; a later write has a higher number and goes through.
    if (m_writes == failWriteAtCall) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

posix::Status FaultyFileSystem::close(int fd)
{
    // Really closes the descriptor before any fault is reported, so a simulated failure leaks
    // nothing.
    const posix::Status closed = FileSystem::close(fd);
    if (fd == m_destination) {
        journal.emplace_back("close destination");
        if (failCloseDestination) {
            return {EIO};
        }
    }
    return closed;
}

std::unique_ptr<std::uint8_t[]> FaultyFileSystem::allocate(std::size_t size)
{
    // Failure is an empty pointer here, whereas throwAtReadCall raises std::bad_alloc.
    return failAllocate ? nullptr : FileSystem::allocate(size);
}

} // namespace vortan::test
