// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DirectoryListBox.h"

#include "DirectoryAccess.h"
#include "FolderListing.h"
#include "ItemHeight.h"
#include "ListAccessibility.h"
#include "MessageBoxes.h"
#include "PaneIcons.h"
#include "Volumes.h"

#include <QIcon>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <utility>

namespace vortan::platform {

namespace {

using namespace directory_access;

constexpr int PathRole = Qt::UserRole;      // absolute path of the entry's directory
constexpr int LevelRole = Qt::UserRole + 1; // how deep the entry is drawn
constexpr int IndentPerLevel = 12;          // pixels

// Shifts each entry right by its level, icon included, so the path reads like a tree.
class IndentingDelegate : public FixedHeightDelegate
{
public:
    using FixedHeightDelegate::FixedHeightDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        shifted.rect.adjust(indentOf(index), 0, 0, 0);
        FixedHeightDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return FixedHeightDelegate::sizeHint(option, index) + QSize(indentOf(index), 0);
    }

private:
    static int indentOf(const QModelIndex& index) { return index.data(LevelRole).toInt() * IndentPerLevel; }
};

// Root path of the volume holding `path`; "/" when none does. From the kernel's mount table: no
// file system is asked.
QString DriveOf(const QString& path)
{
    const QVector<Volume> volumes = MountedVolumes();
    const int volume = VolumeIndexOf(volumes, path);
    return volume >= 0 ? volumes[volume].rootPath : QStringLiteral("/");
}

} // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent)
{
    InstallDirectoryListAccessibility();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new IndentingDelegate(this));
    setIconSize(QSize(ListItemHeight, ListItemHeight));
    connect(this, &QListWidget::itemActivated, this, &DirectoryListBox::openEntry);

    m_directory = Absolute(QDir::currentPath());
    m_drive = DriveOf(m_directory);
    m_lastDirectoryOnDrive.insert(m_drive, m_directory);
    fill();
}

void DirectoryListBox::startAt(const QString& path, WhenEntered done)
{
    const QString target = Absolute(path);
    request(Request::Start, target, DriveOf(target), std::move(done));
}

void DirectoryListBox::startAs(const DirectoryListBox& other)
{
    m_pending = 0;
    TellReplaced(this, std::exchange(m_pendingDone, {}));
    unsetCursor();
    m_directory = other.m_directory;
    m_drive = other.m_drive;
    m_subdirectories = other.m_subdirectories;
    m_files = other.m_files;
    m_read = other.m_read;
    m_lastDirectoryOnDrive.clear();
    m_lastDirectoryOnDrive.insert(m_drive, m_directory);
    fill();
    giveHeldKeys();
}

void DirectoryListBox::setDrive(const QString& root, WhenEntered done)
{
    const QString drive = Absolute(root);
    if (drive == (m_pending != 0 ? m_pendingDrive : m_drive)) {
        finishAtOnce(std::move(done)); // the drive shown, or about to be
        return;
    }
    request(Request::Drive, m_lastDirectoryOnDrive.value(drive, drive), drive, std::move(done));
}

void DirectoryListBox::setDirectory(const QString& path, WhenEntered done)
{
    const QString target = Absolute(path);
    if (m_pending != 0 ? target == m_pendingTarget : target == m_directory && m_read) {
        finishAtOnce(std::move(done)); // the directory shown, or about to be
        return;
    }
    if (!done) {
        // A directory that vanished or became unreadable since the list was filled keeps the list
        // as it is, and the user is told why nothing happened.
        done = [](const Entered& entered) {
            if (!entered.ok())
                Boxes().applicationError(entered.failure);
        };
    }
    request(Request::Directory, target, m_drive, std::move(done));
}

void DirectoryListBox::request(Request kind, const QString& target, const QString& drive, WhenEntered done)
{
    const std::uint64_t id = ++m_lastRequest;
    m_pending = id;
    m_pendingTarget = target;
    m_pendingDrive = drive;
    TellReplaced(this, std::exchange(m_pendingDone, std::move(done)));
    setCursor(Qt::BusyCursor);
    ReadFolderLater(target, this, [this, id, kind, target, drive](const FolderAnswer& answer) {
        if (id != m_pending)
            return; // replaced by a later request
        m_pending = 0;
        const WhenEntered finished = std::exchange(m_pendingDone, {});
        unsetCursor();
        Entered entered;
        if (answer.outcome == FolderAnswer::Outcome::Listed) {
            entered.failure = EnterFolder(*answer.folder, target);
            if (entered.ok())
                enter(kind, target, drive, answer);
        } else {
            entered.failure = answer.failure();
            entered.notAnswering = answer.outcome == FolderAnswer::Outcome::NotAnswering;
        }
        if (finished)
            finished(entered);
        giveHeldKeys();
    });
}

// A request that needs no reading ends at the next turn of the event loop, as others do; with a
// request under way for the same folder, once that one ends, as it ends.
void DirectoryListBox::finishAtOnce(WhenEntered done)
{
    if (m_pending != 0) {
        if (done)
            m_pendingDone = [earlier = std::move(m_pendingDone), done = std::move(done)](const Entered& entered) {
                if (earlier)
                    earlier(entered);
                done(entered);
            };
        return;
    }
    const std::uint64_t id = ++m_lastRequest;
    m_pending = id;
    TellReplaced(this, std::exchange(m_pendingDone, std::move(done)));
    QTimer::singleShot(0, this, [this, id] {
        if (id != m_pending)
            return;
        m_pending = 0;
        if (const WhenEntered finished = std::exchange(m_pendingDone, {}))
            finished({});
        giveHeldKeys();
    });
}

void DirectoryListBox::enter(Request kind, const QString& target, const QString& drive, const FolderAnswer& answer)
{
    m_subdirectories = answer.listing.directories;
    m_files = answer.listing.files;
    m_read = true;
    const bool moved = target != m_directory;
    m_directory = target;
    switch (kind) {
    case Request::Start:
        m_drive = drive;
        m_lastDirectoryOnDrive.clear();
        m_lastDirectoryOnDrive.insert(m_drive, m_directory);
        fill();
        return;
    case Request::Drive:
        m_drive = drive;
        m_lastDirectoryOnDrive.insert(m_drive, m_directory);
        fill();
        if (moved)
            emit changed();
        return;
    case Request::Directory:
        // A directory outside the volume shown (given by the program, never by the list itself) is
        // not remembered as that volume's last one.
        if (IsUnder(m_directory, m_drive))
            m_lastDirectoryOnDrive.insert(m_drive, m_directory);
        fill();
        emit changed();
        return;
    }
}

void DirectoryListBox::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    AnnounceCurrentEntry(this);
}

void DirectoryListBox::openEntry(QListWidgetItem* item)
{
    if (item != nullptr)
        setDirectory(item->data(PathRole).toString());
}

// Keys typed while the folder asked for is still being read are meant for that folder's list.
void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (m_pending != 0 || !m_read) {
        m_heldKeys.push_back(HeldCopy(*event));
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirectoryListBox::giveHeldKeys()
{
    GiveHeldKeys(this, m_heldKeys, [this] { return m_pending != 0 || !m_read; });
}

void DirectoryListBox::showIcons()
{
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (int row = 0; row < count(); ++row)
        item(row)->setIcon(row < m_openRows ? openIcon : closedIcon);
}

void DirectoryListBox::fill()
{
    clear();

    // The levels of the path, from the volume's root (or "/" when outside of it) down.
    const QString top = IsUnder(m_directory, m_drive) ? m_drive : QStringLiteral("/");
    const QIcon openIcon = PaneIconsHeld() ? IconRoom() : style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = PaneIconsHeld() ? IconRoom() : style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto addEntry = [this](const QIcon& icon, const QString& text, const QString& path, int level) {
        auto* item = new QListWidgetItem(icon, text, this);
        item->setData(PathRole, path);
        item->setData(LevelRole, level);
    };

    addEntry(openIcon, top, top, 0);
    int level = 0;
    QString path = top;
    const QString below = m_directory.mid(top.size());
    for (const QString& name : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = path == QLatin1String("/") ? path + name : path + QLatin1Char('/') + name;
        addEntry(openIcon, name, path, ++level);
    }
    setCurrentRow(level);
    m_openRows = level + 1;

    const QString prefix = m_directory == QLatin1String("/") ? m_directory : m_directory + QLatin1Char('/');
    for (const QString& name : std::as_const(m_subdirectories))
        addEntry(closedIcon, name, prefix + name, level + 1);
}

} // namespace vortan::platform
