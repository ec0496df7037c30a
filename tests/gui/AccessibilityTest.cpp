#include "GuiTestSupport.h"
#include "app/AboutForm.h"
#include "app/MainForm.h"
#include "export/CSVOptionsForm.h"
#include "export/ExportForm.h"
#include "print/RbPreviewForm.h"
#include "print/ReportForm.h"
#include "setup/PreferencesForm.h"
#include "setup/TableSetupForm.h"
#include "setup/TableSetupOptionsForm.h"
#include "table/BalanceForm.h"
#include "table/ModifyInstalmentForm.h"
#include "table/NewInstalmentForm.h"
#include "table/NewIntRateForm.h"
#include "table/PasswordForm.h"
#include "table/SetBalanceForm.h"
#include "table/TableForm.h"
#include "widgets/ColumnPropsForm.h"
#include "widgets/HelpForm.h"
#include "widgets/nvrzListView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

/// The controls a user works with: inputs, lists and everything that acts like a button.
bool IsControl(const QWidget* w)
{
    if (qobject_cast<const QHeaderView*>(w))
        return false; // part of its list, which carries the name
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QSlider*>(w);
}

/// Widgets a compound control builds for itself (the edit of a spin box or a combo box, the
/// scroll buttons of a tab bar, a list's header and editors) speak through that control.
bool IsPartOfAControl(const QWidget* w, const QWidget* root)
{
    for (const QWidget* p = w->parentWidget(); p && p != root->parentWidget();
         p = p->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTabBar*>(p))
            return true;
    }
    return false;
}

/// The name a screen reader announces for the widget. A combo box reports its current entry
/// as its name, so its own name or the label the accessibility layer relates to it counts.
QString AccessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (!iface)
        return {};
    if (!qobject_cast<QComboBox*>(w))
        return iface->text(QAccessible::Name).trimmed();
    if (!w->accessibleName().trimmed().isEmpty())
        return w->accessibleName().trimmed();
    for (const auto& [label, relation] : iface->relations(QAccessible::Label)) {
        Q_UNUSED(relation);
        if (const QString text = label->text(QAccessible::Name).trimmed(); !text.isEmpty())
            return text;
    }
    return {};
}

/// A label with this widget as its buddy, wherever in the window it sits.
QLabel* BuddyLabel(QWidget* w)
{
    for (QLabel* label : w->window()->findChildren<QLabel*>())
        if (label->buddy() == w)
            return label;
    return nullptr;
}

/// A command's caption without its accelerator and trailing dots.
QString Caption(QString text)
{
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.trimmed();
}

bool HasMnemonic(const QString& text)
{
    return !QKeySequence::mnemonic(text).isEmpty();
}

/// Whether the keyboard leads to the control: by Tab, or by an accelerator of its own or of
/// its label. A tool bar's button counts when its command is on a menu or has a shortcut.
bool KeyboardReachable(QWidget* w)
{
    if (w->focusPolicy() & Qt::TabFocus)
        return true;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (HasMnemonic(button->text()))
            return true;
        // Of a set of exclusive buttons only the checked one takes Tab; the arrows lead from it
        // to the others.
        if (button->isCheckable() && (button->autoExclusive() || button->group())) {
            const QList<QAbstractButton*> set =
                button->group() ? button->group()->buttons()
                                : w->parentWidget()->findChildren<QAbstractButton*>(
                                      QString(), Qt::FindDirectChildrenOnly);
            for (const QAbstractButton* other : set)
                if (other != button && other->autoExclusive() == button->autoExclusive() &&
                    (other->focusPolicy() & Qt::TabFocus))
                    return true;
        }
        if (auto* tool = qobject_cast<QToolButton*>(w);
            tool && tool->defaultAction() && qobject_cast<QToolBar*>(w->parentWidget())) {
            const QAction* action = tool->defaultAction();
            if (!action->shortcut().isEmpty())
                return true;
            // The same command on a menu of the window, as the menu words it.
            for (const QMenu* menu : w->window()->findChildren<QMenu*>())
                for (const QAction* item : menu->actions())
                    if (item == action || Caption(item->text()) == Caption(action->text()))
                        return true;
        }
    }
    const QLabel* label = BuddyLabel(w);
    return label && HasMnemonic(label->text());
}

/// The control's object name and class; an unnamed one by the nearest named widget holding it.
QString Describe(const QWidget* w, const char* fault)
{
    QString name = w->objectName();
    if (name.isEmpty()) {
        const QWidget* holder = w->parentWidget();
        while (holder && holder->objectName().isEmpty())
            holder = holder->parentWidget();
        name =
            QStringLiteral("<unnamed> in %1 (%2)")
                .arg(holder ? holder->objectName() : QString(),
                     holder ? QString::fromLatin1(holder->metaObject()->className()) : QString());
    }
    return QStringLiteral("%1 (%2): %3")
        .arg(name, QString::fromLatin1(w->metaObject()->className()), QString::fromLatin1(fault));
}

/// Every visible control under `root` without a name a screen reader can announce, or which
/// the keyboard cannot reach.
void CollectGaps(QWidget* root, QStringList& gaps)
{
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisible() || !IsControl(w) || IsPartOfAControl(w, root))
            continue;
        if (AccessibleName(w).isEmpty())
            gaps << Describe(w, "no accessible name");
        if (!KeyboardReachable(w))
            gaps << Describe(w, "not reachable by keyboard");
    }
}

/// The gaps of a window with each page of each of its page controls shown in turn; the pages
/// shown before are shown again afterwards.
QStringList Gaps(QWidget* root)
{
    QCoreApplication::processEvents();
    QStringList gaps;
    CollectGaps(root, gaps);
    for (QTabWidget* pages : root->findChildren<QTabWidget*>()) {
        if (!pages->isVisible())
            continue;
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            if (i == shown)
                continue;
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            if (pages->currentIndex() != i) {
                gaps << QStringLiteral("%1: page \"%2\" cannot be shown")
                            .arg(pages->objectName(), pages->tabText(i));
                continue;
            }
            gaps << Gaps(pages->widget(i));
        }
        pages->setCurrentIndex(shown);
    }
    gaps.removeDuplicates();
    return gaps;
}

/// Adds the gaps of a window, each under the window's object name and class.
void Audit(QWidget* window, QStringList& found)
{
    for (const QString& gap : Gaps(window))
        found << QStringLiteral("%1 (%2) > %3")
                     .arg(window->objectName(),
                          QString::fromLatin1(window->metaObject()->className()), gap);
}

/// Fails listing the offenders when any were found.
#define EXPECT_NO_GAPS(found)                                                                      \
    QVERIFY2((found).isEmpty(),                                                                    \
             qPrintable(QStringLiteral("\n  ") + (found).join(QStringLiteral("\n  "))))

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    // The helper itself: a bare field is reported, a field named by its label or by its own
    // name is not, nor is a button with a caption. A list of entries is not named by the entry it
    // shows. A list speaks only its own name, not its
    // label's. Of exclusive buttons the arrows reach those Tab does not, and the fields on a
    // page not shown are found too.
    void gapsAreFoundAndNamesAccepted()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* bare = new QLineEdit(&window);
        bare->setObjectName(QStringLiteral("edBare"));
        auto* labelled = new QLineEdit(&window);
        auto* label = new QLabel(QStringLiteral("&Amount"), &window);
        label->setBuddy(labelled);
        auto* named = new QComboBox(&window);
        named->setAccessibleName(QStringLiteral("Kind"));
        auto* entries = new QComboBox(&window);
        entries->setObjectName(QStringLiteral("cbEntries"));
        entries->addItem(QStringLiteral("Monthly"));
        auto* button = new QPushButton(QStringLiteral("&OK"), &window);
        auto* silent = new QPushButton(&window);
        silent->setObjectName(QStringLiteral("buSilent"));
        auto* unreachable = new QCheckBox(QStringLiteral("Round"), &window);
        unreachable->setObjectName(QStringLiteral("ckRound"));
        unreachable->setFocusPolicy(Qt::NoFocus);
        auto* accelerated = new QCheckBox(QStringLiteral("&Repeat"), &window);
        accelerated->setFocusPolicy(Qt::ClickFocus);
        auto* monthly = new QRadioButton(QStringLiteral("Monthly"), &window);
        auto* weekly = new QRadioButton(QStringLiteral("Weekly"), &window);
        weekly->setChecked(true);
        // As Qt leaves the unchecked buttons of an exclusive set once the checked one had focus.
        monthly->setFocusPolicy(Qt::FocusPolicy(monthly->focusPolicy() & ~Qt::TabFocus));
        auto* listLabel = new QLabel(QStringLiteral("Periods"), &window);
        auto* list = new QListWidget(&window);
        list->setObjectName(QStringLiteral("clPeriods"));
        listLabel->setBuddy(list);
        auto* hidden = new QLineEdit(&window);
        auto* pages = new QTabWidget(&window);
        pages->addTab(new QLabel(QStringLiteral("first")), QStringLiteral("First"));
        auto* second = new QWidget;
        auto* onSecond = new QSpinBox(second);
        onSecond->setObjectName(QStringLiteral("seOnSecond"));
        pages->addTab(second, QStringLiteral("Second"));
        for (QWidget* w : std::initializer_list<QWidget*>{
                 bare, label, labelled, named, entries, button, silent, unreachable, accelerated,
                 monthly, weekly, listLabel, list, hidden, pages})
            layout->addWidget(w);
        hidden->hide();
        window.show();
        QCOMPARE(Gaps(&window),
                 (QStringList{QStringLiteral("edBare (QLineEdit): no accessible name"),
                              QStringLiteral("cbEntries (QComboBox): no accessible name"),
                              QStringLiteral("buSilent (QPushButton): no accessible name"),
                              QStringLiteral("ckRound (QCheckBox): not reachable by keyboard"),
                              QStringLiteral("clPeriods (QListWidget): no accessible name"),
                              QStringLiteral("seOnSecond (QSpinBox): no accessible name")}));
        QCOMPARE(pages->currentIndex(), 0);
    }

    void mainWindowAndTableWindowPages()
    {
        QStringList found;
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        QVERIFY(main.Window);
        QCOMPARE(main.Window->PageControl->count(), 6); // the five pages and the charts
        Audit(&main.Form, found);
        EXPECT_NO_GAPS(found);
    }

    void aboutAndHelp()
    {
        QStringList found;
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        bool ran = false;
        OnDialog<TfmAbout>(
            [&](TfmAbout* d) {
                Audit(d, found);
                d->accept();
            },
            &ran);
        main.Form.mnHAbout->trigger();
        QVERIFY(ran);

        main.Form.mnHContent->trigger();
        auto* help = main.Form.findChild<THelpForm*>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        Audit(help, found);
        EXPECT_NO_GAPS(found);
    }

    void instalmentDialogs()
    {
        QStringList found;
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        bool ran = false;
        OnDialog<TfmNewInstalment>([&](TfmNewInstalment* d) { Audit(d, found); }, &ran);
        main.Form.miInstallNew->trigger();
        QVERIFY(ran);

        // With several rows the dialog shows the check boxes of the values to change.
        for (const auto& rows : {std::initializer_list<int>{3, 5}, {3}}) {
            SelectRows(w->lvInstalments, rows);
            ran = false;
            OnDialog<TfmModifyInstalment>([&](TfmModifyInstalment* d) { Audit(d, found); }, &ran);
            main.Form.miInstallEdit->trigger();
            QVERIFY(ran);
        }

        SelectRows(w->lvInstalments, {36});
        ran = false;
        OnDialog<TfmSetBalance>([&](TfmSetBalance* d) { Audit(d, found); }, &ran);
        main.Form.miInstallSetBal->trigger();
        QVERIFY(ran);

        w->PageControl->setCurrentWidget(w->tsIntRates);
        ran = false;
        OnDialog<TfmNewIntRate>([&](TfmNewIntRate* d) { Audit(d, found); }, &ran);
        w->acNewIntRate->trigger();
        QVERIFY(ran);
        EXPECT_NO_GAPS(found);
    }

    void tableDialogs()
    {
        QStringList found;
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        bool ran = false;
        OnDialog<TfmBalanceAsOf>([&](TfmBalanceAsOf* d) { Audit(d, found); }, &ran);
        main.Form.acTableBalance->trigger();
        QVERIFY(ran);

        ran = false;
        OnDialog<TfmPassword>([&](TfmPassword* d) { Audit(d, found); }, &ran);
        main.Form.acTablePassword->trigger();
        QVERIFY(ran);

        TfmPwdRequired required(fx.Prompts, "Secret99", "locked.qel");
        required.show();
        Audit(&required, found);

        // Both kinds of compounding: the mortgages show a list of their own.
        ran = false;
        OnDialog<TfmTableSetupOptions>(
            [&](TfmTableSetupOptions* d) {
                Audit(d, found);
                d->cbAmortType->setCurrentIndex(int(TAmortType::AmericanMortgage));
                QVERIFY(d->cbCompoundFreq2->isVisible());
                Audit(d, found);
            },
            &ran);
        main.Form.acTableSetupOptions->trigger();
        QVERIFY(ran);
        EXPECT_NO_GAPS(found);
    }

    // Switch and voice-control tools toggle a check box through its accessible action, which
    // sets the state without a click: each setting must follow the box all the same. The
    // wizard's computed figures must be readable too, not only their captions.
    void wizardChecksAndValuesThroughTheAccessibilityLayer()
    {
        TGuiFixture fx;
        auto wizard = std::make_unique<TfmTableSetup>(fx.Prompts);
        wizard->SetToday(QDate(2024, 6, 3));
        wizard->show();
        QVERIFY(QTest::qWaitForWindowExposed(wizard.get()));
        const TSetupModel& model = wizard->Model();
        const struct
        {
            QCheckBox* Box;
            std::function<bool()> Setting;
        } boxes[] = {
            {wizard->ckMonthEnd, [&] { return model.MonthEnd(); }},
            {wizard->ckConstantInt, [&] { return model.ConstantInt(); }},
            {wizard->ckIntRounding, [&] { return model.IntRounding(); }},
            {wizard->ckAdjustLast, [&] { return model.AdjustLast(); }},
        };
        int toggled = 0;
        for (const auto& b : boxes) {
            if (!b.Box->isEnabled())
                continue; // the accessible action does nothing on a disabled box
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(b.Box);
            QVERIFY(face && face->actionInterface());
            const QString action = QAccessibleActionInterface::toggleAction();
            QVERIFY(face->actionInterface()->actionNames().contains(action));
            for (int round = 0; round < 2; ++round) {
                const bool before = b.Box->isChecked();
                face->actionInterface()->doAction(action);
                QCOMPARE(b.Box->isChecked(), !before);
                QVERIFY2(b.Setting() == !before, qPrintable(b.Box->objectName()));
            }
            ++toggled;
        }
        QVERIFY2(toggled >= 3, "too few of the wizard's check boxes were enabled to try");

        // The constant factor switched on through the layer reaches the confirmation page.
        QAccessible::queryAccessibleInterface(wizard->ckConstantInt)
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(model.ConstantInt());
        wizard->PageControl->setCurrentIndex(wizard->PageControl->count() - 1);
        QCOMPARE(wizard->CurrentPage(), TSetupPage::Confirmation);
        bool sawConstant = false;
        for (QLabel* value : wizard->laConfirmation) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(value);
            QVERIFY(!value->text().isEmpty());
            QCOMPARE(face->text(QAccessible::Description), value->text());
            if (face->text(QAccessible::Name) == QStringLiteral("Constant interest factor")) {
                QCOMPARE(face->text(QAccessible::Description), QStringLiteral("Yes"));
                sawConstant = true;
            }
        }
        QVERIFY(sawConstant);
        for (QLabel* value : {wizard->laPrincValue, wizard->laIntValue, wizard->laTotalValue})
            QCOMPARE(QAccessible::queryAccessibleInterface(value)->text(QAccessible::Description),
                     value->text());
    }

    // The Summary page's figures are read by a screen reader: name the caption, description
    // the value.
    void summaryValuesThroughTheAccessibilityLayer()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        w->PageControl->setCurrentWidget(w->tsSummary);
        QLabel* principal = nullptr;
        for (QLabel* label : w->tsSummary->findChildren<QLabel*>())
            if (label->accessibleName() == QStringLiteral("Principal"))
                principal = label;
        QVERIFY(principal);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(principal);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Principal"));
        QCOMPARE(face->text(QAccessible::Description),
                 w->SummaryValue(QStringLiteral("Principal")));
        QVERIFY(face->text(QAccessible::Description).contains(QLatin1Char('.')));
    }

    void setupWizardWithComparisonsAndPreferences()
    {
        QStringList found;
        TGuiFixture fx;
        auto wizard = std::make_unique<TfmTableSetup>(fx.Prompts);
        wizard->SetToday(QDate(2024, 6, 3));
        wizard->show();
        QVERIFY(QTest::qWaitForWindowExposed(wizard.get()));
        Audit(wizard.get(), found);

        bool ran = false;
        OnDialog<TfmColumnProperties>([&](TfmColumnProperties* d) { Audit(d, found); }, &ran);
        wizard->acSetColumnProperties->trigger();
        QVERIFY(ran);

        TfmAppPreferences preferences(fx.Prompts, fx.Dir.path());
        preferences.show();
        Audit(&preferences, found);
        EXPECT_NO_GAPS(found);
    }

    void columnPropertiesOfTheSchedule()
    {
        QStringList found;
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmColumnProperties dialog;
        dialog.SetList(main.Window->lvInstalments);
        dialog.ShowColumn(1);
        dialog.show();
        Audit(&dialog, found);
        EXPECT_NO_GAPS(found);
    }

    void exportAndEveryPageOfTheCsvOptions()
    {
        QStringList found;
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        main.Window->PageControl->setCurrentWidget(main.Window->tsInstalments);
        int pages = 0;
        bool ran = false;
        OnDialog<TfmExport>(
            [&](TfmExport* d) {
                Audit(d, found);
                d->ckCSVOptions->click();
                OnDialog<TfmCSVOptions>([&](TfmCSVOptions* o) {
                    Audit(o, found);
                    o->edPayingAccount->setText(QStringLiteral("Checking"));
                    o->edPrincipalAccount->setText(QStringLiteral("House"));
                    o->edInterestCategory->setText(QStringLiteral("Interest"));
                    o->rbMortgage->click();
                    // Every page up to the confirmation, with its optional fields enabled.
                    while (o->buNext->isVisible()) {
                        o->buNext->click();
                        if (o->rbInsCategory->isVisible())
                            o->rbInsCategory->click();
                        ++pages;
                        Audit(o, found);
                    }
                    QCOMPARE(o->laTitle->text(), QStringLiteral("Details Confirmation"));
                    o->buCancel->click();
                });
                d->bbOK->click();
                d->bbCancel->click();
            },
            &ran);
        main.Window->Export();
        QVERIFY(ran);
        QCOMPARE(pages, 4);
        EXPECT_NO_GAPS(found);
    }

    void printDialogAndPreview()
    {
        QStringList found;
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        bool ran = false;
        bool previewed = false;
        OnDialog<TfmReport>(
            [&](TfmReport* d) {
                Audit(d, found);
                OnDialog<TfmRbPreview>(
                    [&](TfmRbPreview* p) {
                        Audit(p, found);
                        // It opens on the zoom percentage; Tab leads along the tool row, and
                        // the window's keys work on a button as they do on the fields.
                        QCOMPARE(p->focusWidget(), p->mskPreviewPercentage);
                        QCOMPARE(p->mskPreviewPercentage->nextInFocusChain(), p->spbPreviewFirst);
                        QCOMPARE(p->sbZoomOut->nextInFocusChain(), p->mskPreviewPercentage);
                        QTest::keyClick(p->spbPreviewFirst, Qt::Key_PageDown, Qt::ControlModifier);
                        QCOMPARE(p->mskPreviewPage->text(), QStringLiteral("2"));
                        QTest::keyClick(p->sbZoomIn, Qt::Key_Space);
                        QCOMPARE(p->ppViewer1->ZoomPercentage(), 110);
                        QTest::keyClick(p->spbPreviewWhole, Qt::Key_Escape);
                        QVERIFY(!p->isVisible());
                    },
                    &previewed);
                d->bbPreview->click();
                d->bbCancel->click();
            },
            &ran);
        main.Window->Print();
        QVERIFY(ran);
        QVERIFY(previewed);
        EXPECT_NO_GAPS(found);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
