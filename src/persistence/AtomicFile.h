#pragma once

#include "engine/Errors.h"

#include <cstddef>
#include <string>

/// A file that could not be opened, read, written or replaced. The text names the file and
/// gives the system's reason.
class EFileError : public EQelError
{
public:
    using EQelError::EQelError;
};

/// Replaces a file as a whole or not at all.
///
/// The new content goes to a temporary file in the target's folder (created exclusively, so an
/// existing file is never reused); Commit syncs it to disk, gives it the target's permissions
/// and renames it over the target in one step, then syncs the folder so the rename itself
/// survives a crash. Until Commit has renamed it, the target stays byte-identical, whatever
/// fails: a full disk, a write error, an exception in the caller. The destructor removes an
/// uncommitted temporary file. A target that is a symbolic link is written through to the file
/// it points to, so the link stays a link.
class TAtomicFile
{
public:
    /// Creates the temporary file beside `path`; raises EFileError when it cannot.
    explicit TAtomicFile(const std::string& path);
    /// Removes the temporary file unless Commit succeeded.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    /// Appends `size` bytes; raises EFileError (with the system's reason) when they cannot all
    /// be written. Callers buffer: every call is a system call.
    void Write(const void* data, std::size_t size);

    /// Makes the written content the target's. `sync` false skips the two syncs to disk (for
    /// measuring the writing alone); saves of documents always sync.
    void Commit(bool sync = true);

    /// The path as given.
    [[nodiscard]] const std::string& Path() const { return FPath; }
    /// The file actually replaced: the path with its symbolic links followed.
    [[nodiscard]] const std::string& Target() const { return FTarget; }
    /// The temporary file while it exists (empty after Commit).
    [[nodiscard]] const std::string& TempPath() const { return FTempPath; }

private:
    [[noreturn]] void Fail(const std::string& reason) const;
    void Discard() noexcept;

    std::string FPath;
    std::string FTarget;
    std::string FTempPath;
    int FFd = -1;
};
