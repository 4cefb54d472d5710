// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cryptics.h"

#include "DialogJob.h"
#include "Look.h"

namespace vortan {

TForm4::TForm4(QWidget* parent) : ModeDialog(false, parent)
{
    setupUi(this);
    FinishForm();
    look::SetTextColor(cscs, look::Yellow);
    look::SetTextColor(csom, look::Lime);
    connect(bOk, &QPushButton::clicked, this, &TForm4::bOkClick);
    connect(bQuitter, &QPushButton::clicked, this, &TForm4::bQuitterClick);
}

void TForm4::bOkClick()
{
    const ScrambleKind kind = cscs->isChecked() ? ScrambleKind::SimpleCS : ScrambleKind::SimpleOM;
    const JobOutcome outcome = RunDialogOk(JobOperation::SimpleScramble, kind, QString());
    if (DialogStaysOpen(outcome)) {
        return;
    }
    // Success and failure both end as the quit command does: hide, then show the main window.
    bQuitterClick();
}

void TForm4::bQuitterClick()
{
    ReturnToMainWindow();
}

} // namespace vortan
