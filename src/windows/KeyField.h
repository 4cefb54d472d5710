// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QValidator>
#include <string>

class QLineEdit;

namespace vortan {

// The text of a key field read as a key: its bytes, one Windows-1252 byte per character, and the
// characters that have none (each once, in order of appearance). The bytes are whole only when
// no character is unusable.
struct KeyText
{
    std::string bytes;
    QList<char32_t> unusable;
};
KeyText ReadKeyText(const QString& text);

// The attention box's text for a key holding `unusable` characters, naming them.
QString UnusableKeyMessage(const QList<char32_t>& unusable);

// Accepts only text that Windows-1252 can hold, whether typed or pasted: keys must give the same
// bytes everywhere. A screen reader can still set a field's text past it (Qt's accessible line edit
// skips validators): whoever uses the key reads it with ReadKeyText.
class Windows1252Validator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

// A key field: masked, at most 2500 characters, Windows-1252 only, red text on white.
void SetUpKeyField(QLineEdit* field);

} // namespace vortan
