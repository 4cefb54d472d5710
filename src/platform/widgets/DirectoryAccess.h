// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DirectoryListBox.h"
#include "FolderListing.h"
#include "Volumes.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

// What the directory and file lists share: how a path is written and how a folder is entered.
namespace vortan::platform::directory_access {

// `path` made absolute (against the current directory), in CleanPath's form; empty stays empty.
inline QString Absolute(const QString& path)
{
    return path.isEmpty() ? QString() : CleanPath(QDir::current().absoluteFilePath(path));
}

// Makes the folder `folder`, opened at `path`, the process's current directory; the French reason
// when refused, else empty. The folder was opened by its reading: nothing looks its path up again.
inline QString EnterFolder(const OpenFolder& folder, const QString& path)
{
    if (::fchdir(folder.fd()) != 0)
        return QStringLiteral("Impossible d'entrer dans le dossier « %1 »").arg(path);
    return {};
}

// Tells `done` of a request that a later one replaced it, through the event loop: never within the
// call that replaces it.
inline void TellReplaced(QObject* list, WhenEntered done)
{
    if (!done)
        return;
    QTimer::singleShot(0, list, [done = std::move(done)] {
        Entered replaced;
        replaced.replaced = true;
        done(replaced);
    });
}

// A key kept for a list until the folder it waits for is shown.
inline std::unique_ptr<QKeyEvent> HeldCopy(const QKeyEvent& key)
{
    return std::unique_ptr<QKeyEvent>(key.clone());
}

// Gives `held` keys to `list` in order; those that come while `holds` says the list waits again
// (a key that opened a folder) stay held, after it.
template <typename Holds>
void GiveHeldKeys(QWidget* list, std::vector<std::unique_ptr<QKeyEvent>>& held, const Holds& holds)
{
    std::vector<std::unique_ptr<QKeyEvent>> keys = std::exchange(held, {});
    for (std::unique_ptr<QKeyEvent>& key : keys) {
        if (holds())
            held.push_back(std::move(key));
        else
            QCoreApplication::sendEvent(list, key.get());
    }
}

} // namespace vortan::platform::directory_access
