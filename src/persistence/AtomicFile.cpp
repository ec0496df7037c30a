#include "persistence/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Linux follows at most 40 links in a path; a longer chain is a loop.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary file of a save: ".NAME.XXXXXX" then this ending, so that leftovers of a killed
// save can be told from other files and removed by a later save of the same target.
constexpr std::string_view kTempEnding = ".tallyrate-save";
constexpr std::time_t kStaleSeconds = 3600;

// Linux's protected_symlinks rule: in a sticky folder that everyone may write to, a link is
// followed only when it belongs to the folder's owner or to whoever follows it. Otherwise
// another user could plant a link there that sends our save onto a file of theirs choosing.
bool MayFollow(const std::string& link, const struct stat& linkStat)
{
    struct stat folder;
    if (stat(FolderOf(link).c_str(), &folder) != 0)
        return true; // the save itself will fail in that folder
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || linkStat.st_uid == folder.st_uid || linkStat.st_uid == geteuid();
}

// The file a path finally names: symbolic links are followed one by one (a relative link is
// relative to its own folder), so that even a link to a file that does not exist yet is
// written through. A path that does not exist is the target itself. `refused` is set when a
// link may not be followed.
std::string ResolveLinks(const std::string& path, int& error, bool& refused)
{
    error = 0;
    refused = false;
    std::string current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (!MayFollow(current, st)) {
            refused = true;
            return current;
        }
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = readlink(current.c_str(), buf.data(), buf.size());
        if (n < 0) {
            error = errno;
            return current;
        }
        std::string link(buf.data(), static_cast<std::size_t>(n));
        current = link.starts_with('/') ? link : FolderOf(current) + "/" + link;
    }
    error = ELOOP;
    return current;
}

mode_t CurrentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Removes the saver's own temporary files of `target` that a killed save left over an hour ago.
// Younger ones may belong to a save still running in another process.
void RemoveStaleTempFiles(const std::string& target)
{
    const std::string folder = FolderOf(target);
    const std::string prefix = "." + NameOf(target) + ".";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + 6 + kTempEnding.size() || !name.starts_with(prefix) ||
            !name.ends_with(kTempEnding))
            continue;
        const std::string path = folder + "/" + std::string(name);
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            now - st.st_mtime > kStaleSeconds)
            unlink(path.c_str());
    }
    closedir(dir);
}

} // namespace

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

int OpenRegularFileForReading(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw EFileError("Cannot open \"" + path + "\": " + std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        throw EFileError("Cannot open \"" + path + "\": " + std::strerror(error));
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        throw EFileError(path + " is not a regular file");
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        close(fd);
        throw EFileError("Cannot open \"" + path + "\": " + std::strerror(error));
    }
    return fd;
}

TAtomicFile::TAtomicFile(const std::string& path) : FPath(path)
{
    int error = 0;
    bool refused = false;
    FTarget = ResolveLinks(path, error, refused);
    if (refused)
        throw ESaveRefused("Unable to write to " + path);
    if (error != 0)
        Fail(std::strerror(error));
    // Renaming over the target would replace whatever it is; only a regular file may be
    // replaced, and only one that an open for writing would accept.
    struct stat st;
    if (lstat(FTarget.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw ESaveRefused(path + " is not a regular file");
        if ((st.st_mode & 0222) == 0 || faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0)
            throw ESaveRefused("Unable to write to " + path);
    }
    RemoveStaleTempFiles(FTarget);
    std::string name =
        FolderOf(FTarget) + "/." + NameOf(FTarget) + ".XXXXXX" + std::string(kTempEnding);
    FFd = mkostemps(name.data(), static_cast<int>(kTempEnding.size()), O_CLOEXEC);
    if (FFd < 0)
        Fail(std::strerror(errno));
    FTempPath = std::move(name);
}

TAtomicFile::~TAtomicFile()
{
    Discard();
}

void TAtomicFile::Discard() noexcept
{
    if (FFd >= 0) {
        close(FFd);
        FFd = -1;
    }
    if (!FTempPath.empty()) {
        unlink(FTempPath.c_str());
        FTempPath.clear();
    }
}

void TAtomicFile::Fail(const std::string& reason) const
{
    throw EFileError("Cannot save \"" + FPath + "\": " + reason);
}

void TAtomicFile::Write(const void* data, std::size_t size)
{
    if (FFd < 0)
        throw EFileError("Cannot save \"" + FPath + "\": the file is already closed");
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(FFd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(std::strerror(errno));
        }
        if (n == 0)
            Fail(std::strerror(ENOSPC));
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TAtomicFile::Commit(bool sync)
{
    if (FFd < 0)
        throw EFileError("Cannot save \"" + FPath + "\": the file is already closed");
    // The new file takes the old one's permissions and, where allowed, its owner; a new target
    // gets what creating it directly would have given (mkstemp makes 0600).
    struct stat st;
    if (FPrivate) {
        if (fchmod(FFd, 0600) != 0)
            Fail(std::strerror(errno));
    } else if (stat(FTarget.c_str(), &st) == 0) {
        if (fchmod(FFd, st.st_mode & 07777) != 0)
            Fail(std::strerror(errno));
        if (fchown(FFd, st.st_uid, st.st_gid) != 0) {
            // Only the owner's group or root may give a file away; the file stays the saver's.
        }
    } else if (fchmod(FFd, 0666 & ~CurrentUmask()) != 0) {
        Fail(std::strerror(errno));
    }
    if (sync && fsync(FFd) != 0)
        Fail(std::strerror(errno));
    const int fd = FFd;
    FFd = -1;
    if (close(fd) != 0)
        Fail(std::strerror(errno));
    if (rename(FTempPath.c_str(), FTarget.c_str()) != 0)
        Fail(std::strerror(errno));
    FTempPath.clear();
    if (!sync)
        return;
    // The rename lives in the folder: sync it too, or a crash could bring back the old file.
    const int dir = open(FolderOf(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    const int rc = fsync(dir);
    const int syncError = errno;
    close(dir);
    // Some file systems cannot sync a folder (EINVAL); the file itself is already on disk.
    if (rc != 0 && syncError != EINVAL)
        Fail(std::strerror(syncError));
}
