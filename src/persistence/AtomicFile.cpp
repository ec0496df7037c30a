#include "persistence/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// The file a path finally names: symbolic links are followed one by one (a relative link is
// relative to its own folder), so that even a link to a file that does not exist yet is
// written through. A path that does not exist is the target itself.
std::string ResolveLinks(const std::string& path, int& error)
{
    error = 0;
    std::string current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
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

} // namespace

TAtomicFile::TAtomicFile(const std::string& path) : FPath(path)
{
    int error = 0;
    FTarget = ResolveLinks(path, error);
    if (error != 0)
        Fail(std::strerror(error));
    std::string name = FolderOf(FTarget) + "/." + NameOf(FTarget) + ".XXXXXX";
    FFd = mkostemp(name.data(), O_CLOEXEC);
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
    if (stat(FTarget.c_str(), &st) == 0) {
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
