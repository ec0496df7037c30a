#include "GuiTestSupport.h"
#include "app/MainForm.h"
#include "engine/TableClass.h"
#include "persistence/SetupFile.h"
#include "setup/SetupEdits.h"
#include "setup/TableSetupForm.h"
#include "widgets/AppSettings.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

void Leave(QWidget* field)
{
    field->clearFocus();
    QCoreApplication::sendPostedEvents();
}

std::unique_ptr<TfmTableSetup> OpenWizard(TPrompter& prompter, const QDate& today,
                                          const QString& setupFile = {})
{
    auto wizard = std::make_unique<TfmTableSetup>(prompter);
    wizard->SetToday(today);
    wizard->SetSetupFileName(setupFile);
    wizard->show();
    wizard->activateWindow();
    if (!QTest::qWaitForWindowActive(wizard.get()))
        qWarning("the wizard did not become active");
    return wizard;
}

TTableSetup Finish(TfmTableSetup& wizard)
{
    QTest::mouseClick(wizard.bbFinish, Qt::LeftButton);
    TTableSetup setup;
    wizard.GetSetup(setup);
    return setup;
}

TDate Date(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

QString MoneyFromUnits(TMoney count)
{
    return QString::fromStdString(MoneyText(count));
}

} // namespace

class TableSetupTest : public QObject
{
    Q_OBJECT

private slots:
    // The default loan as a user walks it: the wizard opens computed on the default setup, a
    // changed amount asks for a computation, Enter moves from page to page, Back and Next keep
    // the values, and Finish hands on a setup that builds the expected table.
    void defaultLoanWalkedThrough()
    {
        TGuiFixture fx;
        auto w = OpenWizard(fx.Prompts, QDate(2024, 1, 15));
        QCOMPARE(w->windowTitle(), QStringLiteral("Table Setup"));
        QCOMPARE(w->CurrentPage(), TSetupPage::AmortDetails);
        QCOMPARE(w->PageControl->currentWidget(), w->tsAmortDetails);
        QCOMPARE(QApplication::focusWidget(), w->edShortDesc);
        QVERIFY(w->bbBack->isVisible() && w->bbNext->isVisible() && !w->bbFinish->isVisible());
        QCOMPARE(Text(w->edShortDesc), QStringLiteral("CUSTOM LOAN"));
        QCOMPARE(Text(w->nePresentValue), QStringLiteral("10,000.00"));
        QCOMPARE(Text(w->neInstalAmt), QStringLiteral("322.67"));
        QCOMPARE(Text(w->seNominalRate), QStringLiteral("10.0000"));
        QCOMPARE(Text(w->seDuration), QStringLiteral("3.00"));
        QCOMPARE(Text(w->laPrincValue), QStringLiteral("10,000.00"));
        QCOMPARE(Text(w->laIntValue), QStringLiteral("1,616.12"));
        QCOMPARE(Text(w->laTotalValue), QStringLiteral("11,616.12"));
        QCOMPARE(Text(w->cbUnknownValue), QStringLiteral("Installment Amount"));
        QVERIFY(!w->bbCompute->isEnabled());
        QVERIFY(w->bbAddToComparisons->isEnabled() && w->acSaveSetup->isEnabled());
        Screenshot(w.get(), QStringLiteral("setup-amortization-details"));

        // The description is kept in capitals.
        Type(w->edShortDesc, QStringLiteral("house"));
        QCOMPARE(Text(w->edShortDesc), QStringLiteral("HOUSE"));

        // Typing shows the plain number; leaving shows the display format.
        Type(w->nePresentValue, QStringLiteral("20000"));
        QCOMPARE(Text(w->nePresentValue), QStringLiteral("20000"));
        QCOMPARE(Text(w->laTotalValue), QStringLiteral("__________"));
        QVERIFY(w->bbCompute->isEnabled() && w->cbUnknownValue->isEnabled());
        QVERIFY(!w->bbAddToComparisons->isEnabled() && !w->acSaveSetup->isEnabled() &&
                !w->acSaveAsDefault->isEnabled() && !w->acAddToCompareList->isEnabled());
        Leave(w->nePresentValue);
        QCOMPARE(Text(w->nePresentValue), QStringLiteral("20,000.00"));

        QTest::mouseClick(w->bbCompute, Qt::LeftButton);
        QCOMPARE(Text(w->neInstalAmt), QStringLiteral("645.34"));
        QCOMPARE(Text(w->laTotalValue), QStringLiteral("23,232.24"));
        QCOMPARE(Text(w->laPrincValue), QStringLiteral("20,000.00"));
        QCOMPARE(Text(w->laIntValue), QStringLiteral("3,232.24"));
        QCOMPARE(QApplication::focusWidget(), w->bbNext);
        QVERIFY(!w->bbCompute->isEnabled());

        // Enter moves on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w->CurrentPage(), TSetupPage::ScheduleDetails);
        QCOMPARE(QApplication::focusWidget(), w->dpStartDate);
        QCOMPARE(w->gbDates->title(), QStringLiteral("Monthly Installments"));
        QCOMPARE(w->dpStartDate->date(), QDate(2024, 1, 15));
        QCOMPARE(w->dpFirstDueDate->date(), QDate(2024, 2, 15));
        QCOMPARE(w->dpSecondDueDate->date(), QDate(2024, 3, 15));
        QVERIFY(!w->dpSecondDueDate->isEnabled());
        QVERIFY(w->dpStartDate->calendarPopup());
        QVERIFY(w->dpStartDate->displayFormat().contains(QStringLiteral("yyyy")));
        Screenshot(w.get(), QStringLiteral("setup-schedule-details"));

        QTest::keyClick(w->dpStartDate, Qt::Key_Return);
        QCOMPARE(w->CurrentPage(), TSetupPage::Confirmation);
        QVERIFY(w->bbFinish->isVisible() && !w->bbNext->isVisible() && w->bbBack->isVisible());
        const auto confirmation = [&w](int line) { return Text(w->laConfirmation[line]); };
        QCOMPARE(confirmation(0), QStringLiteral("HOUSE"));
        QCOMPARE(confirmation(6), QStringLiteral("20,000.00"));
        QCOMPARE(confirmation(8), QStringLiteral("645.34"));
        QCOMPARE(confirmation(9), QStringLiteral("10.0000%"));
        QCOMPARE(confirmation(10), QStringLiteral("3.00 Years"));
        QCOMPARE(confirmation(11), QStringLiteral("1/15/2024"));
        QCOMPARE(confirmation(14), QStringLiteral("N/A"));
        QCOMPARE(confirmation(20), QStringLiteral("23,232.24"));
        Screenshot(w.get(), QStringLiteral("setup-confirmation"));

        // Back and forth keeps every value; the first page hides Back.
        QTest::mouseClick(w->bbBack, Qt::LeftButton);
        QTest::mouseClick(w->bbBack, Qt::LeftButton);
        QTest::mouseClick(w->bbBack, Qt::LeftButton);
        QCOMPARE(w->CurrentPage(), TSetupPage::Comparisons);
        QVERIFY(!w->bbBack->isVisible() && w->bbNext->isVisible() && !w->bbFinish->isVisible());
        QTest::mouseClick(w->bbNext, Qt::LeftButton);
        QCOMPARE(Text(w->neInstalAmt), QStringLiteral("645.34"));
        w->PageControl->setCurrentWidget(w->tsConfirmation);
        QCOMPARE(w->CurrentPage(), TSetupPage::Confirmation);

        const TTableSetup setup = Finish(*w);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(setup.ShortDesc), QStringLiteral("HOUSE"));
        QCOMPARE(setup.PV, TMoney(200000000));
        QCOMPARE(setup.InstalAmt, TMoney(6453400));
        QCOMPARE(setup.StartDate, Date(2024, 1, 15));
        QCOMPARE(setup.FirstDueDate, Date(2024, 2, 15));

        TQelTable table;
        table.BuildFromSetup(setup);
        QCOMPARE(table.Count(), std::size_t(37));
        const TInstalment& first = table.Rows()[1];
        QCOMPARE(first.Date, Date(2024, 2, 15));
        QCOMPARE(MoneyFromUnits(first.Amount), QStringLiteral("645.34"));
        // 31 days of 10 % a year on 20,000.00.
        QCOMPARE(MoneyFromUnits(first.Interest), QStringLiteral("169.88"));
        QCOMPARE(MoneyFromUnits(first.Balance), QStringLiteral("19,524.54"));
        QCOMPARE(table.Rows()[2].Date, Date(2024, 3, 15));
        // The last installment is adjusted so that the loan ends at the future value 0.
        QCOMPARE(table.FinalBalance(), TMoney(0));
        QCOMPARE(table.TotalPrincipal(), TMoney(200000000));
    }

    // Each unknown solved from the default setup gives back (almost) the inputs; the value is
    // written into its own field and the summary is computed.
    void everyUnknownIsComputedIntoItsField()
    {
        using TField = QWidget* (*)(TfmTableSetup&);
        struct TCase
        {
            const char* Unknown;
            TField Field;
            const char* Expected;
            const char* DurationType;
        };
        const TField pv = [](TfmTableSetup& w) -> QWidget* { return w.nePresentValue; };
        const TField fv = [](TfmTableSetup& w) -> QWidget* { return w.neFutureValue; };
        const TField amount = [](TfmTableSetup& w) -> QWidget* { return w.neInstalAmt; };
        const TField rate = [](TfmTableSetup& w) -> QWidget* { return w.seNominalRate; };
        const TField duration = [](TfmTableSetup& w) -> QWidget* { return w.seDuration; };
        const TCase cases[] = {
            {"Present Value", pv, "9,999.94", "Years"},
            {"Future Value", fv, "0.08", "Years"},
            {"Installment Amount", amount, "322.67", "Years"},
            {"Nominal Rate", rate, "9.9996", "Years"},
            {"Duration in Years", duration, "3.00", "Years"},
            {"Duration in Months", duration, "36.00", "Months"},
            {"Number of Installments", duration, "36.00", "Installments"},
        };
        TGuiFixture fx;
        for (const TCase& c : cases) {
            auto w = OpenWizard(fx.Prompts, QDate(2024, 5, 2));
            // Retyping the rate makes the setup need a computation, so the unknown can be chosen.
            Type(w->seNominalRate, QStringLiteral("10"));
            Leave(w->seNominalRate);
            QVERIFY2(w->cbUnknownValue->isEnabled(), c.Unknown);
            Choose(w->cbUnknownValue, QString::fromLatin1(c.Unknown));
            QTest::mouseClick(w->bbCompute, Qt::LeftButton);
            QCOMPARE(Text(c.Field(*w)), QString::fromLatin1(c.Expected));
            QCOMPARE(Text(w->cbDurationType), QString::fromLatin1(c.DurationType));
            QVERIFY2(Text(w->laTotalValue) != QStringLiteral("__________"), c.Unknown);
            QVERIFY(!w->bbCompute->isEnabled());
            QCOMPARE(fx.Prompts.Unexpected, 0);
        }
    }

    // A duration no installment can reach: the warning, the fields unchanged, the setup still
    // needing a computation and the focus on the installment amount to correct.
    void infiniteDurationWarnsAndKeepsTheFields()
    {
        TGuiFixture fx;
        auto w = OpenWizard(fx.Prompts, QDate(2024, 5, 2));
        Type(w->neInstalAmt, QStringLiteral("50"));
        Leave(w->neInstalAmt);
        Choose(w->cbUnknownValue, QStringLiteral("Duration in Years"));
        fx.Prompts.Answers = {TMessageAnswer::OK};
        QTest::mouseClick(w->bbCompute, Qt::LeftButton);
        QCOMPARE(fx.Prompts.Asked.size(), 1);
        QVERIFY(fx.Prompts.Asked.front().startsWith(
            QStringLiteral("Current installment amount leads to infinite loan duration!")));
        QCOMPARE(Text(w->seDuration), QStringLiteral("3.00"));
        QCOMPARE(Text(w->laTotalValue), QStringLiteral("__________"));
        QVERIFY(w->bbCompute->isEnabled());
        QCOMPARE(QApplication::focusWidget(), w->neInstalAmt);
        QCOMPARE(w->CurrentPage(), TSetupPage::AmortDetails);

        // A failing computation is reported as an error, with a full stop, and changes nothing.
        Type(w->seDuration, QStringLiteral("1"));
        Leave(w->seDuration);
        Choose(w->cbDurationType, QStringLiteral("Months"));
        Choose(w->cbInstalFreq, QStringLiteral("Annual"));
        Choose(w->cbUnknownValue, QStringLiteral("Installment Amount"));
        fx.Prompts.Answers = {TMessageAnswer::OK};
        QTest::mouseClick(w->bbCompute, Qt::LeftButton);
        QCOMPARE(fx.Prompts.Asked.back(), QStringLiteral("Floating point division by zero."));
        QCOMPARE(Text(w->neInstalAmt), QStringLiteral("50.00"));
        QVERIFY(w->bbCompute->isEnabled());
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    // A semi-monthly loan from a month end: the derived dates, the month-end option, its
    // confirmation, and a table whose installments keep to the 15th and the month's end.
    void semiMonthlyLoanWithMonthEndInstallments()
    {
        TGuiFixture fx;
        auto w = OpenWizard(fx.Prompts, QDate(2024, 1, 31));
        Choose(w->cbInstalFreq, QStringLiteral("Semi-Monthly"));
        QVERIFY(w->bbCompute->isEnabled());
        QTest::mouseClick(w->bbCompute, Qt::LeftButton);
        QCOMPARE(Text(w->neInstalAmt), QStringLiteral("161.00"));
        QTest::mouseClick(w->bbNext, Qt::LeftButton);
        QCOMPARE(w->gbDates->title(), QStringLiteral("Semi-Monthly Installments"));
        QVERIFY(w->dpSecondDueDate->isEnabled());
        QCOMPARE(w->dpFirstDueDate->date(), QDate(2024, 2, 15));
        QCOMPARE(w->dpSecondDueDate->date(), QDate(2024, 2, 29));
        // The second date is a month end short of the 31st: the user may choose. The monthly
        // dates the wizard opened with (29 February, 31 March) had ticked it.
        QVERIFY(w->ckMonthEnd->isEnabled());
        QVERIFY(w->ckMonthEnd->isChecked());
        QTest::keyClick(w->ckMonthEnd, Qt::Key_Space);
        QVERIFY(!w->ckMonthEnd->isChecked());
        QVERIFY(!w->Model().MonthEnd());
        QTest::keyClick(w->ckMonthEnd, Qt::Key_Space);
        QVERIFY(w->ckMonthEnd->isChecked());
        Screenshot(w.get(), QStringLiteral("setup-schedule-semi-monthly"));

        QTest::mouseClick(w->bbNext, Qt::LeftButton);
        QCOMPARE(w->CurrentPage(), TSetupPage::Confirmation);
        QCOMPARE(Text(w->laConfirmation[2]), QStringLiteral("Semi-Monthly"));
        QCOMPARE(Text(w->laConfirmation[13]), QStringLiteral("2/29/2024"));
        QCOMPARE(Text(w->laConfirmation[14]), QStringLiteral("Yes"));
        const TTableSetup setup = Finish(*w);
        QVERIFY(setup.MonthEnd);
        QCOMPARE(setup.InstalFreq, TInstalFreq::SemiMonthly);

        TQelTable table;
        table.BuildFromSetup(setup);
        QCOMPARE(table.Count(), std::size_t(73));
        const TDate expected[] = {Date(2024, 2, 15), Date(2024, 2, 29), Date(2024, 3, 15),
                                  Date(2024, 3, 31), Date(2024, 4, 15), Date(2024, 4, 30)};
        for (std::size_t i = 0; i < std::size(expected); ++i)
            QCOMPARE(table.Rows()[i + 1].Date, expected[i]);
        QCOMPARE(table.FinalBalance(), TMoney(0));
    }

    // Dates not half a month apart keep the wizard on the schedule page, whichever way the user
    // tries to leave it, with the focus on the second date; a valid pair lets it go.
    void semiMonthlyRefusal()
    {
        TGuiFixture fx;
        auto w = OpenWizard(fx.Prompts, QDate(2024, 1, 10));
        Choose(w->cbInstalFreq, QStringLiteral("Semi-Monthly"));
        QTest::mouseClick(w->bbNext, Qt::LeftButton);
        QCOMPARE(w->CurrentPage(), TSetupPage::ScheduleDetails);
        // The 14th and the 31st: 17 days, but 17 days of the month apart.
        w->dpFirstDueDate->setDate(QDate(2024, 3, 14));
        w->dpSecondDueDate->setDate(QDate(2024, 3, 31));

        const QString message = QStringLiteral(
            "Number of days between first and second Installment does not constitute a valid "
            "semi-monthly period!");
        const std::function<void()> attempts[] = {
            [&] { QTest::mouseClick(w->bbNext, Qt::LeftButton); },
            [&] { QTest::mouseClick(w->bbBack, Qt::LeftButton); },
            [&] { w->PageControl->setCurrentWidget(w->tsComparisons); },
            [&] { QTest::keyClick(w->dpSecondDueDate, Qt::Key_Return); },
        };
        for (const auto& attempt : attempts) {
            fx.Prompts.Asked.clear();
            fx.Prompts.Answers = {TMessageAnswer::OK};
            w->edShortDesc->setFocus();
            attempt();
            QCOMPARE(fx.Prompts.Asked, QStringList{message});
            QCOMPARE(w->CurrentPage(), TSetupPage::ScheduleDetails);
            QCOMPARE(w->PageControl->currentWidget(), w->tsScheduleDetails);
            QCOMPARE(QApplication::focusWidget(), w->dpSecondDueDate);
            QVERIFY(w->isVisible());
        }
        // The 16th and the 31st pass.
        w->dpFirstDueDate->setDate(QDate(2024, 3, 16));
        w->dpSecondDueDate->setDate(QDate(2024, 3, 31));
        fx.Prompts.Asked.clear();
        QTest::mouseClick(w->bbNext, Qt::LeftButton);
        QVERIFY(fx.Prompts.Asked.isEmpty());
        QCOMPARE(w->CurrentPage(), TSetupPage::Confirmation);
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    // The kind's compounding: mortgages show their own list in the same place.
    void mortgagesShowTheirCompounding()
    {
        TGuiFixture fx;
        auto w = OpenWizard(fx.Prompts, QDate(2024, 5, 2));
        Choose(w->cbCompoundFreq, QStringLiteral("Quarterly"));
        Choose(w->cbAmortType, QStringLiteral("American Mortgage"));
        QVERIFY(w->cbCompoundFreq2->isVisible() && !w->cbCompoundFreq->isVisible());
        QCOMPARE(w->cbCompoundFreq2->count(), 2);
        QCOMPARE(Text(w->cbCompoundFreq2), QStringLiteral("Installment frequency"));
        Choose(w->cbCompoundFreq2, QStringLiteral("Monthly"));
        QCOMPARE(w->Model().CompoundFreq(), TCompoundFreq::Monthly);
        Choose(w->cbAmortType, QStringLiteral("Canadian Mortgage"));
        QCOMPARE(w->cbCompoundFreq2->count(), 1);
        QCOMPARE(Text(w->cbCompoundFreq2), QStringLiteral("Semi-Annual"));
        Screenshot(w.get(), QStringLiteral("setup-canadian-mortgage"));
        Choose(w->cbAmortType, QStringLiteral("Custom Loan"));
        QVERIFY(w->cbCompoundFreq->isVisible() && !w->cbCompoundFreq2->isVisible());
        QCOMPARE(Text(w->cbCompoundFreq), QStringLiteral("Semi-Annual"));

        // Weekly installments take the constant factor away.
        QTest::mouseClick(w->bbNext, Qt::LeftButton);
        QTest::keyClick(w->ckConstantInt, Qt::Key_Space);
        QVERIFY(w->ckConstantInt->isChecked());
        QTest::mouseClick(w->bbBack, Qt::LeftButton);
        Choose(w->cbInstalFreq, QStringLiteral("Weekly"));
        QVERIFY(!w->ckConstantInt->isEnabled() && !w->ckConstantInt->isChecked());
        Choose(w->cbInstalFreq, QStringLiteral("Monthly"));
        QVERIFY(w->ckConstantInt->isEnabled() && !w->ckConstantInt->isChecked());
    }

    // Keyboard and screen readers: minus refused where amounts cannot be negative, the rate
    // field may be emptied, the bounds hold, every control is named and reachable.
    void fieldsAndKeyboard()
    {
        TGuiFixture fx;
        auto w = OpenWizard(fx.Prompts, QDate(2024, 5, 2));
        Type(w->nePresentValue, QStringLiteral("-5"));
        QCOMPARE(Text(w->nePresentValue), QStringLiteral("5"));
        Type(w->neInstalAmt, QStringLiteral("-5"));
        QCOMPARE(Text(w->neInstalAmt), QStringLiteral("-5"));
        Leave(w->neInstalAmt);
        QCOMPARE(Text(w->neInstalAmt), QStringLiteral("(5.00)"));
        Type(w->seNominalRate, QStringLiteral("-1"));
        QCOMPARE(Text(w->seNominalRate), QStringLiteral("1"));

        // An empty rate counts as 0 and stays empty.
        Type(w->seNominalRate, QString());
        Leave(w->seNominalRate);
        QCOMPARE(Text(w->seNominalRate), QString());
        QCOMPARE(w->Model().NominalRate(), 0.0L);
        // Typed beyond the bounds, the field shows the bound when left.
        Type(w->seDuration, QStringLiteral("20000"));
        Leave(w->seDuration);
        QCOMPARE(Text(w->seDuration), QStringLiteral("10000.00"));
        Type(w->seNominalRate, QStringLiteral("10"));
        w->seNominalRate->stepBy(1);
        QCOMPARE(Text(w->seNominalRate), QStringLiteral("10.2500"));
        QTest::keyClick(w->seNominalRate, Qt::Key_PageUp);
        QCOMPARE(Text(w->seNominalRate), QStringLiteral("11.2500"));
        QCOMPARE(w->Model().NominalRate(), 11.25L);

        // The accelerators of the captions lead to their fields.
        QTest::keyClick(w.get(), Qt::Key_P, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w->nePresentValue);
        QTest::keyClick(w.get(), Qt::Key_K, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w->cbAmortType);

        // Every control a user can reach has a name and a help topic.
        for (QWidget* child : w->findChildren<QWidget*>()) {
            if (child->focusPolicy() == Qt::NoFocus || child->window() != w.get() ||
                qobject_cast<QTabBar*>(child) || qobject_cast<QTabBar*>(child->parentWidget()) ||
                child->objectName().startsWith(QLatin1String("qt_")))
                continue;
            if (!qobject_cast<QAbstractButton*>(child) && !qobject_cast<QComboBox*>(child) &&
                !qobject_cast<QLineEdit*>(child) && !qobject_cast<QAbstractSpinBox*>(child) &&
                !qobject_cast<QAbstractItemView*>(child))
                continue;
            if (qobject_cast<QLineEdit*>(child) && qobject_cast<QAbstractSpinBox*>(child->parent()))
                continue;
            QVERIFY2(!child->accessibleName().isEmpty(),
                     qPrintable(child->objectName() + QLatin1Char(' ') +
                                QLatin1String(child->metaObject()->className())));
            QVERIFY2(child->property("HelpContext").toInt() > 0, qPrintable(child->objectName()));
        }
        // Esc cancels.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QCOMPARE(w->result(), int(QDialog::Rejected));
    }

    // Setup files: save, retrieve, open with one, make it the default, lose the default file.
    void setupFilesAndTheDefaultSetup()
    {
        TGuiFixture fx;
        const QString saved = fx.Path(QStringLiteral("loan.qts"));
        {
            auto w = OpenWizard(fx.Prompts, QDate(2024, 5, 2));
            Type(w->seNominalRate, QStringLiteral("7.5"));
            Leave(w->seNominalRate);
            QTest::mouseClick(w->bbCompute, Qt::LeftButton);
            QCOMPARE(Text(w->neInstalAmt), QStringLiteral("311.06"));
            fx.Prompts.SaveAnswers = {saved};
            w->acSaveSetup->trigger();
            QVERIFY(QFile::exists(saved));
            QCOMPARE(
                QString::fromStdString(GeneralText(LoadSetupFile(saved.toStdString()).InstalAmt)),
                QStringLiteral("311.06"));

            // Retrieving puts the file's values back and leaves the setup computed.
            Type(w->seNominalRate, QStringLiteral("12"));
            Leave(w->seNominalRate);
            fx.Prompts.OpenAnswers = {{saved}};
            w->acRerieveSetup->trigger();
            QCOMPARE(Text(w->seNominalRate), QStringLiteral("7.5000"));
            QVERIFY(!w->bbCompute->isEnabled());
            QCOMPARE(w->dpStartDate->date(), QDate(2024, 5, 2));

            // A file that cannot be written is reported and changes nothing.
            fx.Prompts.SaveAnswers = {fx.Path(QStringLiteral("missing/loan.qts"))};
            fx.Prompts.Answers = {TMessageAnswer::OK};
            w->acSaveSetup->trigger();
            QCOMPARE(fx.Prompts.Asked.back(),
                     QStringLiteral("Unable to write to %1.")
                         .arg(fx.Path(QStringLiteral("missing/loan.qts"))));
            QCOMPARE(Text(w->seNominalRate), QStringLiteral("7.5000"));

            // The first "save as default" asks for the file and remembers it; the second writes
            // there without asking.
            fx.Prompts.SaveAnswers = {saved};
            w->acSaveAsDefault->trigger();
            QCOMPARE(AppSettings().value(QStringLiteral("Preferences/TableSetup")).toString(),
                     saved);
            Type(w->edShortDesc, QStringLiteral("second"));
            w->acSaveAsDefault->trigger();
            QVERIFY(fx.Prompts.SaveAnswers.empty());
            QCOMPARE(LoadSetupFile(saved.toStdString()).ShortDesc, std::string("SECOND"));
            QCOMPARE(fx.Prompts.Unexpected, 0);
        }
        {
            // A new wizard starts from the default setup, on its own loan date.
            auto w = OpenWizard(fx.Prompts, QDate(2025, 3, 1));
            QCOMPARE(Text(w->edShortDesc), QStringLiteral("SECOND"));
            QCOMPARE(Text(w->seNominalRate), QStringLiteral("7.5000"));
            QCOMPARE(w->dpStartDate->date(), QDate(2025, 3, 1));
            QVERIFY(!w->bbCompute->isEnabled());

            // The default file gone: reset shows the built-in setup and forgets the file.
            QVERIFY(QFile::remove(saved));
            w->acResetToDefault->trigger();
            QCOMPARE(Text(w->edShortDesc), QStringLiteral("CUSTOM LOAN"));
            QCOMPARE(Text(w->seNominalRate), QStringLiteral("10.0000"));
            QVERIFY(!AppSettings().contains(QStringLiteral("Preferences/TableSetup")));
            QCOMPARE(fx.Prompts.Unexpected, 0);
        }
    }

    // The main window: New runs the wizard; a .qts file from the open dialog or the command line
    // starts it with that setup; Cancel makes no table.
    void mainWindowRunsTheWizard()
    {
        TGuiFixture fx;
        const QString file = fx.Path(QStringLiteral("Car.QTS"));
        TSetupValues values;
        values.ShortDesc = "CAR";
        values.NominalRate = 4.5L;
        values.InstalFreq = TInstalFreq::Quarterly;
        SaveSetupFile(file.toStdString(), values);

        QStringList seen;
        const auto answer = [&seen](bool finish) {
            QTimer::singleShot(0, [&seen, finish] {
                auto* wizard = qobject_cast<TfmTableSetup*>(QApplication::activeModalWidget());
                if (!wizard) {
                    seen << QStringLiteral("no wizard");
                    return;
                }
                seen << wizard->edShortDesc->text() + QLatin1Char(' ') +
                            wizard->cbInstalFreq->currentText();
                if (finish)
                    wizard->bbFinish->click();
                else
                    wizard->bbCancel->click();
            });
        };

        TfmMain main(fx.Prompts);
        main.SetShowSplash(false);
        main.SetCommandLineFiles({file});
        answer(true);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTRY_COMPARE(int(main.TableWindows().size()), 1);
        QCOMPARE(seen, QStringList{QStringLiteral("CAR Quarterly")});
        QCOMPARE(main.ActiveTableWindow()->Table()->InstalFreq(), TInstalFreq::Quarterly);

        fx.Prompts.OpenAnswers = {{file}};
        answer(true);
        main.acTableOpen->trigger();
        QCOMPARE(int(main.TableWindows().size()), 2);

        answer(false);
        main.acTableNew->trigger();
        QCOMPARE(int(main.TableWindows().size()), 2);
        QCOMPARE(seen.back(), QStringLiteral("CUSTOM LOAN Monthly"));
        for (TfmTable* window : main.TableWindows())
            window->Discard();
    }
};

QTEST_MAIN(TableSetupTest)
#include "TableSetupTest.moc"
