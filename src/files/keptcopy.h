// The old text of a file that must be rewritten in place (it has other hard
// links, or its folder cannot be written), kept in a synced copy while the
// new text goes in: a kill at any moment leaves the new text, or the old text
// in the file or in its copy.
#pragma once
#include <string>

#include "files/files.h"

class OldTextCopy {
public:
    // Writes and syncs the copy: a hidden ".NAME.old-XXXXXX" beside the file
    // when `beside` (its folder can be written), else in the user's cache
    // folder ($XDG_CACHE_HOME/nuvra, or ~/.cache/nuvra). A record of it in the
    // cache folder lets a later start-up say where it was left. Fails with the
    // error number, leaving no copy.
    OldTextCopy(const std::string& target, const std::string& oldText, bool beside);
    // Removes the copy (the new text is in), unless it is to stay.
    ~OldTextCopy();
    OldTextCopy(const OldTextCopy&) = delete;
    OldTextCopy& operator=(const OldTextCopy&) = delete;

    // The file could not be given its old text back: the copy stays, and the
    // strip says where.
    void Stay();

private:
    std::string path_;
    std::string record_;  // empty when no record could be made
    bool stays_ = false;
};

// At start-up: says on the strip, once for each, where copies of old text
// that an earlier run left stand; records whose copy is gone are removed.
void NoteLeftCopies();
