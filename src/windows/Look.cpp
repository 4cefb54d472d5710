// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Look.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPalette>
#include <QWidget>

namespace vortan::look {

namespace {

// The installed family that stands in for a named family the machine lacks.
QHash<QString, QString>& StandIns()
{
    // Empty until RegisterFontSubstitutes has run, so a SetFont call made before it uses the
    // family name as given.
    static QHash<QString, QString> standIns;
    return standIns;
}

} // namespace

void SetFont(QWidget* widget, const QString& family, int pixels)
{
    // Named directly, the stand-in spares Qt its search for the missing family's fallbacks.
    QFont font(StandIns().value(family, family));
    font.setPixelSize(pixels);
    font.setBold(true);
    widget->setFont(font);
}

void SetTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    // Different kinds of widget take their text colour from different roles, so all three are set.
    // The Disabled group is left out, which keeps disabled text greyed.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    }
    widget->setPalette(palette);
}

void SetFieldColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, color); // a disabled field keeps its greyed look
        // Line edits and lists are filled from Base, but a control drawn like a button, such as a
        // non-editable combo box, may use Button.
        palette.setColor(group, QPalette::Button, color);
    }
    widget->setPalette(palette);
}

void SetBlackBackground(QWidget* window)
{
    QPalette palette = window->palette();
    // Without a group argument the colour goes to all groups, so the window stays black when
    // inactive or disabled.
    palette.setColor(QPalette::Window, Qt::black);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

void RegisterFontSubstitutes()
{
    const QStringList families = QFontDatabase::families();
    const auto substitute = [&families](const QString& wanted, const QStringList& standIns) {
        if (families.contains(wanted, Qt::CaseInsensitive))
            return;
        // Qt gets the whole list, which also covers fonts requested by name without SetFont.
        QFont::insertSubstitutions(wanted, standIns);
        for (const QString& standIn : standIns) {
            if (families.contains(standIn, Qt::CaseInsensitive)) {
                StandIns().insert(wanted, standIn);
                return;
            }
        }
    };
    substitute(TimesNewRoman, {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    substitute(Arial, {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    substitute(MsSansSerif, {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

} // namespace vortan::look
