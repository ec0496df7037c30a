/*
 * Builds the program's icon from the PNG renderings in the ":/icons" resources and shows the About
 * dialog with that icon, the name, the version and a one-line description. ApplicationIcon
 * registers the resources before it lists the folder, so it can be called first from anywhere; the
 * dialog draws the icon at 64 by 64 pixels. In its start-up mode the dialog deletes itself when
 * closed and accepts itself after three seconds.
 */
#include "app/AboutForm.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

static void InitIconResources()
{
    // The renderings live in the app library's resources; a static library must register them.
    Q_INIT_RESOURCE(icons);
}

QIcon ApplicationIcon()
{
    // Registration must come before the listing below, or ":/icons" shows no files and the icon
    // comes back empty.
    InitIconResources();
    QIcon icon;
    const QDir folder(QStringLiteral(":/icons"));
    for (const QString& name : folder.entryList({QStringLiteral("tallyrate-*.png")})) {
        const QString path = folder.filePath(name);
        // Each rendering is added under the size its image header reports, so QIcon can pick the
        // closest one for a requested size, such as the 64 by 64 pixmap of the logo.
        icon.addFile(path, QImageReader(path).size());
    }
    return icon;
}

TfmAbout::TfmAbout(bool startup, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("About Tallyrate"));
    auto* logo = new QLabel(this);
    logo->setPixmap(ApplicationIcon().pixmap(64, 64));
    logo->setAccessibleName(QStringLiteral("Tallyrate"));
    auto* title = new QLabel(QStringLiteral("<h2>Tallyrate</h2>"), this);
    auto* version =
        new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(TALLYRATE_VERSION)), this);
    version->setObjectName(QStringLiteral("laVersion"));
    auto* text = new QLabel(QStringLiteral("Loan and mortgage calculator: amortization tables, "
                                           "balances, accumulations and notes."),
                            this);
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    // The four labels are centred and stacked in this order: logo, title, version, description.
    for (QLabel* label : {logo, title, version, text}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setMinimumWidth(340);
    // The start-up box is shown without exec, so it must free itself; the timer is tied to the
    // dialog as its context, so it does not fire once the user has closed and deleted it.
    if (startup) {
        setAttribute(Qt::WA_DeleteOnClose);
        QTimer::singleShot(3000, this, &QDialog::accept);
    }
}
