// The headless device: keys from a script, a virtual clock, and snapshots of
// the screen written as JSON lines before every key and at the end.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "console/console.h"
#include "console/device.h"
#include "console/graphics.h"
#include "console/sound.h"

namespace {

struct ScriptItem {
    Text key;             // a key to type, or empty for a wait
    double seconds = 0;   // the length of a wait
};

const std::map<std::string, Text>& NamedKeys() {
    // Built once, on the first call. The names are matched exactly, capitals included.
    static const std::map<std::string, Text> keys = [] {
        std::map<std::string, Text> k = {
            {"Enter", "\r"}, {"Esc", "\x1b"}, {"Space", " "}, {"Bksp", "\b"}, {"Tab", "\t"},
            {"Up", ExtendedKey(kScanUp)}, {"Down", ExtendedKey(kScanDown)},
            {"Left", ExtendedKey(kScanLeft)}, {"Right", ExtendedKey(kScanRight)},
            {"Home", ExtendedKey(kScanHome)}, {"End", ExtendedKey(kScanEnd)},
            {"PgUp", ExtendedKey(kScanPgUp)}, {"PgDn", ExtendedKey(kScanPgDn)},
            {"Ins", ExtendedKey(kScanIns)}, {"Del", ExtendedKey(kScanDel)},
        };
        // Relies on F1 to F10 having consecutive scan codes: F3 is kScanF1 + 2.
        for (int f = 1; f <= 10; ++f) k["F" + std::to_string(f)] = ExtendedKey(uint8_t(kScanF1 + f - 1));
        return k;
    }();
    return keys;
}

// Ends the run with status 2 by throwing, so the parser needs no path for carrying on after a bad
// script.
[[noreturn]] void ScriptError(const std::string& message) {
    std::cerr << "nuvra: key script: " << message << "\n";
    throw RunEnded{2};
}

// The seconds of a name such as "Wait 1.5", nullopt for any other. A malformed wait therefore goes
// on to the key lookup in ParseScript and is reported there as an unknown key name.
std::optional<double> WaitSeconds(const std::string& name) {
    if (name.rfind("Wait ", 0) != 0) return std::nullopt;
    const std::string number = name.substr(5);
    char* end = nullptr;
    const double s = std::strtod(number.c_str(), &end);
    // strtod also reads "nan" and "inf"; the negated comparison turns away NaN as well as negative
    // numbers, and isfinite the infinities.
    if (number.empty() || *end != '\0' || !(s >= 0) || !std::isfinite(s)) return std::nullopt;
    return s;
}

// Turns the script into keys and waits in their order: "a{Wait 2}{{" gives the key a, a wait of 2
// seconds and the key {. Line breaks only lay out the script, so the Enter key has to be written
// {Enter}.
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
            // Has to come before the search for '}', which would take the second brace as the
            // start of a name.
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
        // NextUtf8 moves pos past the character, which lets the loop advance and the message below
        // quote just the bytes that were read.
        auto ch = NextUtf8(utf8, pos);
        auto code = ch ? Cp737FromUnicode(*ch) : std::nullopt;
        if (!code) ScriptError("character outside code page 737: '" + utf8.substr(start, pos - start) + "'");
        items.push_back({Text(1, char(*code)), 0});
    }
    return items;
}

// Quotes and escapes a text for JSON. Bytes from 0x80 up pass through unchanged, so the text must
// already be UTF-8.
std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string JsonNumber(double x) {
    char buf[32];
    // 17 significant digits are enough for a double to read back as the same value.
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

// A positive number of cells from an environment variable, or `otherwise`.
int CellCount(const char* name, int otherwise) {
    const char* text = std::getenv(name);
    if (!text || !*text) return otherwise;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // The whole text must be a number from 1 to 1000: "120" is taken, while "0", "80x" and "1001"
    // give the default.
    return *end == '\0' && n > 0 && n <= 1000 ? int(n) : otherwise;
}

std::string TodayText() {
    if (const char* d = std::getenv("NUVRA_DATE"); d && *d) return d;
    return SystemDate();
}

// Plays the script against a clock that moves only through the script's waits, so that a run does
// not depend on real time. WaitInput drives it: it hands out keys, advances the clock and writes
// the snapshots, which also collect the tones and beeps since the one before.
class HeadlessDevice final : public Device {
public:
    HeadlessDevice(std::vector<ScriptItem> items, const char* dumpPath) : items_(std::move(items)) {
        if (dumpPath && *dumpPath) {
            dump_.open(dumpPath, std::ios::out | std::ios::trunc);
            if (!dump_) {
                std::cerr << "nuvra: cannot write the snapshot file " << dumpPath << "\n";
                throw RunEnded{2};
            }
        }
        const char* display = std::getenv("NUVRA_DISPLAY");
        display_ = display && *display && std::string(display) != "auto" ? display : "vga";
        sink_ = MakeToneSink();
    }

    // Returns once a key is in the keyboard buffer or the deadline is reached; a negative deadline
    // means there is none. At most one key is pushed per call, so that each scripted key gets its
    // own snapshot.
    void WaitInput(const Screen& screen, Keyboard& keys, double deadline) override {
        if (!keys.Empty()) return;
        for (;;) {
            if (next_ >= items_.size()) {
                // The program wants a key but the script has run out: the last snapshot is marked
                // "input" and the run ends with status 3.
                Snapshot(screen, "input");
                throw RunEnded{3};
            }
            const ScriptItem& item = items_[next_];
            if (!item.key.empty()) {
                // Taken before the key is pushed, so it shows the screen the key answers.
                Snapshot(screen, nullptr);
                keys.Push(item.key);
                ++next_;
                ++keyNumber_;
                return;
            }
            const double left = item.seconds - spent_;
            // A wait may span several calls. With the clock at 100, a wait of 5 and a deadline of
            // 102, the clock stops at 102 with 2 seconds spent, and the next call has 3 left. A
            // deadline already past leaves clock and wait as they are.
            if (deadline >= 0 && now_ + left >= deadline) {
                if (deadline > now_) {
                    spent_ += deadline - now_;
                    now_ = deadline;
                }
                return;
            }
            now_ += left;
            spent_ = 0;
            ++next_;
        }
    }

    double Now() override { return now_; }
    std::string Today() override { return TodayText(); }
    void Tone(double freq, double ticks) override {
        tones_.push_back({freq, ticks});
        sink_->Play(freq, ticks);
    }
    void Beep() override { ++beeps_; }
    bool CanShowMode(int mode) override { return DisplayShowsMode(display_, mode); }
    std::pair<int, int> WindowSize() override { return {CellCount("LINES", 25), CellCount("COLUMNS", 80)}; }

    int RunChild(const std::string& command, Screen&) override {
        std::string output;
        // A negative status is an error number with its sign turned, as from a failed pipe;
        // nothing is printed then.
        const int status = CaptureChild(command, output);
        if (status < 0) return status;
        PrintCaptured(output);
        return status;
    }

    void Finish(const Screen& screen, bool byUser, bool) override {
        if (byUser) Snapshot(screen, "exit");
        sink_->Drain();
    }

private:
    // Runs the command (or the interactive shell on an empty input) with its
    // output collected.
    static int CaptureChild(const std::string& command, std::string& output) {
        int fds[2];
        if (pipe(fds) != 0) return -kOutOfMemory;
        const pid_t pid = StartShell(command, [&] {
            // A program of ours started here (the spreadsheet) runs headless
            // too, with no keys of its own and no snapshots in our file.
            setenv("NUVRA_KEYS", "/dev/null", 1);
            unsetenv("NUVRA_DUMP");
            const int devnull = open("/dev/null", O_RDONLY);
            dup2(devnull, 0);
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
        });
        // The parent's copy of the write end must be closed before reading, or read would never
        // see the end of the output. Reading comes before WaitShell because a child that fills the
        // pipe would otherwise block while we wait for it.
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return pid;
        }
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) output.append(buf, size_t(n));
        close(fds[0]);
        return WaitShell(pid);
    }

    static void PrintCaptured(const std::string& output) {
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            // Takes off the CR of a CR LF line end, since getline removes only the LF.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            PrintText(Cp737(line), true);
        }
    }

    // Writes one line of JSON holding the whole screen, then starts the lists of tones and beeps
    // afresh. Does nothing without a snapshot file.
    void Snapshot(const Screen& s, const char* end) {
        if (!dump_.is_open()) return;
        std::string j = "{\"wait\": " + std::to_string(keyNumber_) + ", \"mode\": " + std::to_string(s.mode) +
                        ", \"rows\": " + std::to_string(s.rows) + ", \"cols\": " + std::to_string(s.cols) +
                        ", \"cursor\": [" + std::to_string(s.row) + ", " + std::to_string(s.col) + "]";
        j += ", \"text\": [";
        for (int r = 1; r <= s.rows; ++r) {
            std::string row;
            for (int c = 1; c <= s.cols; ++c) row += GlyphUtf8(s.At(r, c).code);
            j += (r > 1 ? ", " : "") + JsonString(row);
        }
        j += "], \"attr\": [";
        for (int r = 1; r <= s.rows; ++r) {
            std::string row;
            char hex[3];
            for (int c = 1; c <= s.cols; ++c) {
                // Two digits per cell, so the attribute of column c starts at offset 2(c - 1) of
                // its row.
                std::snprintf(hex, sizeof hex, "%02X", s.At(r, c).attr);
                row += hex;
            }
            j += (r > 1 ? ", \"" : "\"") + row + "\"";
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
        dump_ << j;
        // Flushed each time, so that the lines written so far are in the file however the run
        // ends.
        dump_.flush();
        tones_.clear();
        beeps_ = 0;
    }

    std::vector<ScriptItem> items_;
    size_t next_ = 0;
    double spent_ = 0;          // of the wait item at next_
    double now_ = 9 * 3600.0;   // 09:00:00
    // Counts the keys from 1; waits do not raise it, so a snapshot's "wait" is the number of the
    // key about to be typed.
    int keyNumber_ = 1;
    std::vector<std::pair<double, double>> tones_;
    int beeps_ = 0;
    std::ofstream dump_;
    std::string display_;
    std::unique_ptr<ToneSink> sink_;
};

// NUVRA_DATE, when set, must be a real date written mm-dd-yyyy.
bool ValidDate(const std::string& d) {
    // The length is tested first, which makes the fixed positions here and below valid.
    if (d.size() != 10 || d[2] != '-' || d[5] != '-') return false;
    for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (d[i] < '0' || d[i] > '9') return false;
    std::tm tm{};
    tm.tm_mon = std::stoi(d.substr(0, 2)) - 1;
    tm.tm_mday = std::stoi(d.substr(3, 2));
    tm.tm_year = std::stoi(d.substr(6, 4)) - 1900;
    // Noon keeps a change to or from summer time from moving the result to another day.
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const std::tm asked = tm;
    // mktime carries impossible days over: 02-30-2023 becomes March 2, so the month no longer
    // matches the one asked and the date is refused.
    return std::mktime(&tm) != -1 && tm.tm_mon == asked.tm_mon && tm.tm_mday == asked.tm_mday;
}

}  // namespace

// Checks the date and reads the whole script before the device exists, so a mistake in either ends
// the run with status 2 before any key is played or the snapshot file is emptied.
std::unique_ptr<Device> MakeHeadlessDevice(const std::string& scriptPath) {
    if (const char* d = std::getenv("NUVRA_DATE"); d && *d && !ValidDate(d)) {
        std::cerr << "nuvra: NUVRA_DATE must be a date written mm-dd-yyyy, not '" << d << "'\n";
        throw RunEnded{2};
    }
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) ScriptError("cannot read " + scriptPath);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) ScriptError("cannot read " + scriptPath);
    return std::make_unique<HeadlessDevice>(ParseScript(text.str()), std::getenv("NUVRA_DUMP"));
}
