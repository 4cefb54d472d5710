// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Accessibility.h"

#include "ModeDialog.h"
#include "PathField.h"
#include "aboutboxx.h"
#include "progress.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace vortan {

namespace {

// A path field: a text to read, select and copy, and to change only when the field is not
// read-only (Qt's own interface sets the text of any line edit it is asked to).
class PathFieldAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface
{
public:
    explicit PathFieldAccessible(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface && !field()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return field()->displayText();
        return QAccessibleWidget::text(type);
    }

    void setText(QAccessible::Text type, const QString& text) override
    {
        if (type != QAccessible::Value)
            QAccessibleWidget::setText(type, text);
        else
            change(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = field()->isReadOnly();
        state.editable = !state.readOnly;
        state.selectableText = true;
        return state;
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
        if (selectionIndex == 0 && field()->hasSelectedText()) {
            *startOffset = field()->selectionStart();
            *endOffset = field()->selectionEnd();
        }
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            field()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            field()->setSelection(startOffset, endOffset - startOffset);
    }

    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override
    {
        return field()->displayText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(field()->displayText().size()); }

    // The field scrolls its text itself and does not tell where a character lies.
    QRect characterRect(int /*offset*/) const override { return QRect(); }
    int offsetAtPoint(const QPoint& point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int /*startIndex*/, int endIndex) override { field()->setCursorPosition(endIndex); }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return QString();
    }

    // QAccessibleEditableTextInterface: nothing changes a read-only field.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        change(field()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }

    void change(const QString& text)
    {
        if (!field()->isReadOnly())
            field()->setText(text);
    }
};

bool IsClass(const QString& className, const QMetaObject& type)
{
    return className == QLatin1String(type.className());
}

// Called for each class of an object, the most derived first, until one answers.
QAccessibleInterface* WindowInterface(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (IsClass(className, ModeDialog::staticMetaObject) || IsClass(className, TAboutBox::staticMetaObject) ||
        IsClass(className, Tavance::staticMetaObject))
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    if (IsClass(className, PathField::staticMetaObject))
        return new PathFieldAccessible(static_cast<PathField*>(widget));
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces()
{
    // Consulted before the factories installed earlier, Qt's own among them.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(WindowInterface);
        return true;
    }();
}

} // namespace vortan
