// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "decrypte.h"

#include "DialogJob.h"
#include "KeyField.h"
#include "Look.h"
#include "WindowSwap.h"
#include "Windows.h"
#include "crypteur.h"

#include <QTimer>

namespace vortan {

namespace {

// Runs `handler` each time `button` becomes the selected one; reselecting it runs nothing.
void OnSelected(QRadioButton* button, Tform2* dialog, void (Tform2::*handler)())
{
    QObject::connect(button, &QRadioButton::toggled, dialog, [dialog, handler](bool checked) {
        if (checked) {
            (dialog->*handler)();
        }
    });
}

} // namespace

Tform2::Tform2(QWidget* parent) : ModeDialog(true, parent)
{
    setupUi(this);
    FinishForm();
    SetUpKeyField(passeword);
    look::SetTextColor(simplecs, look::Yellow);
    look::SetTextColor(Simple, look::Lime);
    look::SetTextColor(codeecs, look::Yellow);
    look::SetTextColor(Codee, look::Lime);
    look::SetTextColor(ok, look::Lime);
    look::SetTextColor(Quitte, look::Lime);
    connect(ok, &QPushButton::clicked, this, &Tform2::okClick);
    connect(Quitte, &QPushButton::clicked, this, &Tform2::QuitteClick);
    OnSelected(simplecs, this, &Tform2::simplecsClick);
    OnSelected(Simple, this, &Tform2::SimpleClick);
    OnSelected(codeecs, this, &Tform2::codeecsClick);
    OnSelected(Codee, this, &Tform2::CodeeClick);
}

ScrambleKind Tform2::selectedKind() const
{
    if (Simple->isChecked()) {
        return ScrambleKind::SimpleOM;
    }
    if (codeecs->isChecked()) {
        return ScrambleKind::KeyedCS;
    }
    if (Codee->isChecked()) {
        return ScrambleKind::KeyedOM;
    }
    return ScrambleKind::SimpleCS;
}

void Tform2::okClick()
{
    const JobOutcome outcome = RunDialogOk(JobOperation::Unscramble, selectedKind(), passeword->text());
    if (DialogStaysOpen(outcome)) {
        return;
    }
    if (outcome == JobOutcome::Succeeded) {
        SwapWindows(this, Form1);
        return;
    }
    QuitteClick();
}

void Tform2::QuitteClick()
{
    ReturnToMainWindow();
}

void Tform2::keyFieldUsable(bool usable)
{
    // The key stays in the field whichever kind is picked.
    if (usable) {
        Label1->setEnabled(true);
        passeword->setEnabled(true);
        passeword->setFocus();
        // Chosen with the arrow keys, the radio button takes the focus back once it is selected:
        // the key field takes it again at the next turn of the event loop.
        QTimer::singleShot(0, passeword, [this] {
            if (passeword->isEnabled() && isVisible())
                passeword->setFocus(Qt::OtherFocusReason);
        });
    } else {
        passeword->setEnabled(false);
        Label1->setEnabled(false);
    }
}

void Tform2::simplecsClick()
{
    keyFieldUsable(false);
}

void Tform2::SimpleClick()
{
    keyFieldUsable(false);
}

void Tform2::codeecsClick()
{
    keyFieldUsable(true);
}

void Tform2::CodeeClick()
{
    keyFieldUsable(true);
}

} // namespace vortan
