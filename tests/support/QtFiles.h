// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shared file reading for QtTest suites; header-only, so that the support library stays free
// of Qt.

#include "Files.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vortan::test {

// The whole content of the file at `path`; empty when it cannot be read.
inline QByteArray ReadAll(const QString& path)
{
    return QByteArray::fromStdString(ReadWholeFile(QFile::encodeName(path).toStdString()).value_or(std::string()));
}

} // namespace vortan::test
