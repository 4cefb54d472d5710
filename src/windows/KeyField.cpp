// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyField.h"

#include "Look.h"
#include "scramble/KeyText.h"
#include "scramble/ScrambleKind.h"

#include <QLineEdit>
#include <QStringList>
#include <optional>

namespace vortan {

namespace {

// At most this many characters are named: a long key of another alphabet would fill the screen.
constexpr qsizetype NamedCharacters = 10;

// A character as the box shows it: itself between guillemets, or its code when it would not show
// (a space, a combining mark, a control or format character).
QString Shown(char32_t codePoint)
{
    if (QChar::isPrint(codePoint) && !QChar::isSpace(codePoint) && !QChar::isMark(codePoint))
        return QStringLiteral("\u00AB\u00A0%1\u00A0\u00BB").arg(QString::fromUcs4(&codePoint, 1));
    return QStringLiteral("U+%1").arg(static_cast<uint>(codePoint), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

KeyText ReadKeyText(const QString& text)
{
    KeyText key;
    // A lone surrogate reads as U+FFFD, which has no byte.
    for (const char32_t codePoint : text.toUcs4()) {
        if (const std::optional<unsigned char> byte = Windows1252FromCodePoint(codePoint)) {
            key.bytes.push_back(static_cast<char>(*byte));
        } else if (!key.unusable.contains(codePoint)) {
            key.unusable.append(codePoint);
        }
    }
    return key;
}

QString UnusableKeyMessage(const QList<char32_t>& unusable)
{
    QStringList named;
    for (qsizetype i = 0; i < unusable.size() && i < NamedCharacters; ++i) {
        named.append(Shown(unusable[i]));
    }
    if (unusable.size() > NamedCharacters) {
        named.append(QStringLiteral("\u2026"));
    }
    const QString which = unusable.size() == 1
                              ? QStringLiteral("La clef contient un caractère qui ne peut pas servir\u00A0: %1.")
                              : QStringLiteral("La clef contient des caractères qui ne peuvent pas servir\u00A0: %1.");
    return which.arg(named.join(QStringLiteral(", "))) +
           QStringLiteral(" Une clef ne peut contenir que des lettres latines (accentuées ou non), des chiffres, "
                          "des signes de ponctuation et quelques symboles comme \u20AC.");
}

QValidator::State Windows1252Validator::validate(QString& input, int& /*position*/) const
{
    for (const char32_t codePoint : input.toUcs4()) {
        if (!Windows1252FromCodePoint(codePoint)) {
            return Invalid;
        }
    }
    return Acceptable;
}

void SetUpKeyField(QLineEdit* field)
{
    field->setMaxLength(static_cast<int>(MaxKeyLength));
    field->setEchoMode(QLineEdit::Password);
    field->setValidator(new Windows1252Validator(field));
    look::SetFont(field, look::TimesNewRoman, 16);
    look::SetTextColor(field, Qt::red);
    look::SetFieldColor(field, Qt::white);
}

} // namespace vortan
