#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>
#include <type_traits>
#include <utility>

/// The program's per-user settings store: organisation "Norvane", application "QEL2" (the
/// registry key Software\Norvane\QEL2 on Windows, ~/.config/Norvane/QEL2.conf on Linux). Every
/// preference, recent file, default note and list layout lives under it.
[[nodiscard]] inline QSettings AppSettings()
{
    return QSettings(QStringLiteral("Norvane"), QStringLiteral("QEL2"));
}

/// One key of the settings store with the type of its value and the value it has when it was
/// never stored (or holds something of another type). The reads and writes that take a
/// QSettings work inside one opened store; the others open the program's own.
template <typename T> class TSetting
{
public:
    TSetting(QString key, T defaultValue) : FKey(std::move(key)), FDefault(std::move(defaultValue))
    {}

    /// The full key, groups included ("Preferences/FileLocation").
    [[nodiscard]] const QString& Key() const { return FKey; }

    /// The stored value; nothing when the key is missing or holds no value of this type.
    [[nodiscard]] std::optional<T> Stored(const QSettings& settings) const
    {
        const QVariant value = settings.value(FKey);
        if (!value.isValid() || !value.canConvert<T>())
            return std::nullopt;
        if constexpr (std::is_same_v<T, int>) {
            bool ok = false;
            const int number = value.toInt(&ok);
            return ok ? std::optional<int>(number) : std::nullopt;
        } else {
            return value.value<T>();
        }
    }
    [[nodiscard]] std::optional<T> Stored() const { return Stored(AppSettings()); }

    /// The stored value, or the default.
    [[nodiscard]] T Value(const QSettings& settings) const
    {
        return Stored(settings).value_or(FDefault);
    }
    [[nodiscard]] T Value() const { return Value(AppSettings()); }

    void Set(QSettings& settings, const T& value) const { settings.setValue(FKey, value); }
    void Set(const T& value) const
    {
        QSettings settings = AppSettings();
        Set(settings, value);
    }

    void Remove(QSettings& settings) const { settings.remove(FKey); }
    void Remove() const
    {
        QSettings settings = AppSettings();
        Remove(settings);
    }

private:
    QString FKey;
    T FDefault;
};

// Every key of the store, each declared once with its type and default. The names and the
// formats of the values are those earlier versions of the program stored, so the settings carry
// over.

/// "Preferences/FileLocation": the folder the table file dialogs start in; empty: none chosen.
[[nodiscard]] inline TSetting<QString> FileLocationSetting()
{
    return {QStringLiteral("Preferences/FileLocation"), QString()};
}

/// "Preferences/TableSetup": the setup file new tables start from; missing: the default setup
/// beside the program.
[[nodiscard]] inline TSetting<QString> TableSetupSetting()
{
    return {QStringLiteral("Preferences/TableSetup"), QString()};
}

/// "RecentFiles/File0" to "File9": the recently used table files, most recent first, full names;
/// the list ends at the first missing or empty entry.
[[nodiscard]] inline TSetting<QString> RecentFileSetting(int position)
{
    return {QStringLiteral("RecentFiles/File%1").arg(position), QString()};
}

/// "Preferences/Notes/<note>": the default text of a table note ("Lender", "Borrower", ...);
/// empty when none was saved.
[[nodiscard]] inline TSetting<QString> DefaultNoteSetting(const char* note)
{
    return {QStringLiteral("Preferences/Notes/") + QString::fromLatin1(note), QString()};
}

/// "Preferences/RepSel": the group of the print selection the user saved as default.
[[nodiscard]] inline QString ReportDefaultGroup()
{
    return QStringLiteral("Preferences/RepSel");
}

/// "Preferences/RepSel/<choice>": one choice of the saved print selection, 1 checked, 0 not;
/// missing: the dialog's own state stays.
[[nodiscard]] inline TSetting<int> ReportDefaultSetting(const QString& choice)
{
    return {ReportDefaultGroup() + QLatin1Char('/') + choice, 0};
}

/// The saved layout of a list ("Preferences/<list>", e.g. "Preferences/MainListView"): for the
/// column at each display position n from 0, "Tag<n>" (the column's tag), "Caption<n>",
/// "Width<n>" (pixels) and "Alignment<n>" (0 left, 1 right, 2 centre); "FormHeight" and
/// "FormWidth" (pixels) for a list that keeps its window's size.
class TListLayoutSettings
{
public:
    explicit TListLayoutSettings(const QString& list)
        : FGroup(QStringLiteral("Preferences/") + list)
    {}

    /// The group holding the layout; a group without keys holds no layout.
    [[nodiscard]] const QString& Group() const { return FGroup; }

    [[nodiscard]] TSetting<int> Tag(int n) const { return Column(QStringLiteral("Tag"), n); }
    [[nodiscard]] TSetting<QString> Caption(int n) const
    {
        return {FGroup + QStringLiteral("/Caption%1").arg(n), QString()};
    }
    [[nodiscard]] TSetting<int> Width(int n) const { return Column(QStringLiteral("Width"), n); }
    [[nodiscard]] TSetting<int> Alignment(int n) const
    {
        return Column(QStringLiteral("Alignment"), n);
    }
    [[nodiscard]] TSetting<int> FormHeight() const
    {
        return {FGroup + QStringLiteral("/FormHeight"), 0};
    }
    [[nodiscard]] TSetting<int> FormWidth() const
    {
        return {FGroup + QStringLiteral("/FormWidth"), 0};
    }

private:
    [[nodiscard]] TSetting<int> Column(const QString& name, int n) const
    {
        return {FGroup + QLatin1Char('/') + name + QString::number(n), 0};
    }

    QString FGroup;
};
