// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortan::cli {

// SIGHUP, SIGINT and SIGTERM only raise a flag, so that the job removes its incomplete destination
// and the terminal gets its echo back; SIGPIPE and SIGXFSZ are ignored so that a closed pipe or a
// file-size limit is a write error.
// The handlers do not restart system calls: a blocked read returns EINTR. Each handles one signal
// only: a second SIGINT or SIGTERM ends the program at once. A stopping signal that the parent
// process left ignored stays ignored. False when a handler could not be installed.
bool InstallStopHandlers();

// The first stopping signal received, or 0. Safe from any thread.
int StopSignal();

// Readable once a stopping signal has arrived, and for good: poll on it next to the descriptor a
// call waits on, so that a signal landing just before the call cannot be missed. -1 before
// InstallStopHandlers.
int StopNotifier();

} // namespace vortan::cli
