// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypticx.h"

#include "DialogJob.h"
#include "KeyField.h"
#include "Look.h"

namespace vortan {

// Runs a keyed scramble with the typed key, its kind taken from cocs, then returns to the main
// window unless the outcome keeps the dialog open.
TForm3::TForm3(QWidget* parent) : ModeDialog(true, parent)
{
    // Creates the widgets used below, so it must run first.
    setupUi(this);
    FinishForm();
    SetUpKeyField(passeword);
    look::SetTextColor(cocs, look::Yellow);
    look::SetTextColor(RadioButton2, look::Lime);
    connect(Bok, &QPushButton::clicked, this, &TForm3::BokClick);
    connect(Bcancel, &QPushButton::clicked, this, &TForm3::BcancelClick);
}

void TForm3::BokClick()
{
    // RadioButton2 is not read: cocs unchecked means KeyedOM.
    const ScrambleKind kind = cocs->isChecked() ? ScrambleKind::KeyedCS : ScrambleKind::KeyedOM;
    const JobOutcome outcome = RunDialogOk(JobOperation::KeyedScramble, kind, passeword->text());
    if (DialogStaysOpen(outcome)) {
        return;
    }
    // A finished job leaves by the same path as a cancel.
    BcancelClick();
}

void TForm3::BcancelClick()
{
    ReturnToMainWindow();
}

} // namespace vortan
