/*
 * Tests that a table file is saved by replacing the target whole. A finished save leaves only the
 * target, with its old permissions, and a failed or refused save leaves the old bytes and no
 * temporary file; a symbolic link is written through and stays a link. Most tests build a document
 * with LargeDocument and compare the disk with TableFileBytes of the same document, so the file
 * and the in-memory form must agree byte for byte. Names lists the folder to show that no stray
 * file is left. The tests also cover reading back, error texts carrying the system's reason,
 * removal of stale temporary files and refusal of a truncated file.
 */
#include "persistence/AtomicFile.h"
#include "TableFileSupport.h"

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// The names in a folder, sorted.
std::vector<std::string> Names(const TTempFolder& folder)
{
    // directory_iterator gives no fixed order, so the sort is what lets tests compare with a
    // literal vector; dot files are listed too, which is how leftover temporary files show up.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.Path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// A table of `rows` daily rows with a note every 1000th row: several mebibytes of file.
TQelDocument LargeDocument(std::size_t rows)
{
    TQelDocument doc;
    // The duration is counted in instalments, so a larger `rows` gives a longer table; rows - 1 is
    // computed in size_t, so `rows` must be at least 1.
    TTableSetup setup = LoanSetup(10000, 10, 3, 1, TInstalFreq::Daily, Ymd(2021, 1, 1),
                                  Ymd(2021, 1, 2), Ymd(2021, 1, 3), TCompoundFreq::Daily);
    setup.DurationType = TDurationType::Instalments;
    setup.Duration = static_cast<long double>(rows - 1);
    doc.Table.BuildFromSetup(setup);
    // Notes land on rows 0, 1000, 2000 and so on: a 60000-row document carries 60 notes and a
    // 3-row one only the note on row 0.
    for (std::size_t i = 0; i < doc.Table.Count(); i += 1000)
        doc.Table.SetNote(i, "note " + std::to_string(i));
    // With a password set, reading back needs the AcceptPassword callback the tests pass to
    // ReadTableFile.
    doc.Table.SetPassword("big");
    // 3 << 20 is 3,145,728 bytes.
    doc.Texts[2] = std::string(3 << 20, 'P'); // a text larger than the read buffer
    return doc;
}

TEST(TableFileSave, WritesReadsAndReplacesWholeFiles)
{
    TTempFolder dir;
    const std::string path = dir / "loan.qel";
    const TQelDocument doc = LargeDocument(60000);
    WriteTableFile(doc, path);
    const std::string bytes = TableFileBytes(doc);
    EXPECT_EQ(ReadWholeFile(path), bytes);
    // Read from the file in buffered pieces, it is what it is read from memory.
    const auto back = ReadTableFile(path, AcceptPassword);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(TableFileBytes(*back), bytes);
    // Reading records the path it came from as the table's file name.
    EXPECT_EQ(back->Table.FileName(), path);

    // A second save replaces the file and keeps its permissions; no temporary file stays.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    WriteTableFile(LargeDocument(10), path);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Masking with 07777 drops the file-type bits of st_mode and keeps only the permission,
    // setuid, setgid and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"loan.qel"});
    EXPECT_EQ(ReadWholeFile(path), TableFileBytes(LargeDocument(10)));
}

TEST(TableFileSave, ANewFileGetsTheUsualPermissions)
{
    TTempFolder dir;
    // umask is process-wide, so it is pinned to 022 only around the save and then restored; a file
    // opened with mode 0666 under that mask gets 0644.
    const mode_t old = umask(022);
    WriteTableFile(LargeDocument(3), dir / "new.qel");
    umask(old);
    struct stat st;
    ASSERT_EQ(stat((dir / "new.qel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u); // not mkstemp's 0600
}

TEST(TableFileSave, WritesThroughASymbolicLink)
{
    TTempFolder dir;
    fs::create_directory(dir / "real");
    WriteWholeFile(dir / "real/loan.qel", "old");
    // The link text is relative and resolves against the folder holding the link, so it points at
    // real/loan.qel inside the temporary folder.
    ASSERT_EQ(symlink("real/loan.qel", (dir / "link.qel").c_str()), 0);
    WriteTableFile(LargeDocument(3), dir / "link.qel");
    // Renaming a new file over the link path would turn it into a regular file; this shows the
    // link survives and the bytes reach its target.
    EXPECT_TRUE(fs::is_symlink(dir / "link.qel"));
    EXPECT_EQ(ReadWholeFile(dir / "real/loan.qel"), TableFileBytes(LargeDocument(3)));
}

TEST(TableFileSave, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    TTempFolder dir;
    const std::string path = dir / "loan.qel";
    WriteWholeFile(path, "the old file");

    // A full disk, simulated by a file-size limit: the write fails midway.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limit = old;
    // 100000 bytes is far below the size of a 20000-row document, so the save fails partway
    // through writing.
    limit.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    try {
        WriteTableFile(LargeDocument(20000), path);
        ADD_FAILURE() << "the save did not fail";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot save \"" + path + "\": File too large");
    }
    // Limit and handler go back to their old values so the rest of the test run writes without the
    // limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadWholeFile(path), "the old file");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"loan.qel"});
}

TEST(TableFileSave, ADocumentThatCannotBeSavedTouchesNothing)
{
    TTempFolder dir;
    const std::string path = dir / "loan.qel";
    WriteWholeFile(path, "the old file");
    TQelDocument doc = LargeDocument(3);
    // A 70000-byte note makes the document impossible to save, and the throw must come before the
    // target or any temporary file is touched.
    doc.Table.SetNote(2, std::string(70000, 'x'));
    EXPECT_THROW(WriteTableFile(doc, path), EQelError);
    EXPECT_EQ(ReadWholeFile(path), "the old file");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"loan.qel"});
}

TEST(TableFileSave, ReportsTheFileAndTheSystemsReason)
{
    TTempFolder dir;
    ExpectError<EFileError>([&] { WriteTableFile(LargeDocument(3), dir / "none/loan.qel"); },
                            "Cannot save \"" + (dir / "none/loan.qel") +
                                "\": No such file or directory");
    ExpectError<EFileError>([&] { (void)ReadTableFile(dir / "missing.qel", AcceptPassword); },
                            "Cannot open \"" + (dir / "missing.qel") +
                                "\": No such file or directory");
    // dir / "" is the folder path with a trailing separator; read and execute without write forbid
    // creating any file inside it.
    if (geteuid() != 0) { // root writes into read-only folders
        fs::permissions(dir / "", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(WriteTableFile(LargeDocument(3), dir / "loan.qel"), EFileError);
    }
}

TEST(TableFileSave, RemovesItsOwnStaleTemporaryFilesOnly)
{
    TTempFolder dir;
    const std::string path = dir / "loan.qel";
    // make writes a file with a save-like name and backdates its modification time by hoursOld
    // hours, so the save can judge staleness by age as well as by name.
    const auto make = [&](const std::string& name, int hoursOld) {
        WriteWholeFile(dir / name, "left by a killed save");
        const auto when = fs::file_time_type::clock::now() - std::chrono::hours(hoursOld);
        fs::last_write_time(dir / name, when);
    };
    make(".loan.qel.a1B2c3.tallyrate-save", 2);  // stale: removed
    make(".loan.qel.d4E5f6.tallyrate-save", 0);  // may be a save running now: kept
    make(".other.qel.a1B2c3.tallyrate-save", 2); // another target's: kept
    make(".loan.qel.a1B2c3", 2);                 // not a save's name: kept
    WriteTableFile(LargeDocument(3), path);
    EXPECT_EQ(Names(dir),
              (std::vector<std::string>{".loan.qel.a1B2c3", ".loan.qel.d4E5f6.tallyrate-save",
                                        ".other.qel.a1B2c3.tallyrate-save", "loan.qel"}));
}

TEST(TableFileSave, ATruncatedFileOnDiskIsRefused)
{
    TTempFolder dir;
    // Half of a 30000-row document's bytes cuts the data in its middle, so reading runs out of
    // input.
    const std::string bytes = TableFileBytes(LargeDocument(30000));
    WriteWholeFile(dir / "cut.qel", bytes.substr(0, bytes.size() / 2));
    try {
        (void)ReadTableFile(dir / "cut.qel", AcceptPassword);
        ADD_FAILURE() << "read without error";
    } catch (const ETableFileError& e) {
        // rfind(prefix, 0) returns 0 only when what() starts with the prefix, leaving any detail
        // after "The file ends early" free.
        EXPECT_EQ(std::string(e.what()).rfind("cut.qel is not a Tallyrate table file or is "
                                              "damaged. The file ends early",
                                              0),
                  0u)
            << e.what();
    }
}

} // namespace
