// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DriveComboBox.h"

#include "PaneIcons.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileIconProvider>
#include <QSignalBlocker>
#include <QStyle>
#include <utility>

namespace vortan::platform {

namespace {

constexpr int RootRole = Qt::UserRole;

// The pop-up's list, closed or open, has the selected volume selected: assistive tools read the
// selector's value from it.
void SelectInPopup(QComboBox* box, int index)
{
    if (index >= 0)
        box->view()->selectionModel()->setCurrentIndex(
            box->model()->index(index, box->modelColumn(), box->rootModelIndex()), QItemSelectionModel::ClearAndSelect);
}

} // namespace

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent), m_source(&MountedVolumes)
{
    // Every change of the selected entry, by the user (mouse, keys, wheel) or by setDrive, passes
    // here once; picking the entry already selected changes nothing and reports nothing.
    connect(this, &QComboBox::currentIndexChanged, this, &DriveComboBox::changed);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) { SelectInPopup(this, index); });
    // The selector keeps the width its window gives it, however long a volume's name.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    reload();
}

void DriveComboBox::setVolumeSource(VolumeSource source)
{
    m_source = std::move(source);
    reload();
}

QString DriveComboBox::drive() const
{
    return currentIndex() < 0 ? QString() : currentData(RootRole).toString();
}

void DriveComboBox::setDrive(const QString& root)
{
    QVector<Volume> volumes;
    volumes.reserve(count());
    for (int i = 0; i < count(); ++i)
        volumes.push_back(Volume{QString(), itemData(i, RootRole).toString()});
    const int index = VolumeIndexOf(volumes, root);
    if (index >= 0)
        setCurrentIndex(index); // reports through currentIndexChanged only when it moves
}

void DriveComboBox::markNotAnswering(const QString& root)
{
    const int index = findData(root, RootRole);
    const QString mark = QStringLiteral(" (ne répond pas)");
    if (index >= 0 && !itemText(index).endsWith(mark))
        setItemText(index, itemText(index) + mark);
}

void DriveComboBox::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        emit changed();
    }
}

QIcon DriveComboBox::driveIcon() const
{
    QIcon icon = QFileIconProvider().icon(QFileIconProvider::Drive);
    return icon.isNull() ? style()->standardIcon(QStyle::SP_DriveHDIcon) : icon;
}

void DriveComboBox::showIcons()
{
    const QIcon icon = driveIcon();
    for (int index = 0; index < count(); ++index)
        setItemIcon(index, icon);
}

// Refilling is silent: the selection follows the current directory and whoever shows the
// drive's contents reads drive() or waits for the first showing.
void DriveComboBox::reload()
{
    const QVector<Volume> volumes = m_source ? m_source() : QVector<Volume>();
    const QSignalBlocker blocker(this);
    clear();
    const QIcon icon = PaneIconsHeld() ? IconRoom() : driveIcon();
    for (const Volume& volume : volumes)
        addItem(icon, QStringLiteral("%1 [%2]").arg(volume.name, volume.rootPath), volume.rootPath);
    const int index = VolumeIndexOf(volumes, QDir::currentPath());
    setCurrentIndex(index >= 0 ? index : (volumes.isEmpty() ? -1 : 0));
    SelectInPopup(this, currentIndex()); // the change was not reported
}

} // namespace vortan::platform
