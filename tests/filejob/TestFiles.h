// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Files.h"
#include "TempDir.h"
#include "filejob/JobUi.h"
#include "platform/posix/FileSystem.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vortan::test {

Bytes PatternBytes(std::size_t size, unsigned seed);
mode_t ModeOf(const std::string& path);

// Answers the job's questions from a script and records every box and progress report.
class ScriptedUi : public JobUi
{
public:
    std::vector<std::string> events;
    std::vector<std::string> causes;      // the cause given with each error box, in order
    std::deque<bool> answers;             // for the two questions, in order; empty: "No"
    std::optional<std::string> keyToGive; // what askKey answers
    std::int64_t gaugeMaximum = -1;
    std::int64_t gaugeProgress = -1;
    std::atomic<int> progressCalls{0}; // read by the job's reader thread through cancelRequested
    std::optional<int> cancelAfterProgressCalls;

    void attention(const std::string& text) override { events.push_back("attention: " + text); }
    void error(const std::string& text, const std::string& cause) override;
    void message(const std::string& text) override { events.push_back("message: " + text); }
    bool askReplaceDestination() override;
    bool askReplaceProtectedDestination() override;
    std::optional<std::string> askKey() override;
    void setGaugeMaximum(std::int64_t maximum) override;
    void showProgress(JobOperation operation) override;
    void setGaugeProgress(std::int64_t progress) override;
    void hideProgress() override { events.push_back("hide"); }
    bool cancelRequested() override { return cancelAfterProgressCalls && progressCalls >= *cancelAfterProgressCalls; }

private:
    bool nextAnswer();
};

// The real file system, with chosen operations made to fail or to behave like a slow pipe.
class FaultyFileSystem : public posix::FileSystem
{
public:
    bool failOpenForReading = false;
    bool failCreate = false;
    bool noUnnamedFiles = false; // as a file system without O_TMPFILE
    int replaceBlockedBy = 0;    // errno replaceBlocker reports; 0 to ask the real system
    bool failCloseDestination = false;
    int failSetAttributesWith = 0; // errno of a refused permission change; 0 for none
    int failSyncDataWith = 0;      // errno of a failed sync of the new file; 0 for none
    int failSyncDirectoryWith = 0; // errno of a failed sync of its folder; 0 for none
    bool failAllocate = false;
    int failReadAtCall = 0;      // 1-based call of readSome that fails with EIO; 0 never
    int throwAtReadCall = 0;     // 1-based call of readSome that throws std::bad_alloc; 0 never
    int failWriteAtCall = 0;     // 1-based call of writeSome that fails with ENOSPC; 0 never
    std::size_t maxReadSize = 0; // when set, reads return at most this many bytes
    bool interruptEveryOtherRead = false;
    std::atomic<bool> interruptAll{false}; // every read and write interrupted, as after a stopping signal
    unsigned randomReadSeed = 0;           // when set, each read returns a random number of bytes, as a pipe does
    // A positional read from this place on stalls, as on a disk that stopped answering, until a
    // signal interrupts it (interruptAll); -1 for none.
    std::int64_t stallReadsFrom = -1;
    std::function<void()> beforePlace; // runs just before the new file is put in place
    // The calls that make a new file durable and put it in place, in order: "sync data",
    // "place", "close destination", "sync folder"; tests add their own marks.
    std::vector<std::string> journal;

    int replaceBlocker(const std::string& path) override;
    posix::Opened openForReading(const std::string& path) override;
    posix::TemporaryFile createTemporary(const std::string& destination) override;
    posix::Opened openUnnamed(const std::string& directory) override;
    posix::Status placeTemporary(posix::TemporaryFile& file, const std::string& destination,
                                 const posix::FileInfo& replacing) override;
    long readSome(int fd, void* buffer, std::size_t size) override;
    long writeSome(int fd, const void* buffer, std::size_t size) override;
    long readSomeAt(int fd, void* buffer, std::size_t size, std::int64_t at) override;
    long writeSomeAt(int fd, const void* buffer, std::size_t size, std::int64_t at) override;
    posix::Status close(int fd) override;
    posix::Status setAttributes(int fd, mode_t attributes) override;
    posix::Status syncData(int fd) override;
    posix::Status syncDirectory(const std::string& directory) override;
    std::unique_ptr<std::uint8_t[]> allocate(std::size_t size) override;

private:
    // The faults of the next read or write, from either lane of a copy; false with errno set for
    // one that fails.
    bool beforeRead(std::size_t& size);
    bool beforeWrite();

    std::mutex m_mutex;
    int m_destination = -1;
    int m_reads = 0;
    int m_writes = 0;
    std::mt19937 m_pieces;
};

} // namespace vortan::test
