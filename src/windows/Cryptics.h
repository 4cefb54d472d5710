// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModeDialog.h"
#include "ui_Cryptics.h"

namespace vortan {

// Simple scrambling: the two keyless kinds.
class TForm4 : public ModeDialog, public Ui::TForm4
{
    Q_OBJECT

public:
    explicit TForm4(QWidget* parent = nullptr);

    void bOkClick();
    void bQuitterClick();
};

} // namespace vortan
