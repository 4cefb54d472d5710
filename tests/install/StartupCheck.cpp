// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Linked with the desktop program's own main() and start-up code, this makes a test build of the
// program that reports what start-up found, asks for the help contents as F1 does, and quits. Any
// message box on the way (a missing tune, no sound device, a missing help file) fails it with the
// box's text: a modal box runs its own event loop, where the checks posted beforehand run.
#include "Windows.h"
#include "crypteur.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

void FailOnBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) {
            std::fprintf(stderr, "boîte « %s » : %s\n", qUtf8Printable(box->windowTitle()),
                         qUtf8Printable(box->text()));
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
}

bool HelpWindowShown()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != vortan::Form1 && widget->isVisible() && qobject_cast<QMessageBox*>(widget) == nullptr)
            return true;
    }
    return false;
}

void Report()
{
    // The panes, the tune's lookup and its loading end after the window shows; their outcomes
    // (folders shown, the tune open, or a box) come through the event loop.
    const vortan::TForm1& form = *vortan::Form1;
    if (!form.startedUp() || form.music().loading() || form.Directorysource->reading() || form.Listesource->reading()) {
        QTimer::singleShot(10, &Report);
        return;
    }
    FailOnBox();
    const vortan::TForm1& main = *vortan::Form1;
    std::printf("aide=%s\n", qUtf8Printable(vortan::ApplicationHelpFile));
    std::printf("musique=%s\n", main.Player.fileName().c_str());
    std::printf("musique ouverte=%s\n", main.Player.isOpen() ? "oui" : "non");
    std::printf("dossier source=%s\n", qUtf8Printable(main.Directorysource->directory()));
    std::printf("filesource=%s\n", qUtf8Printable(main.filesource->text()));
    QTimer::singleShot(0, &FailOnBox);
    vortan::Form1->HelpClick();
    std::printf("fenêtre d'aide=%s\n", HelpWindowShown() ? "oui" : "non");
    std::fflush(stdout);
    QCoreApplication::quit();
}

// Runs when main() makes the application object, before the windows exist.
void ArrangeReport()
{
    QTimer::singleShot(0, &Report);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ArrangeReport)
