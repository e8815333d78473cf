// Numbered output channels (the screen, files, the printer) and reading files.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "console/console.h"

namespace {

// A channel with no line width that keeps its own column for TabTo and zones.
class StreamPrinter : public Printer {
public:
    int Column() const override { return col_; }
    // Completes the output (commit) or throws it away.
    virtual void Close(bool commit) = 0;

protected:
    void Put(uint8_t code) override {
        Emit(Utf8(std::string_view(reinterpret_cast<const char*>(&code), 1)));
        ++col_;
    }
    void LineEnd() override {
        Emit("\r\n");
        col_ = 1;
    }
    int Width() const override { return 0; }
    virtual void Emit(const std::string& bytes) = 0;

private:
    int col_ = 1;
};

// A file written beside its final name and renamed into place when closed,
// so a failure while writing leaves an earlier file as it was.
class FilePrinter final : public StreamPrinter {
public:
    explicit FilePrinter(const std::string& path) : path_(path) {
        // The rename would replace a file that may not be written, as its
        // folder may be: such a file is refused as opening it would be.
        if (access(path.c_str(), W_OK) != 0 && errno != ENOENT) Fail(ErrnoToError(errno));
        temp_ = path + ".tmp-XXXXXX";
        const int fd = mkstemp(temp_.data());
        if (fd < 0) Fail(OpenError(errno));
        file_ = fdopen(fd, "wb");
        if (!file_) {
            const int err = errno;
            ::close(fd);
            unlink(temp_.c_str());
            Fail(ErrnoToError(err));
        }
    }
    ~FilePrinter() override { Close(false); }

    void Close(bool commit) override {
        if (!file_) return;
        const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
        const int err = errno;
        std::fclose(file_);
        file_ = nullptr;
        if (commit && written) {
            chmod(temp_.c_str(), 0666 & ~CurrentUmask());
            if (std::rename(temp_.c_str(), path_.c_str()) == 0) return;
            const int renameErr = errno;
            unlink(temp_.c_str());
            Fail(ErrnoToError(renameErr));
        }
        unlink(temp_.c_str());
        if (commit) Fail(ErrnoToError(err));
    }

protected:
    void Emit(const std::string& bytes) override {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail(ErrnoToError(errno));
    }

private:
    static mode_t CurrentUmask() {
        const mode_t m = umask(0);
        umask(m);
        return m;
    }
    // A missing folder on the way to a new file is "path not found".
    static int16_t OpenError(int err) { return err == ENOENT ? int16_t(kPathNotFound) : ErrnoToError(err); }

    std::string path_;
    std::string temp_;
    FILE* file_ = nullptr;
};

// The printer: the text is collected and piped, in UTF-8, to the print command.
class LinePrinter final : public StreamPrinter {
public:
    void Close(bool commit) override {
        if (!open_) return;
        open_ = false;
        if (commit) Send();
    }

protected:
    void Emit(const std::string& bytes) override { text_ += bytes; }

private:
    void Send() {
        const char* env = std::getenv("NUVRA_PRINTER");
        const std::string command = env && *env ? env : "lp";
        // What the command says goes nowhere: its failure is shown on the strip.
        FILE* pipe = popen(("exec 2>/dev/null; " + command).c_str(), "w");
        if (!pipe) Fail(kDeviceUnavailable);
        const bool written = std::fwrite(text_.data(), 1, text_.size(), pipe) == text_.size();
        const int status = pclose(pipe);
        if (status == -1 || !WIFEXITED(status)) Fail(kDeviceFault);
        if (WEXITSTATUS(status) == 127 || WEXITSTATUS(status) == 126) Fail(kDeviceUnavailable);
        if (WEXITSTATUS(status) != 0 || !written) Fail(kDeviceFault);
    }

    std::string text_;
    bool open_ = true;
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

Text Trimmed(const Text& t) {
    const size_t a = t.find_first_not_of(' ');
    if (a == Text::npos) return Text();
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

bool FolderExists(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return true;
    struct stat st {};
    return stat(path.substr(0, slash == 0 ? 1 : slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int16_t ErrnoToError(int err) {
    switch (err) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR: return kPathNotFound;
        case EACCES: case EPERM: case EROFS: case ETXTBSY: return kPermissionDenied;
        case ENOSPC: case EDQUOT: case EFBIG: return kDiskFull;
        case ENOMEM: return kOutOfMemory;
        case EIO: return kDeviceIoError;
        case ENXIO: case ENODEV: case EBUSY: return kDeviceUnavailable;
        default: return kPathFileAccess;
    }
}

std::string FileSystemName(const Text& name) { return Utf8(Trimmed(name)); }

void OpenOutput(int channel, const Text& name) {
    auto& channels = Channels();
    if (channels.count(channel)) Fail(55);  // file already open
    const Text device = Upper(Trimmed(name));
    OpenChannel open;
    if (device == "SCRN:") {
        // the screen itself
    } else if (device == "LPT1" || device == "LPT1:") {
        open.stream = std::make_unique<LinePrinter>();
    } else {
        if (Trimmed(name).empty()) Fail(64);  // bad file name
        open.stream = std::make_unique<FilePrinter>(FileSystemName(name));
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

Text ReadTextFile(const Text& name) {
    const std::string path = FileSystemName(name);
    if (path.empty()) Fail(64);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        const int err = errno;
        Fail(err == ENOENT && !FolderExists(path) ? int16_t(kPathNotFound) : ErrnoToError(err));
    }
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    const bool bad = std::ferror(f);
    const int err = errno;
    std::fclose(f);
    if (bad) Fail(err == EISDIR ? int16_t(kPathFileAccess) : ErrnoToError(err));
    if (auto cp = TryCp737(bytes)) return *cp;
    return bytes;  // not UTF-8: taken as code page 737 bytes
}
