// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/MessageBoxes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vortan::test {

// Answers the program's boxes from a script and records each as "kind: text".
class ScriptedBoxes : public platform::MessageBoxes
{
public:
    ScriptedBoxes() { platform::SetMessageBoxes(this); }
    ~ScriptedBoxes() override { platform::SetMessageBoxes(nullptr); }

    QStringList shown;
    QStringList errorDetails; // the details of each error box, in order
    QList<bool> answers;      // Yes/"&Oui" when true; an empty script answers No

    void attention(const QString& text) override { shown << QStringLiteral("attention: ") + text; }
    bool attentionYesNo(const QString& text) override;
    void error(const QString& text, const QString& details) override
    {
        shown << QStringLiteral("error: ") + text;
        errorDetails << details;
    }
    bool confirmation(const QString& text) override;
    void message(const QString& text) override { shown << QStringLiteral("message: ") + text; }
    void applicationError(const QString& text) override { shown << QStringLiteral("stop: ") + text + "."; }

private:
    bool next() { return answers.isEmpty() ? false : answers.takeFirst(); }
};

} // namespace vortan::test
