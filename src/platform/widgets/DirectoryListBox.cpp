// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DirectoryListBox.h"

#include "DirectoryAccess.h"
#include "FolderListing.h"
#include "ItemHeight.h"
#include "MessageBoxes.h"
#include "PaneIcons.h"
#include "Volumes.h"

#include <QIcon>
#include <QStyle>
#include <QStyledItemDelegate>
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

// Root path of the volume holding `path`; "/" when none does.
QString DriveOf(const QString& path)
{
    const QVector<Volume> volumes = MountedVolumes();
    const int volume = VolumeIndexOf(volumes, path);
    return volume >= 0 ? volumes[volume].rootPath : QStringLiteral("/");
}

// The visible subdirectories of `path`; throws DirectoryError when it cannot be read.
QStringList SubdirectoriesOf(const QString& path)
{
    return ListFolder(path).directories;
}

} // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new IndentingDelegate(this));
    setIconSize(QSize(ListItemHeight, ListItemHeight));
    connect(this, &QListWidget::itemActivated, this, &DirectoryListBox::openEntry);

    m_directory = Absolute(QDir::currentPath());
    m_drive = DriveOf(m_directory);
    m_lastDirectoryOnDrive.insert(m_drive, m_directory);
    fill();
}

void DirectoryListBox::startAt(const QString& path)
{
    const QString target = Absolute(path);
    QStringList subdirectories = SubdirectoriesOf(target);
    MakeCurrent(target);
    m_subdirectories = std::move(subdirectories);
    m_read = true;
    m_directory = target;
    m_drive = DriveOf(m_directory);
    m_lastDirectoryOnDrive.clear();
    m_lastDirectoryOnDrive.insert(m_drive, m_directory);
    fill();
}

void DirectoryListBox::setDrive(const QString& root)
{
    const QString drive = Absolute(root);
    if (drive == m_drive)
        return;
    const QString target = m_lastDirectoryOnDrive.value(drive, drive);
    QStringList subdirectories = SubdirectoriesOf(target);
    MakeCurrent(target);
    m_subdirectories = std::move(subdirectories);
    m_read = true;
    const bool moved = target != m_directory;
    m_drive = drive;
    m_directory = target;
    m_lastDirectoryOnDrive.insert(m_drive, m_directory);
    fill();
    if (moved)
        emit changed();
}

void DirectoryListBox::setDirectory(const QString& path)
{
    const QString target = Absolute(path);
    if (target == m_directory && m_read)
        return;
    QStringList subdirectories = SubdirectoriesOf(target);
    MakeCurrent(target);
    m_subdirectories = std::move(subdirectories);
    m_read = true;
    m_directory = target;
    // A directory outside the volume shown (given by the program, never by the list itself) is
    // not remembered as that volume's last one.
    if (IsUnder(m_directory, m_drive))
        m_lastDirectoryOnDrive.insert(m_drive, m_directory);
    fill();
    emit changed();
}

// A directory that vanished or became unreadable since the list was filled keeps the list as
// it is, and the user is told why nothing happened.
void DirectoryListBox::openEntry(QListWidgetItem* item)
{
    if (item == nullptr)
        return;
    try {
        setDirectory(item->data(PathRole).toString());
    } catch (const DirectoryError& error) {
        Boxes().applicationError(QString::fromUtf8(error.what()));
    }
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
