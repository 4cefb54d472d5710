#include "FileJob.h"

#include "Messages.h"
#include "scramble/KindByte.h"
#include "scramble/Transform.h"

#include <cstdint>
#include <memory>

namespace vortan {

namespace {

using posix::FileInfo;
using posix::IoStatus;
using posix::PathKind;

const char* ReadErrorText(Dialog dialog)
{
    return dialog == Dialog::Form3 ? messages::ReadErrorKeyed : messages::ReadError;
}

// One job's open files; whatever is still open is closed when the job ends, however it ends.
class JobFiles
{
public:
    JobFiles(posix::FileSystem& files, const FileJobRequest& request) : m_files(files), m_request(request) {}
    JobFiles(const JobFiles&) = delete;
    JobFiles& operator=(const JobFiles&) = delete;

    ~JobFiles()
    {
        closeSource();
        abandonDestination();
    }

    bool openSource()
    {
        m_source = m_request.sourceStream >= 0 ? m_request.sourceStream : m_files.openForReading(m_request.sourcePath);
        return m_source >= 0;
    }

    bool createDestination()
    {
        if (m_request.destinationStream >= 0) {
            m_destination = m_request.destinationStream;
            return true;
        }
        m_destination = m_files.createExclusive(m_request.destinationPath);
        if (m_destination < 0) {
            return false;
        }
        m_created = m_files.inspect(m_destination);
        return true;
    }

    int source() const { return m_source; }
    int destination() const { return m_destination; }

    void closeSource()
    {
        if (m_source >= 0 && m_request.sourceStream < 0) {
            m_files.close(m_source);
        }
        m_source = -1;
    }

    // Gives the finished destination its permission bits and closes it; false when the close
    // reports that written data did not reach the file.
    bool finishDestination(mode_t attributes)
    {
        if (m_request.destinationStream >= 0) {
            m_destination = -1;
            return true;
        }
        // A file system without permissions refuses this; the job does not fail for it.
        m_files.setAttributes(m_destination, attributes);
        const bool closed = m_files.close(m_destination);
        m_destination = -1;
        if (!closed) {
            m_files.removeIfSame(m_request.destinationPath, m_created);
        }
        return closed;
    }

    // Closes and removes a destination this job created and did not finish.
    void abandonDestination()
    {
        if (m_destination >= 0 && m_request.destinationStream < 0) {
            m_files.close(m_destination);
            m_files.removeIfSame(m_request.destinationPath, m_created);
        }
        m_destination = -1;
    }

private:
    posix::FileSystem& m_files;
    const FileJobRequest& m_request;
    int m_source = -1;
    int m_destination = -1;
    FileInfo m_created;
};

} // namespace

Dialog DialogFor(ScrambleKind kind, JobDirection direction)
{
    if (direction == JobDirection::Unscramble) {
        return Dialog::form2;
    }
    return IsKeyedKind(kind) ? Dialog::Form3 : Dialog::Form4;
}

const char* KeyCheckFailure(Dialog dialog, ScrambleKind kind, std::size_t keyLength)
{
    if (dialog == Dialog::Form3 && keyLength < MinScrambleKeyLength) {
        return messages::KeyTooShort;
    }
    if (dialog == Dialog::form2 && keyLength < MinUnscrambleKeyLength) {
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
    // The scrambling dialogs seed on every press, before any check; nothing draws otherwise.
    std::mt19937 random;
    if (request.dialog != Dialog::form2) {
        random = GeneratorSeededFromTimeOfDay();
    }
    if (const char* refusal = KeyCheckFailure(request.dialog, request.kind, request.key.size())) {
        ui.attention(refusal);
        return JobOutcome::KeyRefused;
    }
    return RunFileJob(request, ui, files, random);
}

JobOutcome RunFileJob(const FileJobRequest& request, JobUi& ui, posix::FileSystem& files, std::mt19937& random)
{
    const auto quit = [&ui](const char* text) {
        ui.error(text);
        return JobOutcome::Quit;
    };
    const auto stop = [&ui] { return ui.cancelRequested(); };
    const bool sourceIsStream = request.sourceStream >= 0;
    const bool destinationIsStream = request.destinationStream >= 0;

    FileInfo source;
    if (sourceIsStream) {
        source = files.inspect(request.sourceStream);
    } else {
        if (request.sourcePath.empty()) {
            return quit(messages::NoSource);
        }
        source = files.inspect(request.sourcePath);
        if (source.kind != PathKind::RegularFile) {
            return quit(messages::SourceMissing);
        }
    }

    if (destinationIsStream) {
        if (source.kind == PathKind::RegularFile && source.sameFileAs(files.inspect(request.destinationStream))) {
            return quit(messages::SameFile);
        }
    } else {
        if (request.destinationPath.empty()) {
            return quit(messages::NoDestination);
        }
        const FileInfo destination = files.inspect(request.destinationPath);
        if (destination.kind == PathKind::Special) {
            return quit(messages::WriteError);
        }
        if (destination.kind == PathKind::RegularFile) {
            // Replacing the source by itself would delete it: refuse before asking.
            if (source.sameFileAs(destination)) {
                return quit(messages::SameFile);
            }
            if (!ui.attentionYesNo(messages::ReplaceDestination)) {
                return JobOutcome::Quit;
            }
            if (!files.deleteFile(request.destinationPath)) {
                if (!ui.confirmation(messages::DestinationProtected)) {
                    return JobOutcome::Quit;
                }
                files.clearReadOnly(request.destinationPath);
                if (!files.deleteFile(request.destinationPath)) {
                    return quit(messages::DestinationNotDeleted);
                }
            }
        }
    }

    JobFiles open(files, request);
    if (!open.openSource()) {
        return quit(ReadErrorText(request.dialog));
    }
    const FileInfo opened = files.inspect(open.source());
    if (opened.kind == PathKind::RegularFile) {
        ui.setGaugeMaximum(opened.size);
    }

    if (request.direction == JobDirection::Unscramble && IsCsKind(request.kind)) {
        std::uint8_t kindByte = 0;
        const posix::IoResult read = posix::ReadFull(files, open.source(), &kindByte, 1, stop);
        if (read.status == IoStatus::Interrupted) {
            return JobOutcome::Cancelled;
        }
        if (read.status == IoStatus::Failed) {
            open.closeSource();
            return quit(ReadErrorText(request.dialog));
        }
        if (read.bytes == 0 || !CheckKindByte(request.kind, kindByte)) {
            open.closeSource();
            ui.error(messages::WrongFormat);
            return JobOutcome::WrongFormat;
        }
    }

    if (!open.createDestination()) {
        open.closeSource();
        return quit(messages::WriteError);
    }
    if (request.direction == JobDirection::Scramble && IsCsKind(request.kind)) {
        const std::uint8_t kindByte = MakeKindByte(request.kind, random);
        const posix::IoResult written = posix::WriteAll(files, open.destination(), &kindByte, 1, stop);
        if (written.status == IoStatus::Interrupted) {
            return JobOutcome::Cancelled;
        }
        if (written.status == IoStatus::Failed) {
            open.closeSource();
            open.abandonDestination();
            return quit(messages::WriteError);
        }
    }

    TransformState state;
    const Key key(IsKeyedKind(request.kind) ? request.key : std::string());
    const auto chunk = std::make_unique<std::uint8_t[]>(JobChunkSize);
    std::int64_t byteCount = 0;
    const char* failure = nullptr;
    bool cancelled = false;
    ui.showProgressOver(request.dialog);

    for (;;) {
        if (ui.cancelRequested()) {
            cancelled = true;
            break;
        }
        const posix::IoResult read = posix::ReadFull(files, open.source(), chunk.get(), JobChunkSize, stop);
        if (read.status != IoStatus::Done) {
            cancelled = read.status == IoStatus::Interrupted;
            failure = ReadErrorText(request.dialog);
            break;
        }
        if (read.bytes == 0) {
            break;
        }
        byteCount += static_cast<std::int64_t>(read.bytes);
        ui.setGaugeProgress(byteCount);
        TransformChunk(state, request.kind, request.direction, key, chunk.get(), read.bytes);
        const posix::IoResult written = posix::WriteAll(files, open.destination(), chunk.get(), read.bytes, stop);
        if (written.status != IoStatus::Done) {
            cancelled = written.status == IoStatus::Interrupted;
            failure = messages::WriteError;
            break;
        }
        if (read.bytes < JobChunkSize) {
            break; // ReadFull came back short: the source has ended
        }
    }

    open.closeSource();
    if (cancelled || failure != nullptr) {
        open.abandonDestination();
        ui.hideProgress();
        if (cancelled) {
            return JobOutcome::Cancelled;
        }
        return quit(failure);
    }
    // The destination takes the source's permission bits; one made from a pipe, those of a new file.
    const mode_t attributes = opened.kind == PathKind::RegularFile ? opened.attributes : files.newFileAttributes();
    if (!open.finishDestination(attributes)) {
        ui.hideProgress();
        return quit(messages::WriteError);
    }
    ui.hideProgress();
    ui.message(request.direction == JobDirection::Scramble ? messages::Scrambled : messages::Unscrambled);
    return JobOutcome::Succeeded;
}

} // namespace vortan
