#include "ModeDialog.h"

#include "DialogJob.h"
#include "Look.h"
#include "Placement.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace vortan {

ModeDialog::ModeDialog(bool helpIcon, QWidget* parent) : QWidget(parent)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    // The help icon makes F1 answer with a pop-up; without it the dialog has a maximise box.
    flags |= helpIcon ? Qt::WindowContextHelpButtonHint : Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
}

void ModeDialog::FinishForm()
{
    setFixedSize(size());
    look::SetBlackBackground(this);
    const QList<QRadioButton*> radios = findChildren<QRadioButton*>();
    // Of a group of radio buttons only the selected one is a stop of the Tab key.
    const auto tabStops = [radios] {
        for (QRadioButton* radio : radios) {
            radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        }
    };
    for (QRadioButton* radio : radios) {
        look::SetFont(radio, look::TimesNewRoman, 16);
        connect(radio, &QRadioButton::toggled, this, tabStops);
    }
    tabStops();
    for (QLabel* label : findChildren<QLabel*>()) {
        look::SetFont(label, look::TimesNewRoman, 16);
        look::SetTextColor(label, Qt::white);
        label->adjustSize();
    }
    for (QPushButton* button : findChildren<QPushButton*>()) {
        look::SetFont(button, look::TimesNewRoman, 21);
        look::SetTextColor(button, Qt::black);
    }
}

void ModeDialog::FormCreate()
{
    PlaceOverMainWindow(this);
    hide();
}

void ModeDialog::FormShow()
{
    PlaceOverMainWindow(this);
}

void ModeDialog::FormClose()
{
    ReturnToMainWindow();
}

void ModeDialog::ReturnToMainWindow()
{
    hide();
    ShowMainWindow();
}

void ModeDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        FormShow();
    }
    QWidget::showEvent(event);
}

void ModeDialog::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

} // namespace vortan
