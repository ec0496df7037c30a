#pragma once

#include "app/MainForm.h"
#include "engine/Utilities.h"
#include "table/TableForm.h"
#include "widgets/AppPrompter.h"
#include "widgets/AppSettings.h"
#include "widgets/LocaleFormat.h"
#include "widgets/nvrzListView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// A prompter that answers from queues and records what it was asked. An unexpected question
/// fails loudly: it is counted and answered with Cancel (OK for an OK box), or the file dialog is
/// cancelled.
class TScriptedPrompter final : public TPrompter
{
public:
    std::deque<TMessageAnswer> Answers;
    std::deque<QStringList> OpenAnswers;
    std::deque<QString> SaveAnswers; ///< an empty name cancels the dialog
    QStringList Asked;               ///< texts of the messages shown, in order
    int Unexpected = 0;              ///< questions asked with no answer queued

    TMessageAnswer ShowMessage(const std::string& text, TMessageType,
                               TMessageButtons buttons) override
    {
        Asked << QString::fromStdString(text);
        if (Answers.empty()) {
            ++Unexpected;
            return buttons == TMessageButtons::OK ? TMessageAnswer::OK : TMessageAnswer::Cancel;
        }
        const TMessageAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    std::vector<std::string> AskOpenFileNames(const TFileDialogOptions&) override
    {
        std::vector<std::string> files;
        if (OpenAnswers.empty()) {
            ++Unexpected;
            return files;
        }
        for (const QString& file : OpenAnswers.front())
            files.push_back(file.toStdString());
        OpenAnswers.pop_front();
        return files;
    }
    std::optional<std::string> AskSaveFileName(const TFileDialogOptions&) override
    {
        if (SaveAnswers.empty()) {
            ++Unexpected;
            return std::nullopt;
        }
        const QString file = SaveAnswers.front();
        SaveAnswers.pop_front();
        if (file.isEmpty())
            return std::nullopt;
        return file.toStdString();
    }
};

/// Isolates a GUI test: settings in a temporary folder, fixed English formats, a scripted
/// prompter for the windows the test makes. Restores all of it when destroyed.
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
    }
    ~TGuiFixture() { SetFormatSettings(FSavedFormats); }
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
    if (file.isEmpty())
        return;
    // Lay out what changed since the last pass of the event loop (a toolbar that just gained its
    // table commands), so the picture is what the user sees.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    widget->grab().save(file);
}

/// The text a field, label or list shows.
inline QString Text(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
        return spin->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    return {};
}

/// Chooses a list entry as the user does (the list reports it as activated).
inline void Choose(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

/// Types into a field as the user does: focus, select everything, type over it.
inline void Type(QWidget* field, const QString& text)
{
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

/// Pages of a PDF file (its page objects); -1 when it is not a PDF.
inline int PdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    if (!data.startsWith("%PDF-"))
        return -1;
    return int(QString::fromLatin1(data).count(
        QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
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
    explicit TMainWithTable(TPrompter& prompter) : Form(prompter)
    {
        Form.SetShowSplash(false);
        Form.SetupWizard = [](QWidget*, const QString&) { return SmallSetup(); };
        Form.show();
        Form.NewTable(QString());
        Window = Form.ActiveTableWindow();
    }
    [[nodiscard]] const TQelTable& Table() const { return *Window->Table(); }
    TfmMain Form;
    TfmTable* Window = nullptr;
};
