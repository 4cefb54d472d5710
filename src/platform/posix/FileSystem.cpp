// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <linux/fs.h>
#include <new>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vortan::posix {

namespace {

FileInfo FromStat(const struct stat& st)
{
    FileInfo info;
    if (S_ISREG(st.st_mode)) {
        info.kind = PathKind::RegularFile;
    } else if (S_ISDIR(st.st_mode)) {
        info.kind = PathKind::Directory;
    } else if (S_ISLNK(st.st_mode)) {
        info.kind = PathKind::SymbolicLink;
    } else {
        info.kind = PathKind::Special;
    }
    info.attributes = st.st_mode & 07777;
    info.device = st.st_dev;
    info.inode = st.st_ino;
    info.size = static_cast<std::int64_t>(st.st_size);
    return info;
}

FileInfo Missing(int error)
{
    FileInfo info;
    info.error = error;
    return info;
}

std::string BaseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Six letters or digits from the system's random source, for names no one else guesses.
std::string RandomSuffix()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // Names are only candidates: exclusive creation settles any clash.
        const auto seed = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(::time(nullptr));
        for (std::size_t i = 0; i < sizeof random; ++i) {
            random[i] = static_cast<unsigned char>(seed >> (i * 5));
        }
    }
    std::string suffix;
    for (const unsigned char byte : random) {
        suffix += alphabet[byte % (sizeof alphabet - 1)];
    }
    return suffix;
}

// "DIR/.NAME.XXXXXX": beside the destination, hidden from file lists, and still telling whose it
// is. A name too long for that falls back to a short one.
std::string HiddenNameBeside(const std::string& destination)
{
    std::string base = BaseNameOf(destination);
    if (base.size() > NAME_MAX - 16) {
        base = "vortan";
    }
    return DirectoryOf(destination) + "/." + base + "." + RandomSuffix();
}

// Tries fresh hidden names until `make` succeeds on one or fails for another reason than a clash.
template <typename Make> std::string WithFreshHiddenName(const std::string& destination, Make make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = HiddenNameBeside(destination);
        if (make(name)) {
            return name;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

// `look` is stat (through links) or lstat (the entry itself).
FileInfo InspectPath(const std::string& path, int (*look)(const char*, struct stat*))
{
    struct stat st
    {
    };
    if (path.empty()) {
        return Missing(ENOENT);
    }
    if (look(path.c_str(), &st) != 0) {
        return Missing(errno);
    }
    return FromStat(st);
}

// Immutable or append-only: neither can be renamed over or into.
bool HasFixedFlags(const char* path, int openFlags)
{
    const int fd = ::open(path, openFlags | O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    const bool fixed = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
    ::close(fd);
    return fixed;
}

// Renames `from` to `to` only where nothing stands at `to` (EEXIST otherwise).
Status MoveWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return {errno};
    }
    // No RENAME_NOREPLACE here (some network and FUSE file systems): a link refuses an existing
    // name too.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return {};
    }
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) {
        return {errno};
    }
    // Nor hard links (FAT): a plain rename, once the name is seen free. Only a file made in the
    // instant between the look and the rename could be replaced, as with any tool there.
    struct stat st
    {
    };
    if (::lstat(to.c_str(), &st) == 0) {
        return {EEXIST};
    }
    if (errno != ENOENT) {
        return {errno};
    }
    return {::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno};
}
} // namespace

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

FileInfo FileSystem::inspect(const std::string& path)
{
    return InspectPath(path, ::stat);
}

FileInfo FileSystem::inspect(int fd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        return Missing(errno);
    }
    return FromStat(st);
}

FileInfo FileSystem::inspectEntry(const std::string& path)
{
    return InspectPath(path, ::lstat);
}

int FileSystem::replaceBlocker(const std::string& path)
{
    const std::string directory = DirectoryOf(path);
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return errno;
    }
    struct stat entry
    {
    };
    struct stat folder
    {
    };
    if (::lstat(path.c_str(), &entry) != 0) {
        return errno;
    }
    if (::stat(directory.c_str(), &folder) != 0) {
        return errno;
    }
    if (HasFixedFlags(directory.c_str(), O_DIRECTORY) || (S_ISREG(entry.st_mode) && HasFixedFlags(path.c_str(), 0))) {
        return EPERM;
    }
    // In a sticky folder only the file's owner, the folder's owner or root may rename over a file.
    const uid_t user = ::geteuid();
    if ((folder.st_mode & S_ISVTX) != 0 && user != 0 && user != entry.st_uid && user != folder.st_uid) {
        return EPERM;
    }
    return 0;
}

Opened FileSystem::openForReading(const std::string& path)
{
    // Non-blocking so that a FIFO put in the file's place cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return {-1, errno};
    }
    struct stat st
    {
    };
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        ::close(fd);
        return {-1, error};
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {fd, 0};
}

TemporaryFile FileSystem::createTemporary(const std::string& destination)
{
    TemporaryFile file;
    const Opened unnamed = openUnnamed(DirectoryOf(destination));
    file.fd = unnamed.fd;
    file.error = unnamed.error;
    // Only a file system without unnamed files falls back to a hidden name; other failures stand.
    if (file.fd < 0 && (file.error == EOPNOTSUPP || file.error == EISDIR || file.error == EINVAL)) {
        file.path = WithFreshHiddenName(destination, [&file](const std::string& name) {
            file.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
            return file.fd >= 0;
        });
        file.error = file.fd >= 0 ? 0 : errno;
    }
    if (file.fd >= 0) {
        file.created = inspect(file.fd);
    }
    return file;
}

Opened FileSystem::openUnnamed(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0600);
    return {fd, fd < 0 ? errno : 0};
}

namespace {

// Links the open file `fd` to `name`; false with errno set, EEXIST when the name is taken.
bool LinkDescriptor(int fd, const std::string& name)
{
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

} // namespace

Status FileSystem::nameTemporary(TemporaryFile& file, const std::string& destination)
{
    if (!file.path.empty()) {
        return {};
    }
    // A link refuses an existing name: that is the exclusive creation of the hidden name.
    file.path =
        WithFreshHiddenName(destination, [&file](const std::string& name) { return LinkDescriptor(file.fd, name); });
    return {file.path.empty() ? errno : 0};
}

Status FileSystem::placeTemporary(TemporaryFile& file, const std::string& destination, const FileInfo& replacing)
{
    if (replacing.kind == PathKind::Missing) {
        if (file.path.empty()) {
            // A link refuses an existing name: nothing that came meanwhile is replaced.
            if (!LinkDescriptor(file.fd, destination)) {
                return {errno};
            }
        } else if (const Status moved = MoveWithoutReplacing(file.path, destination); !moved.ok()) {
            return moved;
        }
        file.path = destination;
        return {};
    }
    // Replace only what the user agreed to replace: another program may have been at work meanwhile.
    const FileInfo standing = inspectEntry(destination);
    if (!standing.sameFileAs(replacing)) {
        return {standing.kind == PathKind::Missing ? ENOENT : EEXIST};
    }
    if (::rename(file.path.c_str(), destination.c_str()) != 0) {
        return {errno};
    }
    file.path.clear();
    return {};
}

long FileSystem::readSome(int fd, void* buffer, std::size_t size)
{
    return static_cast<long>(::read(fd, buffer, size));
}

long FileSystem::writeSome(int fd, const void* buffer, std::size_t size)
{
    return static_cast<long>(::write(fd, buffer, size));
}

long FileSystem::readSomeAt(int fd, void* buffer, std::size_t size, std::int64_t at)
{
    return static_cast<long>(::pread(fd, buffer, size, static_cast<off_t>(at)));
}

long FileSystem::writeSomeAt(int fd, const void* buffer, std::size_t size, std::int64_t at)
{
    return static_cast<long>(::pwrite(fd, buffer, size, static_cast<off_t>(at)));
}

Status FileSystem::close(int fd)
{
    // After EINTR the descriptor is gone on Linux: retrying could close another file.
    if (::close(fd) != 0 && errno != EINTR) {
        return {errno};
    }
    return {};
}

Status FileSystem::setAttributes(int fd, mode_t attributes)
{
    return {::fchmod(fd, attributes) == 0 ? 0 : errno};
}

Status FileSystem::syncData(int fd)
{
    while (::fdatasync(fd) != 0) {
        if (errno != EINTR) {
            return {errno};
        }
    }
    return {};
}

Status FileSystem::syncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return {errno == EACCES ? 0 : errno};
    }
    Status synced;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            synced.error = errno == EINVAL || errno == EROFS ? 0 : errno;
            break;
        }
    }
    ::close(fd);
    return synced;
}

mode_t FileSystem::newFileAttributes()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

bool FileSystem::removeIfSame(const std::string& path, const FileInfo& created)
{
    if (path.empty() || !inspectEntry(path).sameFileAs(created)) {
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

std::unique_ptr<std::uint8_t[]> FileSystem::allocate(std::size_t size)
{
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]);
}

namespace {

// Reads with `readSome` (a callable taking the bytes so far and returning what one call gave) until
// at least `minimum` of at most `size` bytes are in or the source ends.
template <typename ReadSome>
IoResult ReadLoop(ReadSome readSome, std::size_t minimum, const std::function<bool()>& stop)
{
    IoResult result;
    while (result.bytes < minimum) {
        const long got = readSome(result.bytes);
        if (got > 0) {
            result.bytes += static_cast<std::size_t>(got);
        } else if (got == 0) {
            result.ended = true;
            break;
        } else if (errno == EINTR) {
            if (stop && stop()) {
                result.status = IoStatus::Interrupted;
                break;
            }
        } else {
            result.status = IoStatus::Failed;
            result.error = errno;
            break;
        }
    }
    return result;
}

template <typename WriteSome>
IoResult WriteLoop(WriteSome writeSome, std::size_t size, const std::function<bool()>& stop)
{
    IoResult result;
    while (result.bytes < size) {
        const long put = writeSome(result.bytes);
        if (put > 0) {
            result.bytes += static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            if (stop && stop()) {
                result.status = IoStatus::Interrupted;
                break;
            }
        } else {
            // A write that moves nothing would loop for ever: a full disk ends here too.
            result.status = IoStatus::Failed;
            result.error = put == 0 ? ENOSPC : errno;
            break;
        }
    }
    return result;
}

} // namespace

IoResult ReadAtLeast(FileSystem& files, int fd, std::uint8_t* buffer, std::size_t size, std::size_t minimum,
                     const std::function<bool()>& stop)
{
    return ReadLoop([&](std::size_t done) { return files.readSome(fd, buffer + done, size - done); }, minimum, stop);
}

IoResult ReadFull(FileSystem& files, int fd, std::uint8_t* buffer, std::size_t size, const std::function<bool()>& stop)
{
    return ReadAtLeast(files, fd, buffer, size, size, stop);
}

IoResult WriteAll(FileSystem& files, int fd, const std::uint8_t* buffer, std::size_t size,
                  const std::function<bool()>& stop)
{
    return WriteLoop([&](std::size_t done) { return files.writeSome(fd, buffer + done, size - done); }, size, stop);
}

IoResult ReadFullAt(FileSystem& files, int fd, std::uint8_t* buffer, std::size_t size, std::int64_t at,
                    const std::function<bool()>& stop)
{
    return ReadLoop(
        [&](std::size_t done) {
            return files.readSomeAt(fd, buffer + done, size - done, at + static_cast<std::int64_t>(done));
        },
        size, stop);
}

IoResult WriteAllAt(FileSystem& files, int fd, const std::uint8_t* buffer, std::size_t size, std::int64_t at,
                    const std::function<bool()>& stop)
{
    return WriteLoop(
        [&](std::size_t done) {
            return files.writeSomeAt(fd, buffer + done, size - done, at + static_cast<std::int64_t>(done));
        },
        size, stop);
}

std::string ErrorPhrase(int error)
{
    switch (error) {
    case ENOENT:
        return "fichier ou dossier introuvable";
    case ENOTDIR:
        return "un élément du chemin n'est pas un dossier";
    case EISDIR:
        return "c'est un dossier";
    case EACCES:
        return "permission refusée";
    case EPERM:
        return "opération non permise";
    case EROFS:
        return "système de fichiers en lecture seule";
    case ENOSPC:
        return "disque plein";
    case EDQUOT:
        return "quota de disque dépassé";
    case EFBIG:
        return "fichier trop grand";
    case ENAMETOOLONG:
        return "nom trop long";
    case ELOOP:
        return "trop de liens symboliques";
    case EIO:
        return "erreur d'entrée-sortie";
    case EEXIST:
        return "un autre fichier a pris cette place pendant le travail";
    case EXDEV:
        return "pas sur le même système de fichiers";
    case EBUSY:
        return "fichier occupé";
    case ETXTBSY:
        return "programme en cours d'exécution";
    case EMFILE:
    case ENFILE:
        return "trop de fichiers ouverts";
    case ENOMEM:
        return "mémoire insuffisante";
    case EPIPE:
        return "le lecteur du tube s'est arrêté";
    case ENXIO:
    case ENODEV:
        return "périphérique absent";
    case EINVAL:
        return "ce n'est pas un fichier ordinaire";
    case ESTALE:
        return "fichier réseau devenu invalide";
    case ETIMEDOUT:
        return "délai dépassé";
    case EOPNOTSUPP:
        return "opération non prise en charge par ce système de fichiers";
    case EBADF:
        return "flux fermé ou ouvert dans l'autre sens (lecture ou écriture)";
    default:
        return "erreur système n° " + std::to_string(error);
    }
}

} // namespace vortan::posix
