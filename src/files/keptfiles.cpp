// Kept files under numbered names, made exclusively and removed again when
// their writing fails.
#include "files/keptfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console/failure.h"
#include "files/files.h"

namespace {

// Beyond this many numbers a folder is taken as full.
constexpr unsigned kLastNumber = 999999;

bool NameFree(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) return false;
    if (errno != ENOENT) Fail(ErrnoToError(errno));
    return true;
}

}  // namespace

std::string KeepingFolder(const char* folder) {
    if (!folder || !*folder) return std::string();
    struct stat st {};
    if (stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) Fail(kPathNotFound);
    return folder;
}

NumberedFiles::NumberedFiles(const std::string& folder, const char* stem, const std::vector<std::string>& made,
                             const std::vector<std::string>& reserved) {
    for (unsigned n = 1; n <= kLastNumber; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "/%s-%03u", stem, n);
        if (TryNumber(folder + name, made, reserved)) return;
    }
    Fail(kPathFileAccess);
}

NumberedFiles::~NumberedFiles() {
    if (!kept_) RemoveMade();
    for (Made& f : files_)
        if (f.fd >= 0) close(f.fd);
}

// Makes the number's files when all its names are free. A name taken between
// the look and the making (O_EXCL) passes the number over too; O_NOFOLLOW
// keeps a link planted meanwhile from being followed.
bool NumberedFiles::TryNumber(const std::string& stemPath, const std::vector<std::string>& made,
                              const std::vector<std::string>& reserved) {
    for (const auto* endings : {&made, &reserved})
        for (const std::string& ending : *endings)
            if (!NameFree(stemPath + ending)) return false;
    for (const std::string& ending : made) {
        Made f{stemPath + ending};
        f.fd = open(f.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (f.fd < 0) {
            const int err = errno;
            RemoveMade();
            if (err == EEXIST || err == ELOOP) return false;
            Fail(ErrnoToError(err));
        }
        struct stat st {};
        fstat(f.fd, &st);
        f.dev = st.st_dev;
        f.ino = st.st_ino;
        files_.push_back(std::move(f));
    }
    return true;
}

void NumberedFiles::Write(size_t i, const std::string& bytes) {
    Made& f = files_[i];
    WriteAllBytes(f.fd, bytes);
    if (fsync(f.fd) != 0) Fail(ErrnoToError(errno));
    const int fd = f.fd;
    f.fd = -1;
    if (close(fd) != 0) Fail(ErrnoToError(errno));
}

// Removes the files made, each only while its name still holds the file made
// there (another may have been put in its place in a shared folder).
void NumberedFiles::RemoveMade() {
    for (Made& f : files_) {
        struct stat st {};
        if (lstat(f.path.c_str(), &st) == 0 && st.st_dev == f.dev && st.st_ino == f.ino) unlink(f.path.c_str());
        if (f.fd >= 0) close(f.fd);
    }
    files_.clear();
}
