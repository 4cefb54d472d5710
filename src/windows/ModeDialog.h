#pragma once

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
    void closeEvent(QCloseEvent* event) override;
};

} // namespace vortan
