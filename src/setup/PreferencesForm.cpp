/*
 * Lets the user choose the default folder for table dialogs and stores it under
 * "Preferences/FileLocation" in the application settings. The line edit and the folder tree both
 * feed TPreferencesModel. A folder picked in the tree is written into the edit, and the edit's
 * textChanged passes it on to the model, which decides whether OK is enabled. On OK the model's
 * Accept stores the folder through TSettingsFileLocation. The constructor fills the controls
 * before it connects their signals, so the opening folder never counts as an edit.
 */
#include "setup/PreferencesForm.h"
#include "widgets/AppSettings.h"

#include "widgets/AppPrompter.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <stdexcept>

std::string TSettingsFileLocation::FileLocation() const
{
    // Reads the stored value through the setting object rather than through a QSettings instance
    // of its own.
    return FileLocationSetting().Value().toStdString();
}

void TSettingsFileLocation::SetFileLocation(const std::string& folder)
{
    QSettings settings = AppSettings();
    FileLocationSetting().Set(settings, QString::fromStdString(folder));
    // The sync writes at once, so status() reports a failed write here instead of at some later
    // point.
    settings.sync();
    // The exception reaches the caller, which for the dialog is the Guarded call in bbOKClick that
    // reports it through the prompter.
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error("Unable to store the default file location");
}

TfmAppPreferences::TfmAppPreferences(TPrompter& prompter, const QString& fileLocation,
                                     QWidget* parent)
    : TEditDialog(prompter, parent, QStringLiteral("preferences.html")),
      FModel(fileLocation.toStdString())
{
    setObjectName(QStringLiteral("fmAppPreferences"));
    setWindowTitle(QStringLiteral("Application Preferences"));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("tsDefaultFileLocn"));
    PageControl->addTab(page, QStringLiteral("Default file location"));

    edDefaultFileLocn = new QLineEdit(page);
    edDefaultFileLocn->setObjectName(QStringLiteral("edDefaultFileLocn"));
    edDefaultFileLocn->setAccessibleName(QStringLiteral("Default file location"));
    // Left empty, the file dialogs start where the program would start them anyway.
    edDefaultFileLocn->setPlaceholderText(QStringLiteral("The program's default folder"));
    edDefaultFileLocn->setWhatsThis(QStringLiteral(
        "The folder in which the dialogs for opening and saving tables start. Type a folder or "
        "choose one below; a folder that does not exist yet can be created on OK. Left empty, "
        "the dialogs start in the program's default folder."));
    auto* laLocation = new QLabel(QStringLiteral("&Location:"), page);
    laLocation->setBuddy(edDefaultFileLocn);

    FFolders = new QFileSystemModel(this);
    FFolders->setObjectName(QStringLiteral("FolderModel"));
    // Only folders and drives are listed, without the "." and ".." entries.
    FFolders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // The model loads the file system starting at the root, so any folder path can be found by
    // index().
    FFolders->setRootPath(QDir::rootPath());
    dtDefaultFileLocn = new QTreeView(page);
    dtDefaultFileLocn->setObjectName(QStringLiteral("dtDefaultFileLocn"));
    dtDefaultFileLocn->setModel(FFolders);
    // Only the name column (column 0) stays visible; the model's other columns are hidden.
    for (int column = 1; column < FFolders->columnCount(); ++column)
        dtDefaultFileLocn->hideColumn(column);
    dtDefaultFileLocn->setHeaderHidden(true);
    dtDefaultFileLocn->setSelectionMode(QAbstractItemView::SingleSelection);
    dtDefaultFileLocn->setAccessibleName(QStringLiteral("Folders"));
    dtDefaultFileLocn->setWhatsThis(
        QStringLiteral("The folders of the computer. Choosing one puts its path in the field "
                       "above."));
    dtDefaultFileLocn->setMinimumSize(440, 320);
    auto* laFolders = new QLabel(QStringLiteral("&Folders:"), page);
    laFolders->setBuddy(dtDefaultFileLocn);

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(laLocation);
    pageLayout->addWidget(edDefaultFileLocn);
    pageLayout->addWidget(laFolders);
    pageLayout->addWidget(dtDefaultFileLocn, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl, 1);
    outer->addLayout(DialogButtons(this, bbOK, bbCancel, bbHelp));
    setWhatsThis(QStringLiteral("Sets the folder in which the dialogs for tables start."));

    // Opening shows the current folder without counting as a change.
    edDefaultFileLocn->setText(fileLocation);
    // Selects the opening folder in the tree when it exists; an empty or missing folder leaves the
    // tree unselected.
    SelectFolder(fileLocation);
    bbOK->setEnabled(FModel.OkEnabled());
    // Tab goes from the tree to the edit, and the tree gets the focus first.
    setTabOrder(dtDefaultFileLocn, edDefaultFileLocn);
    dtDefaultFileLocn->setFocus();

    // Selections only: the tree makes its first folder current, unselected, when it gets the
    // focus, and that must not count as a choice.
    connect(dtDefaultFileLocn->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfmAppPreferences::dtDefaultFileLocnChange);
    // textChanged also fires when the tree's choice is written into the edit, so both ways of
    // choosing reach the model through this one handler.
    connect(edDefaultFileLocn, &QLineEdit::textChanged, this, [this](const QString& text) {
        FModel.SetPath(text.toStdString());
        bbOK->setEnabled(FModel.OkEnabled());
    });
    connect(bbOK, &QPushButton::clicked, this, &TfmAppPreferences::bbOKClick);
}

QString TfmAppPreferences::FileLocation() const
{
    return QString::fromStdString(FModel.FileLocation());
}

bool TfmAppPreferences::SelectFolder(const QString& path)
{
    // An empty path or a folder that does not exist gives false, and the tree is left as it is.
    if (path.isEmpty() || !QDir(path).exists())
        return false;
    const QModelIndex index = FFolders->index(QDir(path).absolutePath());
    // The model may have no index for the path yet; the tree is then left unchanged.
    if (!index.isValid())
        return false;
    dtDefaultFileLocn->setCurrentIndex(index);
    dtDefaultFileLocn->scrollTo(index);
    return true;
}

void TfmAppPreferences::dtDefaultFileLocnChange()
{
    // A cleared selection leaves the typed text as it was.
    const QModelIndexList selected = dtDefaultFileLocn->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        edDefaultFileLocn->setText(QDir::toNativeSeparators(FFolders->filePath(selected.front())));
}

void TfmAppPreferences::bbOKClick()
{
    // A failure to store the folder is reported by the prompter instead of leaving the handler.
    Guarded(Prompter(), [this] {
        TSettingsFileLocation store;
        // Accept decides whether anything is written; only when it stored a folder does the form
        // show it again.
        const TPreferencesResult result = FModel.Accept(Prompter(), store);
        if (!result.Stored)
            return;
        // The tree shows the stored folder (a new one included) without writing it back.
        const QSignalBlocker treeBlocker(dtDefaultFileLocn->selectionModel());
        // With both blocked, setting the text does not call SetPath again and selecting the folder
        // does not write its path back into the edit.
        const QSignalBlocker editBlocker(edDefaultFileLocn);
        edDefaultFileLocn->setText(QString::fromStdString(FModel.Path()));
        SelectFolder(edDefaultFileLocn->text());
    });
    // OK's state is read again because Accept may have changed what the model allows.
    bbOK->setEnabled(FModel.OkEnabled());
    accept();
}
