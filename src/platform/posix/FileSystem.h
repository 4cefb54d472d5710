#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace vortan::posix {

enum class PathKind
{
    Missing,
    RegularFile,
    Directory,
    Special, // device, FIFO, socket: never deleted, opened or written by a file job
};

struct FileInfo
{
    PathKind kind = PathKind::Missing;
    mode_t attributes = 0; // permission bits, st_mode & 07777
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;

    bool sameFileAs(const FileInfo& other) const
    {
        return kind != PathKind::Missing && other.kind != PathKind::Missing && device == other.device &&
               inode == other.inode;
    }
};

constexpr bool IsReadOnly(mode_t attributes)
{
    return (attributes & 0200) == 0;
}

// The file operations a job needs, with the semantics the program relies on. Virtual so that tests
// can make a chosen operation fail; this class itself is the real, POSIX thing.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    // Follows links. A path that cannot be looked at counts as missing.
    virtual FileInfo inspect(const std::string& path);
    virtual FileInfo inspect(int fd);

    // Refuses a read-only file (owner write bit clear) and anything that is not a regular file.
    virtual bool deleteFile(const std::string& path);
    // Sets the owner write bit of a regular file; nothing else changes.
    virtual bool clearReadOnly(const std::string& path);

    // Read-only open of an existing regular file; -1 on failure.
    virtual int openForReading(const std::string& path);
    // Creates a new file, never replacing or following anything already at the path; mode 0600.
    // -1 on failure.
    virtual int createExclusive(const std::string& path);

    // One system call each: bytes moved, or -1 with errno set.
    virtual long readSome(int fd, void* buffer, std::size_t size);
    virtual long writeSome(int fd, const void* buffer, std::size_t size);
    virtual bool close(int fd);

    // Gives an open file these permission bits.
    virtual bool setAttributes(int fd, mode_t attributes);
    // Permission bits of a new file under the process's umask (0666 & ~umask).
    virtual mode_t newFileAttributes();

    // Unlinks `path` only while it still names the file `created`.
    virtual bool removeIfSame(const std::string& path, const FileInfo& created);
};

enum class IoStatus
{
    Done,
    Failed,
    Interrupted, // a signal arrived and `stop` said to give up
};

struct IoResult
{
    IoStatus status = IoStatus::Done;
    std::size_t bytes = 0;
};

// Reads until `size` bytes are in or the source ends: pipes and signals give short reads, and only
// the last read of a file may come back short. Retries interrupted calls unless `stop` says so.
IoResult ReadFull(FileSystem& files, int fd, std::uint8_t* buffer, std::size_t size,
                  const std::function<bool()>& stop = {});

// Writes all `size` bytes, going on after short writes.
IoResult WriteAll(FileSystem& files, int fd, const std::uint8_t* buffer, std::size_t size,
                  const std::function<bool()>& stop = {});

} // namespace vortan::posix
