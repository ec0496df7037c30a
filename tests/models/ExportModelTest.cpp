/*
 * Checks the export dialog's model with no window: its caption and proposed file names, which rows
 * are preset, when the CSV options and the "Format for:" choice are offered and how they bring
 * back the user's earlier choice, which sections the boxes give, and how an accounting file picks
 * a journal and extension. Each test drives a model built from a table file name through its
 * setters and reads the result back through its getters.
 */
#include "models/ExportModel.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(ExportModel, CaptionAndProposedFileNames)
{
    EXPECT_EQ(TExportModel().Caption(), "Export Table");
    TExportModel model("/home/ann/tables/house.loan.qel");
    EXPECT_EQ(model.Caption(), "Export Table [house.loan.qel]");
    TFileDialogOptions csv = model.SaveDialog();
    EXPECT_EQ(csv.Title, "CSV file");
    // Only the last extension is swapped, so "house.loan.qel" keeps its inner dot and becomes
    // "house.loan.csv".
    EXPECT_EQ(csv.FileName, "/home/ann/tables/house.loan.csv");
    EXPECT_EQ(csv.Filter, "CSV files (*.csv)|*.csv|All files (*.*)|*.*");
    EXPECT_EQ(csv.DefaultExt, "csv");
    model.SetXml(true);
    const TFileDialogOptions xml = model.SaveDialog();
    EXPECT_EQ(xml.Title, "XML file");
    EXPECT_EQ(xml.FileName, "/home/ann/tables/house.loan.xml");
    EXPECT_EQ(xml.Filter, "XML files (*.xml)|*.xml|All files (*.*)|*.*");
    EXPECT_EQ(xml.DefaultExt, "xml");
    // A name without an extension gets one.
    model.SetTableFileName("table1");
    EXPECT_EQ(model.SaveDialog().FileName, "table1.xml");
}

TEST(ExportModel, AllRowsArePresetUnlessTwoOrMoreAreSelected)
{
    // One selected row counts as none: only two or more preset "selected only", up to a count as
    // large as 3,650,001, and AllRows is always its opposite here.
    for (const auto& [selected, selectedOnly] :
         {std::pair{0, false}, {1, false}, {2, true}, {3650001, true}}) {
        TExportModel model("t.qel");
        model.PresetSelection(selected);
        EXPECT_EQ(model.SelectedOnly(), selectedOnly) << selected;
        EXPECT_EQ(model.AllRows(), !selectedOnly) << selected;
    }
}

TEST(ExportModel, CsvOptionsAreOfferedForACsvOfTheScheduleAloneAndKeepTheUsersChoice)
{
    TExportModel model("t.qel");
    EXPECT_TRUE(model.CsvOptionsEnabled());
    EXPECT_FALSE(model.CsvOptionsChecked());
    model.CsvOptionsClicked(true);
    EXPECT_TRUE(model.CsvOptionsChecked());

    // Every other section, XML, or no schedule takes the offer away and clears the box; undoing
    // it brings the user's choice back.
    const std::function<void(TExportModel&, bool)> switches[] = {
        [](TExportModel& m, bool on) { m.SetSummary(on); },
        [](TExportModel& m, bool on) { m.SetXml(on); },
        [](TExportModel& m, bool on) { m.SetInstalments(!on); },
        [](TExportModel& m, bool on) { m.SetNote(0, on); },
        [](TExportModel& m, bool on) { m.SetNote(2, on); },
        [](TExportModel& m, bool on) { m.SetNote(4, on); },
    };
    // All six switches run on the same model, each turned on and then off, so the box clicked on
    // before the loop must come back checked after every round trip.
    for (std::size_t i = 0; i < std::size(switches); ++i) {
        switches[i](model, true);
        EXPECT_FALSE(model.CsvOptionsEnabled()) << i;
        EXPECT_FALSE(model.CsvOptionsChecked()) << i;
        switches[i](model, false);
        EXPECT_TRUE(model.CsvOptionsChecked()) << i;
    }
    // After the user clears the box, turning the summary on and off again must leave it clear:
    // what comes back is the last click, not a stored true.
    model.CsvOptionsClicked(false);
    model.SetSummary(true);
    model.SetSummary(false);
    EXPECT_FALSE(model.CsvOptionsChecked());
    // With no schedule there are no rows to choose between, so the row choice is disabled too.
    model.SetInstalments(false);
    EXPECT_FALSE(model.RowChoiceEnabled());
}

// "Format for:" is a choice of the CSV file; an XML file is always portable, and the choice comes
// back with CSV.
TEST(ExportModel, FormatForIsOfferedForCsvAndPortableByDefault)
{
    TExportModel model("t.qel");
    EXPECT_TRUE(model.FormatChoiceEnabled());
    EXPECT_EQ(model.Format(), TExportFormat::Portable);
    model.SetFormat(TExportFormat::Local);
    EXPECT_EQ(model.Format(), TExportFormat::Local);
    model.SetXml(true);
    EXPECT_FALSE(model.FormatChoiceEnabled());
    EXPECT_EQ(model.Format(), TExportFormat::Portable);
    // While XML is on, Format reports Portable but ChosenFormat still holds Local, and turning XML
    // off shows Local again.
    EXPECT_EQ(model.ChosenFormat(), TExportFormat::Local);
    model.SetXml(false);
    EXPECT_EQ(model.Format(), TExportFormat::Local);
}

TEST(ExportModel, SectionsFollowTheBoxes)
{
    TExportModel model("t.qel");
    model.SetSummary(true);
    model.SetInstalments(false);
    model.SetNote(1, true);
    model.SetNote(3, true);
    // Only the boxes set above differ from a new model's, and note indices 1 and 3 come out as
    // Borrower and PrintableNotes.
    const TExportSections s = model.Sections();
    EXPECT_TRUE(s.Summary);
    EXPECT_FALSE(s.Schedule);
    EXPECT_FALSE(s.Lender);
    EXPECT_TRUE(s.Borrower);
    EXPECT_FALSE(s.PersonalNotes);
    EXPECT_TRUE(s.PrintableNotes);
    EXPECT_FALSE(s.Disclaimer);
}

} // namespace

// The accounting file is chosen only with the accounting layout, and its extension follows it.
TEST(ExportModel, AccountingFileChoosesTheJournalAndItsExtension)
{
    TExportModel model("/home/u/house.qel");
    // Without the CSV options box checked, picking an accounting file gives no journal and the
    // extension stays ".csv".
    model.SetAccountingFile(2);
    EXPECT_EQ(model.Journal(), std::nullopt) << "not without CSV options";
    EXPECT_EQ(model.SaveDialog().FileName, "/home/u/house.csv");
    model.CsvOptionsClicked(true);
    const struct
    {
        std::size_t Index;
        std::optional<TJournalFormat> Journal;
        const char* FileName;
    } cases[] = {{0, std::nullopt, "/home/u/house.csv"},
                 {1, TJournalFormat::Qif, "/home/u/house.qif"},
                 {2, TJournalFormat::Ledger, "/home/u/house.journal"},
                 {3, TJournalFormat::Beancount, "/home/u/house.beancount"}};
    // Index 0 stays a plain CSV, while 1 to 3 choose QIF, Ledger and Beancount, each with its own
    // extension; every call replaces the previous choice.
    for (const auto& c : cases) {
        model.SetAccountingFile(c.Index);
        EXPECT_EQ(model.Journal(), c.Journal) << c.Index;
        EXPECT_EQ(model.SaveDialog().FileName, c.FileName);
    }
    // A summary makes the file a plain CSV again.
    model.SetSummary(true);
    // The summary takes the CSV options away, so the journal is dropped even though an accounting
    // file was chosen.
    EXPECT_EQ(model.Journal(), std::nullopt);
    EXPECT_EQ(model.SaveDialog().DefaultExt, "csv");
}
