// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vortan {

// The installed data folder, which holds the help file and the tune: "<prefix>/share/vortan" for
// the program "<prefix>/bin/vortan", found from the running executable, so that a relocated or
// staged installation (the build tree's bin/ and share/ included) finds its own.
QString InstalledDataFolder();

// `path` (a file named by the start folder's rule) when a file is there; otherwise the installed
// data folder's `installedName` when that exists; otherwise `path` again, so that a file missing
// from both places is reported under its usual name.
QString WithInstalledFallback(const QString& path, const QString& installedName);

} // namespace vortan
