// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;
class QWindow;

namespace vortan::platform {

// The program's modal boxes. The desktop program shows them with QMessageBox; tests install a
// double that answers them (SetMessageBoxes) instead of running a modal loop.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;

    // "ATTENTION ! ", no icon, OK.
    virtual void attention(const QString& text) = 0;
    // "ATTENTION ! ", no icon, Yes and No; true for Yes.
    virtual bool attentionYesNo(const QString& text) = 0;
    // "Erreur", error icon, OK; centred on the screen. Non-empty `details` (which file, and why)
    // go in the box's details, behind its details button ("Montrer les détails..."); `text` stays as it is.
    virtual void error(const QString& text, const QString& details) = 0;
    // "Confirmation", question icon, "&Oui" (default) and "&Non" (also Esc); true only for "&Oui".
    virtual bool confirmation(const QString& text) = 0;
    // The application's title, no icon, OK.
    virtual void message(const QString& text) = 0;
    // An error that escaped a handler: TEXT followed by ".", caption "Vortan", stop icon, OK.
    virtual void applicationError(const QString& text) = 0;
};

// The box each call above shows, built but not shown: the real boxes run it with exec(), tests
// read its caption, icon and buttons.
enum class BoxKind
{
    Attention,
    AttentionYesNo,
    Error,
    Confirmation,
    Message,
    ApplicationError,
};
std::unique_ptr<QMessageBox> MakeBox(BoxKind kind, const QString& text, const QString& details = {});

// Places a box once its size is settled, just before it reaches the screen. The desktop program
// installs one that centres the box's frame on the screen; without one (nullptr, the default) Qt
// places the box itself, centring its client area.
using BoxPlacement = void (*)(QWidget* box);
void SetBoxPlacement(BoxPlacement placement);

// Called as a box is answered, before it goes, with the window that had the keyboard when the box
// came (nullptr if none, or gone). The desktop program installs one that gives that window the
// keyboard at once: a window manager gives it back some time after the box has gone, and keys
// typed meanwhile would go nowhere. Without one (nullptr, the default), nothing is done.
using BoxClosing = void (*)(QWindow* covered);
void SetBoxClosing(BoxClosing closing);

// The boxes every window uses; QMessageBox-based unless a test installed its own.
MessageBoxes& Boxes();
// Installs `boxes` (not owned) in place of the real ones; nullptr restores them.
void SetMessageBoxes(MessageBoxes* boxes);

} // namespace vortan::platform
