// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The program's look: bold fonts by family and character height, black windows, coloured text.
namespace vortan::look {

inline const QString TimesNewRoman = QStringLiteral("Times New Roman");
inline const QString Arial = QStringLiteral("Arial");
inline const QString MsSansSerif = QStringLiteral("MS Sans Serif");

inline const QColor Lime{0, 255, 0};
inline const QColor Yellow{255, 255, 0};
inline const QColor Maroon{128, 0, 0};
inline const QColor Green{0, 128, 0};
inline const QColor Aqua{0, 255, 255};

// Bold `family` with characters `pixels` high.
void SetFont(QWidget* widget, const QString& family, int pixels);
// The colour of the widget's text (labels, radio buttons, push buttons, group box titles, fields).
void SetTextColor(QWidget* widget, const QColor& color);
// The background of fields and lists.
void SetFieldColor(QWidget* widget, const QColor& color);
// A black window background.
void SetBlackBackground(QWidget* window);

// Standard stand-ins for the fonts the windows name, where the machine lacks them; SetFont names
// the installed stand-in itself.
void RegisterFontSubstitutes();

} // namespace vortan::look
