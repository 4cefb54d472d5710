// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DirectoryListBox.h"
#include "Volumes.h"

#include <QDir>
#include <QString>

// What the directory and file lists share: how a path is written and how a folder is entered.
namespace vortan::platform::directory_access {

// `path` made absolute (against the current directory), in CleanPath's form; empty stays empty.
inline QString Absolute(const QString& path)
{
    return path.isEmpty() ? QString() : CleanPath(QDir::current().absoluteFilePath(path));
}

// Makes `path` the process's current directory; throws DirectoryError when refused.
inline void MakeCurrent(const QString& path)
{
    if (!QDir::setCurrent(path))
        throw DirectoryError(QStringLiteral("Impossible d'entrer dans le dossier « %1 »").arg(path).toStdString());
}

} // namespace vortan::platform::directory_access
