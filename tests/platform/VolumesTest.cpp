// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Volumes.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using vortan::platform::CleanPath;
using vortan::platform::IsUnder;
using vortan::platform::MountedVolumes;
using vortan::platform::ParseMountInfo;
using vortan::platform::Volume;
using vortan::platform::VolumeIndexOf;
using vortan::platform::VolumesOf;

// Checks the path from a mount table to the volume that holds a given file. CleanPath normalises a
// path, IsUnder compares it with a root by whole names, and VolumeIndexOf picks the longest root
// that holds it. On the other side ParseMountInfo splits the kernel's table into mounts, and
// VolumesOf turns such a table into volumes. These run on fixed rows and tables, while
// MountedVolumes is tried on the real mounts of the machine, so that test checks rules and not
// exact lists.
class VolumesTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanPathForm_data();
    void cleanPathForm();
    void isUnder_data();
    void isUnder();
    void indexOfLongestPrefix_data();
    void indexOfLongestPrefix();
    void mountedVolumesStartAtRoot();
    void mountInfoLines_data();
    void mountInfoLines();
    void volumesFollowTheTable();
};

void VolumesTest::cleanPathForm_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cleaned");

    const auto row = [](const char* name, const char* path, const char* cleaned) {
        QTest::newRow(name) << QString::fromUtf8(path) << QString::fromUtf8(cleaned);
    };
    row("empty", "", "");
    row("root", "/", "/");
    row("doubled root", "//", "/");
    row("clean already", "/home/user", "/home/user");
    row("trailing slash", "/home/user/", "/home/user");
    row("doubled slashes", "/home//user//", "/home/user");
    row("dots", "/home/./user/../other", "/home/other");
    // Only the trailing slash goes: the current directory is not put in front.
    row("relative stays relative", "media/usb/", "media/usb");
}

void VolumesTest::cleanPathForm()
{
    QFETCH(QString, path);
    QFETCH(QString, cleaned);
    QCOMPARE(CleanPath(path), cleaned);
}

void VolumesTest::isUnder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("under");

    const auto row = [](const char* name, const char* path, const char* root, bool under) {
        QTest::newRow(name) << QString::fromUtf8(path) << QString::fromUtf8(root) << under;
    };
    row("the root itself", "/media/usb", "/media/usb", true);
    row("below it", "/media/usb/a", "/media/usb", true);
    // Text alone is not enough: "/media/usb2" begins with "/media/usb", but the next character is
    // "2" and not a slash.
    row("a name it begins", "/media/usb2", "/media/usb", false);
    row("above it", "/media", "/media/usb", false);
    // The root "/" already ends in a slash. Adding another before comparing would look for "//"
    // and miss "/etc".
    row("everything below /", "/etc", "/", true);
    row("/ below /", "/", "/", true);
}

void VolumesTest::isUnder()
{
    QFETCH(QString, path);
    QFETCH(QString, root);
    QFETCH(bool, under);
    QCOMPARE(IsUnder(path, root), under);
}

void VolumesTest::indexOfLongestPrefix_data()
{
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("index");

    // The expected indexes are positions in this list: 0 is "/", 1 is "/media/usb", 4 is
    // "/home/user/mnt".
    const QStringList usual{"/", "/media/usb", "/media/usb2", "/home", "/home/user/mnt"};
    QTest::newRow("root itself") << usual << "/" << 0;
    QTest::newRow("root as fallback") << usual << "/etc/passwd" << 0;
    QTest::newRow("volume root") << usual << "/media/usb" << 1;
    QTest::newRow("volume root, trailing slash") << usual << "/media/usb/" << 1;
    QTest::newRow("inside a volume") << usual << "/media/usb/a/b" << 1;
    QTest::newRow("name sharing a prefix") << usual << "/media/usb2/x" << 2;
    // No root but "/" holds this path, although its text begins like that of index 1.
    QTest::newRow("prefix of a name only") << usual << "/media/usbx" << 0;
    // Indexes 0, 3 and 4 all hold the path; the longest root, "/home/user/mnt", decides, whatever
    // the order of the list.
    QTest::newRow("longest wins over earlier") << usual << "/home/user/mnt/x" << 4;
    QTest::newRow("shorter volume above a nested one") << usual << "/home/user" << 3;
    // Cleaned first, the path reads "/home/user/mnt/x", hence index 4.
    QTest::newRow("unclean path") << usual << "/home/user/../user/mnt/./x" << 4;
    // The fallback to "/" goes by its path, not by being first: here it is found at index 1.
    QTest::newRow("root listed last") << QStringList{"/media/usb", "/"} << "/etc" << 1;
    QTest::newRow("no volume holds it") << QStringList{"/media/usb", "/home"} << "/etc" << -1;
    // Not even "/" holds a relative path, so the answer is -1 as when no volume fits.
    QTest::newRow("relative path") << usual << "media/usb" << -1;
    QTest::newRow("no volumes") << QStringList{} << "/" << -1;
}

void VolumesTest::indexOfLongestPrefix()
{
    QFETCH(QStringList, roots);
    QFETCH(QString, path);
    QFETCH(int, index);

    QVector<Volume> volumes;
    // The volumes share one name, so only their root paths can tell them apart.
    for (const QString& root : roots)
        volumes.push_back(Volume{QStringLiteral("volume"), root});
    QCOMPARE(VolumeIndexOf(volumes, path), index);
}

void VolumesTest::mountedVolumesStartAtRoot()
{
    const QVector<Volume> volumes = MountedVolumes();
    // Must come before front(), which needs a list that is not empty.
    QVERIFY(!volumes.isEmpty());
    QCOMPARE(volumes.front().rootPath, QStringLiteral("/"));

    QSet<QString> seen;
    for (int i = 0; i < volumes.size(); ++i) {
        const QString& root = volumes[i].rootPath;
        // A mount that stopped answering cannot be looked at: it is listed all the same.
        QVERIFY2(QFileInfo(root).isDir() || !QFileInfo::exists(root), qPrintable(root));
        QVERIFY2(!volumes[i].name.isEmpty(), qPrintable(root));
        // A root path may be listed only once.
        QVERIFY2(!seen.contains(root), qPrintable(root));
        seen.insert(root);
        // The first pair compared is 1 and 2: the root at 0 has its fixed place, and the others
        // follow in strictly rising order of path.
        if (i > 1)
            QVERIFY2(volumes[i - 1].rootPath < root, qPrintable(root));
        // Kernel file systems are no volumes.
        QVERIFY2(!root.startsWith(QLatin1String("/proc")), qPrintable(root));
        QVERIFY2(!root.startsWith(QLatin1String("/sys")), qPrintable(root));
        QVERIFY2(!root.startsWith(QLatin1String("/dev")), qPrintable(root));
    }
}

// Lines of /proc/self/mountinfo as the kernel writes them: a variable number of optional fields
// before the lone "-", names with blanks in octal.
void VolumesTest::mountInfoLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("source");

    QTest::newRow("no optional field") << QByteArray("22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw")
                                       << QStringLiteral("/") << QByteArray("ext4") << QStringLiteral("/dev/sda1");
    // The fourth field, "/mnt1", is the directory inside the mounted file system; the mount point
    // is the fifth. The type and source can only be found by passing both optional fields up to
    // the "-".
    QTest::newRow("two optional fields")
        << QByteArray("36 35 98:0 /mnt1 /media/usb rw,noatime master:1 shared:7 - vfat /dev/sdb1 rw")
        << QStringLiteral("/media/usb") << QByteArray("vfat") << QStringLiteral("/dev/sdb1");
    // The escapes stand for bytes, not characters: \040 is a blank, and \303\251 are the two UTF-8
    // bytes C3 A9 of "é". They have to be put back before the bytes are decoded as text.
    QTest::newRow("blank in the mount point")
        << QByteArray("40 22 0:50 / /media/Ma\\040cl\\303\\251 rw - fuse.sshfs moi@serveur: rw")
        << QStringLiteral("/media/Ma clé") << QByteArray("fuse.sshfs") << QStringLiteral("moi@serveur:");
    QTest::newRow("backslash in the name")
        << QByteArray("41 22 0:51 / /mnt/a\\134b rw - fuse.bindfs /srv rw") << QStringLiteral("/mnt/a\\b")
        << QByteArray("fuse.bindfs") << QStringLiteral("/srv");
}

void VolumesTest::mountInfoLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, root);
    QFETCH(QByteArray, type);
    QFETCH(QString, source);

    // The line under test sits between a /proc mount and a line that is no mount. Two results mean
    // that the parser keeps kernel file systems and drops what it cannot read.
    const auto mounts = ParseMountInfo("12 1 0:5 / /proc rw - proc proc rw\n" + line + "\nnot a mount line\n");
    QCOMPARE(mounts.size(), 2);
    QCOMPARE(mounts[1].rootPath, root);
    QCOMPARE(mounts[1].type, type);
    QCOMPARE(mounts[1].source, source);
}

// The volumes of a table are remembered: a mount or an unmount since must show all the same.
void VolumesTest::volumesFollowTheTable()
{
    const QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    const QByteArray root = "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n";
    // The table carries file names as bytes, so the directory's path is encoded the way the file
    // system names it.
    const QByteArray mounted =
        root + "41 22 0:51 / " + QFile::encodeName(mountPoint.path()) + " rw - fuse.bindfs /srv rw\n";
    const auto roots = [](const QVector<Volume>& volumes) {
        QStringList paths;
        for (const Volume& volume : volumes)
            paths.append(volume.rootPath);
        return paths;
    };

    QCOMPARE(roots(VolumesOf(root)), QStringList{"/"});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // Asking twice for this table and then for the first one again checks that a remembered list
    // serves its own table only.
    QCOMPARE(roots(VolumesOf(mounted)), (QStringList{"/", mountPoint.path()}));
    QCOMPARE(roots(VolumesOf(mounted)), (QStringList{"/", mountPoint.path()}));
    QCOMPARE(roots(VolumesOf(root)), QStringList{"/"});
}

QTEST_MAIN(VolumesTest)
#include "VolumesTest.moc"
