#include "KeyField.h"

#include "Look.h"
#include "scramble/KeyText.h"
#include "scramble/ScrambleKind.h"

#include <QLineEdit>

namespace vortan {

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
