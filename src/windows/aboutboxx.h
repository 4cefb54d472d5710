// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui_aboutboxx.h"

#include <QWidget>

namespace vortan {

// The about box, shown in the main window's place.
class TAboutBox : public QWidget, public Ui::TAboutBox
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void OKButtonClick();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_shownBefore = false; // the screen-centre rule places only the first showing
};

} // namespace vortan
