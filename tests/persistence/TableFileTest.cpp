/*
 * Tests the table file reader and writer against byte images built field by field. SmallDocument
 * builds a two-row document in memory; SmallHeader and SmallBody spell out the bytes it must
 * write, and golden files in the test data directory hold the same bytes. The tests check exact
 * writing and scrambling, password and extended-float encoding, round trips, and that damaged or
 * truncated files are refused with a reason. They also cover lenient reads, conversion of the old
 * format, and refusals and warnings at save time. SmallDocument, SmallHeader and SmallBody must
 * change together, or the byte comparisons fail.
 */
#include "TableFileSupport.h"
#include "persistence/Cp1252.h"

#include <cstdlib>
#include <vector>

namespace {

// The golden files are read from and written to this directory, given by the TALLYRATE_TEST_DATA
// macro.
const std::string kData = TALLYRATE_TEST_DATA;

// ---------------------------------------------------------------------------------------------
// A two-row table small enough to list by hand.

TQelDocument SmallDocument(const std::string& password = "")
{
    // Each value set here is expected byte for byte by SmallHeader and SmallBody, so changing a
    // field means changing those builders and rewriting the golden files.
    TQelDocument doc;
    TTableSettings s;
    // "é" is the single Windows-1252 byte 0xE9, so the title is stored with length 4, not its 5
    // UTF-8 bytes.
    s.ShortDesc = "Café";
    s.AmortType = TAmortType::CarLoan;
    s.CompoundFreq = TCompoundFreq::Monthly;
    s.DaysInYr = TDaysInYear::Days365;
    s.ConstantInt = false;
    s.IntRounding = true;
    s.SemiMonthDay1 = 1;
    s.SemiMonthDay2 = 16;
    // The month-end day is 28 plus this offset: 3 gives the 31st here, and the round-trip test
    // expects 1 to give 29.
    s.MonthEndOffset = 3;
    s.InstalFreq = TInstalFreq::Monthly;
    doc.Table.SetSettings(s);
    TInstalmentRec start;
    start.Date = Ymd(2021, 1, 1);
    start.Balance = MoneyFromUnits(1000);
    start.NominalRate = 12;
    // The start row carries only a date, a balance and a rate; all its other fields stay zero, as
    // row 0 of SmallBody shows.
    doc.Table.AppendRecord(start);
    TInstalmentRec first;
    first.Date = Ymd(2021, 2, 1);
    first.Days = 31;
    // Money is stored as a 64-bit count of ten-thousandths: 10.20 is written as 102000 and 1000 as
    // 10000000.
    first.Interest = MoneyFromUnits(10.20L);
    first.Amount = MoneyFromUnits(510);
    first.IntToDate = MoneyFromUnits(10.20L);
    first.PrincToDate = MoneyFromUnits(499.80L);
    first.Balance = MoneyFromUnits(500.20L);
    first.NominalRate = 12;
    // Chosen because 0.25 is exact in the 10-byte extended format, so kQuarter spells it out
    // without rounding.
    first.IntFactor = 0.25L;
    doc.Table.AppendRecord(first);
    // Each of the 8 characters is one Windows-1252 byte, which gives the note length 8 in the
    // body.
    doc.Table.SetNote(1, "Zürich €");
    doc.Table.AppendIntRate(TInterestRate{Ymd(2021, 1, 1), 12});
    doc.Table.SetPassword(password);
    // Texts is indexed by the TNoteText value; the other three texts stay empty and are written
    // with length 0.
    doc.Texts[static_cast<int>(TNoteText::Lender)] = "L";
    doc.Texts[static_cast<int>(TNoteText::Disclaimer)] = "ß";
    doc.CumulSettings.StartMonth = 3;
    // Start month 3 is written as the byte 3, which SmallBody calls April, so months count from 0.
    doc.CumulSettings.Breaks = {true, false, true, true, false};
    return doc;
}

// The header of SmallDocument, 90 bytes.
std::string SmallHeader()
{
    // One length byte plus 4 title bytes plus 76 zeros make 81 bytes, and nine one-byte settings
    // bring the header to 90.
    return TBytes()
        .Short("Caf\xE9") // 0: title length 4, "Café" in Windows-1252
        .Zeros(76)        // 5..80: pad after the title
        .U8(3)            // 81: AmortType Car Loan
        .U8(4)            // 82: CompoundFreq Monthly
        .U8(2)            // 83: DaysInYr 365
        .U8(0)            // 84: ConstantInt off
        .U8(1)            // 85: IntRounding on
        .U8(1)            // 86: SemiMonthDay1
        .U8(16)           // 87: SemiMonthDay2
        .U8(3)            // 88: MonthEndOffset (month end on the 31st)
        .U8(4)            // 89: InstalFreq Monthly
        .Str();
}

// Mantissa byte 0xC0 is the explicit integer bit plus one half, giving 1.5; exponent 0x4002 is
// 16386, which less the bias 16383 is 3.
const std::string kTwelve = "00 00 00 00 00 00 00 C0 02 40";  // 12.0 as x87: 1.5 * 2^3
// Mantissa 0x80 is the integer bit alone, giving 1.0; exponent 0x3FFD is 16381, which less 16383
// is -2.
const std::string kQuarter = "00 00 00 00 00 00 00 80 FD 3F"; // 0.25 as x87: 1.0 * 2^-2

// Rows, rates, texts, layouts and accumulation settings of SmallDocument, after the header.
// Scrambled items (notes and texts) are passed in as they appear in the file.
std::string SmallBody(const std::string& note, const std::string& lender,
                      const std::string& disclaimer)
{
    // The annotated fields of a row span 88 bytes. Each row is followed by a 2-byte note length
    // and that many note bytes, with no bytes at all for an empty note.
    TBytes b;
    b.I32(2); // row count
    // Row 0: the loan start.
    b.Hex("00 00 00 00 A0 94 E5 40") // 0: Date 44197 (2021-01-01)
        .I32(0)                      // 8: Days
        .Zeros(4)                    // 12: pad
        .I64(0)                      // 16: Interest
        .I64(0)                      // 24: Amount
        .I64(0)                      // 32: IntToDate
        .I64(0)                      // 40: PrincToDate
        .I64(10000000)               // 48: Balance 1,000.00
        .Hex(kTwelve)                // 56: NominalRate 12 %
        .Zeros(6)                    // 66: pad
        .Zeros(10)                   // 72: IntFactor 0
        .Zeros(6)                    // 82: pad
        .U16(0);                     // no note
    // Row 1: the first instalment.
    b.Hex("00 00 00 00 80 98 E5 40") // Date 44228 (2021-02-01)
        .I32(31)                     // Days
        .Zeros(4)                    // pad
        .I64(102000)                 // Interest 10.20
        .I64(5100000)                // Amount 510.00
        .I64(102000)                 // IntToDate 10.20
        .I64(4998000)                // PrincToDate 499.80
        .I64(5002000)                // Balance 500.20
        .Hex(kTwelve)                // NominalRate 12 %
        .Zeros(6)                    // pad
        .Hex(kQuarter)               // IntFactor 0.25
        .Zeros(6)                    // pad
        .U16(8)                      // note length
        .Raw(note);                  // "Zürich €"
    // A rate record is an 8-byte date, a 10-byte rate and 6 pad bytes, 24 bytes in all.
    b.I32(1);                        // rate count
    b.Hex("00 00 00 00 A0 94 E5 40") // Date 2021-01-01
        .Hex(kTwelve)                // NominalRate 12 %
        .Zeros(6);                   // pad
    // Each of the five texts is a 32-bit length followed by its bytes, in TNoteText order; in a
    // protected file only the bytes are scrambled, never the lengths.
    b.I32(1).Raw(lender);            // Lender "L"
    b.I32(0).I32(0).I32(0);          // Borrower, Personal notes, Printable notes: empty
    b.I32(1).Raw(disclaimer);        // Disclaimer "ß"
    // Schedule list: tag, caption, width, alignment (0 left, 1 right, 2 centre).
    b.I32(0).Short("NBR").I32(35).U8(0);
    b.I32(1).Short("Date").I32(70).U8(2);
    b.I32(2).Short("Days").I32(38).U8(2);
    b.I32(3).Short("Interest").I32(55).U8(1);
    b.I32(4).Short("Principal").I32(55).U8(1);
    b.I32(5).Short("Total").I32(55).U8(1);
    b.I32(6).Short("Int. to Date").I32(80).U8(1);
    b.I32(7).Short("Princ. to Date").I32(80).U8(1);
    b.I32(8).Short("Total to Date").I32(80).U8(1);
    b.I32(9).Short("Balance").I32(80).U8(1);
    b.I32(10).Short("Nominal Rate").I32(76).U8(2);
    b.I32(11).Short("Interest Factor").I32(120).U8(0);
    // Only the schedule list carries window dimensions, and they follow its last column.
    b.I32(341).I32(530); // the schedule's window: height, width
    // Accumulations list.
    b.I32(0).Short("Period").I32(72).U8(0);
    b.I32(1).Short("Start Date").I32(70).U8(2);
    b.I32(2).Short("End Date").I32(70).U8(2);
    b.I32(3).Short("Interest").I32(70).U8(1);
    b.I32(4).Short("Principal").I32(70).U8(1);
    b.I32(5).Short("Total").I32(70).U8(1);
    // Interest rates list.
    b.I32(0).Short("Date").I32(70).U8(0);
    b.I32(1).Short("Nominal Rate").I32(76).U8(2);
    b.I32(2).Short("Effective Rate").I32(120).U8(0);
    // Accumulation settings: start month April, then Month, Quarter, Half-year, Year, Final.
    b.U8(3).U8(1).U8(0).U8(1).U8(1).U8(0);
    return b.Str();
}

// The string is taken by value, so the caller's bytes stay plain. The key restarts at index 0 on
// each call, so a scrambled item depends only on its own bytes and not on where it lies in the
// file.
std::string Scrambled(std::string bytes)
{
    ScrambleBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    return bytes;
}

// "Zürich €" in Windows-1252: ü is 0xFC and € is 0x80, 8 bytes for 8 characters.
const std::string kNote = "Z\xFCrich \x80";

/// The golden file is compared byte for byte; TALLYRATE_UPDATE_GOLDEN=1 rewrites it.
void ExpectGolden(const std::string& name, const std::string& bytes)
{
    // Only the presence of the variable is checked, so even an empty value rewrites the file; the
    // comparison that follows then passes trivially.
    const std::string path = kData + "/" + name;
    if (std::getenv("TALLYRATE_UPDATE_GOLDEN") != nullptr)
        WriteWholeFile(path, bytes);
    EXPECT_EQ(ReadWholeFile(path), bytes) << path;
}

// One entry per row, including empty notes, so a row whose note is lost or moved changes the
// vector.
std::vector<std::string> Notes(const TQelTable& table)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < table.Count(); ++i)
        out.push_back(table.GetNote(i));
    return out;
}

/// Every field of two documents, compared one by one.
void ExpectSameDocument(const TQelDocument& a, const TQelDocument& b)
{
    // Derived values such as the days in the year, the month-end day and the compounding periods
    // are compared as well, so a setting that reads back equal but behaves differently is still
    // caught.
    EXPECT_EQ(a.Table.Settings(), b.Table.Settings());
    EXPECT_EQ(a.Table.DaysInYear(), b.Table.DaysInYear());
    EXPECT_EQ(a.Table.MonthEndDay(), b.Table.MonthEndDay());
    EXPECT_EQ(a.Table.CompoundPeriods(), b.Table.CompoundPeriods());
    EXPECT_EQ(a.Table.GetPassword(), b.Table.GetPassword());
    EXPECT_EQ(a.Table.HasPassword(), b.Table.HasPassword());
    EXPECT_EQ(Records(a.Table), Records(b.Table));
    EXPECT_EQ(Notes(a.Table), Notes(b.Table));
    EXPECT_EQ(RateRecords(a.Table), RateRecords(b.Table));
    EXPECT_EQ(a.Texts, b.Texts);
    EXPECT_EQ(a.Layouts, b.Layouts);
    EXPECT_EQ(a.CumulSettings, b.CumulSettings);
}

// ---------------------------------------------------------------------------------------------

TEST(TableFile, KeyTableIsFixedAndNonZero)
{
    // Every protected file ever written depends on these bytes.
    const std::array<std::uint8_t, 32> expected = {0x8D, 0x08, 0x12, 0xF3, 0x88, 0x05, 0xEA, 0x1F,
                                                   0x36, 0xE3, 0xFE, 0x9A, 0x0D, 0xCF, 0xC9, 0xEB,
                                                   0x2D, 0xF6, 0x27, 0x43, 0x2B, 0xDD, 0x56, 0x2C,
                                                   0xC3, 0xF7, 0xF2, 0x3C, 0xBD, 0xC1, 0x8E, 0x4E};
    // A zero key byte would leave its file byte unchanged, since scrambling adds the key.
    EXPECT_EQ(kScrambleKey, expected);
    for (const auto k : kScrambleKey)
        EXPECT_NE(k, 0);
}

TEST(TableFile, ScramblingAddsTheKeyFromItsFirstByteOn)
{
    // Forty bytes make the key wrap: byte 33 uses kScrambleKey[1], and its 0xFF makes the sum
    // overflow, so both sides are reduced mod 256 through uint8_t.
    std::string bytes(40, '\0');
    bytes[33] = '\xFF';
    std::string s = Scrambled(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(
            static_cast<std::uint8_t>(s[i]),
            static_cast<std::uint8_t>(static_cast<std::uint8_t>(bytes[i]) + kScrambleKey[i % 32]))
            << "byte " << i;
    // Unscrambling subtracts the same key from index 0 on, so it must restore the plain bytes
    // exactly.
    UnscrambleBytes(reinterpret_cast<unsigned char*>(s.data()), s.size());
    EXPECT_EQ(s, bytes);
}

TEST(TableFile, PasswordsEncodeFourBytesACharacter)
{
    // "A" = 65: 65 div 3 = 21, 44 left; 44 div 5 = 8, 36 left; 36 div 7 = 5, 31 left.
    const TEncodedPassword a = EncodePassword("A");
    // The four parts add back to the code: 21 + 8 + 5 + 31 = 65.
    EXPECT_EQ(a[0], static_cast<std::uint8_t>(kScrambleKey[0] + 21));
    EXPECT_EQ(a[1], static_cast<std::uint8_t>(kScrambleKey[1] + 8));
    EXPECT_EQ(a[2], static_cast<std::uint8_t>(kScrambleKey[2] + 5));
    EXPECT_EQ(a[3], static_cast<std::uint8_t>(kScrambleKey[3] + 31));
    // 32 bytes hold 8 characters of 4 bytes each, so a one-character password is followed by 28
    // bytes of padding.
    for (std::size_t i = 4; i < 32; ++i) // the padding: code 0 is the key alone
        EXPECT_EQ(a[i], kScrambleKey[i]) << "byte " << i;

    // The block holds at most 8 characters, so a longer password keeps only its first 8;
    // Windows-1252 codes up to 255 must survive as well.
    const struct
    {
        std::string Password, Decoded;
    } cases[] = {
        {"", ""},
        {"secret", "secret"},
        {"Ab3$xY9!", "Ab3$xY9!"},          // eight characters exactly
        {"ÿéü€Œ™ß", "ÿéü€Œ™ß"},            // codes above 127, including 255
        {"longer than eight", "longer t"}, // the first eight characters
        {"€€€€€€€€€€", "€€€€€€€€"},        // counted as characters, not UTF-8 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodePassword(EncodePassword(c.Password)), c.Decoded) << c.Password;
}

// Only characters that Windows-1252 can hold are accepted. A NUL is refused because its code 0
// would encode exactly like the padding.
TEST(TableFile, OnlyWesternPasswordsCanBeStored)
{
    EXPECT_TRUE(IsStorablePassword("Crème €"));
    EXPECT_FALSE(IsStorablePassword("пароль"));
    EXPECT_FALSE(IsStorablePassword(std::string("a\0b", 3)));
    EXPECT_STREQ(kPasswordCharsetMessage,
                 "The password may only hold characters of the Western (Windows-1252) "
                 "character set");
}

TEST(TableFile, ExtendedValuesAreTenBytesAndRefuseWhatNoComputationGives)
{
    // The buffer is filled with 0xAA first, so any write past the 10th byte shows up in out[10].
    unsigned char out[16];
    std::memset(out, 0xAA, sizeof out);
    EncodeExtended(12.0L, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 10), TBytes().Hex(kTwelve).Str());
    EXPECT_EQ(out[10], 0xAA); // nothing written past the 10 bytes

    // The last two bytes are the sign and the 15-bit exponent, and byte 7 holds the explicit
    // integer bit. Exponent 0x7FFF (infinity, NaN) is refused, and so is any mismatch between a
    // non-zero exponent and the integer bit.
    const struct
    {
        const char* Hex;
        bool Valid;
        const char* What;
    } cases[] = {
        {"00 00 00 00 00 00 00 00 00 00", true, "zero"},
        {"00 00 00 00 00 00 00 00 00 80", true, "negative zero"},
        {"01 00 00 00 00 00 00 00 00 00", true, "smallest denormal"},
        {"00 00 00 00 00 00 00 C0 02 C0", true, "-12"},
        {"FF FF FF FF FF FF FF FF FE 7F", true, "largest finite"},
        {"00 00 00 00 00 00 00 80 FF 7F", false, "infinity"},
        {"00 00 00 00 00 00 00 C0 FF FF", false, "NaN"},
        {"00 00 00 00 00 00 00 40 02 40", false, "unnormal: exponent without integer bit"},
        {"00 00 00 00 00 00 00 80 00 00", false, "pseudo-denormal: integer bit, no exponent"},
    };
    for (const auto& c : cases) {
        long double v = -1;
        // The temporary TBytes lives until the end of the full expression, so the data pointer
        // stays valid for the call.
        EXPECT_EQ(DecodeExtended(
                      reinterpret_cast<const unsigned char*>(TBytes().Hex(c.Hex).Str().data()), v),
                  c.Valid)
            << c.What;
    }
    long double v = 0;
    ASSERT_TRUE(DecodeExtended(
        reinterpret_cast<const unsigned char*>(TBytes().Hex(kQuarter).Str().data()), v));
    EXPECT_EQ(v, 0.25L);
}

TEST(TableFile, WritesTheLayoutByteForByte)
{
    // The version 491 is written little-endian in two bytes, then a one-byte password flag. With
    // the flag 0 no password block follows, so the header starts at offset 3.
    const std::string expected = TBytes()
                                     .U16(491) // version
                                     .U8(0)    // no password
                                     .Raw(SmallHeader())
                                     .Raw(SmallBody(kNote, "L", "\xDF"))
                                     .Str();
    const std::string bytes = TableFileBytes(SmallDocument());
    EXPECT_EQ(bytes, expected);
    ExpectGolden("small491.qel", bytes);
}

TEST(TableFile, AProtectedFileScramblesHeaderNotesAndTextsOnly)
{
    // With a password, the flag is followed by the 32-byte encoded password. The header, the note
    // bytes and the text bytes are each scrambled as separate items, while the counts, lengths,
    // rows, rates and layouts stay plain.
    const std::string expected =
        TBytes()
            .U16(491)
            .U8(1) // password set
            .Raw(std::string(reinterpret_cast<const char*>(EncodePassword("Sésame").data()),
                             32))
            .Raw(Scrambled(SmallHeader())) // pad bytes included
            .Raw(SmallBody(Scrambled(kNote), Scrambled("L"), Scrambled("\xDF")))
            .Str();
    const TQelDocument doc = SmallDocument("Sésame");
    const std::string bytes = TableFileBytes(doc);
    EXPECT_EQ(bytes, expected);
    ExpectGolden("small491pw.qel", bytes);
    // Scrambling worked on copies: the document still holds its plain texts.
    EXPECT_EQ(doc.Table.GetNote(1), "Zürich €");
    EXPECT_EQ(doc.Text(TNoteText::Disclaimer), "ß");
}

TEST(TableFile, EveryFieldSurvivesARoundTrip)
{
    FormatSettingsGuard guard;
    // The passwords are empty, exactly eight characters with one above 127, and a single
    // character.
    for (const std::string password : {"", "Œuvre 8!", "p"}) {
        SCOPED_TRACE("password \"" + password + "\"");
        TQelDocument doc;
        doc.Table.BuildFromSetup(DefaultLoanSetup());
        doc.Table.SetNote(0, "start ‰ «»");
        // kMaxNoteBytes - 2 ASCII bytes plus € and é, one byte each in Windows-1252, make a note
        // of exactly kMaxNoteBytes, the longest that saves.
        doc.Table.SetNote(5, std::string(kMaxNoteBytes - 2, 'n') + "€é");
        doc.Table.SetNote(36, "last\r\nline two");
        doc.Table.SetPassword(password);
        // Texts have 32-bit lengths, so 70000 characters must survive, unlike a note.
        doc.Texts = {"Bank “Ñ”", "", "personal\r\n", std::string(70000, 'p'), "no warranty ±"};
        TListLayout& schedule = doc.Layouts[0];
        // Swapping puts tag 9 first; the columns keep the order they are written in, and their
        // tags say which column each one is.
        std::swap(schedule.Columns[0], schedule.Columns[9]); // Balance first
        schedule.Columns[0].Caption = "Solde €";
        schedule.Columns[0].Width = 0;
        // A zero width and a negative form width are stored as they are, not corrected.
        schedule.FormHeight = 612;
        schedule.FormWidth = -1;
        doc.Layouts[1].Columns[2].Alignment = TColumnAlignment::Right;
        doc.Layouts[2].Columns[1].Caption = "";
        // 11 is the last start month the reader accepts; 12 is refused.
        doc.CumulSettings = {11, {false, true, false, false, true}};

        // The name passed to the reader becomes the table's file name unchanged.
        const TQelDocument back = ReadOk(TableFileBytes(doc), "/home/u/loan.qel");
        ExpectSameDocument(back, doc);
        EXPECT_EQ(back.Table.FileName(), "/home/u/loan.qel");
        EXPECT_EQ(back.Table.Version(), 491);
        EXPECT_FALSE(back.Table.IsNew());
        EXPECT_TRUE(back.HasWindowData);
    }
}

TEST(TableFile, FilesReadAndSavedKeepTheirBytes)
{
    // A file read and written again must give back exactly the bytes it was read from, protected
    // or not.
    for (const char* name : {"small491.qel", "small491pw.qel"}) {
        const std::string bytes = ReadWholeFile(kData + "/" + name);
        EXPECT_EQ(TableFileBytes(ReadOk(bytes)), bytes) << name;
    }
    // Every Windows-1252 byte in a note and a text, the five undefined ones included.
    std::string all;
    // Byte 0 is left out; every other code goes into the note and into the text.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    TQelDocument doc = SmallDocument("pw");
    doc.Table.SetNote(1, Cp1252ToUtf8(all));
    doc.Texts[3] = Cp1252ToUtf8(all);
    const std::string bytes = TableFileBytes(doc);
    // No warning means every one of the 255 codes maps to UTF-8 and back, including the undefined
    // ones.
    EXPECT_TRUE(SaveWarnings(doc).empty());
    EXPECT_EQ(TableFileBytes(ReadOk(bytes)), bytes);
    // Because scrambling restarts the key at each item, the scrambled note or text shows up in the
    // file as exactly this byte run.
    EXPECT_NE(bytes.find(Scrambled(all)), std::string::npos);
}

TEST(TableFile, AStoredTableIsShownAsStored)
{
    // Stale rows and figures that do not add up are kept: reading never recalculates.
    TQelDocument doc = SmallDocument();
    // A copy of row 1 with a negative day count, a negative balance and an earlier date is
    // appended as row 2; the reader must keep it as it is.
    TInstalmentRec odd = doc.Table.Rows()[1].ToRecord();
    odd.Days = -1;
    odd.Balance = MoneyFromUnits(-5);
    odd.Date = Ymd(2020, 1, 1);
    doc.Table.AppendRecord(odd);
    // The lambda is called at once, so it changes three settings on a copy of the current ones.
    doc.Table.SetSettings([&] {
        TTableSettings s = doc.Table.Settings();
        s.CompoundFreq = TCompoundFreq::InstalmentFreq;
        s.MonthEndOffset = 1;
        s.DaysInYr = TDaysInYear::Days364;
        return s;
    }());
    const TQelDocument back = ReadOk(TableFileBytes(doc));
    EXPECT_EQ(Records(back.Table), Records(doc.Table));
    // An offset of 1 gives 28 + 1 = 29.
    EXPECT_EQ(back.Table.MonthEndDay(), 29);
    EXPECT_EQ(back.Table.DaysInYear(), 364);
}

TEST(TableFile, ReadsVersion490WithoutNotesAndSavesItAs491)
{
    // A version 490 file has no notes, so the note is emptied first; otherwise it would be lost
    // and the documents would differ.
    TQelDocument doc = SmallDocument();
    doc.Table.SetNote(1, "");
    std::string bytes = TableFileBytes(doc);
    // Make it a version 490 file: no note lengths after the rows.
    bytes[0] = static_cast<char>(490 & 0xFF);
    bytes[1] = static_cast<char>(490 >> 8);
    // This is the offset of row 0: 2 version bytes, 1 flag byte, the header and the 4-byte row
    // count.
    const std::size_t rows = 2 + 1 + kHeaderSize + 4;
    // Row 1's empty note length is cut first, because cutting row 0's length first would shift row
    // 1's position back by two.
    bytes.erase(rows + 2 * kRowRecordSize + 2, 2);
    bytes.erase(rows + kRowRecordSize, 2);
    ExpectGolden("small490.qel", bytes);

    const TQelDocument back = ReadOk(bytes);
    EXPECT_EQ(back.Table.Version(), 490);
    ExpectSameDocument(back, doc);
    // Saving writes version 491, an empty note for every row; the table keeps its version.
    EXPECT_EQ(TableFileBytes(back), TableFileBytes(doc));
    EXPECT_EQ(back.Table.Version(), 490);
}

TEST(TableFile, AProtectedTableAsksBeforeReadingTheRest)
{
    const std::string bytes = TableFileBytes(SmallDocument("Sésame"));
    std::vector<std::pair<std::string, std::string>> asked;
    // The prompt receives the decoded password and the full path. Returning false makes the read
    // yield no document rather than throw.
    const auto declined = ReadTableBytes(bytes.data(), bytes.size(), "/x/y.qel",
                                         [&](const std::string& pw, const std::string& name) {
                                             asked.emplace_back(pw, name);
                                             return false;
                                         });
    EXPECT_FALSE(declined.has_value());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "Sésame");
    EXPECT_EQ(asked[0].second, "/x/y.qel");

    // The rest is not read before the answer: a protected file cut after its password block
    // is declined, not reported as damaged.
    const std::string cut = bytes.substr(0, 2 + 1 + 32);
    EXPECT_FALSE(
        ReadTableBytes(cut.data(), cut.size(), "y.qel", [](const std::string&, const std::string&) {
            return false;
        }).has_value());

    // Without a prompt a protected table cannot be opened; an unprotected one never asks.
    EXPECT_FALSE(ReadTableBytes(bytes.data(), bytes.size(), "y.qel", nullptr).has_value());
    const std::string plain = TableFileBytes(SmallDocument());
    EXPECT_TRUE(ReadTableBytes(plain.data(), plain.size(), "y.qel", nullptr).has_value());

    const TQelDocument doc = ReadOk(bytes);
    EXPECT_EQ(doc.Table.GetPassword(), "Sésame");
    EXPECT_EQ(doc.Table.GetNote(1), "Zürich €");
    EXPECT_EQ(doc.Text(TNoteText::Lender), "L");
    EXPECT_EQ(doc.Table.ShortDesc(), "Café");
}

// ---------------------------------------------------------------------------------------------
// Damaged files

void ExpectDamaged(const std::string& bytes, const std::string& reason, const std::string& what)
{
    // Only ETableFileError is caught; any other exception escapes and fails the test. A read that
    // returns normally is recorded as a failure.
    try {
        (void)ReadTableBytes(bytes.data(), bytes.size(), "/tmp/bad.qel", AcceptPassword);
        ADD_FAILURE() << what << ": read without error";
    } catch (const ETableFileError& e) {
        const std::string text = e.what();
        // The message names the file by its last path component, bad.qel, not by the full path it
        // was given.
        const std::string head = "bad.qel is not a Tallyrate table file or is damaged. ";
        EXPECT_EQ(text.substr(0, head.size()), head) << what;
        EXPECT_NE(text.find(reason), std::string::npos) << what << ": " << text;
    }
}

TEST(TableFile, EveryTruncationIsRefused)
{
    for (const std::string password : {"", "pw"}) {
        const std::string bytes = TableFileBytes(SmallDocument(password));
        // Every prefix shorter than the whole file, from zero bytes on, must be refused as ending
        // early, with and without a password.
        for (std::size_t n = 0; n < bytes.size(); ++n)
            ExpectDamaged(bytes.substr(0, n), "The file ends early",
                          "cut after " + std::to_string(n) + " bytes, password \"" + password +
                              "\"");
    }
}

// The byte offsets of SmallDocument's file without password.
constexpr std::size_t kHeaderAt = 3;
// The row count follows the 2 version bytes, the flag byte and the header.
constexpr std::size_t kRowCountAt = kHeaderAt + kHeaderSize;
constexpr std::size_t kRow0At = kRowCountAt + 4;
// Row 0 is followed by the 2-byte length of its empty note.
constexpr std::size_t kRow1At = kRow0At + kRowRecordSize + 2;
// Row 1 is followed by its 2-byte note length and the 8 note bytes of kNote.
constexpr std::size_t kRateCountAt = kRow1At + kRowRecordSize + 2 + 8;
constexpr std::size_t kRateAt = kRateCountAt + 4;
// The single rate record ends where the Lender text length begins.
constexpr std::size_t kTextsAt = kRateAt + kRateRecordSize;

std::string Patched(std::string bytes, std::size_t at, const std::string& with)
{
    // The patch overwrites bytes in place, so the file keeps its size.
    return bytes.replace(at, with.size(), with);
}

TEST(TableFile, ValuesThatWouldMisleadTheProgramAreRefused)
{
    const std::string good = TableFileBytes(SmallDocument());
    const std::string nan = TBytes().Hex("00 00 00 00 00 00 F8 7F").Str();
    const struct
    {
        std::size_t At;
        std::string With;
        const char* Reason;
    } cases[] = {
        {0, TBytes().U16(492).Str(), "version number 492"},
        {0, TBytes().U16(0).Str(), "version number 0"},
        {kHeaderAt + 81, "\x05", "kind of amortization (5)"},
        {kHeaderAt + 82, "\x09", "compounding frequency (9)"},
        {kHeaderAt + 83, "\x03", "days-in-year convention (3)"},
        {kHeaderAt + 88, "\x04", "month-end day (4)"},
        {kHeaderAt + 89, "\x08", "installment frequency (8)"},
        {kRowCountAt, TBytes().I32(0).Str(), "row count is 0"},
        {kRowCountAt, TBytes().I32(-7).Str(), "row count is -7"},
        {kRowCountAt, TBytes().I32(INT32_MAX).Str(), "2147483647 announced"},
        {kRowCountAt, TBytes().I32(50).Str(), "The file ends early"},
        {kRow0At, nan, "Row 0 has an impossible date"},
        {kRow1At, TBytes().F64((kMaxDate + 1).DayNumber()).Str(), "Row 1 has an impossible date"},
        {kRow1At, TBytes().F64((kMinDate - 1).DayNumber()).Str(), "Row 1 has an impossible date"},
        {kRow1At + 56 + 8, "\xFF\x7F", "Row 1 holds an invalid nominal rate"},
        {kRow1At + 72 + 7, std::string(1, '\0'), "Row 1 holds an invalid interest factor"},
        {kRow1At + kRowRecordSize, TBytes().U16(9000).Str(), "the note of row 1"},
        {kRateCountAt, TBytes().I32(0).Str(), "interest rate count is 0"},
        {kRateCountAt, TBytes().I32(1 << 30).Str(), "interest rates (1073741824 announced)"},
        {kRateAt, nan, "Interest rate 0 has an impossible date"},
        {kRateAt + 8 + 8, "\xFF\xFF", "Interest rate 0 holds an invalid rate"},
        {kTextsAt, TBytes().I32(INT32_MAX).Str(), "Lender notes"},
        {good.size() - 6 - 1, "\x03", "unknown alignment"},
        {good.size() - 6, "\x0C", "month 12"},
    };
    for (const auto& c : cases)
        ExpectDamaged(Patched(good, c.At, c.With), c.Reason, c.Reason);
}

TEST(TableFile, WhatTheFormatReadsLenientlyStaysLenient)
{
    const std::string good = TableFileBytes(SmallDocument());
    // A text length below 1 is an empty text.
    std::string bytes = Patched(good, kTextsAt + 4 + 1 + 4, TBytes().I32(-5).Str());
    EXPECT_EQ(ReadOk(bytes).Text(TNoteText::Personal), "");
    // A title length above 80 keeps the first 80 characters.
    bytes = Patched(good, kHeaderAt, "\xFF");
    EXPECT_EQ(ReadOk(bytes).Table.ShortDesc(),
              Cp1252ToUtf8(TBytes().Raw("Caf\xE9").Zeros(76).Str()));
    // Unknown tags are kept for the list to skip; trailing bytes are ignored.
    bytes = Patched(good, kTextsAt + 4 + 1 + 12 + 4 + 1, TBytes().I32(77).Str()) + "tail";
    EXPECT_EQ(ReadOk(bytes).Layout(TListKind::Schedule).Columns[0].Tag, 77);
    // Any non-zero flag means a password (and scrambled items).
    std::string protectedFile = TableFileBytes(SmallDocument("x"));
    // Byte 2 is the password flag; 7 must behave like 1.
    protectedFile[2] = '\x07';
    EXPECT_EQ(ReadOk(protectedFile).Table.GetNote(1), "Zürich €");
}

// ---------------------------------------------------------------------------------------------
// The old format

struct TOldRecord
{
    double Date; // days from 1 January of year 1
    double Amount1, Amount2;
};

/// An old-format file from its byte layout: version, 186-byte header, record count, 43-byte
/// records (the first one ignored).
std::string OldFile(std::uint16_t version, std::uint16_t kind, double pv, double rate,
                    std::uint8_t compound, std::uint8_t freq, std::uint8_t constant,
                    const std::vector<TOldRecord>& records)
{
    // The header runs kind (2 bytes), present value (8), 8 zeros, rate (8) and 8 zeros up to 34,
    // then compounding and 23 zeros up to 58. Frequency, a filler, the constant flag and a filler
    // follow, then zeros up to 186.
    TBytes header;
    header.U16(kind).F64(pv).Zeros(8).F64(rate).Zeros(8); // 0-1 kind, 2-9 PV, 18-25 rate
    header.U8(compound).Zeros(23);                        // 34 compounding
    header.U8(freq).U8(0xEE).U8(constant);                // 58 frequency, 60 constant factor
    header.Hex("A5").Zeros(186 - 62);
    TBytes b;
    b.U16(version).Raw(header.Str()).U16(static_cast<std::uint16_t>(records.size()));
    for (const auto& r : records)
        b.Hex("11 22").F64(r.Date).F64(r.Amount1).F64(r.Amount2).Hex("33").Zeros(17 - 1);
    return b.Str();
}

double OldDate(int y, int m, int d)
{
    // Adding the offset turns a calendar date into the day number the old format counts from.
    return (Ymd(y, m, d) + kOldDateOffset).DayNumber();
}

TEST(TableFile, ConvertsTheOldFormatAndRecalculates)
{
    // 1,000.00 at 12.5 %, monthly compounding (old 3) and instalments (old 3), two instalments.
    const std::vector<TOldRecord> records = {{OldDate(1999, 1, 1), 1, 1},
                                             {OldDate(2021, 1, 1), 0, 0},
                                             {OldDate(2021, 2, 1), 500.25, 9.75},
                                             {OldDate(2021, 3, 1), 510, 0}};
    const std::uint16_t versions[] = {479, 480};
    for (const auto version : versions) {
        // Kind 1 and the rate 0.125 should become an American mortgage at 12.5 %.
        const std::string bytes = OldFile(version, 1, 1000, 0.125, 3, 3, 0, records);
        ExpectGolden("old" + std::to_string(version) + ".qel", bytes);
        const TQelDocument doc = ReadOk(bytes);
        const TQelTable& t = doc.Table;
        EXPECT_EQ(t.Version(), version);
        EXPECT_FALSE(doc.HasWindowData);
        EXPECT_EQ(t.ShortDesc(), "");
        EXPECT_EQ(t.AmortType(), TAmortType::AmericanMortgage);
        EXPECT_EQ(t.CompoundFreq(), TCompoundFreq::Monthly);
        EXPECT_EQ(t.InstalFreq(), TInstalFreq::Monthly);
        EXPECT_EQ(t.DaysInYear(), 365);
        EXPECT_TRUE(t.IntRounding());
        EXPECT_FALSE(t.ConstantInt());
        EXPECT_EQ(t.SemiMonthDay1(), 1);
        EXPECT_EQ(t.SemiMonthDay2(), 16);
        // The old format carries no month-end offset, so the result is 28 + 0.
        EXPECT_EQ(t.MonthEndDay(), 28);
        ASSERT_EQ(t.Count(), 3u);
        EXPECT_EQ(t.Rows()[0].Date, Ymd(2021, 1, 1));
        EXPECT_EQ(t.Rows()[0].Balance, MoneyFromUnits(1000));
        EXPECT_EQ(t.Rows()[0].NominalRate, 12.5L);

        // The converted rows, recalculated: the same as a table with those rows and stale days.
        TQelTable expected;
        expected.SetSettings(t.Settings());
        TInstalmentRec start;
        start.Date = Ymd(2021, 1, 1);
        start.Balance = MoneyFromUnits(1000);
        start.NominalRate = 12.5L;
        expected.AppendRecord(start);
        for (const auto& [date, amount] : {std::pair{Ymd(2021, 2, 1), MoneyFromUnits(510)},
                                           std::pair{Ymd(2021, 3, 1), MoneyFromUnits(510)}}) {
            TInstalmentRec r;
            r.Date = date;
            r.Days = -1;
            r.Amount = amount;
            r.NominalRate = 12.5L;
            r.Balance = MoneyFromUnits(1000);
            expected.AppendRecord(r);
        }
        expected.AppendIntRate(TInterestRate{Ymd(2021, 1, 1), 12.5L});
        expected.Recalculate(1);
        EXPECT_EQ(Records(t), Records(expected));
        EXPECT_EQ(RateRecords(t), RateRecords(expected));
        // January 2021 has 31 days and February 28.
        EXPECT_EQ(t.Rows()[1].Days, 31);
        EXPECT_EQ(t.Rows()[2].Days, 28);
        EXPECT_EQ(t.Rows()[1].Interest + t.Rows()[1].Principal(), MoneyFromUnits(510));
        EXPECT_LT(t.Rows()[2].Balance, t.Rows()[1].Balance);

        // Saving writes the current format; it reads back as it was converted.
        const TQelDocument saved = ReadOk(TableFileBytes(doc));
        EXPECT_EQ(saved.Table.Version(), 491);
        EXPECT_EQ(Records(saved.Table), Records(t));
    }
}

TEST(TableFile, ConvertsTheOldNumberings)
{
    // The first record is ignored, so each file gives a single row.
    const std::vector<TOldRecord> two = {{0, 0, 0}, {OldDate(2020, 1, 1), 0, 0}};
    const struct
    {
        std::uint16_t Kind;
        std::uint8_t Compound, Freq, Constant;
        TAmortType Type;
        TCompoundFreq CompoundFreq;
        TInstalFreq InstalFreq;
    } cases[] = {
        {0, 0, 0, 0, TAmortType::CanadianMortgage, TCompoundFreq::Daily, TInstalFreq::Daily},
        {1, 2, 2, 1, TAmortType::AmericanMortgage, TCompoundFreq::BiWeekly, TInstalFreq::BiWeekly},
        {2, 4, 5, 0, TAmortType::CustomLoan, TCompoundFreq::Quarterly, TInstalFreq::SemiAnnual},
        {999, 6, 6, 0, TAmortType::CustomLoan, TCompoundFreq::Annual, TInstalFreq::Annual},
    };
    for (const auto& c : cases) {
        const TQelDocument doc =
            ReadOk(OldFile(480, c.Kind, 5, 0.05, c.Compound, c.Freq, c.Constant, two));
        EXPECT_EQ(doc.Table.AmortType(), c.Type) << c.Kind;
        EXPECT_EQ(doc.Table.CompoundFreq(), c.CompoundFreq) << int{c.Compound};
        EXPECT_EQ(doc.Table.InstalFreq(), c.InstalFreq) << int{c.Freq};
        EXPECT_EQ(doc.Table.ConstantInt(), c.Constant != 0);
        EXPECT_EQ(doc.Table.Count(), 1u);
    }
}

TEST(TableFile, RefusesDamagedOldFiles)
{
    // 1e300 does not fit the money range, and huge * huge overflows to infinity.
    const std::vector<TOldRecord> ok = {{0, 0, 0}, {OldDate(2020, 1, 1), 0, 0}};
    const double huge = 1e300;
    const struct
    {
        std::string Bytes;
        const char* Reason;
    } cases[] = {
        {OldFile(479, 0, 5, 0.05, 3, 3, 0, {{0, 0, 0}}), "holds 1 records"},
        {OldFile(479, 0, 5, 0.05, 3, 3, 0, {}), "holds 0 records"},
        {OldFile(479, 0, 5, 0.05, 7, 3, 0, ok), "compounding frequency (7)"},
        {OldFile(479, 0, 5, 0.05, 3, 9, 0, ok), "installment frequency (9)"},
        {OldFile(479, 0, huge, 0.05, 3, 3, 0, ok), "present value"},
        {OldFile(479, 0, 5, huge * huge, 3, 3, 0, ok), "nominal rate"},
        {OldFile(479, 0, 5, 0.05, 3, 3, 0, {{0, 0, 0}, {0, 0, 0}}),
         "Record 1 has an impossible date"},
        {OldFile(479, 0, 5, 0.05, 3, 3, 0,
                 {{0, 0, 0}, {OldDate(2020, 1, 1), 0, 0}, {OldDate(2020, 2, 1), huge, huge}}),
         "amount of record 2"},
        {OldFile(480, 0, 5, 0.05, 3, 3, 0, ok).substr(0, 2 + 186 + 2 + 43 + 42), "ends early"},
    };
    for (const auto& c : cases)
        ExpectDamaged(c.Bytes, c.Reason, c.Reason);
}

// ---------------------------------------------------------------------------------------------
// Saving what the file cannot hold

TEST(TableFile, RefusesANoteTheLengthCannotHold)
{
    TQelDocument doc = SmallDocument();
    // A note of exactly kMaxNoteBytes characters still saves. One more character is refused, and
    // the message gives 65535, the largest value a 2-byte length holds.
    doc.Table.SetNote(1, std::string(kMaxNoteBytes, 'x'));
    EXPECT_NO_THROW((void)TableFileBytes(doc));
    doc.Table.SetNote(1, std::string(kMaxNoteBytes - 1, 'x') + "é€"); // 65536 characters
    ExpectError<EQelError>([&] { (void)TableFileBytes(doc); },
                           "The note of row 1 is longer than 65535 characters and cannot be "
                           "saved; please shorten it");
}

TEST(TableFile, RefusesLayoutsAndSettingsThatWouldCorruptTheFile)
{
    TQelDocument doc = SmallDocument();
    // The accumulations layout is left with 5 columns instead of 6.
    doc.Layouts[1].Columns.pop_back();
    ExpectError<EQelError>([&] { (void)TableFileBytes(doc); },
                           "The layout of the accumulations list has 5 columns instead of 6");
    doc = SmallDocument();
    // A caption is written with a one-byte length, so 256 characters cannot be stored.
    doc.Layouts[2].Columns[0].Caption = std::string(256, 'c');
    ExpectError<EQelError>(
        [&] { (void)TableFileBytes(doc); },
        "A column title of the interest rates list is longer than 255 characters");
    doc = SmallDocument();
    // 12 is refused when writing, just as it is refused when reading.
    doc.CumulSettings.StartMonth = 12;
    EXPECT_THROW((void)TableFileBytes(doc), EQelError);
    // A document with no rows is refused, as the reader refuses a row count of 0.
    EXPECT_THROW((void)TableFileBytes(TQelDocument{}), EQelError); // no rows
}

TEST(TableFile, WarnsBeforeWritingWhatWindows1252LacksAsQuestionMarks)
{
    TQelDocument doc = SmallDocument();
    EXPECT_TRUE(SaveWarnings(doc).empty());
    doc.Table.SetNote(1, "ok ✓");
    // Only the first character that cannot be stored is named in the warning, but each such
    // character is saved as "?".
    doc.Texts[2] = "日本";
    doc.Layouts[0].Columns[3].Caption = "Zins ₿";
    const std::vector<std::string> expected = {
        "The note of row 1 holds \"✓\", a character a table file cannot store; it is saved as "
        "\"?\"",
        "The text \"Personal notes\" holds \"日\", a character a table file cannot store; it is "
        "saved as "
        "\"?\"",
        "A column title of the schedule list holds \"₿\", a character a table file cannot "
        "store; it is saved as \"?\""};
    EXPECT_EQ(SaveWarnings(doc), expected);
    const TQelDocument back = ReadOk(TableFileBytes(doc));
    EXPECT_EQ(back.Table.GetNote(1), "ok ?");
    EXPECT_EQ(back.Text(TNoteText::Personal), "??");
    EXPECT_EQ(back.Layout(TListKind::Schedule).Columns[3].Caption, "Zins ?");
}

} // namespace
