// Numbered output channels (the screen, files, the printer) and the print command.
#include "files/channels.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>

#include "console/console.h"
#include "console/device.h"
#include "files/files.h"
#include "files/wait.h"

namespace {

// How much of what the print command says is kept.
constexpr size_t kKeptOutput = 4096;

std::string& KeptPrintOutput() {
    static std::string kept;
    return kept;
}

// A channel with no line width that keeps its own column for TabTo and zones.
// Its text, in UTF-8, is collected and delivered when the channel is closed,
// so that a failure before then leaves the target as it was.
class StreamPrinter : public Printer {
public:
    int Column() const override { return col_; }
    // Delivers the text (commit) or throws it away.
    void Close(bool commit) {
        if (!open_) return;
        open_ = false;
        if (commit) Deliver(text_);
    }

protected:
    void Put(uint8_t code) override {
        text_ += Utf8(std::string_view(reinterpret_cast<const char*>(&code), 1));
        ++col_;
    }
    void PutText(std::string_view text) override {
        text_ += Utf8(text);
        col_ += int(text.size());
    }
    void PutBlanks(int n) override {
        if (n <= 0) return;
        text_.append(size_t(n), ' ');
        col_ += n;
    }
    void LineEnd() override {
        text_ += "\r\n";
        col_ = 1;
    }
    int Width() const override { return 0; }
    virtual void Deliver(const std::string& text) = 0;

private:
    std::string text_;
    int col_ = 1;
    bool open_ = true;
};

// A file, FIFO or device, written as the save of its kind.
class FilePrinter final : public StreamPrinter {
public:
    FilePrinter(const std::string& path, const Text& shownName) : target_(path, shownName) {}

protected:
    void Deliver(const std::string& text) override { target_.Write(text); }

private:
    SaveTarget target_;
};

// The exit status of a print command as the error it is: none, the command
// missing (68), or a failure (25).
int16_t PrintStatusError(int status) {
    if (!WIFEXITED(status)) return kDeviceFault;
    if (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127) return kDeviceUnavailable;
    return WEXITSTATUS(status) == 0 ? 0 : int16_t(kDeviceFault);
}

// One run of the print command: the text goes to its standard input, what it
// writes on its standard output and error is kept off the screen.
class PrintJob {
public:
    explicit PrintJob(const std::string& command) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) Fail(ErrnoToError(errno));
        inputRead_.fd = in[0];
        input_.fd = in[1];
        if (pipe2(out, O_CLOEXEC) != 0) Fail(ErrnoToError(errno));
        output_.fd = out[0];
        Descriptor outputWrite(out[1]);
        pid_ = StartShell(command, [&] {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            setpgid(0, 0);  // a group of its own, so that giving up ends all of it
            for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
        });
        if (pid_ < 0) Fail(int16_t(-pid_));  // why the command could not start
        fcntl(input_.fd, F_SETFL, O_NONBLOCK);
        fcntl(output_.fd, F_SETFL, O_NONBLOCK);
    }
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // A job given up is ended with its whole group.
    ~PrintJob() {
        if (pid_ > 0 && !status_) EndChild(pid_, true);
    }

    // Feeds the text and waits for the command to end; the error number, or 0.
    int16_t Run(const std::string& text) {
        KeyboardWait wait("Αναμονή για τον εκτυπωτή"_t, kDeviceTimeout);
        size_t sent = 0;
        for (;;) {
            Feed(text, sent);
            KeepOutput();
            if (Ended()) break;
            wait.Step({pollfd{input_.fd, POLLOUT, 0}, pollfd{output_.fd, POLLIN, 0}});
        }
        KeepOutput();
        // What the command left unread in its input, or never got, is lost.
        int unread = 0;
        if (ioctl(inputRead_.fd, FIONREAD, &unread) != 0) unread = 0;
        if (const int16_t error = PrintStatusError(*status_)) return error;
        return sent < text.size() || unread > 0 ? int16_t(kDeviceFault) : int16_t(0);
    }

private:
    // Writes what the input pipe takes; closed (its end of file) once all is in.
    void Feed(const std::string& text, size_t& sent) {
        while (input_.fd >= 0 && sent < text.size()) {
            const ssize_t n = write(input_.fd, text.data() + sent, text.size() - sent);
            if (n <= 0) break;
            sent += size_t(n);
        }
        if (sent == text.size()) input_.Close();
    }

    // Reads what the command has written, keeping the first part of it.
    void KeepOutput() {
        char buf[4096];
        while (output_.fd >= 0) {
            const ssize_t n = read(output_.fd, buf, sizeof buf);
            if (n == 0) output_.Close();
            if (n < 0 && errno != EINTR) return;  // nothing more for now
            if (n <= 0) continue;
            std::string& kept = KeptPrintOutput();
            kept.append(buf, std::min(size_t(n), kKeptOutput - std::min(kKeptOutput, kept.size())));
        }
    }

    bool Ended() {
        int status = 0;
        if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return status_.has_value();
    }

    pid_t pid_ = -1;
    Descriptor inputRead_;  // kept open: it tells how much of the text was left unread
    Descriptor input_;      // the command's standard input
    Descriptor output_;     // its standard output and error
    std::optional<int> status_;
};

// The printer: the text, in UTF-8, is piped to the print command when closed.
// A command that is missing, fails or leaves part of the text unread is a
// device error.
class LinePrinter final : public StreamPrinter {
protected:
    void Deliver(const std::string& text) override {
        const char* env = std::getenv("NUVRA_PRINTER");
        KeptPrintOutput().clear();
        PrintJob job(env && *env ? env : "lp");
        if (const int16_t error = job.Run(text)) Fail(error);
    }
};

struct OpenChannel {
    std::unique_ptr<StreamPrinter> stream;  // null: the channel is the screen
};

std::map<int, OpenChannel>& Channels() {
    static std::map<int, OpenChannel> channels;
    return channels;
}

Text Upper(const Text& t) {
    Text u;
    for (char c : t) u += char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return u;
}

}  // namespace

std::string FileSystemName(const Text& name) {
    const std::string path = Utf8(Trimmed(name));
    // "~" and "~/..." stand for the home folder, as in a shell
    const char* home = std::getenv("HOME");
    if (home && *home && (path == "~" || path.starts_with("~/"))) return home + path.substr(1);
    return path;
}

bool IsScreenName(const Text& name) { return Upper(Trimmed(name)) == "SCRN:"; }

bool IsPrinterName(const Text& name) {
    const Text device = Upper(Trimmed(name));
    return device == "LPT1" || device == "LPT1:";
}

void OpenOutput(int channel, const Text& name) {
    auto& channels = Channels();
    if (channels.count(channel)) Fail(55);  // file already open
    OpenChannel open;
    if (IsScreenName(name)) {
        // the screen itself
    } else if (IsPrinterName(name)) {
        open.stream = std::make_unique<LinePrinter>();
    } else {
        if (Trimmed(name).empty()) Fail(64);  // bad file name
        open.stream = std::make_unique<FilePrinter>(FileSystemName(name), Trimmed(name));
    }
    channels.emplace(channel, std::move(open));
}

Printer& Channel(int channel) {
    auto& channels = Channels();
    auto it = channels.find(channel);
    if (it == channels.end()) Fail(52);  // bad file number
    if (!it->second.stream) return ScreenPrinter();
    return *it->second.stream;
}

void CloseChannel(int channel) {
    auto& channels = Channels();
    auto it = channels.find(channel);
    if (it == channels.end()) return;
    std::unique_ptr<StreamPrinter> stream = std::move(it->second.stream);
    channels.erase(it);
    if (stream) stream->Close(true);
}

void CloseAllChannels(bool commit) {
    auto& channels = Channels();
    while (!channels.empty()) {
        const int channel = channels.begin()->first;
        if (commit) {
            try {
                CloseChannel(channel);
            } catch (const Failure&) {
            }
        } else {
            channels.erase(channels.begin());  // files being written are thrown away
        }
    }
}

const std::string& PrintCommandOutput() { return KeptPrintOutput(); }

void ShutdownConsole(bool byUser, bool keepScreen) {
    CloseAllChannels(byUser);
    FinishDevice(byUser, keepScreen);
}
