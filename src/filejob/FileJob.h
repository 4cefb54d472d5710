// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JobUi.h"
#include "platform/posix/FileSystem.h"
#include "scramble/ScrambleKind.h"

#include <cstddef>
#include <optional>
#include <random>
#include <string>

namespace vortan {

// How a press of OK ended, and so how its dialog must end.
enum class JobOutcome
{
    KeyRefused,  // no job ran; the dialog stays open
    WrongFormat, // the source does not fit the chosen CS kind; the dialog stays open
    Quit,        // any other failure: the dialog's quit command (hide it, show the main window)
    Succeeded,   // success: the dialog closes in its own order
    Cancelled,   // command line only: stopped by a signal, the incomplete destination removed
};

constexpr bool DialogStaysOpen(JobOutcome outcome)
{
    return outcome == JobOutcome::KeyRefused || outcome == JobOutcome::WrongFormat;
}

struct FileJobRequest
{
    JobOperation operation = JobOperation::SimpleScramble;
    ScrambleKind kind = ScrambleKind::SimpleCS;
    // Key bytes (Windows-1252), one per character; keyless kinds ignore it. Nothing: the front end
    // gives it through JobUi::askKey once the files are checked, before anything is created.
    std::optional<std::string> key = std::string();
    std::string sourcePath;
    std::string destinationPath;
    // Open descriptors used in place of the paths (the command-line tool's "-"); -1 for none.
    int sourceStream = -1;
    int destinationStream = -1;
    // The file the key was read from, which the destination must never replace; empty for none.
    std::string keyFilePath{};
    // The same for a key read from a descriptor (the command-line tool's "--key-file -"); -1 for none.
    int keyStream = -1;
};

// Bytes read and written per system call: whole scramble blocks, so the bytes are exactly those of
// the block-by-block loop. 256 KiB fits the processor's cache from the read through the transform
// to the write.
constexpr std::size_t JobChunkSize = 128 * ScrambleBlockSize;

constexpr JobDirection DirectionOf(JobOperation operation)
{
    return operation == JobOperation::Unscramble ? JobDirection::Unscramble : JobDirection::Scramble;
}

// The operation that scrambles or unscrambles with `kind`.
JobOperation OperationFor(ScrambleKind kind, JobDirection direction);

// The text the key check shows for this key, or nullptr when the key passes.
const char* KeyCheckFailure(JobOperation operation, ScrambleKind kind, std::size_t keyLength);

// One press of a dialog's OK: seeds the kind-byte generator (when scrambling), checks the key,
// then runs the job.
JobOutcome RunOkCommand(const FileJobRequest& request, JobUi& ui, posix::FileSystem& files);

// The file job alone: checks, prompts, the block loop and the report. Every outcome reaches the
// user through `ui` before this returns. The new file is written beside the destination and put in
// its place only once complete, so a failed job leaves every file as it found it.
JobOutcome RunFileJob(const FileJobRequest& request, JobUi& ui, posix::FileSystem& files, std::mt19937& random);

} // namespace vortan
