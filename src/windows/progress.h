#pragma once

#include "ui_progress.h"

#include <QWidget>

namespace vortan {

// The progress window: a borderless black window holding the gauge, laid over the client area of
// the dialog whose job runs, and shown only while the job's block loop runs.
class Tavance : public QWidget, public Ui::Tavance
{
    Q_OBJECT

public:
    explicit Tavance(QWidget* parent = nullptr);

    void FormCreate();
    // Covers `dialog`'s client area exactly, centres the gauge in it and shows the window.
    void ShowOver(QWidget* dialog);
};

} // namespace vortan
