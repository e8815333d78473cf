// The files NUVRA names itself in the folders the settings give (graphs,
// tables): created exclusively under the first free number, never through a
// link, FIFO or device that stands under a name.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "console/leaving.h"

// The folder for kept files that an environment variable's value names (the
// value of getenv), or the empty text when the variable is unset or empty; a
// name that is no folder fails with error 76.
std::string KeepingFolder(const char* value);

// The files of one number in a keeping folder: "stem-NNN" followed by each
// of the endings, for the first NNN (from 001) under which every ending's
// name is free. Anything at a name (a file, a link even when dangling, a
// FIFO, a device) takes it, and the number is passed over. The files are
// made at once, empty; those not kept are removed when the set goes. A
// leaving signal meanwhile waits until the set has gone.
class NumberedFiles {
public:
    // `made` endings are created; the `reserved` ones only have to be free
    // too, so that one number's names always belong to one figure.
    NumberedFiles(const std::string& folder, const char* stem, const std::vector<std::string>& made,
                  const std::vector<std::string>& reserved = {});
    ~NumberedFiles();
    NumberedFiles(const NumberedFiles&) = delete;
    NumberedFiles& operator=(const NumberedFiles&) = delete;

    // The path of the file of the ith made ending.
    const std::string& Path(size_t i) const { return files_[i].path; }
    // Writes the whole contents of the ith file and syncs it; fails with the
    // error number (the set then removes all it made).
    void Write(size_t i, const std::string& bytes);
    // Every file stays.
    void Keep() { kept_ = true; }

private:
    struct Made {
        std::string path;
        int fd = -1;
        dev_t dev = 0;
        ino_t ino = 0;
    };
    bool TryNumber(const std::string& stemPath, const std::vector<std::string>& made,
                   const std::vector<std::string>& reserved);
    void RemoveMade();

    HeldStretch held_;
    std::vector<Made> files_;
    bool kept_ = false;
};
