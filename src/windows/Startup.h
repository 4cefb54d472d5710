// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QByteArray>

namespace vortan {

// The application object: an error escaping any handler is shown in the error box ("TEXT.",
// caption "Vortan", stop icon) and the program goes on.
class VortanApplication : public QApplication
{
    Q_OBJECT

public:
    VortanApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The platform to have Qt start on, or empty for Qt's own choice: X11 where the session offers
// both X11 (DISPLAY) and Wayland (WAYLAND_DISPLAY), since where the windows stand is part of the
// program and only X11 lets it place them. A platform the user names (QT_QPA_PLATFORM, -platform
// among the arguments) wins.
QByteArray PreferredPlatform(int argc, const char* const* argv);

// The first argument before "--" that is an option neither of this program (-h, --help,
// --version) nor of Qt's command line (with one dash or two, a value after it where Qt takes
// one), or null. Asked before the application object exists, since that needs a display: a
// mistyped option is refused even where no window can open. An option of Qt that the running
// platform does not take after all is left for the check made once Qt has taken its own.
const char* UnknownOption(int argc, const char* const* argv);

// Title, translations, fonts and style of the running application.
void SetUpApplication(QApplication& application);
// The icon of every window, drawn for every size a desktop may ask for: start-up sets it once the
// main window has shown.
void SetApplicationIcon();

// Makes the six windows, hidden, in their order, each running its creation handler: the main
// window, then CreateDialogs().
void CreateWindows();
void DestroyWindows();

// The whole program on `application`: set-up, windows, message loop. The panes open on
// `startFolder`, where the help file and the tune are looked for first. A non-empty `sourceFile`
// (an absolute path) is chosen in the source pane once the main window shows, its folder entered;
// a folder is entered alone.
int RunVortan(VortanApplication& application, const QString& sourceFile, const QString& startFolder);

} // namespace vortan
