#include "FileSystem.h"

#include <cerrno>
#include <fcntl.h>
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
    } else {
        info.kind = PathKind::Special;
    }
    info.attributes = st.st_mode & 07777;
    info.device = st.st_dev;
    info.inode = st.st_ino;
    info.size = static_cast<std::int64_t>(st.st_size);
    return info;
}

} // namespace

FileInfo FileSystem::inspect(const std::string& path)
{
    struct stat st
    {
    };
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        return {};
    }
    return FromStat(st);
}

FileInfo FileSystem::inspect(int fd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        return {};
    }
    return FromStat(st);
}

bool FileSystem::deleteFile(const std::string& path)
{
    const FileInfo info = inspect(path);
    if (info.kind != PathKind::RegularFile) {
        errno = info.kind == PathKind::Missing ? ENOENT : EPERM;
        return false;
    }
    if (IsReadOnly(info.attributes)) {
        errno = EACCES;
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

bool FileSystem::clearReadOnly(const std::string& path)
{
    const FileInfo info = inspect(path);
    if (info.kind != PathKind::RegularFile) {
        return false;
    }
    if (!IsReadOnly(info.attributes)) {
        return true;
    }
    return ::chmod(path.c_str(), info.attributes | 0200) == 0;
}

int FileSystem::openForReading(const std::string& path)
{
    // Non-blocking so that a FIFO put in the file's place cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

int FileSystem::createExclusive(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
}

long FileSystem::readSome(int fd, void* buffer, std::size_t size)
{
    return static_cast<long>(::read(fd, buffer, size));
}

long FileSystem::writeSome(int fd, const void* buffer, std::size_t size)
{
    return static_cast<long>(::write(fd, buffer, size));
}

bool FileSystem::close(int fd)
{
    // After EINTR the descriptor is gone on Linux: retrying could close another file.
    return ::close(fd) == 0 || errno == EINTR;
}

bool FileSystem::setAttributes(int fd, mode_t attributes)
{
    return ::fchmod(fd, attributes) == 0;
}

mode_t FileSystem::newFileAttributes()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

bool FileSystem::removeIfSame(const std::string& path, const FileInfo& created)
{
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0 || st.st_dev != created.device || st.st_ino != created.inode) {
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

IoResult ReadFull(FileSystem& files, int fd, std::uint8_t* buffer, std::size_t size, const std::function<bool()>& stop)
{
    IoResult result;
    while (result.bytes < size) {
        const long got = files.readSome(fd, buffer + result.bytes, size - result.bytes);
        if (got > 0) {
            result.bytes += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno == EINTR) {
            if (stop && stop()) {
                result.status = IoStatus::Interrupted;
                break;
            }
        } else {
            result.status = IoStatus::Failed;
            break;
        }
    }
    return result;
}

IoResult WriteAll(FileSystem& files, int fd, const std::uint8_t* buffer, std::size_t size,
                  const std::function<bool()>& stop)
{
    IoResult result;
    while (result.bytes < size) {
        const long put = files.writeSome(fd, buffer + result.bytes, size - result.bytes);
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
            break;
        }
    }
    return result;
}

} // namespace vortan::posix
