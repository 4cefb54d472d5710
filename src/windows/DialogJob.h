// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filejob/FileJob.h"

#include <QString>

class QWidget;

namespace vortan {

// One press of a mode dialog's OK: the key checks (its characters, then its length) and the file
// job on the main window's two paths, with boxes and the progress window. Returns how the dialog
// must end.
JobOutcome RunDialogOk(JobOperation operation, ScrambleKind kind, const QString& keyText);

// The mode dialog that runs `operation`.
QWidget* DialogWindow(JobOperation operation);

// Makes a window visible and brings it to the front; a hidden one runs its show handler.
void BringUp(QWidget* window);

} // namespace vortan
