// Reading text files and saving to whatever stands at a name: regular files
// are replaced whole, linked or unrenamable files rewritten in place, FIFOs
// and devices written as they are. No open, read or write holds up the keys.
#include "files/files.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "console/console.h"
#include "console/encoding.h"
#include "console/leaving.h"
#include "files/channels.h"
#include "files/keptcopy.h"
#include "files/wait.h"
#include "files/writeall.h"

namespace {

// The most of a file's own name that a temporary name carries.
constexpr size_t kNameRoom = 200;
// How many symbolic links a name may pass through.
constexpr int kLinkHops = 40;

bool IsFolder(const std::string& path, struct stat& st) { return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode); }

// Write permission as a save honours it: a file or folder without any write
// bit is write-protected for the superuser too.
bool MayWrite(const std::string& path, const struct stat& st) {
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 && (geteuid() != 0 || (st.st_mode & 0222) != 0);
}

bool FolderWritable(const std::string& path) {
    struct stat st {};
    const std::string folder = FolderOf(path);
    return IsFolder(folder, st) && MayWrite(folder, st);
}

// The name a path leads to through its symbolic links; a dangling link leads
// to the name it holds, where the save then makes the file.
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop < kLinkHops; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target);
        if (n < 0) Fail(ErrnoToError(errno));
        if (size_t(n) == sizeof target) Fail(ErrnoToError(ENAMETOOLONG));
        const std::string next(target, size_t(n));
        path = next[0] == '/' || path.find('/') == std::string::npos ? next : FolderOf(path) + "/" + next;
    }
    Fail(ErrnoToError(ELOOP));
}

mode_t CurrentUmask() {
    const mode_t m = umask(0);
    umask(m);
    return m;
}

void Check(bool ok) {
    if (!ok) Fail(ErrnoToError(errno));
}

// A hidden file beside the target (".NAME.xxxxxx"), removed unless renamed into place.
class TempFile {
public:
    explicit TempFile(const std::string& target) : name_(FolderOf(target) + "/" + HiddenName(target, ".XXXXXX")) {
        file_.fd = mkostemp(name_.data(), O_CLOEXEC);
        Check(file_.fd >= 0);
    }
    ~TempFile() {
        if (!renamed_) unlink(name_.c_str());
    }
    int Fd() const { return file_.fd; }
    void CloseFile() {
        const int fd = file_.fd;
        file_.fd = -1;
        Check(close(fd) == 0);
    }
    void RenameTo(const std::string& target) {
        Check(rename(name_.c_str(), target.c_str()) == 0);
        renamed_ = true;
    }

private:
    std::string name_;
    Descriptor file_;
    bool renamed_ = false;
};

// Reads at most `most` bytes. A file that is not regular (a FIFO, a device)
// is read only when it is ready, so its wait can be left with Esc; a large
// regular file shows how far the reading has come, and Esc leaves it too.
std::string ReadUpTo(int fd, size_t most, const struct stat& st, const Text& shownName) {
    const bool regular = S_ISREG(st.st_mode);
    KeyboardWait wait((regular ? "Ανάγνωση του αρχείου "_t : "Αναμονή για το αρχείο "_t) + shownName, kPathFileAccess);
    std::string bytes;
    const size_t size = std::min(size_t(st.st_size), most);
    // A regular file's size is known: its text is read without being moved as it grows.
    if (regular) bytes.reserve(size);
    std::string buf(size_t(1) << 16, '\0');
    for (;;) {
        if (regular) wait.Progress(bytes.size(), size);
        else wait.Until(fd, POLLIN);
        const ssize_t n = read(fd, buf.data(), std::min(buf.size(), most - bytes.size()));
        if (n > 0) {
            // A text holds no NUL byte: /dev/zero, /dev/urandom or a binary
            // file is refused at its first block, not read up to the limit.
            if (std::memchr(buf.data(), 0, size_t(n))) Fail(kBadFileMode);
            bytes.append(buf.data(), size_t(n));
            if (bytes.size() >= most) return bytes;
        } else if (n == 0) {
            return bytes;
        } else if (errno != EINTR && errno != EAGAIN) {
            Fail(errno == EISDIR ? int16_t(kPathFileAccess) : ErrnoToError(errno));
        }
    }
}

// A text cut at a byte limit ends before a character the cut divided.
void DropCutCharacter(std::string& bytes) {
    while (!bytes.empty() && (uint8_t(bytes.back()) & 0xc0) == 0x80) bytes.pop_back();
    if (!bytes.empty() && uint8_t(bytes.back()) >= 0xc0) bytes.pop_back();
}

// The whole text of a regular file, from its start.
std::string ReadWhole(int fd) {
    std::string text;
    char buf[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        Check(n >= 0);
        if (n == 0) return text;
        text.append(buf, size_t(n));
        at += n;
    }
}

// A file's text replaced from its start, cut to the new length, synced.
void OverwriteWith(int fd, const std::string& bytes) {
    Check(lseek(fd, 0, SEEK_SET) == 0);
    WriteAllBytes(fd, bytes);
    Check(ftruncate(fd, off_t(bytes.size())) == 0);
    Check(fsync(fd) == 0);
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string HiddenName(const std::string& path, const char* ending) {
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return "." + base.substr(0, kNameRoom) + ending;
}

void SyncFolderOf(const std::string& path) {
    Descriptor folder{open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd >= 0) fsync(folder.fd);
}

void WriteAllBytes(int fd, const std::string& bytes) { Check(WriteEveryByte(fd, bytes)); }

Text ReadTextFile(const Text& name, size_t limit, bool* cut, bool* byteOrderMark) {
    const std::string path = FileSystemName(name);
    if (path.empty()) Fail(64);  // bad file name
    // Without O_NONBLOCK, opening a FIFO waits for a writer with no way out.
    Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    struct stat st {};
    if (file.fd < 0) {
        const int err = errno;
        Fail(err == ENOENT && !IsFolder(FolderOf(path), st) ? int16_t(kPathNotFound) : ErrnoToError(err));
    }
    Check(fstat(file.fd, &st) == 0);
    if (S_ISDIR(st.st_mode)) Fail(kPathFileAccess);
    std::string bytes = ReadUpTo(file.fd, limit + 1, st, Cp737(path));
    const bool longer = bytes.size() > limit;
    if (longer && !cut) Fail(kBadFileMode);  // more than its reader can use: a layout error
    if (cut) *cut = longer;
    if (longer) {
        bytes.resize(limit);
        DropCutCharacter(bytes);
    }
    return DecodeFileText(std::move(bytes), byteOrderMark);
}

// ---- saving ---------------------------------------------------------------------

SaveTarget::SaveTarget(const std::string& path, const Text& shownName)
    : path_(FollowLinks(path)), shownName_(shownName) {
    if (stat(path_.c_str(), &old_) != 0) {
        const int err = errno;
        struct stat folder {};
        if (err != ENOENT) Fail(ErrnoToError(err));
        if (!IsFolder(FolderOf(path_), folder)) Fail(kPathNotFound);
        if (!MayWrite(FolderOf(path_), folder)) Fail(kPermissionDenied);
        return;  // a new file
    }
    exists_ = true;
    if (S_ISDIR(old_.st_mode)) Fail(ErrnoToError(EISDIR));
    if (S_ISSOCK(old_.st_mode)) Fail(ErrnoToError(ENXIO));
    if (!S_ISREG(old_.st_mode) && !S_ISFIFO(old_.st_mode) && !S_ISCHR(old_.st_mode)) Fail(kPathFileAccess);
    if (!MayWrite(path_, old_)) Fail(kPermissionDenied);
    if (S_ISFIFO(old_.st_mode) || S_ISCHR(old_.st_mode)) kind_ = SaveKind::Direct;
    else if (old_.st_nlink > 1 || !FolderWritable(path_)) kind_ = SaveKind::InPlace;
}

// A leaving signal during the writing of a file waits for the file to be
// whole (or its temporary file removed); a device's wait takes it itself.
void SaveTarget::Write(const std::string& bytes) const {
    switch (kind_) {
        case SaveKind::Replace: {
            const HeldStretch held;
            Replace(bytes);
            break;
        }
        case SaveKind::InPlace: {
            const HeldStretch held;
            RewriteInPlace(bytes);
            break;
        }
        case SaveKind::Direct: return WriteDirect(bytes);
    }
    TakeLeavingSignal();
}

// Written and synced beside the target, given its mode and (where the program
// may) its owner, then renamed over it.
void SaveTarget::Replace(const std::string& bytes) const {
    TempFile temp(path_);
    WriteAllBytes(temp.Fd(), bytes);
    if (exists_) {
        const int ignored = fchown(temp.Fd(), old_.st_uid, old_.st_gid);  // only the superuser may give a file away
        (void)ignored;
        Check(fchmod(temp.Fd(), old_.st_mode & 07777) == 0);
    } else {
        Check(fchmod(temp.Fd(), 0666 & ~CurrentUmask()) == 0);
    }
    Check(fsync(temp.Fd()) == 0);
    temp.CloseFile();
    temp.RenameTo(path_);
    SyncFolderOf(path_);
}

// The same file (its links, owner and mode stay) gets the new text, its old
// text kept in a synced copy meanwhile. Room for all of the new text is taken
// first, so that a full disk is found before the old text is overwritten; a
// write that fails even so gives the file its old text back, and where that
// fails too the copy stays.
void SaveTarget::RewriteInPlace(const std::string& bytes) const {
    Descriptor file{open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY)};
    Check(file.fd >= 0);
    const std::string oldText = ReadWhole(file.fd);
    OldTextCopy copy(path_, oldText, FolderWritable(path_));
    if (off_t(bytes.size()) > old_.st_size && fallocate(file.fd, 0, 0, off_t(bytes.size())) != 0)
        Check(errno == EOPNOTSUPP || errno == ENOSYS);
    try {
        OverwriteWith(file.fd, bytes);
    } catch (const Failure&) {
        try {
            OverwriteWith(file.fd, oldText);
        } catch (const Failure&) {
            copy.Stay();
        }
        throw;
    }
}

// A FIFO or device: opened and written without blocking, waiting (with the
// keyboard live) for a reader and for room.
void SaveTarget::WriteDirect(const std::string& bytes) const {
    std::optional<KeyboardWait> wait;
    auto waitFor = [&](int fd, short events) {
        if (!wait) wait.emplace("Αναμονή για "_t + shownName_, kDeviceTimeout);
        if (fd < 0) wait->Step({});
        else wait->Until(fd, events);
    };
    Descriptor file;
    while ((file.fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) < 0) {
        if (errno == ENXIO && S_ISFIFO(old_.st_mode)) waitFor(-1, 0);  // no reader yet
        else Check(errno == EINTR);
    }
    Check(WriteEveryByte(file.fd, bytes, [&] { waitFor(file.fd, POLLOUT); }));
}
