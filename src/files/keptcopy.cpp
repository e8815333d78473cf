#include "files/keptcopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "console/failure.h"
#include "console/strip.h"

namespace {

constexpr const char* kRecordPrefix = "kept-";

// $XDG_CACHE_HOME/nuvra (an absolute XDG_CACHE_HOME), else ~/.cache/nuvra;
// empty without either.
std::string CacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/nuvra";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/nuvra";
    return std::string();
}

// The cache folder, made (private to the user) where it is missing.
std::string MadeCacheFolder() {
    const std::string folder = CacheFolder();
    if (folder.empty()) return folder;
    mkdir(FolderOf(folder).c_str(), 0700);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    return folder;
}

// A new private file from a mkstemp pattern, holding `bytes`, synced with its
// folder; its name, or the empty text with errno set (nothing left behind).
std::string WriteNewFile(std::string pattern, const std::string& bytes) {
    Descriptor file{mkostemp(pattern.data(), O_CLOEXEC)};
    if (file.fd < 0) return std::string();
    try {
        WriteAllBytes(file.fd, bytes);
        if (fsync(file.fd) != 0) Fail(ErrnoToError(errno));
    } catch (const Failure&) {
        const int err = errno;
        unlink(pattern.c_str());
        errno = err;
        return std::string();
    }
    SyncFolderOf(pattern);
    return pattern;
}

// What a record holds: the copy's path on its first line.
std::string CopyOfRecord(const std::string& record) {
    Descriptor file{open(record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    if (file.fd < 0) return std::string();
    char buf[8192];
    const ssize_t n = read(file.fd, buf, sizeof buf);
    if (n <= 0) return std::string();
    const std::string text(buf, size_t(n));
    return text.substr(0, text.find('\n'));
}

void NoteCopy(const std::string& copy) { NoteOnStrip("Αντίγραφο του παλιού κειμένου: "_t + Cp737(copy)); }

}  // namespace

OldTextCopy::OldTextCopy(const std::string& target, const std::string& oldText, bool beside) {
    const std::string folder = FolderOf(target), cache = MadeCacheFolder();
    const std::string name = HiddenName(target, ".old-XXXXXX");
    if (beside) path_ = WriteNewFile(folder + "/" + name, oldText);
    else if (!cache.empty()) path_ = WriteNewFile(cache + "/" + name, oldText);
    else errno = ENOENT;
    if (path_.empty()) Fail(ErrnoToError(errno));
    if (!cache.empty()) record_ = WriteNewFile(cache + "/" + kRecordPrefix + "XXXXXX", path_ + "\n" + target + "\n");
}

OldTextCopy::~OldTextCopy() {
    if (stays_) return;
    unlink(path_.c_str());  // the copy first: a record without its copy is only removed later
    SyncFolderOf(path_);
    if (!record_.empty()) unlink(record_.c_str());
}

void OldTextCopy::Stay() {
    stays_ = true;
    NoteCopy(path_);
}

void NoteLeftCopies() {
    const std::string folder = CacheFolder();
    if (folder.empty()) return;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(kRecordPrefix, 0) != 0) continue;
        const std::string record = folder + "/" + name, copy = CopyOfRecord(record);
        struct stat st {};
        if (!copy.empty() && lstat(copy.c_str(), &st) == 0 && S_ISREG(st.st_mode)) NoteCopy(copy);
        else unlink(record.c_str());
    }
    closedir(dir);
}
