#pragma once

#include <QString>
#include <QStringList>

/// True when two names denote the same file: their canonical paths (links resolved) when the
/// files exist, their absolute cleaned paths otherwise, compared exactly (two names that differ
/// only in case are two files on Linux).
[[nodiscard]] bool SameFile(const QString& a, const QString& b);

/// The ten most recently used table files, most recent first, kept in the settings group
/// "RecentFiles" as "File0" to "File9".
class TRecentFiles
{
public:
    static constexpr int kCount = 10;

    /// Reads "File0" on, stopping at the first missing or empty value.
    void Load();
    /// Writes the list and deletes the values of the unused positions.
    void Save() const;
    /// Puts a full file name at the top; a name already listed moves there, a new one drops the
    /// oldest when all ten are in use.
    void Add(const QString& fileName);
    /// Removes the entry at `position` and deletes its value from the settings at once.
    void Remove(int position);
    [[nodiscard]] const QStringList& Files() const { return FFiles; }

private:
    QStringList FFiles;
};
