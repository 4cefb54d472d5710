// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

namespace vortan::posix {

enum class PathKind
{
    Missing,
    RegularFile,
    Directory,
    SymbolicLink, // only from inspectEntry, which never follows a link
    Special,      // device, FIFO, socket: never deleted, opened or written by a file job
};

struct FileInfo
{
    PathKind kind = PathKind::Missing;
    mode_t attributes = 0; // permission bits, st_mode & 07777
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    int error = 0; // errno of the failed look when `kind` is Missing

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

// The permission bits a new file may take from its source: never setuid, setgid or sticky, which
// would hand the job runner's rights to whoever wrote the source.
constexpr mode_t CopiedAttributes(mode_t attributes)
{
    return attributes & 0777;
}

// How a call that gives nothing back went: 0, or the errno of its failure.
struct [[nodiscard]] Status
{
    int error = 0;

    bool ok() const { return error == 0; }
};

// A descriptor, or -1 and the errno of the failure.
struct [[nodiscard]] Opened
{
    int fd = -1;
    int error = 0;
};

// A new file being written beside its destination: unnamed (O_TMPFILE) until it is put in place,
// or under a hidden name in the destination's folder where the file system cannot hold unnamed
// files.
struct TemporaryFile
{
    int fd = -1;
    int error = 0;    // errno when it could not be created (fd -1)
    std::string path; // the name it has and that a failed job removes: empty while it has none
    FileInfo created; // what the descriptor refers to, to remove only that
};

// The folder a path's last component lives in: "." for a bare name.
std::string DirectoryOf(const std::string& path);

// The file operations a job needs, with the semantics the program relies on. Virtual so that tests
// can make a chosen operation fail; this class itself is the real, POSIX thing. Every call that can
// fail says why in what it returns.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    // Follows links. A path that cannot be looked at counts as missing.
    virtual FileInfo inspect(const std::string& path);
    virtual FileInfo inspect(int fd);
    // The entry itself: a symbolic link is reported as one, never followed.
    virtual FileInfo inspectEntry(const std::string& path);

    // 0 when the entry at `path` can be replaced by a rename from its own folder, else why not
    // (folder not writable, read-only mount, immutable or append-only file or folder, sticky
    // folder of another owner). Touches nothing.
    virtual int replaceBlocker(const std::string& path);

    // Read-only open of an existing regular file.
    virtual Opened openForReading(const std::string& path);
    // A new file for `destination`, in its folder, mode 0600: unnamed where the file system allows
    // it, else under a fresh hidden name.
    virtual TemporaryFile createTemporary(const std::string& destination);
    // An unnamed file in `directory` (O_TMPFILE), mode 0600.
    virtual Opened openUnnamed(const std::string& directory);

    // Gives an unnamed new file a fresh hidden name beside `destination`, as `file.path`; nothing
    // to do for one that has a name already.
    virtual Status nameTemporary(TemporaryFile& file, const std::string& destination);
    // Puts the finished new file at `destination`. With `replacing` Missing, only where nothing
    // stands (EEXIST otherwise): an unnamed file, its descriptor still open, is linked straight to
    // the name, so that no copy under another name is ever left. Otherwise only while `replacing`
    // still stands there (ENOENT when it went, EEXIST when another file took its place), by one
    // rename of the file's name. Afterwards `file.path` is the new destination when nothing was
    // replaced, and empty when a file was: the replaced file is gone and the new one must stay.
    virtual Status placeTemporary(TemporaryFile& file, const std::string& destination, const FileInfo& replacing);

    // One system call each: bytes moved, or -1 with errno set.
    virtual long readSome(int fd, void* buffer, std::size_t size);
    virtual long writeSome(int fd, const void* buffer, std::size_t size);
    // The same at a place in a file, leaving the file's position alone; safe from two threads.
    virtual long readSomeAt(int fd, void* buffer, std::size_t size, std::int64_t at);
    virtual long writeSomeAt(int fd, const void* buffer, std::size_t size, std::int64_t at);
    virtual Status close(int fd);

    // Gives an open file these permission bits.
    virtual Status setAttributes(int fd, mode_t attributes);
    // Permission bits of a new file under the process's umask (0666 & ~umask).
    virtual mode_t newFileAttributes();

    // Waits until the file's bytes (and what is needed to read them back) are on stable storage.
    virtual Status syncData(int fd);
    // The same for a folder's entries. A folder that cannot be synced counts as synced: one the
    // file system refuses to sync (some FUSE and network ones), one the user may not read.
    virtual Status syncDirectory(const std::string& directory);

    // Unlinks `path` only while it still names the file `created`.
    virtual bool removeIfSame(const std::string& path, const FileInfo& created);

    // A buffer of `size` bytes, not cleared; nullptr when memory is short.
    virtual std::unique_ptr<std::uint8_t[]> allocate(std::size_t size);
};

// Whether a refused permission change only means that the file system cannot hold permissions
// (FAT, some network shares), which keep their own.
constexpr bool CannotHoldPermissions(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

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
    int error = 0;      // errno when Failed
    bool ended = false; // a read found the end of the source
};

// Reads until at least `minimum` of at most `size` bytes are in or the source ends, taking what
// each read brings: pipes and signals give short reads. Retries interrupted calls unless `stop`
// says so.
IoResult ReadAtLeast(FileSystem& files, int fd, std::uint8_t* buffer, std::size_t size, std::size_t minimum,
                     const std::function<bool()>& stop = {});

// Reads until `size` bytes are in or the source ends.
IoResult ReadFull(FileSystem& files, int fd, std::uint8_t* buffer, std::size_t size,
                  const std::function<bool()>& stop = {});

// Writes all `size` bytes, going on after short writes.
IoResult WriteAll(FileSystem& files, int fd, const std::uint8_t* buffer, std::size_t size,
                  const std::function<bool()>& stop = {});

// ReadFull and WriteAll at a place in a file.
IoResult ReadFullAt(FileSystem& files, int fd, std::uint8_t* buffer, std::size_t size, std::int64_t at,
                    const std::function<bool()>& stop = {});
IoResult WriteAllAt(FileSystem& files, int fd, const std::uint8_t* buffer, std::size_t size, std::int64_t at,
                    const std::function<bool()>& stop = {});

// A short French phrase for an errno value ("permission refusée", "disque plein"), for messages
// that say why; never the system's English text.
std::string ErrorPhrase(int error);

} // namespace vortan::posix
