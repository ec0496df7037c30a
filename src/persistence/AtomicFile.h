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

/// A save the target itself forbids: it is not a regular file, it is read-only, or it is a link
/// the system would not follow. The text is the whole message the user sees.
class ESaveRefused : public EFileError
{
public:
    using EFileError::EFileError;
};

/// Ignores the signal a write past the file-size limit raises, so that such a write fails with
/// "File too large" like any other write error instead of killing the program mid-save. Called
/// once at the start of each program.
void IgnoreFileSizeSignal();

/// Opens an existing file for reading without ever blocking: a FIFO or a device would otherwise
/// wait in open() for a writer or a medium. Returns the descriptor of a regular file in blocking
/// mode; raises EFileError: "Cannot open "<path>": <reason>" when it cannot be opened, and
/// "<path> is not a regular file" when it is anything else.
[[nodiscard]] int OpenRegularFileForReading(const std::string& path);

/// Replaces a file as a whole or not at all.
///
/// The new content goes to a temporary file in the target's folder (created exclusively, so an
/// existing file is never reused); Commit syncs it to disk, gives it the target's permissions
/// and renames it over the target in one step, then syncs the folder so the rename itself
/// survives a crash. Until Commit has renamed it, the target stays byte-identical, whatever
/// fails: a full disk, a write error, an exception in the caller. The destructor removes an
/// uncommitted temporary file. A target that is a symbolic link is written through to the file
/// it points to, so the link stays a link; a link in a shared sticky folder (such as /tmp) that
/// belongs neither to the folder's owner nor to the saver is refused, as the system refuses to
/// follow it when opening.
///
/// The target must be a regular file that the saver may write, or not exist: a device, FIFO,
/// socket or folder is refused ("<path> is not a regular file"), and so is a file without any
/// write permission ("Unable to write to <path>"), even for root, since a rename would replace
/// what an open for writing could not. The temporary file is named after the target
/// (".NAME.XXXXXX.tallyrate-save"); one left behind by a killed save is removed by the next save
/// of the same target once it is an hour old.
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

    /// Gives the committed file mode 0600, whatever the target had: for files of one user's
    /// own, such as cache records.
    void MakePrivate() { FPrivate = true; }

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
    bool FPrivate = false;
};
