#include "FileJob.h"

#include "Messages.h"
#include "scramble/KindByte.h"
#include "scramble/Transform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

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

// A chunk's place in a buffer: its first page boundary at least a byte in, so that a buffer of
// PageBytes + JobChunkSize bytes holds the chunk and one byte before it. The system copies between
// a chunk and the file's pages fastest when both are aligned alike.
std::uint8_t* AlignedChunk(std::uint8_t* buffer)
{
    const auto start = reinterpret_cast<std::uintptr_t>(buffer + 1);
    return buffer + 1 + (PageBytes - start % PageBytes) % PageBytes;
}

// What the two lanes of a copy from file to file share. Chunk k is the body's bytes from k times
// JobChunkSize on; one lane takes the even chunks, the other the odd ones. Each reads its chunk,
// transforms it when its turn comes (the transform's state goes from chunk to chunk in order) and
// writes it, so that one lane's reads and writes run while the other's do. When the new file starts
// with a kind byte, each chunk's last byte goes out with the next chunk, so that every write but the
// first starts on a page boundary of the new file.
struct Relay
{
    static constexpr std::int64_t NoChunk = std::numeric_limits<std::int64_t>::max();

    // Whether chunk k comes after the end: the source's, or the first failure's.
    bool over(std::int64_t k) const { return k > lastChunk || k > failedChunk; }

    // Keeps the failure of the earliest chunk: the one a chunk-by-chunk copy would have met.
    void fail(std::int64_t k, const posix::IoResult& result, bool onRead)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (k < failedChunk) {
                failedChunk = k;
                failure = result;
                failedOnRead = onRead;
            }
        }
        turnTaken.notify_all();
    }

    std::mutex mutex;
    std::condition_variable turnTaken;
    TransformState state;         // touched only by the lane whose turn it is, as carriedByte is
    std::uint8_t carriedByte = 0; // the last byte of the chunk transformed last
    std::int64_t turn = 0;        // the next chunk to transform
    std::int64_t bytesDone = 0;
    std::int64_t bytesShown = 0; // the gauge's place; only the lane that speaks to the user moves it
    std::int64_t lastChunk = NoChunk;
    std::int64_t failedChunk = NoChunk;
    posix::IoResult failure;
    bool failedOnRead = false;
    std::exception_ptr thrown;
    std::atomic<bool> stopping{false}; // the user asked to stop: interrupted reads and writes give up
};

posix::IoResult Stopped()
{
    posix::IoResult stopped;
    stopped.status = IoStatus::Interrupted;
    return stopped;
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
    Step copyBlocksInOrder();
    Step copyBlocksInTurns();
    void runLane(Relay& relay, std::int64_t firstChunk, std::uint8_t* chunk, const std::function<bool()>& stop);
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
    // A copy from a file the job opened to a new file, of more than a chunk, runs in two lanes.
    bool twoLanes() const
    {
        return !sourceIsStream() && !destinationIsStream() && m_source.kind == PathKind::RegularFile &&
               m_source.size > static_cast<std::int64_t>(JobChunkSize);
    }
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
    std::unique_ptr<std::uint8_t[]> m_secondLaneBuffer; // a chunk, for a copy from file to file
    // Before the block loop both are the exact places where the bodies start: 0, or 1 past a kind byte.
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
    if (m_buffer && twoLanes()) {
        m_secondLaneBuffer = m_files.allocate(PageBytes + JobChunkSize);
    }
    if (!m_buffer || (twoLanes() && !m_secondLaneBuffer)) {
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

// One lane: whole scramble blocks as they arrive, up to a chunk at a time: a file fills whole
// chunks, a pipe gives what it holds, and a partial block waits at the chunk's start for the rest. The bytes are
// exactly those of a block-by-block loop, since only the source's last block may be short.
//
// Reads end on a page boundary of the source, and writes to a file on one of the destination until
// the last: the transformed bytes past it are held back before the chunk and go out with the next
// blocks. The system copies whole pages faster than pages split between two calls, which the kind
// byte would otherwise cause all along the file.
Step FileJob::copyBlocks()
{
    m_ui.showProgress(m_request.operation);
    m_progressShown = true;
    return twoLanes() ? copyBlocksInTurns() : copyBlocksInOrder();
}

Step FileJob::copyBlocksInOrder()
{
    TransformState state;
    const int destination = destinationFd();
    std::uint8_t* const chunk = AlignedChunk(m_buffer.get() + PageBytes);
    std::int64_t byteCount = 0;
    std::size_t carried = 0;  // bytes of a partial block at the chunk's start
    std::size_t heldBack = 0; // transformed bytes just before the chunk, waiting to be written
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

// Two lanes, this thread and a helper, over whole chunks at fixed places in both files. Only this
// thread speaks to the user. A helper that cannot start leaves the work to one lane.
Step FileJob::copyBlocksInTurns()
{
    Relay relay;
    // This thread asks the user's side whether to stop and passes the answer on to the helper.
    const std::function<bool()> stop = [this, &relay] {
        if (stopRequested()) {
            relay.stopping = true;
        }
        return relay.stopping.load();
    };
    std::thread helper;
    try {
        helper = std::thread([this, &relay] {
            try {
                runLane(relay, 1, AlignedChunk(m_secondLaneBuffer.get()), [&relay] { return relay.stopping.load(); });
            } catch (...) {
                relay.thrown = std::current_exception();
                relay.fail(-1, {}, false);
            }
        });
    } catch (const std::system_error&) {
        return copyBlocksInOrder();
    }
    std::exception_ptr thrown;
    try {
        runLane(relay, 0, AlignedChunk(m_buffer.get() + PageBytes), stop);
    } catch (...) {
        thrown = std::current_exception();
        relay.fail(-1, {}, false);
    }
    helper.join();
    if (thrown || relay.thrown) {
        std::rethrow_exception(thrown ? thrown : relay.thrown);
    }
    if (relay.failedChunk != Relay::NoChunk) {
        const posix::IoResult& failure = relay.failure;
        if (failure.status == IoStatus::Interrupted) {
            return fail(true, nullptr, {});
        }
        return relay.failedOnRead ? fail(false, ReadErrorText(m_request.operation), Cause(sourceName(), failure.error))
                                  : fail(false, messages::WriteError, Cause(destinationName(), failure.error));
    }
    if (relay.bytesDone > relay.bytesShown) {
        m_ui.setGaugeProgress(relay.bytesDone);
    }
    return GoOn;
}

// The lane's chunks are firstChunk, firstChunk + 2, ... until the source's end or a failure before
// the lane's next chunk. The source's body and the new file's start where the kind byte leaves them.
void FileJob::runLane(Relay& relay, std::int64_t firstChunk, std::uint8_t* chunk, const std::function<bool()>& stop)
{
    const bool speaksToUser = firstChunk == 0;
    const auto sourceStart = static_cast<std::int64_t>(m_sourceOffset);
    const auto destinationStart = static_cast<std::int64_t>(m_destinationOffset);
    const bool holdsLastByte = destinationStart != 0;
    for (std::int64_t k = firstChunk;; k += 2) {
        {
            const std::lock_guard<std::mutex> lock(relay.mutex);
            if (relay.over(k)) {
                return;
            }
        }
        if (speaksToUser && stop()) {
            relay.fail(k, Stopped(), true);
            return;
        }
        const std::int64_t place = k * static_cast<std::int64_t>(JobChunkSize);
        const posix::IoResult read =
            posix::ReadFullAt(m_files, m_sourceFd, chunk, JobChunkSize, sourceStart + place, stop);
        if (read.status != IoStatus::Done) {
            relay.fail(k, read, true);
            return;
        }
        std::int64_t bytesDone = 0;
        {
            // The lane that speaks to the user still hears a stop while it waits.
            std::unique_lock<std::mutex> lock(relay.mutex);
            while (!relay.turnTaken.wait_for(lock, std::chrono::milliseconds(10),
                                             [&] { return relay.turn == k || relay.over(k); })) {
                if (speaksToUser) {
                    lock.unlock();
                    if (stop()) {
                        relay.fail(k, Stopped(), true);
                        return;
                    }
                    lock.lock();
                }
            }
            if (relay.over(k)) {
                return;
            }
        }
        TransformChunk(relay.state, m_request.kind, direction(), *m_key, chunk, read.bytes);
        // The byte before the chunk is the previous chunk's last one, which its lane kept back.
        const std::size_t before = holdsLastByte && k > 0 ? 1 : 0;
        if (before != 0) {
            chunk[-1] = relay.carriedByte;
        }
        if (read.bytes > 0) {
            relay.carriedByte = chunk[read.bytes - 1];
        }
        const std::size_t keptBack = holdsLastByte && !read.ended ? 1 : 0;
        {
            const std::lock_guard<std::mutex> lock(relay.mutex);
            relay.bytesDone += static_cast<std::int64_t>(read.bytes);
            bytesDone = relay.bytesDone;
            if (read.ended) {
                relay.lastChunk = k;
            }
            relay.turn = k + 1;
        }
        relay.turnTaken.notify_all();
        if (speaksToUser && bytesDone > relay.bytesShown) {
            relay.bytesShown = bytesDone;
            m_ui.setGaugeProgress(bytesDone);
        }
        if (before + read.bytes > keptBack) {
            const posix::IoResult written =
                posix::WriteAllAt(m_files, m_new.fd, chunk - before, before + read.bytes - keptBack,
                                  destinationStart + place - static_cast<std::int64_t>(before), stop);
            if (written.status != IoStatus::Done) {
                relay.fail(k, written, false);
                return;
            }
        }
        if (read.ended) {
            return;
        }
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
