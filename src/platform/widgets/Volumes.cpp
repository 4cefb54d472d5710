// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace vortan::platform {

namespace {

// Kernel and virtual file systems: nothing a user keeps files on.
const QSet<QByteArray>& PseudoFileSystems()
{
    static const QSet<QByteArray> types{
        "proc",     "sysfs",     "devtmpfs",    "devpts",          "cgroup",   "cgroup2",     "securityfs",
        "pstore",   "bpf",       "debugfs",     "tracefs",         "mqueue",   "hugetlbfs",   "fusectl",
        "configfs", "autofs",    "nsfs",        "squashfs",        "efivarfs", "binfmt_misc", "rpc_pipefs",
        "ramfs",    "selinuxfs", "fuse.portal", "fuse.gvfsd-fuse",
    };
    return types;
}

bool IsUnderOneOf(const QString& path, std::initializer_list<const char*> roots)
{
    return std::any_of(roots.begin(), roots.end(),
                       [&path](const char* root) { return path.startsWith(QLatin1String(root) + QLatin1Char('/')); });
}

// A field of /proc/self/mountinfo, where blanks, tabs, line breaks and backslashes are written
// in octal ("\040").
QString Unescaped(const QByteArray& field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field.mid(i + 1, 3).toInt(nullptr, 8) > 0) {
            bytes.append(static_cast<char>(field.mid(i + 1, 3).toInt(nullptr, 8)));
            i += 3;
        } else {
            bytes.append(field[i]);
        }
    }
    return QFile::decodeName(bytes);
}

// Whether `path` is a directory, from what the system already knows of it: a file system that
// stopped answering is not asked (AT_STATX_DONT_SYNC), nor is an automounter woken.
bool IsKnownDirectory(const QString& path)
{
    struct statx st
    {
    };
    const int flags = AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW;
    return ::statx(AT_FDCWD, QFile::encodeName(path).constData(), flags, STATX_TYPE, &st) == 0 && S_ISDIR(st.stx_mode);
}

bool IsUserVolume(const MountEntry& mount)
{
    if (mount.rootPath == QLatin1String("/"))
        return true;
    if (PseudoFileSystems().contains(mount.type))
        return false;
    // Memory file systems hold run-time state (/run, /dev/shm, /tmp...) unless mounted where the
    // user mounts removable media; an overlay elsewhere than "/" belongs to containers.
    if (mount.type == "tmpfs")
        return IsUnderOneOf(mount.rootPath, {"/media", "/mnt"});
    if (mount.type == "overlay")
        return false;
    // Files bound into containers (/etc/hosts and such) are no volumes.
    return IsKnownDirectory(mount.rootPath);
}

// The volume's label where the system gives its device one, else the device, else the root.
QString NameOf(const MountEntry& mount)
{
    if (mount.source.startsWith(QLatin1String("/dev/"))) {
        const QFileInfo device(mount.source);
        for (const QFileInfo& label : QDir(QStringLiteral("/dev/disk/by-label")).entryInfoList(QDir::System)) {
            if (label.symLinkTarget() == device.canonicalFilePath())
                return QString::fromUtf8(
                    QByteArray::fromPercentEncoding(label.fileName().toUtf8().replace("\\x", "%")));
        }
    }
    return mount.source.isEmpty() || mount.source == QLatin1String("none") ? mount.rootPath : mount.source;
}

} // namespace

QString CleanPath(const QString& path)
{
    QString cleaned = QDir::cleanPath(path);
    while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    return cleaned;
}

bool IsUnder(const QString& path, const QString& root)
{
    return root == QLatin1String("/") || path == root || path.startsWith(root + QLatin1Char('/'));
}

QVector<MountEntry> ParseMountInfo(const QByteArray& text)
{
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue": the
    // mount point is the fifth field; the type and the source follow the lone "-".
    QVector<MountEntry> mounts;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (separator < 6 || separator + 2 >= fields.size())
            continue;
        mounts.push_back(
            MountEntry{CleanPath(Unescaped(fields[4])), fields[separator + 1], Unescaped(fields[separator + 2])});
    }
    return mounts;
}

QVector<Volume> VolumesOf(const QByteArray& text)
{
    // An unchanged table gives the volumes found last time: every pane asks at start, and each
    // volume found costs a look at its root and at the device labels.
    static QMutex lastMutex;
    static QByteArray lastText;
    static QVector<Volume> lastVolumes;
    {
        const QMutexLocker lock(&lastMutex);
        if (!text.isEmpty() && text == lastText)
            return lastVolumes;
    }
    // A root path mounted more than once shows the last mount, the one on top.
    QVector<Volume> volumes;
    for (const MountEntry& mount : ParseMountInfo(text)) {
        if (!IsUserVolume(mount))
            continue;
        Volume volume{NameOf(mount), mount.rootPath};
        const auto same = std::find_if(volumes.begin(), volumes.end(),
                                       [&volume](const Volume& v) { return v.rootPath == volume.rootPath; });
        if (same != volumes.end())
            *same = volume;
        else
            volumes.push_back(volume);
    }
    const auto root =
        std::find_if(volumes.begin(), volumes.end(), [](const Volume& v) { return v.rootPath == QLatin1String("/"); });
    if (root == volumes.end())
        volumes.push_back(Volume{QStringLiteral("/"), QStringLiteral("/")});
    std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
        const bool aIsRoot = a.rootPath == QLatin1String("/");
        const bool bIsRoot = b.rootPath == QLatin1String("/");
        if (aIsRoot != bIsRoot)
            return aIsRoot;
        return a.rootPath < b.rootPath;
    });
    const QMutexLocker lock(&lastMutex);
    lastText = text;
    lastVolumes = volumes;
    return volumes;
}

QVector<Volume> MountedVolumes()
{
    // Read from the kernel's own table: nothing here waits on a file system, however dead.
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    return VolumesOf(table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray());
}

int VolumeIndexOf(const QVector<Volume>& volumes, const QString& path)
{
    const QString target = CleanPath(path);
    if (!target.startsWith(QLatin1Char('/')))
        return -1;
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < volumes.size(); ++i) {
        const QString root = CleanPath(volumes[i].rootPath);
        if (!root.startsWith(QLatin1Char('/')))
            continue;
        if (IsUnder(target, root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

} // namespace vortan::platform
