// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutboxx.h"

#include "Accessibility.h"
#include "DialogJob.h"
#include "Look.h"
#include "Placement.h"
#include "WindowSwap.h"
#include "Windows.h"
#include "art/Art.h"
#include "crypteur.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace vortan {

// Builds the about box and swaps it with the main window. The constructor sets the fixed look and
// texts once; FormCreate then learns the window frame and gives the box a first place while it is
// hidden. Each showing the program asks for goes through showEvent, which places the box again.
// The OK button and the window's close button both end in the same swap back to Form1.
TAboutBox::TAboutBox(QWidget* parent) : QWidget(parent)
{
    InstallAccessibleInterfaces(); // a dialog to screen readers from its first event on
    setupUi(this);
    ClickMnemonicsAtOnce(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    look::SetBlackBackground(this);
    look::SetFont(this, look::MsSansSerif, 11);
    look::SetBlackBackground(Panel1);
    ProgramIcon->setPixmap(art::AboutPicture());

    Credit1->setText(QStringLiteral("© 2026 Vortan"));
    Credit2->setText(QStringLiteral("Écrit en C++ et Qt pour Linux."));
    Credit3->setText(QStringLiteral("Brouiller n'est pas chiffrer."));
    const struct
    {
        QLabel* label;
        int pixels;
    } labels[] = {{ProductName, 24}, {Version, 13}, {Credit1, 13}, {Credit2, 12}, {Credit3, 12}};
    for (const auto& [label, pixels] : labels) {
        look::SetFont(label, look::TimesNewRoman, pixels);
        look::SetTextColor(label, Qt::white);
    }
    // Has to follow the loop above: the size fitted here depends on the font as well as the text.
    for (QLabel* label : {ProductName, Version, Credit1}) {
        label->adjustSize(); // these three are sized to their text
    }
    look::SetFont(OKButton, look::MsSansSerif, 11);
    look::SetTextColor(OKButton, Qt::black);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::FormCreate()
{
    LearnFrame(this, 0); // announced long before the first showing
    PlaceOverMainWindow(this);
    hide();
}

void TAboutBox::FormShow()
{
    PlaceOverMainWindow(this);
}

void TAboutBox::OKButtonClick()
{
    SwapWindows(this, Form1);
}

void TAboutBox::FormClose()
{
    OKButtonClick();
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, such as a restore after minimizing, and
    // leave the box where the user put it.
    if (!event->spontaneous()) {
        FormShow();
        // Runs after FormShow so that, on the first showing, the screen centre replaces the place
        // over the main window; from the second on, FormShow's place stands.
        if (!m_shownBefore) {
            m_shownBefore = true;
            const QSize screen = QGuiApplication::primaryScreen()->size();
            MoveOuter(this, CentredOnScreen(screen, OuterBounds(this).size(), true));
        }
    }
    QWidget::showEvent(event);
}

void TAboutBox::closeEvent(QCloseEvent* event)
{
    // The main window is brought back before the event is accepted, and accepting lets Qt finish
    // closing the box.
    FormClose();
    event->accept();
}

} // namespace vortan
