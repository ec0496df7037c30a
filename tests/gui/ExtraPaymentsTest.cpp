#include "GuiTestSupport.h"
#include "models/ComparisonsModel.h"
#include "models/PayOffModel.h"
#include "print/MainReport.h"
#include "print/ReportForm.h"
#include "setup/SetupEdits.h"
#include "setup/TableSetupForm.h"
#include "table/BaselinePane.h"
#include "table/RecastForm.h"
#include "table/TableListModels.h"
#include "widgets/QtText.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <vector>

namespace {

/// Every row of a table as stored, field by field.
std::vector<TInstalmentRec> Records(const TQelTable& table)
{
    std::vector<TInstalmentRec> records(table.Count());
    for (std::size_t i = 0; i < table.Count(); ++i)
        table.Rows()[i].ToRecord(records[i]);
    return records;
}

/// Row `row` of the window's table pays `amount` more, as one command.
void PayMore(TfmTable* window, std::size_t row, long double amount)
{
    TCommandScope scope;
    scope.FirstRow = row;
    window->Document().RunCommand("Modify Installments", scope, [&](TQelDocument& d) {
        d.Table.SetAmount(row, d.Table.GetAmount(row) + MoneyFromUnits(amount));
        d.Table.Recalculate(row);
        return true;
    });
}

QAction* MainAction(TfmMain& form, const char* name)
{
    return form.findChild<QAction*>(QString::fromLatin1(name));
}

QColor Background(const TfmTable* window, int row)
{
    return window->lvInstalments->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
}

} // namespace

class ExtraPaymentsTest : public QObject
{
    Q_OBJECT

private slots:
    // An extra payment: the overpaid rows turn to the warning colour, the summary says where
    // the loan was paid off, the pane shows what it saves, Pay off early ends the loan there
    // and undo brings the table back as it was.
    void extraPaymentThenPayOffEarly()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        main.Form.resize(1280, 760);
        QAbstractItemModelTester tester(w->lvInstalments->model());
        const std::vector<TInstalmentRec> built = Records(main.Table());
        QCOMPARE(main.Table().Count(), std::size_t(37));
        QVERIFY(w->laPaidOff->isHidden());
        QCOMPARE(w->BaselinePane->laSavings->text(),
                 QStringLiteral("Interest saved: 0.00; ends on the same date"));
        QCOMPARE(w->BaselinePane->StatusLabel()->text(), QString());

        // Six instalments of about 322 remain after row 30: 2,500.00 more overpays.
        PayMore(w, 30, 2500);
        const std::vector<TInstalmentRec> raised = Records(main.Table());
        QVERIFY(main.Table().GetBalance(30) < TMoney());
        QVERIFY(!Background(w, 30).isValid());
        QCOMPARE(Background(w, 27), QColor(kStripeColour));
        QCOMPARE(Background(w, 31), QColor(kOverpaidColour));
        QCOMPARE(Background(w, 33), QColor(kOverpaidStripeColour));
        QCOMPARE(Background(w, 36), QColor(kOverpaidColour));
        // The summary says so when it is shown.
        w->PageControl->setCurrentWidget(w->tsSummary);
        QVERIFY(!w->laPaidOff->isHidden());
        QCOMPARE(w->laPaidOff->text(),
                 QStringLiteral("Paid off on 7/15/2026 (row 30); the rows after it overpay."));
        QCOMPARE(w->laPaidOff->accessibleDescription(), w->laPaidOff->text());
        // The overpaid rows pay interest back: less interest, same number of instalments.
        QVERIFY(w->BaselinePane->laSavings->text().startsWith(QStringLiteral("Interest saved: ")));
        QCOMPARE(w->BaselinePane->Value(QStringLiteral("Number of installments"), 2),
                 QStringLiteral("0"));
        Screenshot(w, QStringLiteral("ExtraPayments-summary-overpaid"));
        w->PageControl->setCurrentWidget(w->tsInstalments);
        w->lvInstalments->scrollToBottom();
        Screenshot(&main.Form, QStringLiteral("ExtraPayments-overpaid-schedule"));

        // Pay off early from the Installments menu: row 30 ends the loan at 0.00.
        MainAction(main.Form, "miInstallPayOff")->trigger();
        QCOMPARE(fx.Prompts.Unexpected, 0);
        QCOMPARE(main.Table().Count(), std::size_t(31));
        QCOMPARE(main.Table().FinalBalance(), TMoney());
        QCOMPARE(w->lvInstalments->FirstSelectedRow(), 30);
        QVERIFY(!Background(w, 30).isValid());
        QCOMPARE(Background(w, 29), QColor(kStripeColour));
        TBaselinePane* pane = w->BaselinePane;
        QCOMPARE(pane->Value(QStringLiteral("Number of installments"), 0), QStringLiteral("36"));
        QCOMPARE(pane->Value(QStringLiteral("Number of installments"), 1), QStringLiteral("30"));
        QCOMPARE(pane->Value(QStringLiteral("Number of installments"), 2), QStringLiteral("-6"));
        QCOMPARE(pane->Value(QStringLiteral("Last installment date"), 0),
                 QStringLiteral("1/15/2027"));
        QCOMPARE(pane->Value(QStringLiteral("Last installment date"), 1),
                 QStringLiteral("7/15/2026"));
        QCOMPARE(pane->Value(QStringLiteral("Last installment date"), 2),
                 QStringLiteral("6 months sooner"));
        const TMoney saved = MoneyFromUnits(1616.83L) - main.Table().TotalInterest();
        QCOMPARE(pane->laSavings->text(),
                 QStringLiteral("Interest saved: %1; 6 months sooner").arg(Q(MoneyText(saved))));
        QCOMPARE(pane->StatusLabel()->text(), pane->laSavings->text());
        // Every figure is read out too.
        auto* interestNow = pane->findChild<QLabel*>(QStringLiteral("laBaseline0_1"));
        QVERIFY(interestNow);
        QCOMPARE(interestNow->accessibleName(), QStringLiteral("Total interest now"));
        QCOMPARE(interestNow->accessibleDescription(), Q(MoneyText(main.Table().TotalInterest())));
        w->PageControl->setCurrentWidget(w->tsSummary);
        QVERIFY(w->laPaidOff->isHidden());
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(sub);
        sub->showMaximized();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Wide enough: the pane stands beside the summary.
        QVERIFY(pane->geometry().left() > w->gbSummary->geometry().right());
        Screenshot(&main.Form, QStringLiteral("ExtraPayments-summary-paid-off"));
        sub->showNormal();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(pane->geometry().top() > w->gbSummary->geometry().bottom());
        Screenshot(&main.Form, QStringLiteral("ExtraPayments-summary-narrow"));

        // Undo takes the payoff back exactly; undo again takes the extra payment back.
        w->Undo();
        QVERIFY(Records(main.Table()) == raised);
        QVERIFY(!w->laPaidOff->isHidden());
        w->Undo();
        QVERIFY(Records(main.Table()) == built);
        QCOMPARE(pane->laSavings->text(),
                 QStringLiteral("Interest saved: 0.00; ends on the same date"));

        // Set as baseline pins the table as it stands.
        w->Redo();
        QTest::mouseClick(pane->bbSetAsBaseline, Qt::LeftButton);
        QCOMPARE(pane->laBaseline->text(),
                 QStringLiteral("Compared with the table as set as baseline"));
        QCOMPARE(pane->Value(QStringLiteral("Total interest"), 2), QStringLiteral("0.00"));
        QCOMPARE(pane->StatusLabel()->text(), QString());
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    // Pay off early and recast refuse with a message that says why, and change nothing.
    void refusals()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        const std::vector<TInstalmentRec> built = Records(main.Table());
        fx.Prompts.Answers = {TMessageAnswer::OK};
        MainAction(main.Form, "miInstallPayOff")->trigger();
        QCOMPARE(fx.Prompts.Asked,
                 QStringList{QStringLiteral("The last installment already brings the balance to "
                                            "0.00: there is nothing to pay off early.")});
        QVERIFY(Records(main.Table()) == built);
        QVERIFY(!main.Window->Document().CanUndo());
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    // Recast offers the current row, names the rows with amounts of their own first, and gives
    // every row after it one level amount; No changes nothing.
    void recastFromTheCurrentRow()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        // An extra payment before the recast row lowers the level amount; the one after it is
        // an amount of its own that the recast replaces.
        PayMore(w, 8, 1000);
        PayMore(w, 20, 1000);
        const std::vector<TInstalmentRec> before = Records(main.Table());
        const TMoney oldLevel = main.Table().GetAmount(11);
        SelectRows(w->lvInstalments, {10});
        const QString question =
            QStringLiteral(
                "This installment after row 10 has an amount of its own: row 20 (%1). Recasting "
                "gives it the new level amount.\n\nRecast from row 10?")
                .arg(Q(main.Table().AmountText(20)));

        fx.Prompts.Answers = {TMessageAnswer::No};
        bool ran = false;
        OnDialog<TfmRecast>(
            [&](TfmRecast* d) {
                QCOMPARE(d->seRow->value(), 10);
                QCOMPARE(d->seRow->maximum(), 35);
                QCOMPARE(d->laRowDate->text(), Q(main.Table().DateText(10)));
                Screenshot(d, QStringLiteral("ExtraPayments-recast"));
                d->bbOK->click();
            },
            &ran);
        MainAction(main.Form, "miInstallRecast")->trigger();
        QVERIFY(ran);
        QCOMPARE(fx.Prompts.Asked, QStringList{question});
        QVERIFY(Records(main.Table()) == before);

        fx.Prompts.Answers = {TMessageAnswer::Yes};
        OnDialog<TfmRecast>([&](TfmRecast* d) { d->bbOK->click(); });
        w->acRecast->trigger();
        const TQelTable& t = main.Table();
        QCOMPARE(t.Count(), std::size_t(37));
        QCOMPARE(t.FinalBalance(), TMoney());
        for (std::size_t i = 12; i < 36; ++i)
            QCOMPARE(t.GetAmount(i).Count(), t.GetAmount(11).Count());
        QVERIFY(t.GetAmount(11) < oldLevel);
        QCOMPARE(w->lvInstalments->FirstSelectedRow(), 11);
        QCOMPARE(w->Document().UndoName(), std::string("Recast from row 10"));
        w->Undo();
        QVERIFY(Records(main.Table()) == before);
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    // The print dialog offers the comparison, off until chosen; the report prints the
    // window's own texts of it.
    void printedComparison()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        PayMore(w, 30, 2500);
        w->PayOffEarly();
        bool ran = false;
        OnDialog<TfmReport>(
            [&](TfmReport* d) {
                QVERIFY(d->ckComparison->isEnabled());
                QVERIFY(!d->ckComparison->isChecked());
                d->ckComparison->setChecked(true);
                QVERIFY(d->Selection().PrintsComparison());
                Screenshot(d, QStringLiteral("ExtraPayments-print-dialog"));
            },
            &ran);
        w->Print();
        QVERIFY(ran);

        TReportModel model;
        model.TitlePage = model.AmortSched = model.Accumulations = false;
        model.Comparison = true;
        model.ComparisonAvailable = true;
        const TReportRequest request =
            model.Request(main.Table(), {}, "loan.qel", w->BaselineTexts());
        QVERIFY(request.Comparison.has_value());
        QCOMPARE(request.Comparison->Savings, w->BaselinePane->laSavings->text().toStdString());
        TrbMainReport report(request);
        QCOMPARE(report.PageCount(), std::size_t(1));
        const QString file = ScreenshotFile(QStringLiteral("ExtraPayments-report-summary"));
        if (!file.isEmpty())
            report.PageImage(0, 96).save(file);
    }

    // The comparisons list shows the interest each setup saves against the current one, and
    // nothing while the current one waits for its computation.
    void wizardInterestSaved()
    {
        TGuiFixture fx;
        TfmTableSetup w(fx.Prompts);
        w.SetToday(QDate(2024, 6, 3));
        w.resize(900, 520);
        w.show();
        QAbstractItemModelTester tester(w.lvComparisons->model());
        QCOMPARE(w.lvComparisons->model()->columnCount(), kComparisonListColumns);
        QCOMPARE(w.lvComparisons->model()->headerData(kInterestSavedTag, Qt::Horizontal).toString(),
                 QStringLiteral("Interest saved"));
        const auto cell = [&](int row) {
            return w.lvComparisons->model()->index(row, kInterestSavedTag).data().toString();
        };
        w.acAddToCompareList->trigger(); // 10 %: interest 1,616.12
        Type(w.seNominalRate, QStringLiteral("8"));
        w.seNominalRate->clearFocus();
        QTest::mouseClick(w.bbCompute, Qt::LeftButton);
        w.acAddToCompareList->trigger();
        const TMoney eight = w.Model().Interest();
        QCOMPARE(cell(1), QStringLiteral("0.00"));
        QCOMPARE(cell(0), Q(MoneyText(MoneyFromUnits(NumberFromText(w.Model().InterestText())) -
                                      MoneyFromUnits(1616.12L))));
        QVERIFY(cell(0).startsWith(QLatin1Char('-')));
        Type(w.seNominalRate, QStringLiteral("9"));
        w.seNominalRate->clearFocus();
        QCOMPARE(cell(0), QString());
        QTest::mouseClick(w.bbCompute, Qt::LeftButton);
        QVERIFY(w.Model().Interest() > eight);
        QVERIFY(!cell(1).startsWith(QLatin1Char('-')));
        QCOMPARE(cell(1),
                 Q(MoneyText(MoneyFromUnits(NumberFromText(w.Model().InterestText())) -
                             MoneyFromUnits(NumberFromText(w.Comparisons().Rows()[1][11])))));
        w.PageControl->setCurrentIndex(0);
        w.lvComparisons->scrollTo(w.lvComparisons->model()->index(0, kInterestSavedTag));
        Screenshot(&w, QStringLiteral("ExtraPayments-wizard-comparisons"));
    }
};

QTEST_MAIN(ExtraPaymentsTest)
#include "ExtraPaymentsTest.moc"
