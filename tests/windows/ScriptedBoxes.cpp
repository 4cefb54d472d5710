// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedBoxes.h"

namespace vortan::test {

bool ScriptedBoxes::attentionYesNo(const QString& text)
{
    shown << QStringLiteral("yes/no: ") + text;
    return next();
}

bool ScriptedBoxes::confirmation(const QString& text)
{
    shown << QStringLiteral("confirmation: ") + text;
    return next();
}

} // namespace vortan::test
