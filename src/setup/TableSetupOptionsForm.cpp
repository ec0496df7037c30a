#include "TableSetupOptionsForm.h"

#include "AppPrompter.h"
#include "HelpForm.h"
#include "Utilities.h"
#include "setup/SetupEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

void Help(QWidget* widget, int topic, const QString& text)
{
    widget->setProperty("HelpContext", topic);
    widget->setWhatsThis(text);
}

QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    buddy->setAccessibleName(PlainCaption(text));
    return label;
}

template <std::size_t N> QStringList Names(const std::array<const char*, N>& names)
{
    QStringList list;
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}

QComboBox* List(const char* name, const QStringList& items, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    combo->addItems(items);
    return combo;
}

QSpinBox* Days(const char* name, int minimum, int maximum, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(minimum, maximum);
    // Typed digits are kept while typing and clamped to the range when the field is left.
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    spin->setKeyboardTracking(false);
    return spin;
}

QPushButton* Button(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(PlainCaption(caption));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfmTableSetupOptions::TfmTableSetupOptions(QWidget* parent) : QDialog(parent), FModel(Prompter())
{
    setObjectName(QStringLiteral("fmTableSetupOptions"));
    setWindowTitle(QStringLiteral("Table Properties"));

    cbAmortType = List("cbAmortType", Names(AmortTypeNames), this);
    Help(cbAmortType, 1006, QStringLiteral("The kind of loan."));
    cbCompoundFreq = List("cbCompoundFreq", Names(FreqNames), this);
    cbCompoundFreq->setMaxVisibleItems(9);
    Help(cbCompoundFreq, 1008, QStringLiteral("How often interest is compounded."));
    cbCompoundFreq2 = List("cbCompoundFreq2", {}, this);
    Help(cbCompoundFreq2, 1008, QStringLiteral("The compounding a mortgage allows."));
    cbCompoundFreq2->setAccessibleName(QStringLiteral("Compounding"));
    cbCompoundFreq2->hide();
    cbDaysInYr = List("cbDaysInYr", Names(DaysInYearNames), this);
    Help(cbDaysInYr, 1009, QStringLiteral("The days a year is counted with."));
    nePresentValue = new TNumericEdit(false, this);
    nePresentValue->setObjectName(QStringLiteral("nePresentValue"));
    nePresentValue->setToolTip(QStringLiteral("Initial Amount"));
    Help(nePresentValue, 1010, QStringLiteral("The amount lent (Initial Amount)."));
    dpStartDate = new TDatePicker(this);
    dpStartDate->setObjectName(QStringLiteral("dpStartDate"));
    Help(dpStartDate, 1023, QStringLiteral("The date the loan starts."));
    ckIntRounding = new QCheckBox(QStringLiteral("Interest rounding"), this);
    ckIntRounding->setObjectName(QStringLiteral("ckIntRounding"));
    ckIntRounding->setAccessibleName(QStringLiteral("Interest rounding"));
    Help(ckIntRounding, 1028, QStringLiteral("The interest of each installment is rounded."));
    ckConstantInt = new QCheckBox(QStringLiteral("Constant interest factor"), this);
    ckConstantInt->setObjectName(QStringLiteral("ckConstantInt"));
    ckConstantInt->setAccessibleName(QStringLiteral("Constant interest factor"));
    Help(ckConstantInt, 1027,
         QStringLiteral("Every installment period has the same interest factor."));
    seMonthEndDay = Days("seMonthEndDay", 28, 31, this);
    Help(seMonthEndDay, 2101, QStringLiteral("The day month-end installments fall on."));
    gbSemiMonthlyDays = new QGroupBox(QStringLiteral("Semi-monthly installment days"), this);
    seSMDay1 = Days("seSMDay1", 1, 16, gbSemiMonthlyDays);
    Help(seSMDay1, 2102, QStringLiteral("The first installment day of each month."));
    seSMDay2 = Days("seSMDay2", 14, 17, gbSemiMonthlyDays);
    Help(seSMDay2, 2102,
         QStringLiteral("The second installment day: 13 to 16 days after Day 1, or the 31st "
                        "(the month's last day) after the 16th."));

    auto* form = new QFormLayout;
    form->addRow(Caption(QStringLiteral("&Kind of amortization"), cbAmortType, this), cbAmortType);
    auto* compounding = new QHBoxLayout;
    compounding->addWidget(cbCompoundFreq);
    compounding->addWidget(cbCompoundFreq2);
    laCompoundFreq = Caption(QStringLiteral("Compounding"), cbCompoundFreq, this);
    form->addRow(laCompoundFreq, compounding);
    form->addRow(Caption(QStringLiteral("Days in a year"), cbDaysInYr, this), cbDaysInYr);
    form->addRow(Caption(QStringLiteral("&Present Value"), nePresentValue, this), nePresentValue);
    form->addRow(Caption(QStringLiteral("Start date"), dpStartDate, this), dpStartDate);
    form->addRow(QString(), ckIntRounding);
    form->addRow(QString(), ckConstantInt);
    laMonthEndDay = Caption(QStringLiteral("Default month-end day"), seMonthEndDay, this);
    form->addRow(laMonthEndDay, seMonthEndDay);
    auto* days = new QFormLayout(gbSemiMonthlyDays);
    days->addRow(Caption(QStringLiteral("Day 1"), seSMDay1, gbSemiMonthlyDays), seSMDay1);
    days->addRow(Caption(QStringLiteral("Day 2"), seSMDay2, gbSemiMonthlyDays), seSMDay2);

    bbOK = Button("bbOK", QStringLiteral("&OK"), this);
    Help(bbOK, 1036, QStringLiteral("Applies the properties to the table."));
    bbOK->setDefault(true);
    bbCancel = Button("bbCancel", QStringLiteral("Ca&ncel"), this);
    Help(bbCancel, 1032, QStringLiteral("Closes without changing the table (Esc)."));
    bbHelp = Button("bbHelp", QStringLiteral("&Help"), this);
    Help(bbHelp, 1000, QStringLiteral("Opens the help on the table properties."));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbHelp);
    buttons->addStretch();
    buttons->addWidget(bbOK);
    buttons->addWidget(bbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(gbSemiMonthlyDays);
    layout->addLayout(buttons);

    connect(cbAmortType, &QComboBox::activated, this, [this](int index) {
        Change([&] { FModel.SetAmortType(static_cast<TAmortType>(index)); });
    });
    connect(cbCompoundFreq, &QComboBox::activated, this, [this](int index) {
        Change([&] { FModel.SetCompoundFreq(static_cast<TCompoundFreq>(index)); });
    });
    connect(cbCompoundFreq2, &QComboBox::activated, this,
            [this](int index) { Change([&] { FModel.ChangeMortgageCompounding(index); }); });
    connect(cbDaysInYr, &QComboBox::activated, this, [this](int index) {
        Change([&] { FModel.SetDaysInYr(static_cast<TDaysInYear>(index)); });
    });
    connect(nePresentValue, &QLineEdit::textEdited, this,
            [this] { Change([&] { FModel.SetPV(RoundMoney(nePresentValue->Value() * 10000)); }); });
    connect(nePresentValue, &QLineEdit::editingFinished, this, [this] { UpdateControls(); });
    connect(dpStartDate, &QDateEdit::dateChanged, this,
            [this] { Change([&] { FModel.SetStartDate(dpStartDate->Date()); }); });
    connect(ckIntRounding, &QCheckBox::clicked, this,
            [this](bool on) { Change([&] { FModel.SetIntRounding(on); }); });
    connect(ckConstantInt, &QCheckBox::clicked, this,
            [this](bool on) { Change([&] { FModel.SetConstantInt(on); }); });
    connect(seMonthEndDay, &QSpinBox::valueChanged, this,
            [this](int day) { Change([&] { FModel.SetMonthEndDay(day); }); });
    connect(seSMDay1, &QSpinBox::valueChanged, this,
            [this](int day) { Change([&] { FModel.SetSMDay1(day); }); });
    connect(seSMDay2, &QSpinBox::valueChanged, this,
            [this](int day) { Change([&] { FModel.SetSMDay2(day); }); });
    connect(bbOK, &QPushButton::clicked, this, [this] { bbOKClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbHelp, &QPushButton::clicked, this, [this] {
        auto* help = new THelpForm(this);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowPage(QStringLiteral("setupwizard.html#properties"));
    });
}

TfmTableSetupOptions::~TfmTableSetupOptions()
{
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

template <typename F> void TfmTableSetupOptions::Change(F&& change)
{
    if (FUpdating)
        return;
    Guarded(this, [&] { change(); });
    UpdateControls();
}

void TfmTableSetupOptions::showEvent(QShowEvent* event)
{
    UpdateControls();
    QDialog::showEvent(event);
}

void TfmTableSetupOptions::UpdateControls()
{
    FUpdating = true;
    cbAmortType->setCurrentIndex(int(FModel.AmortType()));
    cbCompoundFreq->setCurrentIndex(int(FModel.CompoundFreq()));
    cbCompoundFreq2->clear();
    for (const TCompoundFreq freq : FModel.MortgageCompoundingItems())
        cbCompoundFreq2->addItem(QString::fromLatin1(CompoundFreqName(freq)));
    cbCompoundFreq2->setCurrentIndex(FModel.MortgageCompoundingIndex());
    const bool mortgage = FModel.MortgageCompounding();
    cbCompoundFreq->setVisible(!mortgage);
    cbCompoundFreq2->setVisible(mortgage);
    laCompoundFreq->setBuddy(mortgage ? cbCompoundFreq2 : cbCompoundFreq);
    cbDaysInYr->setCurrentIndex(int(FModel.DaysInYr()));
    if (!nePresentValue->hasFocus())
        nePresentValue->setText(QString::fromStdString(MoneyText(FModel.PV())));
    if (dpStartDate->Date() != FModel.StartDate())
        dpStartDate->SetDate(FModel.StartDate());
    ckIntRounding->setChecked(FModel.IntRounding());
    ckConstantInt->setChecked(FModel.ConstantInt());
    const bool days = FModel.ConstantIntDaysEnabled();
    laMonthEndDay->setEnabled(days);
    seMonthEndDay->setEnabled(days);
    gbSemiMonthlyDays->setEnabled(days);
    seMonthEndDay->setValue(FModel.MonthEndDay());
    seSMDay1->setValue(FModel.SMDay1());
    seSMDay2->setRange(FModel.SMDay2Min(), FModel.SMDay2Max());
    seSMDay2->setValue(FModel.SMDay2());
    FUpdating = false;
}

void TfmTableSetupOptions::bbOKClick()
{
    bool ok = false;
    Guarded(this, [&] { ok = FModel.CheckOK(); });
    if (ok) {
        accept();
        return;
    }
    dpStartDate->setFocus();
}
