// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cli.h"

#include "ConsoleUi.h"
#include "Io.h"
#include "KeyInput.h"
#include "Options.h"
#include "Signals.h"
#include "Terminal.h"
#include "filejob/FileJob.h"
#include "filejob/Messages.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace vortan::cli {

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr int ExitSignalBase = 128;

int UsageFailure(const std::string& text)
{
    Report(text);
    WriteText(STDERR_FILENO, "Essayez « vortan-cli --help » pour en savoir plus.\n");
    return ExitUsage;
}

const char* const NoTerminalForKey = "pas de terminal pour demander la clef : donnez-la avec --key-file FICHIER "
                                     "(« --key-file - » la lit sur l'entrée standard).";

int StoppedStatus()
{
    return ExitSignalBase + StopSignal();
}

// A closed standard descriptor would be handed to the next file opened, and the key file or the
// destination would then be taken for it. Each is filled with /dev/null opened the wrong way
// round, so that using it still fails as using a closed descriptor would.
void KeepStandardDescriptorsOpen()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        }
    }
}

int Finish(JobOutcome outcome, ConsoleUi& ui, bool toStandardOutput)
{
    if (outcome == JobOutcome::Succeeded) {
        // Data the system held back may fail only now; the file job checked its own files already.
        if (toStandardOutput && ::close(STDOUT_FILENO) != 0 && errno != EINTR) {
            Report(messages::WriteError);
            return ExitFailure;
        }
        ui.releaseMessages();
        return ExitSuccess;
    }
    if (outcome == JobOutcome::Cancelled) {
        Report(toStandardOutput ? "Travail interrompu : la sortie est incomplète."
                                : "Travail interrompu : rien n'a été écrit à la destination.");
    }
    // A stop also cuts a question short, which the job takes for a no.
    return StopSignal() != 0 ? StoppedStatus() : ExitFailure;
}

// A pipe of 1 MiB lets the job read and write whole chunks at a time instead of 64 KiB pieces, and
// the programs on either side run longer between waits.
constexpr int PipeSize = 1 << 20;

// The system may refuse past its limit for unprivileged users; the default size then serves.
void EnlargePipe(int fd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
        ::fcntl(fd, F_SETPIPE_SZ, PipeSize);
    }
}

FileJobRequest MakeRequest(const Options& options)
{
    FileJobRequest request;
    request.kind = options.kind;
    const bool scramble = options.command == Command::Scramble;
    request.operation = OperationFor(request.kind, scramble ? JobDirection::Scramble : JobDirection::Unscramble);
    if (options.source == "-") {
        request.sourceStream = STDIN_FILENO;
        EnlargePipe(STDIN_FILENO);
    } else {
        request.sourcePath = options.source;
    }
    if (options.destination == "-") {
        request.destinationStream = STDOUT_FILENO;
        EnlargePipe(STDOUT_FILENO);
    } else {
        request.destinationPath = options.destination;
    }
    if (IsKeyedKind(request.kind)) {
        request.key.reset(); // asked once the files are settled, as KeySource below gives it
        if (options.keyFile && *options.keyFile == "-") {
            request.keyStream = STDIN_FILENO;
        } else if (options.keyFile) {
            request.keyFilePath = *options.keyFile;
        }
    }
    return request;
}

// The key from the key file or the terminal, asked when the job is ready for it: the user learns
// of a missing source or an existing destination before typing a key.
ConsoleUi::KeySource KeySource(const Options& options, JobDirection direction)
{
    return [&options, direction]() -> std::optional<std::string> {
        KeyResult key = options.keyFile ? ReadKeyFile(*options.keyFile) : AskKey(direction == JobDirection::Scramble);
        switch (key.status) {
        case KeyResult::Status::Ready:
            return std::move(key.bytes);
        case KeyResult::Status::Refused:
            Report(key.message);
            break;
        case KeyResult::Status::Stopped:
            break;
        case KeyResult::Status::NoTerminal:
            Report(NoTerminalForKey);
            break;
        }
        return std::nullopt;
    };
}

// More than a job's buffers and the rest of a run together.
constexpr std::size_t MemoryNeeded = 1024 * 1024;

int Run(const Options& options)
{
    const bool toStandardOutput = options.destination == "-";
    if (toStandardOutput && ::isatty(STDOUT_FILENO)) {
        return UsageFailure("la sortie standard est un terminal : redirigez-la vers un fichier ou un tube, "
                            "ou donnez un fichier comme DESTINATION.");
    }
    // Without a terminal the key could not be asked: say so before anything else happens.
    if (IsKeyedKind(options.kind) && !options.keyFile && !Terminal::Open()) {
        return UsageFailure(NoTerminalForKey);
    }
    if (!InstallStopHandlers()) {
        Report("Impossible de préparer l'arrêt propre sur Ctrl-C.");
        return ExitFailure;
    }
    const FileJobRequest request = MakeRequest(options);
    ConsoleUi ui(options.force, options.quiet, !options.quiet && ::isatty(STDERR_FILENO),
                 KeySource(options, DirectionOf(request.operation)));
    StoppableFileSystem files;
    const JobOutcome outcome = RunOkCommand(request, ui, files);
    return Finish(outcome, ui, toStandardOutput);
}

// Whether the memory a run needs can be had. Where it cannot, even the exception that would say so
// may not be (the runtime's reserve for it comes from the same memory), so it is asked for first.
bool EnoughMemory()
{
    void* const trial = std::malloc(MemoryNeeded);
    std::free(trial);
    return trial != nullptr;
}

int Start(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParseResult parsed = ParseArguments(arguments);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        return UsageFailure(usage->text);
    }
    const Options& options = std::get<Options>(parsed);
    if (options.command == Command::Help) {
        return WriteText(STDOUT_FILENO, HelpText()) ? ExitSuccess : ExitFailure;
    }
    if (options.command == Command::Version) {
        return WriteText(STDOUT_FILENO, "vortan-cli " VORTAN_VERSION "\n") ? ExitSuccess : ExitFailure;
    }
    return Run(options);
}

} // namespace

int Main(int argc, char** argv)
{
    KeepStandardDescriptorsOpen();
    if (!EnoughMemory()) {
        // Said without allocating anything.
        WriteText(STDERR_FILENO, "vortan-cli: ");
        WriteText(STDERR_FILENO, messages::OutOfMemory);
        WriteText(STDERR_FILENO, "\n");
        return ExitFailure;
    }
    // Nothing may end the tool without its French message and its cleanup, not even lack of memory.
    try {
        return Start(argc, argv);
    } catch (const std::bad_alloc&) {
        Report(messages::OutOfMemory);
    } catch (...) {
        Report(messages::UnexpectedFailure);
    }
    return ExitFailure;
}

} // namespace vortan::cli
