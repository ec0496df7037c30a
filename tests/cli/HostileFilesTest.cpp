// Targets that are not table files, inputs that never end, and tables whose sums no money count
// holds: every command refuses them with a message, leaves the target as it was and returns.
#include "CliTestSupport.h"

#include "TestSupport.h"
#include "engine/Utilities.h"
#include "persistence/SetupFile.h"
#include "persistence/TableFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// What a target looked like: its kind, permissions and bytes (when a regular file).
struct TTargetState
{
    mode_t Mode = 0;
    std::string Bytes;
    bool operator==(const TTargetState&) const = default;
};

TTargetState StateOf(const std::string& path)
{
    TTargetState state;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return state;
    state.Mode = st.st_mode;
    if (S_ISREG(st.st_mode))
        state.Bytes = ReadWholeFile(path);
    return state;
}

/// Runs `work` on a thread and fails, rather than hangs, when it has not returned within a few
/// seconds. A reader stuck on `fifo` is set free by opening the FIFO's other end.
template <typename T> T WithinDeadline(const std::function<T()>& work, const std::string& fifo = {})
{
    auto result = std::async(std::launch::async, work);
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "still waiting after 10 s";
        if (!fifo.empty()) {
            const int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
        }
    }
    return result.get();
}

class HostileFilesTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return FDir / name; }

    /// A small loan written to "loan.qel": the source of edit and show.
    std::string LoanFile()
    {
        const TCliRun run = RunCliForTest({"build", "--start", "2021-01-01", "--duration", "1",
                                           "--solve", "-o", Path("loan.qel")});
        EXPECT_EQ(run.Code, 0) << run.Err;
        return Path("loan.qel");
    }

    TTempFolder FDir;
};

// Each kind of target that a save must not replace, through every command that saves.
TEST_F(HostileFilesTest, SavesRefuseTargetsThatAreNotWritableRegularFiles)
{
    const std::string source = LoanFile();
    const bool root = geteuid() == 0;

    struct Kind
    {
        const char* name;
        bool needsRoot;
        // Makes the target at `path`; returns the path the saves are given.
        std::function<std::string(const std::string&)> make;
        // The message, with the path given.
        std::function<std::string(const std::string&)> message;
    };
    const auto notRegular = [](const std::string& p) { return p + " is not a regular file"; };
    const auto readOnly = [](const std::string& p) { return "Unable to write to " + p; };
    const Kind kinds[] = {
        {"device", true,
         [](const std::string& p) {
             // A node like /dev/null, made in the test's own folder.
             EXPECT_EQ(mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
             return p;
         },
         notRegular},
        {"FIFO", false,
         [](const std::string& p) {
             EXPECT_EQ(mkfifo(p.c_str(), 0666), 0);
             return p;
         },
         notRegular},
        {"folder", false,
         [](const std::string& p) {
             fs::create_directory(p);
             return p;
         },
         notRegular},
        {"read-only file", false,
         [](const std::string& p) {
             WriteWholeFile(p, "keep me");
             chmod(p.c_str(), 0444);
             return p;
         },
         readOnly},
        {"link planted in a sticky folder", true,
         [](const std::string& p) {
             // /tmp as another user sees it: everyone may write, only owners may remove. The
             // link belongs to neither the folder's owner (root) nor the saver (root).
             const std::string shared = p + ".shared";
             fs::create_directory(shared);
             chmod(shared.c_str(), 01777);
             WriteWholeFile(p, "the victim's file");
             const std::string link = shared + "/loan.qel";
             EXPECT_EQ(symlink(p.c_str(), link.c_str()), 0);
             EXPECT_EQ(lchown(link.c_str(), 65534, 65534), 0);
             return link;
         },
         readOnly},
    };

    struct Save
    {
        const char* name;
        std::function<std::string(const std::string&)> run; // the error text, empty on success
    };
    const auto cli = [](std::vector<std::string> args) {
        const TCliRun run = RunCliForTest(args);
        EXPECT_EQ(run.Code, 1) << run.Err;
        EXPECT_TRUE(run.Out.empty());
        return run.Err;
    };
    const Save saves[] = {
        {"build -o",
         [&](const std::string& t) {
             return cli({"build", "-o", t});
         }},
        {"build --output",
         [&](const std::string& t) {
             return cli({"build", "--format", "csv", "--output", t});
         }},
        {"edit -o",
         [&](const std::string& t) {
             return cli({"edit", source, "-o", t, "title x"});
         }},
        {"show --output",
         [&](const std::string& t) {
             return cli({"show", source, "--output", t});
         }},
        {"setup file",
         [](const std::string& t) {
             try {
                 SaveSetupFile(t, TSetupValues{});
             } catch (const EQelError& e) {
                 return "tallyrate-cli: " + std::string(e.what()) + ".\n";
             }
             return std::string();
         }},
    };

    int n = 0;
    for (const Kind& kind : kinds) {
        if (kind.needsRoot && !root) {
            std::cout << "[ SKIPPED ] " << kind.name << ": needs root\n";
            continue;
        }
        for (const Save& save : saves) {
            const std::string path = Path("target" + std::to_string(n++));
            const std::string target = kind.make(path);
            const TTargetState before = StateOf(path);
            const std::string err =
                WithinDeadline<std::string>([&] { return save.run(target); }, path);
            EXPECT_EQ(err, "tallyrate-cli: " + kind.message(target) + ".\n")
                << save.name << " onto a " << kind.name;
            EXPECT_EQ(StateOf(path), before) << save.name << " changed a " << kind.name;
        }
    }
    // Nothing but the targets and the source is left in the folder: no temporary files.
    for (const auto& entry : fs::directory_iterator(FDir.Path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(HostileFilesTest, LinksOutsideSharedFoldersAreStillWrittenThrough)
{
    fs::create_directory(Path("real"));
    WriteWholeFile(Path("real/loan.qel"), "old");
    ASSERT_EQ(symlink("real/loan.qel", Path("link.qel").c_str()), 0);
    const TCliRun run = RunCliForTest({"build", "-o", Path("link.qel")});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_TRUE(fs::is_symlink(Path("link.qel")));
    EXPECT_NE(ReadWholeFile(Path("real/loan.qel")), "old");
}

TEST_F(HostileFilesTest, ADashWritesTheTableFileToStandardOutput)
{
    const std::vector<std::string> setup = {"build",      "--start", "2021-01-01",
                                            "--duration", "1",       "--solve"};
    auto args = setup;
    args.insert(args.end(), {"-o", Path("loan.qel")});
    ASSERT_EQ(RunCliForTest(args).Code, 0);
    args = setup;
    args.insert(args.end(), {"-o", "-"});
    const TCliRun toOut = RunCliForTest(args);
    ASSERT_EQ(toOut.Code, 0) << toOut.Err;
    EXPECT_EQ(toOut.Out, ReadWholeFile(Path("loan.qel")));
    EXPECT_FALSE(fs::exists("-"));

    ASSERT_EQ(RunCliForTest({"edit", Path("loan.qel"), "-o", Path("edited.qel"), "title New"}).Code,
              0);
    const TCliRun edited = RunCliForTest({"edit", Path("loan.qel"), "-o", "-", "title New"});
    ASSERT_EQ(edited.Code, 0) << edited.Err;
    EXPECT_EQ(edited.Out, ReadWholeFile(Path("edited.qel")));

    struct Case
    {
        std::vector<std::string> args;
        const char* err;
    };
    const Case cases[] = {
        {{"build", "-o", ""}, "tallyrate-cli: -o needs a file name (or - for standard output)\n"},
        {{"build", "--output="},
         "tallyrate-cli: --output needs a file name (or - for standard output)\n"},
        {{"edit", Path("loan.qel"), "-o", "", "title x"},
         "tallyrate-cli: -o needs a file name (or - for standard output)\n"},
        {{"build", "-o", "-", "--format", "json"},
         "tallyrate-cli: -o - and the printed table cannot both go to standard output\n"},
    };
    for (const Case& c : cases) {
        const TCliRun run = RunCliForTest(c.args);
        EXPECT_EQ(run.Code, 2) << c.args[1];
        EXPECT_EQ(run.Err, c.err);
    }
}

// A FIFO with no writer, a device, a folder or an oversized file given as input is refused at
// once; nothing waits for data that never comes.
TEST_F(HostileFilesTest, InputsThatAreNotRegularFilesAreRefusedAtOnce)
{
    const std::string fifo = Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    const std::string notRegular = "tallyrate-cli: " + fifo + " is not a regular file.\n";
    struct Case
    {
        std::vector<std::string> args;
        std::string err;
    };
    fs::create_directory(Path("folder"));
    WriteWholeFile(Path("big.qts"), "[Setup values]\r\n" + std::string(1 << 20, ';'));
    const Case cases[] = {
        {{"show", fifo}, notRegular},
        {{"balance", fifo, "--date", "2021-05-01"}, notRegular},
        {{"accumulate", fifo}, notRegular},
        {{"edit", fifo, "-o", Path("out.qel"), "title x"}, notRegular},
        {{"show", "/dev/zero"}, "tallyrate-cli: /dev/zero is not a regular file.\n"},
        {{"show", Path("folder")},
         "tallyrate-cli: " + Path("folder") + " is not a regular file.\n"},
        {{"build", "--setup", fifo}, "tallyrate-cli: Unable to read " + fifo + ".\n"},
        {{"build", "--setup", "/dev/zero"}, "tallyrate-cli: Unable to read /dev/zero.\n"},
        {{"build", "--setup", Path("folder")},
         "tallyrate-cli: Unable to read " + Path("folder") + ".\n"},
        {{"build", "--setup", Path("big.qts")},
         "tallyrate-cli: Unable to read " + Path("big.qts") + ".\n"},
    };
    for (const Case& c : cases) {
        const TCliRun run = WithinDeadline<TCliRun>([&] { return RunCliForTest(c.args); }, fifo);
        EXPECT_EQ(run.Code, 1) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(run.Err, c.err);
    }
    EXPECT_FALSE(fs::exists(Path("out.qel")));
}

// A sparse file of 2 GiB whose Personal notes claim nearly all of it: refused from the length
// alone, before anything is allocated for it.
TEST_F(HostileFilesTest, ALengthBeyondWhatATableHoldsIsRefusedBeforeReading)
{
    TQelDocument doc = *ReadTableFile(LoanFile(), nullptr);
    doc.Texts[2] = "PPPP";
    std::string bytes = TableFileBytes(doc);
    const std::string marker = std::string("\x04\0\0\0PPPP", 8);
    const auto at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    const std::int32_t claimed = 0x7FFFFF00;
    std::memcpy(bytes.data() + at, &claimed, 4);
    const std::string path = Path("sparse.qel");
    WriteWholeFile(path, bytes);
    ASSERT_EQ(truncate(path.c_str(), off_t{2} << 30), 0);

    const auto start = std::chrono::steady_clock::now();
    const TCliRun run = WithinDeadline<TCliRun>([&] { return RunCliForTest({"show", path}); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "tallyrate-cli: sparse.qel is not a Tallyrate table file or is damaged. "
                       "Its Personal notes claim 2147483392 bytes, more than a table file holds "
                       "(16777216).\n");
}

// Two instalments of 461,168,601,842,738.79 each fit a money count; their sum does not. The
// reader accepts the file (it stores what a table may hold), and the accumulations refuse it.
TEST_F(HostileFilesTest, SumsBeyondMoneyAreRefusedWithTheReason)
{
    const TMoney amount{4611686018427387900}; // 461,168,601,842,738.79 in ten-thousandths
    TQelDocument doc;
    TTableSettings settings;
    settings.InstalFreq = TInstalFreq::Monthly;
    settings.SemiMonthDay1 = 1;
    settings.SemiMonthDay2 = 16;
    doc.Table.SetSettings(settings);
    const TDate start = EncodeDate(2021, 1, 1);
    TInstalmentRec rec{};
    rec.Date = start;
    doc.Table.AppendRecord(rec);
    for (int i = 1; i <= 3; ++i) {
        rec.Date = EncodeDate(2021, 1 + i, 1);
        rec.Days = 31;
        rec.Amount = amount;
        rec.PrincToDate = amount;
        rec.Balance = -amount;
        doc.Table.AppendRecord(rec);
    }
    doc.Table.AppendIntRate(TInterestRate{start, 0});
    const std::string path = Path("huge.qel");
    WriteTableFile(doc, path);

    const TCliRun run = RunCliForTest({"accumulate", path, "--periods", "month,final"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "tallyrate-cli: The installments' interest and principal add up to more "
                       "than the largest amount a table can hold (922,337,203,685,477.58), so "
                       "they cannot be accumulated.\n");
    EXPECT_TRUE(run.Out.empty());
    // One instalment alone is listed as it is.
    const TCliRun one = RunCliForTest({"accumulate", path, "--to", "1", "--periods", "month"});
    EXPECT_EQ(one.Code, 0) << one.Err;
}

TEST_F(HostileFilesTest, AnInstalmentBelowTheInterestIsNamedAsTheCause)
{
    // Solved to the cent, the instalment of a 331-year loan is a little below a month's
    // interest: the balance grows every month until no money count holds it.
    const TCliRun run = RunCliForTest({"build", "--start", "2021-01-01", "--duration", "3973",
                                       "--duration-type", "months", "--solve"});
    // The default setup: 10,000 at 10 % a year, monthly, so a month's interest is 83.3333 and the
    // solved instalment 83.33.
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "tallyrate-cli: The installment 83.33 does not cover the interest of "
                       "83.3333 per period: the balance would grow without end.\n");
}

TEST_F(HostileFilesTest, PasswordsNeedNotAppearOnTheCommandLine)
{
    const TCliRun locked =
        RunCliForTest({"edit", LoanFile(), "-o", Path("locked.qel"), "password secret"});
    ASSERT_EQ(locked.Code, 0) << locked.Err;
    WriteWholeFile(Path("pw.txt"), "secret\n");
    WriteWholeFile(Path("wrong.txt"), "secre\n");
    const auto withInput = [](const std::vector<std::string>& args, const std::string& input) {
        std::istringstream in(input);
        std::ostringstream out, err;
        const int code = RunCli(args, out, err, &in);
        return std::make_pair(code, err.str());
    };
    const std::string file = Path("locked.qel");
    struct Case
    {
        std::vector<std::string> args;
        std::string input;
        int code;
    };
    const Case cases[] = {
        {{"show", file, "--password-file", Path("pw.txt")}, "", 0},
        {{"show", file, "--password", "-"}, "secret\r\n", 0},
        {{"balance", file, "--date", "2021-06-01", "--password=-"}, "secret", 0},
        {{"show", file, "--password-file", Path("wrong.txt")}, "", 1},
        {{"show", file, "--password", "-"}, "", 1},
        {{"show", file, "--password-file", Path("none.txt")}, "", 1},
        {{"show", file, "--password-file", Path("pw.txt"), "--password", "secret"}, "", 2},
    };
    for (const Case& c : cases) {
        const auto [code, err] = withInput(c.args, c.input);
        EXPECT_EQ(code, c.code) << c.args[2] << " " << c.args.back() << ": " << err;
    }
    EXPECT_EQ(withInput({"show", file, "--password-file", Path("wrong.txt")}, "").second,
              "tallyrate-cli: Incorrect password!\n");
    EXPECT_EQ(withInput({"show", file, "--password-file", Path("none.txt")}, "").second,
              "tallyrate-cli: Unable to read " + Path("none.txt") + ".\n");
}

} // namespace
