// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileJob.h"

#include "Messages.h"
#include "ReadAhead.h"
#include "scramble/KindByte.h"
#include "scramble/Transform.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace vortan {

namespace {

using posix::FileInfo;
using posix::IoStatus;
using posix::PathKind;

// What a step gives back: nothing to go on with the next step, or how the job ended.
using Step = std::optional<JobOutcome>;
constexpr std::nullopt_t GoOn = std::nullopt;

// A memory page. Reads and writes of the block loop end on such a boundary in the file, and the
// buffer keeps as much room before the chunk for the bytes that wait for the next write.
constexpr std::size_t PageBytes = 4096;

const char* ReadErrorText(JobOperation operation)
{
    return operation == JobOperation::KeyedScramble ? messages::ReadErrorKeyed : messages::ReadError;
}

std::string Quoted(const std::string& path)
{
    return "« " + path + " »";
}

// "« /chemin » : permission refusée": which file, and why.
std::string Cause(const std::string& file, const std::string& why)
{
    return file + " : " + why;
}

std::string Cause(const std::string& file, int error)
{
    return Cause(file, posix::ErrorPhrase(error));
}

std::string WhyNotARegularFile(const FileInfo& info)
{
    switch (info.kind) {
    case PathKind::Directory:
        return posix::ErrorPhrase(EISDIR);
    case PathKind::Special:
        return "c'est un fichier spécial (périphérique, tube ou socket)";
    default:
        return posix::ErrorPhrase(info.error != 0 ? info.error : ENOENT);
    }
}

bool EndsWithSeparator(const std::string& path)
{
    return !path.empty() && path.back() == '/';
}

// Room before a piece's bytes in the job's buffers: for the bytes of a partial block carried over
// from the piece before, and before those for the transformed bytes held back from the last write.
constexpr std::size_t RoomBefore = ScrambleBlockSize + PageBytes;
// A buffer of the job: the room, a chunk from a page boundary, and the slack to find that boundary.
constexpr std::size_t JobBufferSize = RoomBefore + JobChunkSize + PageBytes;

// Where a piece's bytes start in a buffer of JobBufferSize bytes: the first page boundary at least
// RoomBefore bytes in. The system copies between a buffer and the file's pages fastest when both
// are aligned alike.
std::uint8_t* PieceStart(std::uint8_t* buffer)
{
    const auto start = reinterpret_cast<std::uintptr_t>(buffer + RoomBefore);
    return buffer + RoomBefore + (PageBytes - start % PageBytes) % PageBytes;
}

// The bytes that wait between one piece of the source and the next: source bytes short of a
// whole block, and transformed bytes held back so that the next write ends on a page boundary.
struct Leftovers
{
    std::size_t carried = 0; // source bytes, fewer than a block
    std::size_t held = 0;    // transformed bytes, fewer than a page
    std::uint8_t carriedBytes[ScrambleBlockSize];
    std::uint8_t heldBytes[PageBytes];
};

using Piece = ReadAhead::Piece;

// How the copy of the blocks ended: Done, or the read or write that failed or was interrupted.
struct CopyEnd
{
    posix::IoResult result;
    bool onRead = false;
};

// One run from a source to a finished destination, as the steps it is made of. Whatever the job
// opened or created and did not finish is closed and removed when it ends, however it ends.
class FileJob
{
public:
    FileJob(const FileJobRequest& request, JobUi& ui, posix::FileSystem& files, std::mt19937& random)
        : m_request(request), m_ui(ui), m_files(files), m_random(random)
    {
    }
    FileJob(const FileJob&) = delete;
    FileJob& operator=(const FileJob&) = delete;
    ~FileJob();

    JobOutcome run()
    {
        for (Step (FileJob::*step)() : {&FileJob::checkPaths, &FileJob::settleExistingDestination, &FileJob::openSource,
                                        &FileJob::checkKindByte, &FileJob::takeKey, &FileJob::prepareBuffers,
                                        &FileJob::createDestination, &FileJob::writeKindByte, &FileJob::copyBlocks}) {
            if (const Step end = (this->*step)()) {
                return *end;
            }
        }
        return finish();
    }

private:
    Step checkPaths();
    Step settleExistingDestination();
    Step openSource();
    Step checkKindByte();
    Step takeKey();
    Step prepareBuffers();
    Step createDestination();
    Step writeKindByte();
    Step copyBlocks();
    CopyEnd copyPieces();
    Piece readHere(std::size_t carried);
    JobOutcome finish();
    Step putInPlace();
    posix::Status placeNewFile();

    JobDirection direction() const { return DirectionOf(m_request.operation); }
    bool sourceIsStream() const { return m_request.sourceStream >= 0; }
    bool destinationIsStream() const { return m_request.destinationStream >= 0; }
    int destinationFd() const { return destinationIsStream() ? m_request.destinationStream : m_new.fd; }
    std::string sourceName() const { return sourceIsStream() ? "l'entrée standard" : Quoted(m_request.sourcePath); }
    std::string destinationName() const
    {
        return destinationIsStream() ? "la sortie standard" : Quoted(m_request.destinationPath);
    }

    Step quit(const char* text, const std::string& cause = {})
    {
        m_ui.error(text, cause);
        return JobOutcome::Quit;
    }
    bool stopRequested() { return m_ui.cancelRequested(); }
    // A file the job opened, of more than a chunk, is read ahead by a second thread.
    bool readsAhead() const
    {
        return !sourceIsStream() && m_source.kind == PathKind::RegularFile &&
               m_source.size > static_cast<std::int64_t>(JobChunkSize);
    }
    // Closes the source unless it is the caller's stream.
    void closeSource();
    // Closes and drops what the job has open; removes a new file that a failed job leaves.
    void abandon();
    void hideProgress();
    // The ends of a job that got as far as the copy: nothing new is left behind.
    Step cancel()
    {
        abandon();
        hideProgress();
        return JobOutcome::Cancelled;
    }
    Step fail(const char* text, const std::string& cause)
    {
        abandon();
        hideProgress();
        return quit(text, cause);
    }
    Step failWriting(int error) { return fail(messages::WriteError, Cause(destinationName(), error)); }
    // A read or write that did not get through: a stop, or a failure of the source or the destination.
    Step failOn(const posix::IoResult& result, bool onRead)
    {
        if (result.status == IoStatus::Interrupted) {
            return cancel();
        }
        return onRead ? fail(ReadErrorText(m_request.operation), Cause(sourceName(), result.error))
                      : failWriting(result.error);
    }

    const FileJobRequest& m_request;
    JobUi& m_ui;
    posix::FileSystem& m_files;
    std::mt19937& m_random;

    FileInfo m_source;      // the source as opened
    FileInfo m_destination; // what stands at the destination path; Missing when it is free
    FileInfo m_replacing;   // what the user agreed to replace; Missing for nothing
    int m_sourceFd = -1;
    posix::TemporaryFile m_new;
    std::string m_keyBytes;
    std::unique_ptr<Key> m_key;
    // Of JobBufferSize bytes each: one for a piece of the source, the second for reading ahead.
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::unique_ptr<std::uint8_t[]> m_secondBuffer;
    // Before the block loop both are the exact places where the bodies start: 0, or 1 past a kind byte.
    std::size_t m_sourceOffset = 0;      // bytes read from the source so far, modulo a page
    std::size_t m_destinationOffset = 0; // bytes written so far, modulo a page
    bool m_progressShown = false;
    // Whether an interrupted read or write gives up: asked by every one of the job's, on either thread.
    const std::function<bool()> m_stop = [this] { return stopRequested(); };
};

FileJob::~FileJob()
{
    // Reached with work left only when a step threw: the front end reports that.
    abandon();
    try {
        hideProgress();
    } catch (...) {
    }
}

void FileJob::closeSource()
{
    if (m_sourceFd >= 0 && !sourceIsStream()) {
        static_cast<void>(m_files.close(m_sourceFd)); // read-only: nothing was lost
    }
    m_sourceFd = -1;
}

void FileJob::abandon()
{
    closeSource();
    if (m_new.fd >= 0) {
        static_cast<void>(m_files.close(m_new.fd)); // an unnamed file is gone with its last descriptor
        m_new.fd = -1;
    }
    if (!m_new.path.empty()) {
        m_files.removeIfSame(m_new.path, m_new.created);
        m_new.path.clear();
    }
}

void FileJob::hideProgress()
{
    if (m_progressShown) {
        m_progressShown = false;
        m_ui.hideProgress();
    }
}

// The source must be a regular file; the destination must not be the source, the key file or a
// special file. Nothing is asked or touched yet.
Step FileJob::checkPaths()
{
    if (sourceIsStream()) {
        m_source = m_files.inspect(m_request.sourceStream);
    } else {
        if (m_request.sourcePath.empty()) {
            return quit(messages::NoSource);
        }
        m_source = m_files.inspect(m_request.sourcePath);
        if (m_source.kind != PathKind::RegularFile) {
            return quit(messages::SourceMissing, Cause(sourceName(), WhyNotARegularFile(m_source)));
        }
    }

    FileInfo followed;
    if (destinationIsStream()) {
        followed = m_files.inspect(m_request.destinationStream);
        m_destination = followed;
    } else {
        if (m_request.destinationPath.empty()) {
            return quit(messages::NoDestination);
        }
        // Judged on the entry itself: a link there is replaced like a file, never followed.
        m_destination = m_files.inspectEntry(m_request.destinationPath);
        if (m_destination.kind == PathKind::Special) {
            return quit(messages::WriteError, Cause(destinationName(), WhyNotARegularFile(m_destination)));
        }
        followed = m_files.inspect(m_request.destinationPath);
    }
    // Replacing the source or the key file by the job's output would destroy what it reads.
    const auto names = [&followed, this](const FileInfo& file) {
        return file.kind == PathKind::RegularFile && (file.sameFileAs(followed) || file.sameFileAs(m_destination));
    };
    if (names(m_source)) {
        return quit(messages::SameFile);
    }
    if ((!m_request.keyFilePath.empty() && names(m_files.inspect(m_request.keyFilePath))) ||
        (m_request.keyStream >= 0 && names(m_files.inspect(m_request.keyStream)))) {
        return quit(messages::DestinationIsKeyFile);
    }
    return GoOn;
}

// A file or link at the destination path is replaced only after a yes, and only when it can be:
// the old file itself stays untouched until the new one takes its place.
Step FileJob::settleExistingDestination()
{
    if (destinationIsStream() ||
        (m_destination.kind != PathKind::RegularFile && m_destination.kind != PathKind::SymbolicLink)) {
        return GoOn;
    }
    if (!m_ui.askReplaceDestination()) {
        return JobOutcome::Quit;
    }
    if (const int blocker = m_files.replaceBlocker(m_request.destinationPath)) {
        return quit(messages::DestinationNotDeleted, Cause(destinationName(), blocker));
    }
    if (m_destination.kind == PathKind::RegularFile && posix::IsReadOnly(m_destination.attributes) &&
        !m_ui.askReplaceProtectedDestination()) {
        return JobOutcome::Quit;
    }
    m_replacing = m_destination;
    return GoOn;
}

Step FileJob::openSource()
{
    if (sourceIsStream()) {
        m_sourceFd = m_request.sourceStream;
    } else {
        const posix::Opened opened = m_files.openForReading(m_request.sourcePath);
        if (opened.fd < 0) {
            return quit(ReadErrorText(m_request.operation), Cause(sourceName(), opened.error));
        }
        m_sourceFd = opened.fd;
    }
    m_source = m_files.inspect(m_sourceFd);
    if (m_source.kind == PathKind::RegularFile) {
        m_ui.setGaugeMaximum(m_source.size);
    }
    return GoOn;
}

// Unscrambling a CS kind: the first byte must be a kind byte of the chosen kind.
Step FileJob::checkKindByte()
{
    if (direction() != JobDirection::Unscramble || !IsCsKind(m_request.kind)) {
        return GoOn;
    }
    std::uint8_t kindByte = 0;
    const posix::IoResult read = posix::ReadFull(m_files, m_sourceFd, &kindByte, 1, m_stop);
    if (read.status == IoStatus::Interrupted) {
        return JobOutcome::Cancelled;
    }
    if (read.status == IoStatus::Failed) {
        abandon();
        return quit(ReadErrorText(m_request.operation), Cause(sourceName(), read.error));
    }
    if (read.bytes == 0 || !CheckKindByte(m_request.kind, kindByte)) {
        abandon();
        m_ui.error(messages::WrongFormat, {});
        return JobOutcome::WrongFormat;
    }
    m_sourceOffset = 1;
    return GoOn;
}

// A front end that asks for the key late does it here, once every file question is settled.
Step FileJob::takeKey()
{
    if (!IsKeyedKind(m_request.kind)) {
        return GoOn;
    }
    if (m_request.key) {
        m_keyBytes = *m_request.key;
        return GoOn;
    }
    std::optional<std::string> asked = m_ui.askKey();
    if (!asked) {
        abandon();
        return stopRequested() ? JobOutcome::Cancelled : JobOutcome::KeyRefused;
    }
    if (const char* refusal = KeyCheckFailure(m_request.operation, m_request.kind, asked->size())) {
        abandon();
        m_ui.attention(refusal);
        return JobOutcome::KeyRefused;
    }
    m_keyBytes = std::move(*asked);
    return GoOn;
}

// Memory comes before any file is made: a job that cannot get it leaves nothing behind.
Step FileJob::prepareBuffers()
{
    m_buffer = m_files.allocate(JobBufferSize);
    if (m_buffer && readsAhead()) {
        m_secondBuffer = m_files.allocate(JobBufferSize);
    }
    if (!m_buffer || (readsAhead() && !m_secondBuffer)) {
        abandon();
        return quit(messages::OutOfMemory);
    }
    m_key = std::make_unique<Key>(m_keyBytes);
    return GoOn;
}

Step FileJob::createDestination()
{
    if (destinationIsStream()) {
        return GoOn;
    }
    if (m_destination.kind == PathKind::Directory) {
        abandon();
        return quit(messages::WriteError, Cause(destinationName(), EISDIR));
    }
    if (EndsWithSeparator(m_request.destinationPath)) {
        abandon();
        return quit(messages::WriteError, Cause(destinationName(), "un nom finissant par « / » désigne un dossier"));
    }
    m_new = m_files.createTemporary(m_request.destinationPath);
    if (m_new.fd < 0) {
        const int error = m_new.error;
        abandon();
        return quit(messages::WriteError, Cause(destinationName(), error));
    }
    return GoOn;
}

Step FileJob::writeKindByte()
{
    if (direction() != JobDirection::Scramble || !IsCsKind(m_request.kind)) {
        return GoOn;
    }
    const std::uint8_t kindByte = MakeKindByte(m_request.kind, m_random);
    const posix::IoResult written = posix::WriteAll(m_files, destinationFd(), &kindByte, 1, m_stop);
    if (written.status != IoStatus::Done) {
        return failOn(written, false);
    }
    m_destinationOffset = 1;
    return GoOn;
}

// The source goes through in pieces of up to a chunk, whole scramble blocks at a time: a file
// gives whole chunks, a pipe what it holds, and a partial block waits for the rest of it with the
// next piece. The bytes are exactly those of a block-by-block loop, since only the source's last
// block may be short.
//
// Every piece but the last ends on a page boundary of the source, and every write to a file but the
// last on one of the destination: the transformed bytes past it wait for the next write. The
// system copies whole pages faster than pages split between two calls, which the kind byte would
// otherwise cause all along the file.
Step FileJob::copyBlocks()
{
    m_ui.showProgress(m_request.operation);
    m_progressShown = true;
    const CopyEnd end = copyPieces(); // any reading ahead is over once it returns
    if (end.result.status != IoStatus::Done) {
        return failOn(end.result, end.onRead);
    }
    return GoOn;
}

// This thread transforms and writes every piece, in order, and is the only one to speak to the
// user; a reader thread, when there is one, only reads the next piece meanwhile. A reader that
// cannot start leaves the reading to this thread.
CopyEnd FileJob::copyPieces()
{
    std::optional<ReadAhead> ahead;
    if (readsAhead()) {
        ahead.emplace(m_files, m_sourceFd, static_cast<std::int64_t>(m_sourceOffset), JobChunkSize,
                      std::array<std::uint8_t*, 2>{PieceStart(m_buffer.get()), PieceStart(m_secondBuffer.get())},
                      m_stop);
        if (!ahead->start()) {
            ahead.reset();
        }
    }
    TransformState state;
    Leftovers left;
    std::int64_t byteCount = 0;
    for (;;) {
        if (stopRequested()) {
            return {posix::IoResult{IoStatus::Interrupted}, true};
        }
        const Piece piece = ahead ? ahead->next(m_stop) : readHere(left.carried);
        if (piece.read.status != IoStatus::Done) {
            return {piece.read, true};
        }
        // The bytes carried over go just before the piece, and the transformed ones held back
        // before those: the room before a piece is there for them.
        std::uint8_t* const blocks = piece.bytes - left.carried;
        std::memcpy(blocks, left.carriedBytes, left.carried);
        const bool ended = piece.read.ended;
        const std::size_t inHand = left.carried + piece.read.bytes;
        const std::size_t ready = ended ? inHand : inHand - inHand % ScrambleBlockSize;
        if (ready > 0) {
            byteCount += static_cast<std::int64_t>(ready);
            m_ui.setGaugeProgress(byteCount);
            TransformChunk(state, m_request.kind, direction(), *m_key, blocks, ready);
        }
        std::uint8_t* const output = blocks - left.held;
        std::memcpy(output, left.heldBytes, left.held);
        const std::size_t outputSize = left.held + ready;
        const std::size_t kept =
            ended || destinationIsStream() ? 0 : std::min(outputSize, (m_destinationOffset + outputSize) % PageBytes);
        if (outputSize > kept) {
            const posix::IoResult written =
                posix::WriteAll(m_files, destinationFd(), output, outputSize - kept, m_stop);
            if (written.status != IoStatus::Done) {
                return {written, false};
            }
        }
        if (ended) {
            return {};
        }
        m_destinationOffset = (m_destinationOffset + outputSize - kept) % PageBytes;
        left.held = kept;
        std::memcpy(left.heldBytes, output + outputSize - kept, kept);
        left.carried = inHand - ready;
        std::memcpy(left.carriedBytes, blocks + ready, left.carried);
    }
}

// The next piece, read by this thread: at least the rest of a block (`carried` bytes of it are in
// hand) unless the source ends first.
Piece FileJob::readHere(std::size_t carried)
{
    std::uint8_t* const bytes = PieceStart(m_buffer.get());
    std::size_t room = JobChunkSize;
    room -= (m_sourceOffset + room) % PageBytes; // still far more than a block
    const posix::IoResult read =
        posix::ReadAtLeast(m_files, m_sourceFd, bytes, room, ScrambleBlockSize - carried, m_stop);
    m_sourceOffset = (m_sourceOffset + read.bytes) % PageBytes;
    return {bytes, read};
}

JobOutcome FileJob::finish()
{
    closeSource();
    if (const Step end = putInPlace()) {
        return *end;
    }
    hideProgress();
    m_ui.message(direction() == JobDirection::Scramble ? messages::Scrambled : messages::Unscrambled);
    return JobOutcome::Succeeded;
}

// Success is said only once the new file is on disk: its bytes reach stable storage before it
// takes the destination's place, and the folder's entry after. A power cut at any moment before
// then leaves the destination as it was; after, the new file whole.
Step FileJob::putInPlace()
{
    if (destinationIsStream()) {
        // Standard output sent to a file is synced too; a pipe or a terminal keeps nothing.
        if (m_destination.kind == PathKind::RegularFile) {
            if (const posix::Status synced = m_files.syncData(destinationFd()); !synced.ok()) {
                return failWriting(synced.error);
            }
        }
        return GoOn;
    }
    // One made from a pipe gets the bits of a new file. A file system that cannot hold
    // permissions refuses the change and keeps its own; the job does not fail for that.
    const mode_t attributes = m_source.kind == PathKind::RegularFile ? posix::CopiedAttributes(m_source.attributes)
                                                                     : m_files.newFileAttributes();
    if (const posix::Status set = m_files.setAttributes(m_new.fd, attributes);
        !set.ok() && !posix::CannotHoldPermissions(set.error)) {
        return failWriting(set.error);
    }
    if (const posix::Status synced = m_files.syncData(m_new.fd); !synced.ok()) {
        return failWriting(synced.error);
    }
    // The last moment at which a stop leaves every file as it was.
    if (stopRequested()) {
        return cancel();
    }
    if (const posix::Status placed = placeNewFile(); !placed.ok()) {
        return failWriting(placed.error);
    }
    if (const posix::Status synced = m_files.syncDirectory(posix::DirectoryOf(m_request.destinationPath));
        !synced.ok()) {
        return failWriting(synced.error);
    }
    m_new.path.clear();
    return GoOn;
}

// Puts the synced new file in the destination's place and closes it. A file it replaces is gone
// for good, so the new one is closed, and its last error known, before it takes that place. A new
// name is linked while the descriptor is open, the one way to name an unnamed file straight away,
// and comes off again if the close fails.
posix::Status FileJob::placeNewFile()
{
    const auto close = [this] { return m_files.close(std::exchange(m_new.fd, -1)); };
    if (m_replacing.kind == PathKind::Missing) {
        if (const posix::Status placed = m_files.placeTemporary(m_new, m_request.destinationPath, m_replacing);
            !placed.ok()) {
            return placed;
        }
        return close();
    }
    if (const posix::Status named = m_files.nameTemporary(m_new, m_request.destinationPath); !named.ok()) {
        return named;
    }
    if (const posix::Status closed = close(); !closed.ok()) {
        return closed;
    }
    return m_files.placeTemporary(m_new, m_request.destinationPath, m_replacing);
}

} // namespace

JobOperation OperationFor(ScrambleKind kind, JobDirection direction)
{
    if (direction == JobDirection::Unscramble) {
        return JobOperation::Unscramble;
    }
    return IsKeyedKind(kind) ? JobOperation::KeyedScramble : JobOperation::SimpleScramble;
}

const char* KeyCheckFailure(JobOperation operation, ScrambleKind kind, std::size_t keyLength)
{
    if (operation == JobOperation::KeyedScramble && keyLength < MinScrambleKeyLength) {
        return messages::KeyTooShort;
    }
    if (operation == JobOperation::Unscramble && keyLength < MinUnscrambleKeyLength) {
        if (kind == ScrambleKind::KeyedCS) {
            return messages::KeyMissingCS;
        }
        if (kind == ScrambleKind::KeyedOM) {
            return messages::KeyMissingOM;
        }
    }
    return nullptr;
}

JobOutcome RunOkCommand(const FileJobRequest& request, JobUi& ui, posix::FileSystem& files)
{
    // Scrambling seeds on every press, before any check; nothing draws otherwise.
    std::mt19937 random;
    if (DirectionOf(request.operation) == JobDirection::Scramble) {
        random = GeneratorSeededFromTimeOfDay();
    }
    if (request.key) {
        if (const char* refusal = KeyCheckFailure(request.operation, request.kind, request.key->size())) {
            ui.attention(refusal);
            return JobOutcome::KeyRefused;
        }
    }
    return RunFileJob(request, ui, files, random);
}

JobOutcome RunFileJob(const FileJobRequest& request, JobUi& ui, posix::FileSystem& files, std::mt19937& random)
{
    // Nothing escapes a job: by the time the error is shown, the job has cleaned up after itself.
    try {
        FileJob job(request, ui, files, random);
        return job.run();
    } catch (const std::bad_alloc&) {
        ui.error(messages::OutOfMemory, {});
    } catch (...) {
        ui.error(messages::UnexpectedFailure, {});
    }
    return JobOutcome::Quit;
}

} // namespace vortan
