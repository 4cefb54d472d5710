// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vortan {

// Finds data files relative to the executable, turning to the installed copy only when the given
// path holds no file; needs a live QCoreApplication.
QString InstalledDataFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" VORTAN_DATA_FROM_BIN));
}

QString WithInstalledFallback(const QString& path, const QString& installedName)
{
    // A folder of that name counts as missing.
    if (QFileInfo(path).isFile())
        return path;
    const QString installed = InstalledDataFolder() + QLatin1Char('/') + installedName;
    return QFileInfo(installed).isFile() ? installed : path;
}

} // namespace vortan
