#include "app/AboutForm.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

QIcon ApplicationIcon()
{
    QIcon icon;
    const QDir folder(QStringLiteral(":/icons"));
    for (const QString& name : folder.entryList({QStringLiteral("tallyrate-*.png")}))
        icon.addFile(folder.filePath(name));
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
    for (QLabel* label : {logo, title, version, text}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setMinimumWidth(340);
    if (startup) {
        setAttribute(Qt::WA_DeleteOnClose);
        QTimer::singleShot(3000, this, &QDialog::accept);
    }
}
