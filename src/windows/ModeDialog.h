// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

namespace vortan {

// What the three mode dialogs share: a fixed black window that centres itself over the main
// window when made and each time it shows, and returns to the main window when closed.
class ModeDialog : public QWidget
{
    Q_OBJECT

public:
    explicit ModeDialog(bool helpIcon, QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void FormClose();

    // The quit command: hide the dialog, then show the main window.
    void ReturnToMainWindow();

protected:
    // Fonts, colours and sizes of the controls, after the form is loaded.
    void FinishForm();
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The control that had the focus last in this dialog: it gets it back whenever the dialog
    // becomes active again, whatever other windows (the progress window, the boxes) took it.
    QPointer<QWidget> m_lastFocus;
};

} // namespace vortan
