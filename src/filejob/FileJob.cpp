#include "FileJob.h"

#include "Messages.h"
#include "scramble/KindByte.h"
#include "scramble/Transform.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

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
    JobOutcome finish();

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
    // Closes the source unless it is the caller's stream.
    void closeSource();
    // Closes and drops what the job has open; removes a new file that was not put in place.
    void abandon();
    void hideProgress();
    // The end of a job whose block loop or finishing failed: nothing new is left behind.
    Step fail(bool cancelled, const char* text, const std::string& cause)
    {
        abandon();
        hideProgress();
        if (cancelled) {
            return JobOutcome::Cancelled;
        }
        return quit(text, cause);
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
    // Room for transformed bytes held back (PageBytes), then the chunk from the next page boundary.
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_sourceOffset = 0;      // bytes read from the source so far, modulo a page
    std::size_t m_destinationOffset = 0; // bytes written so far, modulo a page
    bool m_progressShown = false;
    // Whether an interrupted read or write gives up: asked by every one of the job's.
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
        m_files.close(m_sourceFd);
    }
    m_sourceFd = -1;
}

void FileJob::abandon()
{
    closeSource();
    if (m_new.fd >= 0) {
        m_files.close(m_new.fd); // an unnamed file is gone with its last descriptor
        m_new.fd = -1;
    }
    if (!m_new.hiddenPath.empty()) {
        m_files.removeIfSame(m_new.hiddenPath, m_new.created);
        m_new.hiddenPath.clear();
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
    if (!m_request.keyFilePath.empty() && names(m_files.inspect(m_request.keyFilePath))) {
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
    m_sourceFd = sourceIsStream() ? m_request.sourceStream : m_files.openForReading(m_request.sourcePath);
    if (m_sourceFd < 0) {
        return quit(ReadErrorText(m_request.operation), Cause(sourceName(), errno));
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
    m_buffer = m_files.allocate(2 * PageBytes + JobChunkSize);
    if (!m_buffer) {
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
    if (m_destination.kind == PathKind::Directory || EndsWithSeparator(m_request.destinationPath)) {
        abandon();
        return quit(messages::WriteError, Cause(destinationName(), EISDIR));
    }
    m_new = m_files.createTemporary(m_request.destinationPath);
    if (m_new.fd < 0) {
        const int error = errno;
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
        return fail(written.status == IoStatus::Interrupted, messages::WriteError,
                    Cause(destinationName(), written.error));
    }
    m_destinationOffset = 1;
    return GoOn;
}

// Whole scramble blocks as they arrive, up to a chunk at a time: a file fills whole chunks, a pipe
// gives what it holds, and a partial block waits at the chunk's start for the rest. The bytes are
// exactly those of a block-by-block loop, since only the source's last block may be short.
//
// Reads end on a page boundary of the source, and writes to a file on one of the destination until
// the last: the transformed bytes past it are held back before the chunk and go out with the next
// blocks. The system copies whole pages faster than pages split between two calls, which the kind
// byte would otherwise cause all along the file.
Step FileJob::copyBlocks()
{
    TransformState state;
    const int destination = destinationFd();
    // The chunk starts on a page boundary, as the file's pages do: the system copies between them
    // fastest when both are aligned alike.
    const auto roomEnd = reinterpret_cast<std::uintptr_t>(m_buffer.get()) + PageBytes;
    std::uint8_t* const chunk = m_buffer.get() + PageBytes + (PageBytes - roomEnd % PageBytes) % PageBytes;
    std::int64_t byteCount = 0;
    std::size_t carried = 0;  // bytes of a partial block at the chunk's start
    std::size_t heldBack = 0; // transformed bytes just before the chunk, waiting to be written
    m_ui.showProgress(m_request.operation);
    m_progressShown = true;
    for (;;) {
        if (stopRequested()) {
            return fail(true, nullptr, {});
        }
        std::size_t room = JobChunkSize - carried;
        room -= (m_sourceOffset + room) % PageBytes; // still far more than the block's rest
        const posix::IoResult read =
            posix::ReadAtLeast(m_files, m_sourceFd, chunk + carried, room, ScrambleBlockSize - carried, m_stop);
        if (read.status != IoStatus::Done) {
            return fail(read.status == IoStatus::Interrupted, ReadErrorText(m_request.operation),
                        Cause(sourceName(), read.error));
        }
        m_sourceOffset = (m_sourceOffset + read.bytes) % PageBytes;
        const std::size_t inHand = carried + read.bytes;
        const std::size_t ready = read.ended ? inHand : inHand - inHand % ScrambleBlockSize;
        if (ready > 0) {
            byteCount += static_cast<std::int64_t>(ready);
            m_ui.setGaugeProgress(byteCount);
            TransformChunk(state, m_request.kind, direction(), *m_key, chunk, ready);
        }
        const std::size_t output = heldBack + ready;
        const std::size_t kept =
            read.ended || destinationIsStream() ? 0 : std::min(output, (m_destinationOffset + output) % PageBytes);
        if (output > kept) {
            const posix::IoResult written =
                posix::WriteAll(m_files, destination, chunk - heldBack, output - kept, m_stop);
            if (written.status != IoStatus::Done) {
                return fail(written.status == IoStatus::Interrupted, messages::WriteError,
                            Cause(destinationName(), written.error));
            }
        }
        if (read.ended) {
            return GoOn;
        }
        m_destinationOffset = (m_destinationOffset + output - kept) % PageBytes;
        std::memmove(chunk - kept, chunk + ready - kept, kept);
        heldBack = kept;
        carried = inHand - ready;
        std::memmove(chunk, chunk + ready, carried);
    }
}

// The new file gets its permission bits, is closed and only then takes the destination's place.
JobOutcome FileJob::finish()
{
    closeSource();
    if (!destinationIsStream()) {
        // One made from a pipe gets the bits of a new file. A file system without permissions
        // refuses the change; the job does not fail for it.
        const mode_t attributes = m_source.kind == PathKind::RegularFile ? posix::CopiedAttributes(m_source.attributes)
                                                                         : m_files.newFileAttributes();
        m_files.setAttributes(m_new.fd, attributes);
        if (!m_files.nameTemporary(m_new, m_request.destinationPath)) {
            return *fail(false, messages::WriteError, Cause(destinationName(), errno));
        }
        const int fd = m_new.fd;
        m_new.fd = -1;
        if (!m_files.close(fd)) {
            return *fail(false, messages::WriteError, Cause(destinationName(), errno));
        }
        if (!m_files.placeTemporary(m_new, m_request.destinationPath, m_replacing)) {
            return *fail(false, messages::WriteError, Cause(destinationName(), errno));
        }
        m_new.hiddenPath.clear();
    }
    hideProgress();
    m_ui.message(direction() == JobDirection::Scramble ? messages::Scrambled : messages::Unscrambled);
    return JobOutcome::Succeeded;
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
