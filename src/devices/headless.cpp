// The headless device: keys from a script, a virtual clock, and snapshots of
// the screen written as JSON lines before every key and at the end.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

#include "console/console.h"
#include "console/device.h"
#include "console/leaving.h"
#include "devices/sound.h"
#include "files/files.h"
#include "files/writeall.h"
#include "graphs/graphics.h"

namespace {

// The most of a command's output a headless run gathers.
constexpr size_t kCapturedLimit = size_t(1) << 20;
// How long the gathering waits for output before it looks whether the command has ended.
constexpr int kCaptureSliceMs = 20;

struct CapturedOutput {
    std::string kept;      // the first kCapturedLimit bytes
    bool dropped = false;  // more came, and was dropped
};

struct ScriptItem {
    Text key;             // a key to type, or empty for a wait
    double seconds = 0;   // the length of a wait
};

const std::map<std::string, Text>& NamedKeys() {
    static const std::map<std::string, Text> keys = [] {
        std::map<std::string, Text> k = {
            {"Enter", "\r"}, {"Esc", "\x1b"}, {"Space", " "}, {"Bksp", "\b"}, {"Tab", "\t"},
            {"Up", ExtendedKey(kScanUp)}, {"Down", ExtendedKey(kScanDown)},
            {"Left", ExtendedKey(kScanLeft)}, {"Right", ExtendedKey(kScanRight)},
            {"Home", ExtendedKey(kScanHome)}, {"End", ExtendedKey(kScanEnd)},
            {"PgUp", ExtendedKey(kScanPgUp)}, {"PgDn", ExtendedKey(kScanPgDn)},
            {"Ins", ExtendedKey(kScanIns)}, {"Del", ExtendedKey(kScanDel)},
        };
        for (int f = 1; f <= 10; ++f) k["F" + std::to_string(f)] = ExtendedKey(uint8_t(kScanF1 + f - 1));
        return k;
    }();
    return keys;
}

// The whole of the key script's file; nothing when it cannot be read.
std::optional<std::string> ScriptText(const std::string& path) {
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) return std::nullopt;
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(file.fd, buffer, sizeof buffer);
        if (n == 0) return text;
        if (n > 0) text.append(buffer, size_t(n));
        else if (errno != EINTR) return std::nullopt;
    }
}

[[noreturn]] void ScriptError(const std::string& message) {
    std::fprintf(stderr, "%s: key script: %s\n", ProgramName().c_str(), message.c_str());
    throw RunEnded{2};
}

std::optional<double> WaitSeconds(const std::string& name) {
    if (name.rfind("Wait ", 0) != 0) return std::nullopt;
    const std::string number = name.substr(5);
    char* end = nullptr;
    const double s = std::strtod(number.c_str(), &end);
    if (number.empty() || *end != '\0' || !(s >= 0) || !std::isfinite(s)) return std::nullopt;
    return s;
}

std::vector<ScriptItem> ParseScript(const std::string& utf8) {
    std::vector<ScriptItem> items;
    size_t pos = 0;
    while (pos < utf8.size()) {
        const char c = utf8[pos];
        if (c == '\n' || c == '\r') {
            ++pos;
            continue;
        }
        if (c == '{') {
            if (pos + 1 < utf8.size() && utf8[pos + 1] == '{') {
                items.push_back({"{", 0});
                pos += 2;
                continue;
            }
            const size_t close = utf8.find('}', pos);
            if (close == std::string::npos) ScriptError("unclosed '{' at byte " + std::to_string(pos));
            const std::string name = utf8.substr(pos + 1, close - pos - 1);
            pos = close + 1;
            if (auto s = WaitSeconds(name)) {
                items.push_back({Text(), *s});
                continue;
            }
            auto it = NamedKeys().find(name);
            if (it == NamedKeys().end()) ScriptError("unknown key name {" + name + "}");
            items.push_back({it->second, 0});
            continue;
        }
        const size_t start = pos;
        auto ch = NextUtf8(utf8, pos);
        auto code = ch ? Cp737FromUnicode(*ch) : std::nullopt;
        if (!code) ScriptError("character outside code page 737: '" + utf8.substr(start, pos - start) + "'");
        items.push_back({Text(1, char(*code)), 0});
    }
    return items;
}

// A row of the text grid as a JSON string: each cell's glyph in UTF-8, the
// quote and the backslash escaped (no glyph is a control character). The
// row's room is taken first, for the most it can need, and written in place.
void AppendTextRow(std::string& out, const Screen& s, int r) {
    const size_t start = out.size();
    out.resize(start + 2 + size_t(s.cols) * (1 + sizeof GlyphBytes::bytes));
    char* p = out.data() + start;
    *p++ = '"';
    const Cell* row = &s.At(r, 1);  // a row's cells are stored together
    for (int c = 0; c < s.cols; ++c) {
        const uint8_t code = row[c].code;
        if (code == '"' || code == '\\') *p++ = '\\';
        const GlyphBytes& glyph = kGlyphUtf8[code];
        std::memcpy(p, glyph.bytes, sizeof glyph.bytes);
        p += glyph.size;
    }
    *p++ = '"';
    out.resize(size_t(p - out.data()));
}

// A row's attributes as a JSON string, two upper-case hexadecimal digits a cell.
void AppendAttrRow(std::string& out, const Screen& s, int r) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const size_t start = out.size();
    out.resize(start + 2 + size_t(s.cols) * 2);
    char* p = out.data() + start;
    *p++ = '"';
    const Cell* row = &s.At(r, 1);
    for (int c = 0; c < s.cols; ++c) {
        *p++ = kDigits[row[c].attr >> 4];
        *p++ = kDigits[row[c].attr & 15];
    }
    *p = '"';
}

std::string JsonNumber(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

// A positive number of cells from an environment variable, or `otherwise`.
int CellCount(const char* name, int otherwise) {
    const char* text = std::getenv(name);
    if (!text || !*text) return otherwise;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return *end == '\0' && n > 0 && n <= 1000 ? int(n) : otherwise;
}

std::string TodayText() {
    if (const char* d = std::getenv("NUVRA_DATE"); d && *d) return d;
    return SystemDate();
}

// Where a key script stands: handed to the spreadsheet that a headless NUVRA
// starts, and handed back when it ends, as the line "next spent now key ended".
struct ScriptPosition {
    size_t next = 0;          // the item to come
    double spent = 0;         // of the wait item at next
    double now = 9 * 3600.0;  // the virtual clock, from 09:00:00
    int keyNumber = 1;        // the number of the key to come
    bool ended = false;       // the script ran out

    std::string Line() const {
        return std::to_string(next) + " " + JsonNumber(spent) + " " + JsonNumber(now) + " " +
               std::to_string(keyNumber) + " " + (ended ? "1" : "0");
    }
    static std::optional<ScriptPosition> Of(const std::string& text) {
        std::istringstream in(text);
        ScriptPosition p;
        int ended = 0;
        if (!(in >> p.next >> p.spent >> p.now >> p.keyNumber >> ended)) return std::nullopt;
        p.ended = ended != 0;
        return p;
    }
};

// A leaving signal that comes while the run is busy ends it as it would without a handler.
void EndAtOnce(int sig) {
    signal(sig, SIG_DFL);
    raise(sig);
}

// The variables that hand a script over to a program of ours: where it
// stands, and the descriptor the program writes its end position to.
constexpr const char* kResumeVariable = "NUVRA_KEYS_FROM";
constexpr const char* kReportVariable = "NUVRA_KEYS_REPORT";

class HeadlessDevice final : public Device {
public:
    HeadlessDevice(std::vector<ScriptItem> items, std::string scriptPath, const char* dumpPath)
        : items_(std::move(items)), scriptPath_(std::move(scriptPath)), dumpPath_(dumpPath ? dumpPath : "") {
        TakeHandedPosition();
        if (!dumpPath_.empty()) {
            // Appending, so that the snapshots of a program started meanwhile
            // stay in between; closed on exec, so no child holds it.
            dump_.fd = open(dumpPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (handed_ ? 0 : O_TRUNC), 0666);
            if (dump_.fd < 0) {
                std::fprintf(stderr, "%s: cannot write the snapshot file %s\n", ProgramName().c_str(),
                             dumpPath_.c_str());
                throw RunEnded{2};
            }
        }
        // Without a descriptor to spare for the wake-up pipe the waits take a
        // signal all the same, only a little later at times.
        HoldLeavingSignals(EndAtOnce);
        const char* display = std::getenv("NUVRA_DISPLAY");
        display_ = display && *display && std::string(display) != "auto" ? display : "vga";
        sink_ = MakeToneSink();
    }

    void WaitInput(const Screen& screen, Keyboard& keys, double deadline) override {
        TakeLeavingSignal();  // held while a file was written
        if (!keys.Empty()) return;
        for (;;) {
            if (at_.next >= items_.size()) {
                Snapshot(screen, "input");
                at_.ended = true;
                ReportPosition();
                throw RunEnded{3};
            }
            const ScriptItem& item = items_[at_.next];
            if (!item.key.empty()) {
                Snapshot(screen, nullptr);
                keys.Push(item.key);
                ++at_.next;
                ++at_.keyNumber;
                return;
            }
            const double left = item.seconds - at_.spent;
            if (deadline >= 0 && at_.now + left >= deadline) {
                if (deadline > at_.now) {
                    at_.spent += deadline - at_.now;
                    at_.now = deadline;
                }
                return;
            }
            at_.now += left;
            at_.spent = 0;
            ++at_.next;
        }
    }

    void ShowWhileBusy(const Screen& screen, Keyboard& keys) override {
        if (at_.next >= items_.size()) return;
        const Text& key = items_[at_.next].key;
        if (key != "\x1b" && key != "\x03") return;
        Snapshot(screen, nullptr);
        keys.Push(key);
        ++at_.next;
        ++at_.keyNumber;
    }

    double Now() override { return at_.now; }
    std::string Today() override { return TodayText(); }
    void Tone(double freq, double ticks) override {
        tones_.push_back({freq, ticks});
        sink_->Play(freq, ticks);
    }
    void Beep() override { ++beeps_; }
    bool CanShowMode(int mode) override { return DisplayShowsMode(display_, mode); }
    std::pair<int, int> WindowSize() override { return {CellCount("LINES", 25), CellCount("COLUMNS", 80)}; }

    int RunChild(const std::string& command, Screen&) override {
        CapturedOutput output;
        const int status = CaptureChild(command, output);
        if (status < 0) return status;
        PrintCaptured(output.kept);
        if (output.dropped) PrintText("(... η υπόλοιπη έξοδος παραλείφθηκε)"_t, true);
        return status;
    }

    // The spreadsheet goes on with the script where it stands and writes its
    // snapshots on into the dump file; its report says where it left off.
    // A program that reports nothing (not ours, or broken) leaves the script
    // where it was.
    int RunProgram(const std::string& command, Screen&) override {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return -ErrnoToError(errno);
        const std::string from = at_.Line();
        const pid_t pid = StartShell(command, [&] {
            setenv("NUVRA_KEYS", scriptPath_.c_str(), 1);
            if (dumpPath_.empty()) unsetenv("NUVRA_DUMP");
            else setenv("NUVRA_DUMP", dumpPath_.c_str(), 1);
            setenv(kResumeVariable, from.c_str(), 1);
            setenv(kReportVariable, std::to_string(fds[1]).c_str(), 1);
            fcntl(fds[1], F_SETFD, 0);  // the one descriptor the program is handed
            const int devnull = open("/dev/null", O_RDONLY);
            dup2(devnull, 0);
            close(devnull);
        });
        close(fds[1]);
        Descriptor pipe(fds[0]);
        if (pid < 0) return pid;
        std::string report;
        try {
            ReadReport(pipe.fd, report);
        } catch (const RunEnded&) {
            EndChild(pid, false);
            throw;
        }
        const int status = WaitShellOrLeave(pid, false);
        if (const auto position = ScriptPosition::Of(report)) {
            at_ = *position;
            if (at_.ended) throw RunEnded{3};  // its last snapshot is the run's
        }
        return status;
    }

    void Finish(const Screen& screen, bool byUser, bool) override {
        // A handed-over run's "exit" is no end: the program that started it goes on.
        if (byUser && !handed_) Snapshot(screen, "exit");
        ReportPosition();
        sink_->Drain();
    }

private:
    // Runs the command (or the interactive shell on an empty input) with its
    // output collected, up to kCapturedLimit bytes: a child that writes more
    // loses its pipe (and ends, as a pipe's writer does). The wait ends when
    // the child ends, whatever its background children still hold open.
    static int CaptureChild(const std::string& command, CapturedOutput& output) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return -ErrnoToError(errno);
        const pid_t pid = StartShell(command, [&] {
            // A program of ours started here (the spreadsheet) runs headless
            // too, with no keys of its own and no snapshots in our file.
            setenv("NUVRA_KEYS", "/dev/null", 1);
            unsetenv("NUVRA_DUMP");
            for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
            setpgid(0, 0);  // a group of its own, so that giving up ends all of it
            const int devnull = open("/dev/null", O_RDONLY);
            dup2(devnull, 0);
            dup2(fds[1], 1);
            dup2(fds[1], 2);
        });
        close(fds[1]);
        Descriptor pipe(fds[0]);
        if (pid < 0) return pid;
        fcntl(pipe.fd, F_SETFL, O_NONBLOCK);
        int status = 0;
        try {
            while (pipe.fd >= 0) {
                pollfd ready{pipe.fd, POLLIN, 0};
                PollOrLeave(&ready, 1, kCaptureSliceMs);
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    Gather(pipe.fd, output);
                    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                }
                if (!Gather(pipe.fd, output)) pipe.Close();
            }
        } catch (const RunEnded&) {
            EndChild(pid, true);
            throw;
        }
        return WaitShellOrLeave(pid, true);
    }

    // Reads the spreadsheet's report up to its end (the program's end).
    static void ReadReport(int fd, std::string& report) {
        char buf[256];
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            PollOrLeave(&ready, 1, -1);
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) report.append(buf, size_t(n));
            else if (n == 0 || errno != EINTR) return;
        }
    }

    // Takes what the pipe holds now; false at its end, or once the limit is
    // reached.
    static bool Gather(int fd, CapturedOutput& output) {
        char buf[4096];
        for (;;) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n == 0) return false;
            if (n < 0) return errno == EAGAIN || errno == EINTR;
            const size_t room = kCapturedLimit - output.kept.size();
            output.kept.append(buf, std::min(room, size_t(n)));
            if (size_t(n) > room) {
                output.dropped = true;
                return false;
            }
        }
    }

    static void PrintCaptured(const std::string& output) {
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            PrintText(Cp737(line), true);
        }
    }

    // A run handed a script by the program that started it starts where that
    // program stood, and reports back through the descriptor it was given.
    void TakeHandedPosition() {
        const char* from = std::getenv(kResumeVariable);
        const char* report = std::getenv(kReportVariable);
        if (from && report) {
            if (const auto position = ScriptPosition::Of(from)) {
                at_ = *position;
                handed_ = true;
                reportFd_ = std::atoi(report);
                fcntl(reportFd_, F_SETFD, FD_CLOEXEC);  // not for the programs this one starts
            }
        }
        unsetenv(kResumeVariable);  // not for the programs this one starts
        unsetenv(kReportVariable);
    }

    void ReportPosition() {
        if (reportFd_ < 0) return;
        const std::string line = at_.Line() + "\n";
        const ssize_t written = write(reportFd_, line.data(), line.size());
        (void)written;  // a parent that has gone needs no report
        close(reportFd_);
        reportFd_ = -1;
    }

    void Snapshot(const Screen& s, const char* end) {
        if (dump_.fd < 0) return;
        std::string j = "{\"wait\": " + std::to_string(at_.keyNumber) + ", \"mode\": " + std::to_string(s.mode) +
                        ", \"rows\": " + std::to_string(s.rows) + ", \"cols\": " + std::to_string(s.cols) +
                        ", \"cursor\": [" + std::to_string(s.row) + ", " + std::to_string(s.col) + "]";
        j.reserve(j.size() + size_t(s.rows) * (size_t(s.cols) * 5 + 8));  // room for the two grids
        j += ", \"text\": [";
        for (int r = 1; r <= s.rows; ++r) {
            if (r > 1) j += ", ";
            AppendTextRow(j, s, r);
        }
        j += "], \"attr\": [";
        for (int r = 1; r <= s.rows; ++r) {
            if (r > 1) j += ", ";
            AppendAttrRow(j, s, r);
        }
        j += "], \"tones\": [";
        for (size_t i = 0; i < tones_.size(); ++i)
            j += (i ? ", [" : "[") + JsonNumber(tones_[i].first) + ", " + JsonNumber(tones_[i].second) + "]";
        j += "], \"beeps\": " + std::to_string(beeps_);
        if (s.mode != 0) {
            j += ", \"pixels\": [";
            const auto rows = PixelHexRows(s.pixels);
            for (size_t i = 0; i < rows.size(); ++i) j += (i ? ", \"" : "\"") + rows[i] + "\"";
            j += "]";
        }
        if (end) j += std::string(", \"end\": \"") + end + "\"";
        j += "}\n";
        WriteEveryByte(dump_.fd, j);  // a snapshot file that fails loses the snapshot
        tones_.clear();
        beeps_ = 0;
    }

    std::vector<ScriptItem> items_;
    std::string scriptPath_;
    std::string dumpPath_;
    ScriptPosition at_;
    bool handed_ = false;  // started by a program of ours on its script
    int reportFd_ = -1;
    std::vector<std::pair<double, double>> tones_;
    int beeps_ = 0;
    Descriptor dump_;
    std::string display_;
    std::unique_ptr<ToneSink> sink_;
};

}  // namespace

std::unique_ptr<Device> MakeHeadlessDevice(const std::string& scriptPath) {
    const std::optional<std::string> text = ScriptText(scriptPath);
    if (!text) ScriptError("cannot read " + scriptPath);
    return std::make_unique<HeadlessDevice>(ParseScript(*text), scriptPath, std::getenv("NUVRA_DUMP"));
}
