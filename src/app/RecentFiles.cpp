/*
 * Keeps the recent table files in memory and mirrors them to the application settings, matching
 * names by file identity rather than by text. Load and Save walk positions 0 to kCount - 1, and
 * Add keeps at most kCount names with the newest first. Remove writes the settings back at once,
 * while Add leaves saving to its caller.
 */
#include "app/RecentFiles.h"
#include "widgets/AppSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

QString Identity(const QString& name)
{
    const QFileInfo info(name);
    const QString canonical = info.canonicalFilePath();
    // A file that does not exist has an empty canonical path, so its cleaned absolute path stands
    // in; "a/../b.qel" then compares as "<current folder>/b.qel".
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

bool SameFile(const QString& a, const QString& b)
{
    return Identity(a) == Identity(b);
}

void TRecentFiles::Load()
{
    FFiles.clear();
    const QSettings settings = AppSettings();
    for (int p = 0; p < kCount; ++p) {
        const QString name = RecentFileSetting(p).Value(settings);
        // The first empty value ends the list, so no name after a gap is read.
        if (name.isEmpty())
            break;
        FFiles << name;
    }
}

void TRecentFiles::Save() const
{
    QSettings settings = AppSettings();
    for (int p = 0; p < kCount; ++p) {
        if (p < FFiles.size())
            RecentFileSetting(p).Set(settings, FFiles.at(p));
        else
            RecentFileSetting(p).Remove(settings);
    }
}

void TRecentFiles::Add(const QString& fileName)
{
    int found = -1;
    for (int p = 0; p < FFiles.size(); ++p)
        if (SameFile(FFiles.at(p), fileName)) {
            found = p;
            break;
        }
    // Either branch frees one slot before the prepend: a listed name moves to the top without
    // growing the list, and a new name with ten listed drops the tenth, so the size stays ten.
    if (found >= 0)
        FFiles.removeAt(found);
    else if (FFiles.size() >= kCount)
        FFiles.removeLast();
    FFiles.prepend(fileName);
}

void TRecentFiles::Remove(int position)
{
    if (position < 0 || position >= FFiles.size())
        return;
    FFiles.removeAt(position);
    // Rewritten at once, so the settings never keep a gap or the removed name.
    Save();
}
