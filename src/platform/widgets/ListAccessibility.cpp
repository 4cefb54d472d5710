// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListAccessibility.h"

#include "DirectoryListBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace vortan::platform {

namespace {

// Presents a directory list to assistive tools as a list object with one child object per row. The
// factory makes the list object when Qt asks for one. The list object then creates an entry the
// first time its row is requested and keeps it until it is itself destroyed. Entries store only
// the list and a row number and look the item up at each call, so they survive refills.
// Installation must come before the list's interface is first asked for, or Qt's generic one is
// used.
const QString OpenAction = QStringLiteral("activate"); // as GTK names a list entry's default action

// One entry of a directory list, by its row: its text follows the list as it is refilled.
class DirectoryEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    DirectoryEntryAccessible(DirectoryListBox* list, int row) : m_list(list), m_row(row) {}

    // Rows past the end make an entry invalid without destroying it: with row 5 kept and the list
    // refilled to 3 entries, this is false until the list has at least 6 again.
    bool isValid() const override { return m_list && m_row < m_list->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        const QListWidgetItem* entry = item();
        return entry != nullptr && type == QAccessible::Name ? entry->text() : QString();
    }
    void setText(QAccessible::Text /*type*/, const QString& /*text*/) override {}

    QRect rect() const override
    {
        const QListWidgetItem* entry = item();
        if (entry == nullptr)
            return {};
        const QRect shown = m_list->visualItemRect(entry);
        // visualItemRect answers in viewport coordinates, while assistive tools expect screen
        // coordinates.
        return QRect(m_list->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QListWidgetItem* entry = item();
        if (entry == nullptr) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = entry->isSelected();
        // Being the current row is not enough: the list must also have the keyboard, otherwise
        // several lists could each claim a focused entry.
        state.focused = m_list->hasFocus() && m_list->currentRow() == m_row;
        const QRect shown = m_list->visualItemRect(entry);
        state.invisible = !m_list->isVisible();
        // An entry scrolled out of view is offscreen, not invisible. In a viewport 160 pixels
        // high, an entry covering y 192 to 207 doesn't intersect it.
        state.offscreen = !m_list->viewport()->rect().intersects(shown);
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {OpenAction, toggleAction()}; }
    QString localizedActionName(const QString& name) const override
    {
        return name == OpenAction ? QStringLiteral("Ouvrir") : QStringLiteral("Choisir");
    }
    QString localizedActionDescription(const QString& name) const override
    {
        return name == OpenAction ? QStringLiteral("Ouvre ce dossier") : QStringLiteral("En fait l'entrée courante");
    }
    void doAction(const QString& name) override
    {
        QListWidgetItem* entry = item();
        if (entry == nullptr)
            return;
        // Either action makes the entry current; only "activate" goes on to emit the signal, so
        // its handlers already find this entry current.
        m_list->setCurrentItem(entry);
        if (name == OpenAction)
            emit m_list->itemActivated(entry);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return name == OpenAction ? QStringList{QStringLiteral("Return")} : QStringList();
    }

private:
    QListWidgetItem* item() const { return m_list ? m_list->item(m_row) : nullptr; }

    // Becomes null when the list is destroyed, since an entry may still be asked about after that.
    QPointer<DirectoryListBox> m_list;
    int m_row;
};

class DirectoryListAccessible : public QAccessibleWidget
{
public:
    explicit DirectoryListAccessible(DirectoryListBox* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~DirectoryListAccessible() override
    {
        // Entries have no QObject whose destruction would remove them from Qt's registry, so they
        // are deleted here by their ids.
        for (const QAccessible::Id id : std::as_const(m_entries))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return list()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        // Checked before the cache, because entries kept from a longer list stay in it after the
        // list shrinks.
        if (index < 0 || index >= list()->count())
            return nullptr;
        if (const auto known = m_entries.constFind(index); known != m_entries.cend())
            return QAccessible::accessibleInterface(*known);
        auto* entry = new DirectoryEntryAccessible(list(), index);
        // Registration hands the entry to Qt's registry; keeping the id under its row makes later
        // calls return the same object.
        m_entries.insert(index, QAccessible::registerAccessibleInterface(entry));
        return entry;
    }
    // Finds only entries that child() has already created; any other interface gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry) {
            if (QAccessible::accessibleInterface(entry.value()) == child)
                return entry.key();
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QListWidgetItem* entry = list()->itemAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return entry != nullptr ? child(list()->row(entry)) : nullptr;
    }

private:
    DirectoryListBox* list() const { return static_cast<DirectoryListBox*>(widget()); }

    // Row to registered id, filled lazily by child(), which is const, hence mutable.
    mutable QHash<int, QAccessible::Id> m_entries;
};

QAccessibleInterface* DirectoryListInterface(const QString& className, QObject* object)
{
    // Returning nullptr for other classes lets Qt try its remaining factories.
    if (object != nullptr && className == QLatin1String(DirectoryListBox::staticMetaObject.className()))
        return new DirectoryListAccessible(static_cast<DirectoryListBox*>(object));
    return nullptr;
}

} // namespace

void InstallDirectoryListAccessibility()
{
    // The static initialiser runs once, so repeated calls don't install the factory again.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(DirectoryListInterface);
        return true;
    }();
}

void AnnounceCurrentEntry(QListWidget* list)
{
    const int row = list->currentRow();
    // Without an assistive tool listening, or without a current row, there is nothing to announce.
    if (!QAccessible::isActive() || row < 0)
        return;
    QAccessibleEvent event(list, QAccessible::Focus);
    // The event names the list plus a child index, which Qt resolves through child().
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

} // namespace vortan::platform
