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
    QSettings settings = AppSettings();
    settings.beginGroup(QStringLiteral("RecentFiles"));
    for (int p = 0; p < kCount; ++p) {
        const QString name = settings.value(QStringLiteral("File%1").arg(p)).toString();
        if (name.isEmpty())
            break;
        FFiles << name;
    }
}

void TRecentFiles::Save() const
{
    QSettings settings = AppSettings();
    settings.beginGroup(QStringLiteral("RecentFiles"));
    for (int p = 0; p < kCount; ++p) {
        if (p < FFiles.size())
            settings.setValue(QStringLiteral("File%1").arg(p), FFiles.at(p));
        else
            settings.remove(QStringLiteral("File%1").arg(p));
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
