// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpViewer.h"

#include "QtHelpViewer.h"

#include <QCoreApplication>

namespace vortan::platform {

namespace {

HelpViewer* g_installed = nullptr;
QtHelpViewer* g_real = nullptr;

// The real viewer holds a window, so it goes with the application rather than with the
// program's statics.
void DeleteRealViewer()
{
    delete g_real;
    g_real = nullptr;
}

} // namespace

HelpViewer& Help()
{
    if (g_installed)
        return *g_installed;
    if (!g_real) {
        g_real = new QtHelpViewer;
        qAddPostRoutine(DeleteRealViewer);
    }
    return *g_real;
}

void SetHelpViewer(HelpViewer* viewer)
{
    g_installed = viewer;
}

} // namespace vortan::platform
