// Saving over each kind of thing that can stand at a name, faults while
// saving, reading with a byte limit, FIFOs and devices with the keyboard live,
// the item reader's bounds and the bounded keyboard buffer; over a fake device
// and fixtures made in a scratch folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <sys/time.h>
#include <thread>

#include "files/files.h"
#include "files/keptcopy.h"
#include "files/writeall.h"
#include "failure_code.h"
#include "fake_device.h"
#include "file_bytes.h"
#include "kit/dataentry.h"
#include "files/channels.h"

namespace {

namespace fs = std::filesystem;

// This is 35 bytes against the 5 of "new\r\n". A save that wrote over the start of a file without
// cutting it would leave 30 old bytes behind, and the comparisons with "new\r\n" would fail.
const std::string kOld = "the old text, longer than the new\r\n";

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        static int count = 0;
        dir_ = fs::temp_directory_path() / ("nuvra-f" + std::to_string(getpid()) + "-" + std::to_string(++count));
        fs::create_directories(dir_);
        setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);  // where old text is kept
        oldUmask_ = umask(022);
        FreshConsole();
    }
    void TearDown() override {
        umask(oldUmask_);
        std::system(("chmod -R u+rwx '" + dir_.string() + "'; rm -rf '" + dir_.string() + "'").c_str());
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Make(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        // The mode is set after the bytes are written, so a fixture can end at 0444 or 0 and still
        // have its content. It also gives the exact mode, which creation under the umask would
        // not.
        chmod(Path(name).c_str(), mode);
        return Path(name);
    }
    // Names in the folder (and its subfolders) that begin with a dot.
    std::vector<std::string> HiddenNames() const {
        std::vector<std::string> hidden;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            if (e.path().filename().string()[0] == '.') hidden.push_back(e.path().string());
        return hidden;
    }

    fs::path dir_;
    mode_t oldUmask_ = 0;
};

// Saves a text through channel 1 as a screen does (a failure closes the
// channels as the failure path does); the error number, or 0.
int Save(const std::string& path, const std::string& text = "new") {
    const int16_t code = FailureCode([&] {
        OpenOutput(1, Cp737(path));
        Channel(1).Print(text, true);
        CloseChannel(1);
    });
    // A failure in opening or printing skips the CloseChannel above, so channel 1 could still be
    // open. Saves follow one another within a test and reuse that channel, so it is released here
    // on both paths.
    CloseAllChannels(false);
    return code;
}

// With followLinks false this describes the link itself, not the file it leads to. If the name
// can't be examined the mode becomes 0, so S_ISLNK, S_ISFIFO and S_ISCHR are all false for it and
// ModeOf gives 0.
struct stat StatOf(const std::string& path, bool followLinks = true) {
    struct stat st {};
    if ((followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) st.st_mode = 0;
    return st;
}
mode_t ModeOf(const std::string& path) { return StatOf(path).st_mode & 07777; }

bool MakeDevice(const std::string& path, unsigned major, unsigned minor) {
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

TEST_F(Files, SavingKeepsTheKindModeAndLinksOfWhatStandsAtTheName) {
    std::string fifoGot;
    std::thread fifoReader;
    struct Case {
        const char* what;
        // Fixtures are built by a function so that each appears just before its own save, in table
        // order. The cases share one folder, so a new case needs names that no earlier one has
        // used.
        std::function<std::string()> make;  // the fixture; the name saved to
        int error;
        std::function<void(const std::string&)> check;
    };
    const Case cases[] = {
        {"a new name", [&] { return Path("new.txt"); }, 0,
         [&](const std::string& p) {
             EXPECT_EQ(FileBytes(p), "new\r\n");
             EXPECT_EQ(ModeOf(p), 0644u);
         }},
        {"a 0600 file", [&] { return Make("private.txt", kOld, 0600); }, 0,
         [&](const std::string& p) {
             EXPECT_EQ(FileBytes(p), "new\r\n");
             EXPECT_EQ(ModeOf(p), 0600u);
         }},
        {"a read-only file", [&] { return Make("ro.txt", kOld, 0444); }, kPermissionDenied,
         [&](const std::string& p) {
             EXPECT_EQ(FileBytes(p), kOld);
             EXPECT_EQ(ModeOf(p), 0444u);
         }},
        {"a symbolic link into a folder", [&] {
             fs::create_directory(dir_ / "sub");
             Make("sub/deep.txt", kOld, 0640);
             // The target is relative and is resolved from the folder that holds the link, so
             // up.txt leads to sub/deep.txt. The check wants up.txt still to be a link and the new
             // text to be in the deep file, with its 0640 kept.
             fs::create_symlink("sub/deep.txt", dir_ / "up.txt");
             return Path("up.txt");
         }, 0,
         [&](const std::string& p) {
             EXPECT_TRUE(S_ISLNK(StatOf(p, false).st_mode));
             EXPECT_EQ(FileBytes(Path("sub/deep.txt")), "new\r\n");
             EXPECT_EQ(ModeOf(Path("sub/deep.txt")), 0640u);
         }},
        {"a dangling symbolic link", [&] {
             fs::create_symlink("made.txt", dir_ / "dangling.txt");
             return Path("dangling.txt");
         }, 0,
         [&](const std::string& p) {
             EXPECT_TRUE(S_ISLNK(StatOf(p, false).st_mode));
             EXPECT_EQ(FileBytes(Path("made.txt")), "new\r\n");
         }},
        {"a file with a second hard link", [&] {
             Make("one.txt", kOld);
             fs::create_hard_link(dir_ / "one.txt", dir_ / "two.txt");
             return Path("one.txt");
         }, 0,
         [&](const std::string& p) {
             // Both names must show the new text and share an inode. Renaming a fresh file over
             // one.txt would leave two.txt with the old text, so a file with several links has to
             // be written in place.
             EXPECT_EQ(FileBytes(Path("two.txt")), "new\r\n");
             EXPECT_EQ(StatOf(p).st_ino, StatOf(Path("two.txt")).st_ino);
         }},
        {"a writable file in a folder that is not", [&] {
             fs::create_directory(dir_ / "locked");
             const std::string p = Make("locked/f.txt", kOld);
             // Mode 0555 stops an ordinary user from creating or renaming names in the folder,
             // while the file in it stays writable. The save must therefore succeed without a
             // temporary file beside the target.
             chmod(Path("locked").c_str(), 0555);
             return p;
         }, 0,
         [&](const std::string& p) { EXPECT_EQ(FileBytes(p), "new\r\n"); }},
        {"a read-only file in a folder that is not writable", [&] {
             fs::create_directory(dir_ / "shut");
             const std::string p = Make("shut/f.txt", kOld, 0444);
             chmod(Path("shut").c_str(), 0555);
             return p;
         }, kPermissionDenied,
         [&](const std::string& p) { EXPECT_EQ(FileBytes(p), kOld); }},
        {"a folder", [&] {
             fs::create_directory(dir_ / "folder");
             return Path("folder");
         }, kPathFileAccess,
         [&](const std::string& p) { EXPECT_TRUE(fs::is_empty(p)); }},
        {"a name in a missing folder", [&] { return Path("nowhere/x.txt"); }, kPathNotFound,
         [&](const std::string&) { EXPECT_FALSE(fs::exists(dir_ / "nowhere")); }},
        {"a FIFO with a reader", [&] {
             const std::string p = Path("pipe");
             mkfifo(p.c_str(), 0644);
             // The reader must be started before the save, since a FIFO can't be opened for
             // writing alone until someone has it open for reading. The thread copies p but writes
             // to fifoGot by reference, so fifoGot may be looked at only after the join in the
             // check.
             fifoReader = std::thread([p, &fifoGot] { fifoGot = FileBytes(p); });
             return p;
         }, 0,
         [&](const std::string& p) {
             fifoReader.join();
             EXPECT_EQ(fifoGot, "new\r\n");
             EXPECT_TRUE(S_ISFIFO(StatOf(p).st_mode));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.make();
        EXPECT_EQ(Save(path), c.error);
        c.check(path);
        EXPECT_EQ(HiddenNames(), std::vector<std::string>{});
    }
}

// Devices made in the scratch folder (where the system lets a test make them).
TEST_F(Files, DevicesAreWrittenDirectlyAndNeverReplaced) {
    const std::string null = Path("null"), full = Path("full");
    // Creating device nodes usually needs privilege, hence the skip. On Linux 1,3 is the null
    // device, which accepts writes, and 1,7 is the full device, where a write fails for lack of
    // space.
    if (!MakeDevice(null, 1, 3) || !MakeDevice(full, 1, 7)) GTEST_SKIP() << "no devices can be made here";
    EXPECT_EQ(Save(null), 0);
    EXPECT_EQ(Save(full), kDiskFull);
    for (const std::string& p : {null, full}) EXPECT_TRUE(S_ISCHR(StatOf(p).st_mode)) << p;
    EXPECT_EQ(HiddenNames(), std::vector<std::string>{});
}

// A disk that fills while saving (a small file-size limit) fails with error
// 61 and leaves every earlier text as it was and no temporary file.
TEST_F(Files, AFullDiskLeavesTheEarlierFileAndNoTemporaryFile) {
    const std::string replaced = Make("plain.txt", kOld);
    const std::string linked = Make("linked.txt", kOld);
    fs::create_hard_link(linked, dir_ / "other.txt");
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(100000, 'x');
    // The three saves run while the small limit holds, and their results are checked after it is
    // lifted. The limit covers the whole process, so it would also apply to a log file the test
    // framework writes. Each text is 100000 bytes against a limit of 4096, so no save can
    // complete.
    const int errors[] = {Save(replaced, big), Save(linked, big), Save(Path("fresh.txt"), big)};
    setrlimit(RLIMIT_FSIZE, &old);
    for (int e : errors) EXPECT_EQ(e, kDiskFull);
    EXPECT_EQ(FileBytes(replaced), kOld);
    EXPECT_EQ(FileBytes(Path("other.txt")), kOld);
    EXPECT_FALSE(fs::exists(Path("fresh.txt")));
    EXPECT_EQ(HiddenNames(), std::vector<std::string>{});
}

// A save run in a child process and killed after `delay` (never, when
// negative); how long the child ran.
std::chrono::microseconds KilledSave(const std::string& target, const std::string& text,
                                     std::chrono::microseconds delay) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) _exit(FailureCode([&] { SaveTarget(target, Cp737(target)).Write(text); }) == 0 ? 0 : 1);
    if (delay.count() >= 0) {
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// A save that is killed at any moment of a rewrite in place leaves the new
// text, or the old text in the file or in its kept copy. The kills fall
// evenly over the time a whole save takes.
TEST_F(Files, AKillDuringARewriteInPlaceNeverLeavesOnlyAMix) {
    const std::string oldText(8 << 20, '5'), newText(8 << 20, '7');
    constexpr int kKills = 20;
    struct Case {
        const char* what;
        std::function<std::string()> make;  // the target
        fs::path copies;                    // where its copy goes
    };
    const Case cases[] = {
        {"a second hard link", [&] {
             const std::string p = Make("one.txt", oldText);
             fs::create_hard_link(p, dir_ / "two.txt");
             return p;
         }, dir_},
        {"a folder that cannot be written", [&] {
             fs::create_directories(dir_ / "shut");
             const std::string p = Make("shut/f.txt", oldText);
             chmod(Path("shut").c_str(), 0555);
             return p;
         }, dir_ / "cache" / "nuvra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = c.make();
        // What a kill after `delay` left: 0 the old text, 1 the new, 2 a mix
        // with the old text in its copy (the test fails on anything else).
        const auto killedAfter = [&](std::chrono::microseconds delay) {
            KilledSave(target, newText, delay);
            std::vector<fs::path> copies;
            for (const auto& e : fs::directory_iterator(c.copies))
                if (e.path().filename().string().find(".old-") != std::string::npos) copies.push_back(e.path());
            const std::string now = FileBytes(target);
            int left = now == oldText ? 0 : now == newText ? 1 : 2;
            if (left == 2) {
                EXPECT_EQ(copies.size(), 1u) << "a mix and no copy, killed after " << delay.count() << " us";
                if (copies.size() != 1 || FileBytes(copies[0]) != oldText) left = 3;
            }
            for (const fs::path& copy : copies) fs::remove(copy);
            std::ofstream(target, std::ios::binary | std::ios::trunc) << oldText;
            return left;
        };
        const auto whole = KilledSave(target, oldText, std::chrono::microseconds(-1));
        auto oldAt = std::chrono::microseconds(0), newAt = whole;
        for (int k = 0; k < kKills; ++k) {  // evenly over the save
            const auto delay = whole * k / kKills;
            const int left = killedAfter(delay);
            ASSERT_NE(left, 3);
            if (left == 0) oldAt = std::max(oldAt, delay);
            if (left == 1) newAt = std::min(newAt, delay);
        }
        for (int step = 0; step < 12 && oldAt < newAt; ++step) {  // closing in on the rewrite itself
            const auto delay = (oldAt + newAt) / 2;
            const int left = killedAfter(delay);
            ASSERT_NE(left, 3);
            if (left == 2) break;
            (left == 0 ? oldAt : newAt) = delay;
        }
    }
}

// A copy an earlier run left is named on the strip at the next start-up;
// a record whose copy is gone is removed.
TEST_F(Files, ACopyLeftByAnEarlierRunIsNamedAtStartUp) {
    fs::create_directories(dir_ / "cache" / "nuvra");
    const std::string copy = Make(".f.txt.old-abc123", kOld, 0600);
    Make("cache/nuvra/kept-aaaaaa", copy + "\n" + Path("f.txt") + "\n");
    Make("cache/nuvra/kept-bbbbbb", Path(".gone.old-zzzzzz") + "\n" + Path("gone") + "\n");
    FakeDevice& device = FreshConsole({"x"});
    NoteLeftCopies();  // as the start-up does
    ReadKey();
    ASSERT_FALSE(device.bottomRows.empty());
    EXPECT_NE(device.bottomRows[0].find("Αντίγραφο του παλιού κειμένου: " + copy), std::string::npos)
        << device.bottomRows[0];
    EXPECT_TRUE(fs::exists(Path("cache/nuvra/kept-aaaaaa")));
    EXPECT_FALSE(fs::exists(Path("cache/nuvra/kept-bbbbbb")));
}

// Reads with a byte limit; the error number, or 0, and the text and cut flag.
struct Read {
    int error = 0;
    Text text;
    bool cut = false;
};
Read ReadWith(const std::string& path, size_t limit, bool withCut) {
    Read r;
    // Passing a null flag asks for the whole text or an error; passing the flag accepts a
    // shortened text. With "1234567890" and a limit of 4, the first gives kBadFileMode and the
    // second gives "1234" with cut set.
    r.error = FailureCode([&] { r.text = ReadTextFile(Cp737(path), limit, withCut ? &r.cut : nullptr); });
    return r;
}

TEST_F(Files, ReadingStopsAtTheLimitItsReaderSets) {
    Make("digits", "1234567890");
    Make("greek", "αβγ");
    // The literal is split because "\034" would be read as one octal escape. The length of 5 is
    // given because the string would otherwise end at the NUL.
    Make("binary", std::string("12\0" "34", 5));
    fs::create_symlink("/dev/zero", dir_ / "zeros");  // endless, read only
    fs::create_directory(dir_ / "folder");
    struct Case {
        const char* name;
        size_t limit;
        bool withCut;
        Read expected;
    } cases[] = {
        {"digits", 10, false, {0, "1234567890", false}},
        {"digits", 10, true, {0, "1234567890", false}},
        {"digits", 4, false, {kBadFileMode, "", false}},
        {"digits", 4, true, {0, "1234", true}},
        {"greek", 3, true, {0, "α"_t, true}},  // the cut divided β: it ends before
        {"zeros", 1000, true, {kBadFileMode, "", false}},  // a text holds no NUL: refused at once
        {"zeros", size_t(1) << 30, true, {kBadFileMode, "", false}},
        {"zeros", 1000, false, {kBadFileMode, "", false}},
        {"binary", 100, true, {kBadFileMode, "", false}},
        {"folder", 10, true, {kPathFileAccess, "", false}},
        {"missing", 10, true, {kFileNotFound, "", false}},
        {"no-folder/x", 10, true, {kPathNotFound, "", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.limit));
        const Read r = ReadWith(Path(c.name), c.limit, c.withCut);
        EXPECT_EQ(r.error, c.expected.error);
        EXPECT_EQ(r.text, c.expected.text);
        EXPECT_EQ(r.cut, c.expected.cut);
    }
    if (geteuid() != 0) {
        Make("secret", "x", 0);
        EXPECT_EQ(ReadWith(Path("secret"), 10, true).error, kPermissionDenied);
    }
}

TEST_F(Files, AFifoIsReadWhenItsWriterComes) {
    const std::string p = Path("pipe");
    mkfifo(p.c_str(), 0644);
    std::thread writer([p] {
        // The pause gives the reader time to be waiting already when the writer opens the pipe,
        // which is the situation under test.
        usleep(100000);
        std::ofstream(p) << "4 5 6";
    });
    const Read r = ReadWith(p, 100, true);
    writer.join();
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.text, "4 5 6");
}

// A device whose keys come at set times, noting the bottom row when each comes.
struct TimedKeys : FakeDevice {
    std::vector<std::pair<double, Text>> keys;  // (seconds after the start, key)
    std::vector<std::string> bottomRows;
    double start = now;

    // Time here is the fake clock: when no key is due, now jumps to the deadline instead of
    // sleeping. A key set for 0.5 comes on the first call after now has reached start + 0.5, and
    // one key at most is delivered per call.
    void WaitInput(const Screen&, Keyboard& k, double deadline) override {
        if (!k.Empty()) return;
        // Waiting for a key only, the next one comes at once.
        if (!keys.empty() && (deadline < 0 || now - start >= keys.front().first)) {
            bottomRows.push_back(RowText(25));
            k.Push(keys.front().second);
            keys.erase(keys.begin());
            return;
        }
        // No key is left and the caller would wait for ever, so the run is ended by an exception
        // instead of hanging the test.
        if (deadline < 0) throw RunEnded{3};
        now = deadline;
    }
};

TEST_F(Files, AFifoWithoutAWriterIsLeftWithEscAfterTheStripSaysSo) {
    const std::string p = Path("pipe");
    mkfifo(p.c_str(), 0644);
    for (const Text& leave : {Text("\x1b"), Text("\x03")}) {
        auto device = std::make_unique<TimedKeys>();
        // The device is moved into the console below, so this reference is the way to reach its
        // notes afterwards.
        TimedKeys& d = *device;
        d.keys = {{0.5, "x"}, {1.5, leave}, {1.6, "y"}};
        InitConsole(std::move(device), {});
        MoveCursor(25, 1);
        PrintText("under the strip", false);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadWith(p, 100, true).error, kPathFileAccess);
        // A second of quiet waiting, then the strip while the keys are read.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        // Two rows mean that the wait took "x" and the leaving key but not "y", which ReadKey gets
        // below. The second row was noted as the leaving key came, when the strip had to be
        // showing.
        ASSERT_EQ(d.bottomRows.size(), 2u);
        EXPECT_NE(d.bottomRows[1].find("Αναμονή για το αρχείο " + p), std::string::npos) << d.bottomRows[1];
        EXPECT_EQ(RowText(25).substr(0, 15), "under the strip");  // the strip is gone again
        EXPECT_EQ(ReadKey(), "y");  // "x" went with the wait
    }
}

TEST_F(Files, ItemsAreBoundedByTheFileAndNumberLimits) {
    Series x;
    std::string many;
    while (many.size() < kItemFileBytes + 1000) many += "1 ";
    Make("many.dat", many);
    // The result is a count, not an error. At two bytes an item the file also passes
    // kItemFileBytes, so the limit on numbers has to be met before the limit on bytes.
    EXPECT_EQ(ReadDataFile(Cp737(Path("many.dat")), 1, x), kSeriesLimit);  // with its notice

    struct Case {
        const char* what;
        std::string bytes;
        int error;
    } cases[] = {
        {"an item as long as a number can be", std::string(kLongestItem, '1'), 0},
        {"an item longer", std::string(kLongestItem + 1, '1'), kBadFileMode},
        {"an item the limit cuts", "1 2 " + std::string(kItemFileBytes, '3'), kBadFileMode},
        {"blanks past the limit", "1 2" + std::string(kItemFileBytes, ' ') + "3", kBadFileMode},
    };
    for (const Case& c : cases) {
        Make("f.dat", c.bytes);
        EXPECT_EQ(FailureCode([&] { ReadDataFile(Cp737(Path("f.dat")), 1, x); }), c.error) << c.what;
    }
    fs::create_symlink("/dev/zero", dir_ / "zeros");
    // An endless run of NULs holds no blank to finish an item, so the reader must give up by
    // itself.
    EXPECT_EQ(FailureCode([&] { ReadDataFile(Cp737(Path("zeros")), 1, x); }), kBadFileMode);
}

// A text of `size` bytes in which each position shows where it stands.
std::string Numbered(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = char('a' + (i * 7 + i / 251) % 26);
    return text;
}

// Everything a pipe holds now, from a descriptor that does not block.
std::string Drain(int fd) {
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    return got;
}

// A pipe takes 64 KiB at most: a longer text is written in short writes,
// each followed by one that would block.
TEST(WriteEveryByte, ShortWritesAndWritesThatWouldBlock) {
    const std::string text = Numbered(1 << 20);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    Descriptor in{fds[0]}, out{fds[1]};
    // without a wait, a full pipe ends the writing: false, and errno says why
    errno = 0;
    EXPECT_FALSE(WriteEveryByte(out.fd, text));
    EXPECT_EQ(errno, EAGAIN);
    const std::string first = Drain(in.fd);
    ASSERT_GT(first.size(), 0u);
    ASSERT_LT(first.size(), text.size());
    EXPECT_EQ(first, text.substr(0, first.size()));
    // each wait makes room; the bytes arrive whole and in order
    std::string got;
    int waits = 0;
    EXPECT_TRUE(WriteEveryByte(out.fd, text, [&] {
        ++waits;
        got += Drain(in.fd);
    }));
    got += Drain(in.fd);
    EXPECT_EQ(got, text);
    EXPECT_GT(waits, 1);
    // a wait that gives up ends the writing by its throw
    EXPECT_THROW(WriteEveryByte(out.fd, text, [] { throw Failure{24}; }), Failure);
}

TEST(WriteEveryByte, AtAnOffsetTheFilePositionStays) {
    char name[] = "/tmp/nuvra-writeXXXXXX";
    Descriptor file{mkstemp(name)};
    ASSERT_GE(file.fd, 0);
    unlink(name);
    ASSERT_TRUE(WriteEveryByte(file.fd, "abcdef"));
    ASSERT_TRUE(WriteEveryByte(file.fd, "XY", {}, 2));
    EXPECT_TRUE(WriteEveryByte(file.fd, "!"));  // after "abcdef", where the first write left it
    char back[8] = {};
    EXPECT_EQ(pread(file.fd, back, sizeof back, 0), 7);
    EXPECT_EQ(std::string(back), "abXYef!");
}

// A blocking write that a signal interrupts (a handler without SA_RESTART)
// is taken up again, whether it had written part of the bytes or none.
TEST(WriteEveryByte, InterruptedWritesAreTakenUpAgain) {
    struct sigaction tick {}, old {};
    tick.sa_handler = [](int) {};
    sigemptyset(&tick.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &tick, &old), 0);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    Descriptor in{fds[0]}, out{fds[1]};
    const std::string text = Numbered(512 << 10);
    std::string got;
    std::thread reader([&] {
        sigset_t alarm;  // the ticks go to the writing thread
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
        // slower than the ticks, so that writes start on a full pipe too
        char buf[4096];
        while (got.size() < text.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const ssize_t n = read(in.fd, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, size_t(n));
        }
    });
    itimerval every{{0, 300}, {0, 300}}, stop{};
    setitimer(ITIMER_REAL, &every, nullptr);
    const bool written = WriteEveryByte(out.fd, text);
    setitimer(ITIMER_REAL, &stop, nullptr);
    out.Close();  // the reader's end, however far the writing came
    reader.join();
    sigaction(SIGALRM, &old, nullptr);
    EXPECT_TRUE(written);
    EXPECT_EQ(got, text);
}

TEST(TypeAhead, KeysBeyondTheBufferAreDroppedWithOneBeep) {
    FakeDevice& d = FreshConsole();
    Keyboard& keys = TheKeyboard();
    for (int i = 0; i < 5000; ++i) keys.Push("a");
    size_t held = 0;
    while (!PollKey().empty()) ++held;
    EXPECT_EQ(held, Keyboard::kTypeAhead);
    EXPECT_EQ(d.beeps, 1);
    // A new run of dropped keys once the buffer was empty: one more beep. The
    // F10 text counts key by key.
    F10Text(Text(100, 'b'));
    // Each F10 stands for 100 keys, and dividing and adding one gives more than the buffer holds:
    // for a buffer of 250 keys it would be 3 presses, or 300 keys. The last press is therefore cut
    // partway, not taken or dropped whole.
    for (size_t i = 0; i < Keyboard::kTypeAhead / 100 + 1; ++i) keys.Push(ExtendedKey(kScanF10));
    held = 0;
    while (!PollKey().empty()) ++held;
    EXPECT_EQ(held, Keyboard::kTypeAhead);
    EXPECT_EQ(d.beeps, 2);
}

}  // namespace
