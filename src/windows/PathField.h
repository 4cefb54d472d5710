// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace vortan {

// A path field of the main window: a line edit that screen readers see through the program's own
// interface (Accessibility.h), so that a read-only one cannot be changed through them either.
class PathField : public QLineEdit
{
    Q_OBJECT

public:
    explicit PathField(QWidget* parent = nullptr);
};

} // namespace vortan
