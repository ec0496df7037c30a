/*
 * Checks the table properties dialog. Fill sets its model as a table window would and then clears
 * the change flag. The tests drive widgets and read back both the widgets and the model: the
 * compounding rule that follows the loan kind, the semi-monthly day ranges, and the start-date
 * check on OK.
 */
#include "GuiTestSupport.h"
#include "setup/SetupEdits.h"
#include "setup/TableSetupOptionsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

/// Fills the dialog as the table window does, from a monthly custom loan compounding quarterly.
void Fill(TfmTableSetupOptions& dialog, TDate start, TDate first)
{
    // ClearChanged comes last so the dialog starts unchanged; fillKindAndDays checks this before
    // any edit.
    TTableSetupOptionsModel& m = dialog.Model();
    m.SetAmortType(TAmortType::CustomLoan);
    m.SetCompoundFreq(TCompoundFreq::Quarterly);
    m.SetDaysInYr(TDaysInYear::Days365);
    m.SetPV(100000000);
    m.SetStartDate(start);
    m.SetConstantInt(false);
    m.SetMonthEndDay(31);
    m.SetSMDay1(1);
    m.SetSMDay2(16);
    m.SetIntRounding(true);
    m.SetFirstInstalmentDate(first);
    m.ClearChanged();
}

void Choose(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, so it is emitted by hand to run the handlers
    // meant for a user's choice.
    emit combo->activated(index);
}

} // namespace

class TableSetupOptionsTest : public QObject
{
    Q_OBJECT

private slots:
    // Filled from a table the dialog shows its values unchanged; the kind's compounding rule and
    // the semi-monthly day ranges follow the user's choices, each marking a change.
    void fillKindAndDays()
    {
        TGuiFixture fx;
        TfmTableSetupOptions dialog;
        Fill(dialog, EncodeDate(2024, 1, 15), EncodeDate(2024, 2, 15));
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Table Properties"));
        QVERIFY(!dialog.Model().Changed());
        // The 100000000 set in Fill shows as "10,000.00".
        QCOMPARE(dialog.nePresentValue->text(), QStringLiteral("10,000.00"));
        QCOMPARE(dialog.cbCompoundFreq->currentText(), QStringLiteral("Quarterly"));
        // With first day 1, the second day ranges from 14 to 17.
        QCOMPARE(dialog.seSMDay2->minimum(), 14);
        QCOMPARE(dialog.seSMDay2->maximum(), 17);
        QVERIFY(!dialog.seMonthEndDay->isEnabled() && !dialog.gbSemiMonthlyDays->isEnabled());
        Screenshot(&dialog, QStringLiteral("table-properties"));

        Choose(dialog.cbAmortType, QStringLiteral("American Mortgage"));
        QVERIFY(dialog.Model().Changed());
        QVERIFY(dialog.cbCompoundFreq2->isVisible() && !dialog.cbCompoundFreq->isVisible());
        // American Mortgage forces the model's compounding to InstalmentFreq and swaps in the
        // second combo.
        QCOMPARE(dialog.Model().CompoundFreq(), TCompoundFreq::InstalmentFreq);
        QCOMPARE(dialog.cbCompoundFreq2->currentText(), QStringLiteral("Installment frequency"));

        // Space turns on the check box that Fill left off, which enables the month-end day and the
        // semi-monthly days.
        QTest::keyClick(dialog.ckConstantInt, Qt::Key_Space);
        QVERIFY(dialog.seMonthEndDay->isEnabled() && dialog.gbSemiMonthlyDays->isEnabled());
        struct TCase
        {
            int Day1, Min, Max, Proposed;
        };
        // Each case sets the first day and expects the second day's range and proposal; for
        // example, day 10 gives 23 to 26, with 25 proposed.
        for (const TCase c : {TCase{16, 31, 31, 31}, TCase{10, 23, 26, 25}, TCase{1, 14, 17, 16}}) {
            dialog.seSMDay1->setValue(c.Day1);
            QCOMPARE(dialog.seSMDay2->minimum(), c.Min);
            QCOMPARE(dialog.seSMDay2->maximum(), c.Max);
            QCOMPARE(dialog.seSMDay2->value(), c.Proposed);
            QCOMPARE(dialog.Model().SMDay2(), c.Proposed);
        }
        dialog.seMonthEndDay->setValue(30);
        // A month-end day of 30 reads back from the model as offset 2.
        QCOMPARE(dialog.Model().MonthEndOffset(), 2);
    }

    // OK refuses a start after the first installment and keeps the dialog open; the same day
    // is accepted.
    void startDateCheck()
    {
        TGuiFixture fx;
        TfmTableSetupOptions dialog;
        Fill(dialog, EncodeDate(2024, 1, 15), EncodeDate(2024, 2, 15));
        dialog.show();
        // One day after the first installment on 15 February 2024.
        dialog.dpStartDate->setDate(QDate(2024, 2, 16));
        QVERIFY(dialog.Model().Changed());
        // One OK for the refusal message.
        fx.Prompts.Answers = {TAnswer::Ok};
        QTest::mouseClick(dialog.bbOK, Qt::LeftButton);
        QCOMPARE(fx.Prompts.Asked, QStringList{QStringLiteral(
                                       "Start date cannot be later than first installment date!")});
        QVERIFY(dialog.isVisible());
        // A start equal to the first installment date is accepted.
        dialog.dpStartDate->setDate(QDate(2024, 2, 15));
        QTest::mouseClick(dialog.bbOK, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Model().StartDate(), EncodeDate(2024, 2, 15));
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }
};

QTEST_MAIN(TableSetupOptionsTest)
#include "TableSetupOptionsTest.moc"
