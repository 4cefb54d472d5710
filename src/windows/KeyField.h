#pragma once

#include <QValidator>

class QLineEdit;

namespace vortan {

// Accepts only text that Windows-1252 can hold, whether typed or pasted: keys must give the same
// bytes everywhere.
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
