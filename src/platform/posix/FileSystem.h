#pragma once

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

// A new file being written beside its destination: unnamed (O_TMPFILE) until it is linked in, or
// under a hidden name in the destination's folder where the file system cannot hold unnamed files.
struct TemporaryFile
{
    int fd = -1;
    std::string hiddenPath; // empty while the file has no name
    FileInfo created;       // what the descriptor refers to, to remove only that
};

// The folder a path's last component lives in: "." for a bare name.
std::string DirectoryOf(const std::string& path);

// The file operations a job needs, with the semantics the program relies on. Virtual so that tests
// can make a chosen operation fail; this class itself is the real, POSIX thing. Calls that fail
// leave errno set.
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

    // Read-only open of an existing regular file; -1 on failure.
    virtual int openForReading(const std::string& path);
    // A new file for `destination`, in its folder, mode 0600: unnamed where the file system allows
    // it, else under a fresh hidden name. fd -1 on failure.
    virtual TemporaryFile createTemporary(const std::string& destination);
    // An unnamed file in `directory` (O_TMPFILE), mode 0600; -1 on failure.
    virtual int openUnnamed(const std::string& directory);
    // Gives an unnamed temporary file a hidden name beside `destination`; nothing to do for one
    // that has a name already.
    virtual bool nameTemporary(TemporaryFile& file, const std::string& destination);
    // Puts the closed temporary file in `destination`'s place with one rename. With `replacing`
    // Missing, only where nothing is there; otherwise only while `replacing` is still there.
    // EEXIST when another file took the place meanwhile.
    virtual bool placeTemporary(const TemporaryFile& file, const std::string& destination, const FileInfo& replacing);

    // One system call each: bytes moved, or -1 with errno set.
    virtual long readSome(int fd, void* buffer, std::size_t size);
    virtual long writeSome(int fd, const void* buffer, std::size_t size);
    // The same at a place in a file, leaving the file's position alone; safe from two threads.
    virtual long readSomeAt(int fd, void* buffer, std::size_t size, std::int64_t at);
    virtual long writeSomeAt(int fd, const void* buffer, std::size_t size, std::int64_t at);
    virtual bool close(int fd);

    // Gives an open file these permission bits.
    virtual bool setAttributes(int fd, mode_t attributes);
    // Permission bits of a new file under the process's umask (0666 & ~umask).
    virtual mode_t newFileAttributes();

    // Unlinks `path` only while it still names the file `created`.
    virtual bool removeIfSame(const std::string& path, const FileInfo& created);

    // A buffer of `size` bytes, not cleared; nullptr when memory is short.
    virtual std::unique_ptr<std::uint8_t[]> allocate(std::size_t size);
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
