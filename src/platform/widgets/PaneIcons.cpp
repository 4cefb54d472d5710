// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PaneIcons.h"

#include "DirectoryListBox.h"
#include "DriveComboBox.h"
#include "FileListBox.h"
#include "ItemHeight.h"

#include <QApplication>
#include <QPixmap>
#include <utility>

namespace vortan::platform {

namespace {

// One flag tells the pane widgets whether to withhold their icons; releasing it goes through the
// application's widgets and refreshes the drive, directory and file lists.
bool g_held = false; // interface thread only

} // namespace

void HoldPaneIcons()
{
    g_held = true;
}

void ReleasePaneIcons()
{
    // Clears the flag before the loop, so widgets refreshed below already see the icons released.
    // Without a prior hold, nothing is refreshed.
    if (!std::exchange(g_held, false))
        return;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* drives = qobject_cast<DriveComboBox*>(widget))
            drives->showIcons();
        else if (auto* directories = qobject_cast<DirectoryListBox*>(widget))
            directories->showIcons();
        else if (auto* files = qobject_cast<FileListBox*>(widget))
            files->viewport()->update();
    }
}

bool PaneIconsHeld()
{
    return g_held;
}

QIcon IconRoom()
{
    QPixmap room(ListItemHeight, ListItemHeight);
    // A new QPixmap's content is uninitialised until filled.
    room.fill(Qt::transparent);
    return QIcon(room);
}

} // namespace vortan::platform
