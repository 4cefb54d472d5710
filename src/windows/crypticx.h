// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModeDialog.h"
#include "ui_crypticx.h"

namespace vortan {

// Keyed scrambling: the two keyed kinds and the key.
class TForm3 : public ModeDialog, public Ui::TForm3
{
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);

    void BokClick();
    void BcancelClick();
};

} // namespace vortan
