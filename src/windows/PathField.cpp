// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PathField.h"

#include "Accessibility.h"

namespace vortan {

PathField::PathField(QWidget* parent) : QLineEdit(parent)
{
    // Before anything can ask for the field's accessible interface: the first one made is kept.
    InstallAccessibleInterfaces();
}

} // namespace vortan
