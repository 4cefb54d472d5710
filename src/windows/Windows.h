// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The program's six windows, each made once and reached through these pointers: the main window
// first, the others (null until then) once it has shown, see CreateDialogs().
namespace vortan {

class TForm1;
class Tform2;
class TForm3;
class TAboutBox;
class Tavance;
class TForm4;

extern TForm1* Form1;       // main window
extern Tform2* form2;       // unscrambling
extern TForm3* Form3;       // keyed scrambling
extern TAboutBox* AboutBox; // about box
extern Tavance* avance;     // progress window
extern TForm4* Form4;       // simple scrambling

// Makes the five windows besides the main window, hidden, in their order, each running its
// creation handler; the second call does nothing. Start-up calls it once the main window has
// painted, and each command of the main window that brings one up calls it first.
void CreateDialogs();

// The application's title: taskbar entry, plain message boxes, error boxes.
inline const QString ApplicationTitle = QStringLiteral("Vortan");

// The help file the help requests name: "Vortan.hlp" until the main window's creation sets the
// full path (see HelpFilePath).
extern QString ApplicationHelpFile;

// "DIR/vortan.HLP", or "DIR" + "Vortan.HLP" when DIR already ends with "/" (the root).
QString HelpFilePath(const QString& currentDirectory);

} // namespace vortan
