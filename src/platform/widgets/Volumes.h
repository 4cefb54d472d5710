// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>

namespace vortan::platform {

// A mounted volume stands in for a drive: its root path plays the drive letter.
struct Volume
{
    QString name;     // shown beside the root, e.g. the volume label or device
    QString rootPath; // absolute, "/" or "/media/usb" (no trailing "/" except for "/")
};

using VolumeSource = std::function<QVector<Volume>()>;

// `path` in the one form the lists and the drive selector keep: cleaned as QDir::cleanPath does, no
// trailing "/" except for "/"; empty stays empty, relative stays relative.
QString CleanPath(const QString& path);

// Whether the cleaned `path` is the cleaned `root` or lies below it; everything lies below "/".
bool IsUnder(const QString& path, const QString& root);

// One line of /proc/self/mountinfo: where a file system is mounted, its type and its source.
struct MountEntry
{
    QString rootPath; // in CleanPath's form
    QByteArray type;  // "ext4", "fuse.sshfs", ...
    QString source;   // "/dev/sda1", "user@host:", "bindfs", ...
};

// The mounts listed in the text of /proc/self/mountinfo, in its order.
QVector<MountEntry> ParseMountInfo(const QByteArray& text);

// The real file systems among the mounts of `table`, a text of /proc/self/mountinfo (no proc,
// sysfs, cgroup and such), "/" first. The same text as the last time gives the volumes found then.
QVector<Volume> VolumesOf(const QByteArray& table);

// The real file systems mounted now, VolumesOf the kernel's table. Read without asking any file
// system anything: one that stopped answering is listed like the others.
QVector<Volume> MountedVolumes();

// The volume whose root is the longest prefix of `path` among `volumes`; -1 when none.
int VolumeIndexOf(const QVector<Volume>& volumes, const QString& path);

} // namespace vortan::platform
