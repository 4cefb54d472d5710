// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileListBox.h"

#include "DirectoryAccess.h"
#include "FolderListing.h"
#include "ItemHeight.h"
#include "ListAccessibility.h"
#include "PaneIcons.h"

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QSignalBlocker>
#include <algorithm>

namespace vortan::platform {

namespace {

// Entries added at once when a folder is shown (more than a list shows), then at each turn of the
// event loop.
constexpr qsizetype FirstBatch = 500;
constexpr qsizetype LaterBatch = 5000;

using namespace directory_access;

// Draws each file with the desktop's icon for its type, told by its name alone and made only for
// the entries drawn: a folder of many files costs nothing per file, and no file is opened.
class FileIconDelegate : public FixedHeightDelegate
{
public:
    using FixedHeightDelegate::FixedHeightDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        FixedHeightDelegate::initStyleOption(option, index);
        if (!PaneIconsHeld())
            option->icon = iconFor(index.data(Qt::DisplayRole).toString());
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(ListItemHeight, ListItemHeight);
    }

private:
    QIcon iconFor(const QString& name) const
    {
        const QMimeType type = m_types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        const auto known = m_icons.constFind(type.name());
        if (known != m_icons.constEnd())
            return *known;
        QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        if (icon.isNull())
            icon = m_files.icon(QAbstractFileIconProvider::File);
        m_icons.insert(type.name(), icon);
        return icon;
    }

    QMimeDatabase m_types;
    QFileIconProvider m_files;
    mutable QHash<QString, QIcon> m_icons; // by type
};

} // namespace

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new FileIconDelegate(this));
    setIconSize(QSize(ListItemHeight, ListItemHeight));
    setUniformItemSizes(true);
    // A folder of many files fills the list as the event loop turns: the window shows at once.
    m_filling.setSingleShot(true);
    m_filling.setInterval(0);
    connect(&m_filling, &QTimer::timeout, this, [this] { addUnlisted(LaterBatch); });
    // Only a real move of the selection reports: clicking the file already selected, or the
    // selection model re-announcing the same row, does not.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = selectedItems();
        const int selectedRow = selected.isEmpty() ? -1 : row(selected.front());
        if (selectedRow == m_lastRow)
            return;
        m_lastRow = selectedRow;
        emit changed();
    });

    // Names the process's current directory, but reads nothing until told which one to show: the
    // window that holds the list does that at once, and a folder of many files is read only then.
    m_directory = Absolute(QDir::currentPath());
}

QString FileListBox::fileName() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return QString();
    const QString separator = m_directory.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return m_directory + separator + selected.front()->text();
}

void FileListBox::showFiles(const QString& path, const QStringList& files)
{
    m_pending = 0;
    TellReplaced(this, std::exchange(m_pendingDone, {}));
    m_shown = true;
    {
        const QSignalBlocker blocker(this);
        m_filling.stop();
        clear();
        m_unlisted = files;
        m_nextUnlisted = 0;
        addUnlisted(FirstBatch);
        setCurrentRow(-1);
    }
    m_directory = Absolute(path);
    m_lastRow = -1;
    emit changed();
    giveHeldKeys();
}

void FileListBox::setDirectory(const QString& path, WhenEntered done)
{
    const QString target = Absolute(path);
    const std::uint64_t id = ++m_lastRequest;
    m_pending = id;
    TellReplaced(this, std::exchange(m_pendingDone, std::move(done)));
    ReadFolderLater(target, this, [this, id, target](const FolderAnswer& answer) {
        if (id != m_pending)
            return; // replaced by a later request
        m_pending = 0;
        const WhenEntered finished = std::exchange(m_pendingDone, {});
        Entered entered;
        if (answer.outcome == FolderAnswer::Outcome::Listed)
            entered.failure = EnterFolder(*answer.folder, target);
        else
            entered.failure = answer.failure();
        entered.notAnswering = answer.outcome == FolderAnswer::Outcome::NotAnswering;
        if (entered.ok())
            showFiles(target, answer.listing.files);
        if (finished)
            finished(entered);
        giveHeldKeys();
    });
}

void FileListBox::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    AnnounceCurrentEntry(this);
}

void FileListBox::keyPressEvent(QKeyEvent* event)
{
    if (reading()) {
        m_heldKeys.push_back(HeldCopy(*event));
        return;
    }
    // End, Page Down and a typed letter look at the whole list, laid out: the view moves only
    // among the rows it has laid out.
    if (m_nextUnlisted != 0)
        finishFilling();
    executeDelayedItemsLayout();
    QListWidget::keyPressEvent(event);
}

void FileListBox::giveHeldKeys()
{
    GiveHeldKeys(this, m_heldKeys, [this] { return reading(); });
}

void FileListBox::finishFilling()
{
    m_filling.stop();
    addUnlisted(m_unlisted.size());
}

void FileListBox::addUnlisted(qsizetype most)
{
    const qsizetype end = std::min(m_unlisted.size(), m_nextUnlisted + most);
    if (m_nextUnlisted == 0 && end == m_unlisted.size()) {
        addItems(m_unlisted);
    } else {
        addItems(m_unlisted.mid(m_nextUnlisted, end - m_nextUnlisted));
    }
    m_nextUnlisted = end;
    if (m_nextUnlisted < m_unlisted.size()) {
        m_filling.start();
    } else {
        m_unlisted.clear();
        m_nextUnlisted = 0;
    }
}

void FileListBox::reread(WhenEntered done)
{
    setDirectory(m_directory, std::move(done));
}

} // namespace vortan::platform
