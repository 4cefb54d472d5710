#include "Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>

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

bool IsUserVolume(const QStorageInfo& storage)
{
    if (!storage.isValid() || !storage.isReady())
        return false;
    const QByteArray type = storage.fileSystemType();
    const QString root = storage.rootPath();
    if (root == QLatin1String("/"))
        return true;
    if (PseudoFileSystems().contains(type))
        return false;
    // Memory file systems hold run-time state (/run, /dev/shm, /tmp...) unless mounted where the
    // user mounts removable media; an overlay elsewhere than "/" belongs to containers.
    if (type == "tmpfs")
        return IsUnderOneOf(root, {"/media", "/mnt"});
    if (type == "overlay")
        return false;
    // Files bound into containers (/etc/hosts and such) are no volumes.
    return QFileInfo(root).isDir();
}

QString NameOf(const QStorageInfo& storage)
{
    if (!storage.name().isEmpty())
        return storage.name();
    const QString device = QString::fromLocal8Bit(storage.device());
    return device.isEmpty() ? storage.rootPath() : device;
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

QVector<Volume> MountedVolumes()
{
    // A root path mounted more than once shows the last mount, the one on top.
    QVector<Volume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!IsUserVolume(storage))
            continue;
        Volume volume{NameOf(storage), CleanPath(storage.rootPath())};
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
    return volumes;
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
