// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModeDialog.h"
#include "scramble/ScrambleKind.h"
#include "ui_decrypte.h"

namespace vortan {

// Unscrambling: any of the four kinds, and the key for the keyed ones.
class Tform2 : public ModeDialog, public Ui::Tform2
{
    Q_OBJECT

public:
    explicit Tform2(QWidget* parent = nullptr);

    void okClick();
    void QuitteClick();
    void simplecsClick();
    void SimpleClick();
    void codeecsClick();
    void CodeeClick();

private:
    ScrambleKind selectedKind() const;
    void keyFieldUsable(bool usable);
};

} // namespace vortan
