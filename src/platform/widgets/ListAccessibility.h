// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QListWidget;

namespace vortan::platform {

// The directory lists, as assistive tools see them: a list whose entries offer "activate" (in
// French « Ouvrir »), which opens the folder as a double-click does, beside "Toggle", which only
// makes the entry the current one. Installed once; applies to every DirectoryListBox.
void InstallDirectoryListAccessibility();

// Tells assistive tools which entry of `list` is current, as if it had just become so: a list that
// gets the focus announces its current entry, not only itself.
void AnnounceCurrentEntry(QListWidget* list);

} // namespace vortan::platform
