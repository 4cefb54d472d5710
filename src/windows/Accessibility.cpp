// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Accessibility.h"

#include "ModeDialog.h"
#include "PathField.h"
#include "aboutboxx.h"
#include "progress.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QLineEdit>
#include <QScopeGuard>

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
    // The about box's panel groups what it tells; it is no frame of a window.
    if (IsClass(className, QFrame::staticMetaObject) && qobject_cast<TAboutBox*>(widget->parentWidget()) != nullptr)
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    if (IsClass(className, PathField::staticMetaObject))
        return new PathFieldAccessible(static_cast<PathField*>(widget));
    return nullptr;
}

} // namespace

namespace {

// Whether `object` is a field whose text is secret: a line edit that shows masks, as the key
// fields do.
bool IsSecretField(const QObject* object)
{
    const auto* field = qobject_cast<const QLineEdit*>(object);
    return field != nullptr && field->echoMode() != QLineEdit::Normal;
}

// The mask a secret field shows, one per character, as GTK's password entries tell it.
QString Masked(const QString& text)
{
    return QString(text.size(), QChar(0x25CF));
}

QAccessible::UpdateHandler g_nextHandler = nullptr;

// Every change announced to assistive tools passes here. Qt's line edits announce the text
// typed, pasted or set in them as it is, masked or not: a secret field's changes go on with
// masks in place of its characters, so that no screen reader speaks the key or writes it to its
// log. The rest goes on as it came.
void MaskSecretChanges(QAccessibleEvent* event)
{
    QAccessible::installUpdateHandler(g_nextHandler); // the usual way, for what is passed on
    const auto restore = qScopeGuard([] { QAccessible::installUpdateHandler(&MaskSecretChanges); });
    QObject* object = event->object();
    if (!IsSecretField(object)) {
        QAccessible::updateAccessibility(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<const QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent masked(object, inserted->changePosition(), Masked(inserted->textInserted()));
        QAccessible::updateAccessibility(&masked);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto* removed = static_cast<const QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent masked(object, removed->changePosition(), Masked(removed->textRemoved()));
        QAccessible::updateAccessibility(&masked);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto* updated = static_cast<const QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent masked(object, updated->changePosition(), Masked(updated->textRemoved()),
                                          Masked(updated->textInserted()));
        QAccessible::updateAccessibility(&masked);
        return;
    }
    default:
        QAccessible::updateAccessibility(event);
        return;
    }
}

} // namespace

void InstallAccessibleInterfaces()
{
    // Consulted before the factories installed earlier, Qt's own among them.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(WindowInterface);
        g_nextHandler = QAccessible::installUpdateHandler(&MaskSecretChanges);
        return true;
    }();
}

} // namespace vortan
