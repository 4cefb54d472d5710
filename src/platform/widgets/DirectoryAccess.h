#pragma once

#include "DirectoryListBox.h"
#include "Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <dirent.h>

// What the directory and file lists share: how a path is written and when a directory can be read.
namespace vortan::platform::directory_access {

// `path` made absolute (against the current directory), in CleanPath's form; empty stays empty.
inline QString Absolute(const QString& path)
{
    return path.isEmpty() ? QString() : CleanPath(QDir::current().absoluteFilePath(path));
}

// Throws DirectoryError unless `path` is a directory that can be listed. QDir would list an
// unreadable directory as an empty one, so the system is asked directly.
inline void CheckReadable(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        throw DirectoryError(QStringLiteral("Le dossier « %1 » n'existe pas").arg(path).toStdString());
    DIR* handle = ::opendir(QFile::encodeName(path).constData());
    if (handle == nullptr)
        throw DirectoryError(QStringLiteral("Le dossier « %1 » ne peut pas être lu").arg(path).toStdString());
    ::closedir(handle);
}

// Makes `path` the process's current directory; throws DirectoryError when refused.
inline void MakeCurrent(const QString& path)
{
    if (!QDir::setCurrent(path))
        throw DirectoryError(QStringLiteral("Impossible d'entrer dans le dossier « %1 »").arg(path).toStdString());
}

// Both lists sort names the same way: case ignored, in the user's language order.
constexpr QDir::SortFlags NameOrder = QDir::Name | QDir::IgnoreCase | QDir::LocaleAware;

} // namespace vortan::platform::directory_access
