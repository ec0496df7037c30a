#pragma once

#include "AppPrompter.h"
#include "AppSettings.h"
#include "LocaleFormat.h"
#include "MainForm.h"
#include "TableDocumentStore.h"
#include "TableForm.h"
#include "Utilities.h"
#include "nvrzListView.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>

/// Isolates a GUI test: settings in a temporary folder, fixed English formats, a scripted
/// prompter. Restores all of it when destroyed.
class TGuiFixture
{
public:
    TGuiFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.path());
        AppSettings().clear();
        FSavedFormats = FormatSettings();
        ApplyLocaleFormatSettings(QLocale(QLocale::English, QLocale::UnitedStates));
        SetPrompter(&Prompts);
    }
    ~TGuiFixture()
    {
        SetPrompter(nullptr);
        SetTableFileStore(nullptr);
        SetFormatSettings(FSavedFormats);
    }
    TGuiFixture(const TGuiFixture&) = delete;
    TGuiFixture& operator=(const TGuiFixture&) = delete;

    [[nodiscard]] QString Path(const QString& name) const { return Dir.filePath(name); }

    QTemporaryDir Dir;
    TScriptedPrompter Prompts;

private:
    TFormatSettings FSavedFormats;
};

/// Where a picture called `name` goes when TALLYRATE_SCREENSHOTS names a folder (created if
/// need be); empty when it does not.
inline QString ScreenshotFile(const QString& name)
{
    const QByteArray dir = qgetenv("TALLYRATE_SCREENSHOTS");
    if (dir.isEmpty())
        return {};
    QDir().mkpath(QString::fromLocal8Bit(dir));
    return QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png"));
}

/// Saves a picture of a widget when TALLYRATE_SCREENSHOTS names a folder.
inline void Screenshot(QWidget* widget, const QString& name)
{
    const QString file = ScreenshotFile(name);
    if (!file.isEmpty())
        widget->grab().save(file);
}

/// A small monthly loan, built from the default setup with fixed dates.
inline TTableSetup SmallSetup()
{
    TTableSetup setup;
    setup.StartDate = EncodeDate(2024, 1, 15);
    setup.FirstDueDate = EncodeDate(2024, 2, 15);
    setup.SecondDueDate = EncodeDate(2024, 3, 15);
    return setup;
}

/// Selects these rows of a list (whole rows), and only these.
inline void SelectRows(TnvrzListView* list, std::initializer_list<int> rows)
{
    auto* sel = list->selectionModel();
    sel->clearSelection();
    for (int row : rows)
        sel->select(list->model()->index(row, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

/// Runs `action` on the next modal dialog of type D once it is shown; a dialog the action
/// leaves open is cancelled, so a failed check cannot hang the test.
template <typename D> void OnDialog(std::function<void(D*)> action, bool* ran = nullptr)
{
    auto attempts = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++*attempts < 300)
                QTimer::singleShot(10, *poll);
            return;
        }
        QPointer<D> guard(dialog);
        if (ran)
            *ran = true;
        action(dialog);
        if (guard && guard->isVisible())
            guard->reject();
        *poll = nullptr; // break the cycle
    };
    QTimer::singleShot(0, *poll);
}

/// A main window holding one new table window built from SmallSetup().
struct TMainWithTable
{
    TMainWithTable()
    {
        Form.SetShowSplash(false);
        Form.SetupWizard = [](QWidget*, const QString&) { return SmallSetup(); };
        Form.show();
        Form.NewTable(QString());
        Window = Form.ActiveTableWindow();
    }
    [[nodiscard]] TQelTable& Table() const { return *Window->Table(); }
    TfmMain Form;
    TfmTable* Window = nullptr;
};
