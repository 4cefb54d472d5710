// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortan::cli {

// The whole of vortan-cli: parses the command line, gets the key, runs one file job and returns
// the process's exit status.
int Main(int argc, char** argv);

} // namespace vortan::cli
