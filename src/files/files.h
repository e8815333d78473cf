// Writing the text of a closed channel to whatever stands at its name, so
// that nothing is half-replaced and nothing else is replaced.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "console/cp737.h"

// Closes the file descriptor it holds.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    void Close() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
};

// The folder a path names a file in ("." for a bare name).
std::string FolderOf(const std::string& path);
// The hidden name of a file that goes with the one at `path`: a dot, the
// file's own name (its first 200 bytes) and `ending`.
std::string HiddenName(const std::string& path, const char* ending);
// Makes the names in the folder of `path` durable (where the folder can be synced).
void SyncFolderOf(const std::string& path);

// Writes all bytes to a descriptor that blocks (a regular file); fails with
// the error number (a write that makes no progress: a full disk).
void WriteAllBytes(int fd, const std::string& bytes);

// What a save does with the thing at its name (symbolic links followed).
enum class SaveKind {
    Replace,  // a regular file or a new name: a temporary file renamed into place
    InPlace,  // a file with other hard links, or in a folder that cannot be written
    Direct,   // a FIFO or character device: written as it is, never replaced
};

// A name to save to, examined when the channel opens: one that cannot be
// written fails at once with its error number (70 for a write-protected
// file, 76 for a missing folder, 75 for a folder or another kind of file).
class SaveTarget {
public:
    SaveTarget(const std::string& path, const Text& shownName);
    // Writes the complete new contents; fails with the error number, leaving
    // a replaced file as it was and no temporary file behind.
    void Write(const std::string& bytes) const;

private:
    void Replace(const std::string& bytes) const;
    void RewriteInPlace(const std::string& bytes) const;
    void WriteDirect(const std::string& bytes) const;

    std::string path_;  // the file itself, after the links
    Text shownName_;    // as the user typed it, for the waiting strip
    SaveKind kind_ = SaveKind::Replace;
    bool exists_ = false;
    struct stat old_ {};
};
