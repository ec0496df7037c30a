#include "widgets/HelpForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

static void InitHelpResources()
{
    // The pages live in the GUI library's resources; a static library must register them.
    Q_INIT_RESOURCE(help);
}

THelpForm::THelpForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    InitHelpResources();
    setObjectName(QStringLiteral("fmHelp"));
    setWindowTitle(QStringLiteral("Tallyrate Help"));
    FBrowser = new QTextBrowser(this);
    FBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    FBrowser->setAccessibleName(QStringLiteral("Help page"));
    FBrowser->setOpenExternalLinks(true);
    FBrowser->setSearchPaths({QStringLiteral(":/help")});
    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    contents->setAccessibleName(QStringLiteral("Contents"));
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    back->setAccessibleName(QStringLiteral("Back"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(FBrowser);
    connect(contents, &QPushButton::clicked, this,
            [this] { ShowPage(QStringLiteral("index.html")); });
    connect(back, &QPushButton::clicked, FBrowser, &QTextBrowser::backward);
    connect(FBrowser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    back->setEnabled(false);
    resize(640, 560);
}

void THelpForm::ShowPage(const QString& page)
{
    FBrowser->setSource(QUrl(QStringLiteral("qrc:/help/") + page));
    show();
    raise();
    activateWindow();
}

namespace {

// The window a help window on loan belongs to.
constexpr const char* kHelpOwnerProperty = "helpOwner";

// A modal dialog blocks input to every window but its own, so a help window opened from it
// could be read but not scrolled or followed. While the dialog waits, the help window is lent
// to it; when the dialog hides, the help window goes back to its owner, still showing.
class THelpLoan : public QObject
{
public:
    THelpLoan(THelpForm* help, QWidget* owner, QWidget* modal)
        : QObject(modal), FHelp(help), FOwner(owner)
    {
        modal->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Hide)
            return false;
        if (FHelp) {
            const bool visible = FHelp->isVisible();
            const QRect geometry = FHelp->geometry();
            FHelp->setParent(FOwner, FHelp->windowFlags());
            if (!FOwner)
                FHelp->setAttribute(Qt::WA_DeleteOnClose);
            FHelp->setGeometry(geometry);
            if (visible)
                FHelp->show();
        }
        deleteLater();
        return false;
    }

private:
    QPointer<THelpForm> FHelp;
    QPointer<QWidget> FOwner;
};

bool IsWithin(const QWidget* widget, const QWidget* ancestor)
{
    for (; widget; widget = widget->parentWidget())
        if (widget == ancestor)
            return true;
    return false;
}

} // namespace

void ShowHelpPage(QWidget* owner, const QString& page)
{
    auto* help = qobject_cast<THelpForm*>(owner);
    if (!help && owner)
        help = owner->findChild<THelpForm*>(QString(), Qt::FindDirectChildrenOnly);
    QWidget* modal = QApplication::activeModalWidget();
    // The owner's help window may be on loan to the dialog that waits: show the page there
    // rather than open a second window at every request.
    if (!help && modal)
        for (auto* lent : modal->findChildren<THelpForm*>(QString(), Qt::FindDirectChildrenOnly))
            if (lent->property(kHelpOwnerProperty).value<QObject*>() == owner)
                help = lent;
    if (!help) {
        help = new THelpForm(owner);
        if (!owner)
            help->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (modal && !IsWithin(help, modal)) {
        help->setProperty(kHelpOwnerProperty, QVariant::fromValue<QObject*>(owner));
        new THelpLoan(help, help->parentWidget(), modal);
        help->setAttribute(Qt::WA_DeleteOnClose, false);
        help->setParent(modal, help->windowFlags());
    }
    help->ShowPage(page);
}

bool THelpKey::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() ||
        (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken as a key, so that no window's F1 shortcut (the contents command) fires instead.
        event->accept();
        return true;
    }
    Show(static_cast<QWidget*>(watched));
    return true;
}

QString THelpKey::PageOf(QWidget* widget, QWidget** holder)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        const QString page = w->property(kHelpPageProperty).toString();
        if (!page.isEmpty()) {
            if (holder)
                *holder = w;
            return page;
        }
    }
    if (holder)
        *holder = nullptr;
    return QStringLiteral("index.html");
}

void THelpKey::Show(QWidget* widget)
{
    QWidget* holder = nullptr;
    const QString page = PageOf(widget, &holder);
    // A dialog whose Help button asks its opener for the page: F1 takes the same way.
    if (holder && holder->metaObject()->indexOfSignal("HelpRequested(QString)") >= 0) {
        QMetaObject::invokeMethod(holder, "HelpRequested", Qt::DirectConnection,
                                  Q_ARG(QString, page));
        return;
    }
    // Under a modal dialog only the dialog's own windows take input.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = (holder ? holder : widget)->window();
    ShowHelpPage(owner, page);
}
