#pragma once

#include "models/PreferencesModel.h"
#include "widgets/EditControls.h"

class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

/// The default table folder in the settings: "Preferences/FileLocation".
class TSettingsFileLocation final : public TFileLocationStore
{
public:
    [[nodiscard]] std::string FileLocation() const override;
    /// Raises when the settings cannot be written.
    void SetFileLocation(const std::string& folder) override;
};

/// "Application Preferences": the default table folder, typed or chosen from a tree of the
/// computer's folders. The rules live in TPreferencesModel; the caller reads Changed() and
/// FileLocation() after the dialog closed.
class TfmAppPreferences : public TEditDialog
{
    Q_OBJECT

public:
    /// Opens on the application's current default folder.
    explicit TfmAppPreferences(TPrompter& prompter, const QString& fileLocation,
                               QWidget* parent = nullptr);

    /// Whether a new default folder was stored.
    [[nodiscard]] bool Changed() const { return FModel.Changed(); }
    /// The application's default folder after the dialog.
    [[nodiscard]] QString FileLocation() const;
    [[nodiscard]] const TPreferencesModel& Model() const { return FModel; }

    QTabWidget* PageControl = nullptr;
    QLineEdit* edDefaultFileLocn = nullptr;
    QTreeView* dtDefaultFileLocn = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbHelp = nullptr;

private:
    /// Selects a folder in the tree and keeps it in view; false when the tree has no such folder.
    bool SelectFolder(const QString& path);
    void dtDefaultFileLocnChange();
    void bbOKClick();

    TPreferencesModel FModel;
    QFileSystemModel* FFolders = nullptr;
};
