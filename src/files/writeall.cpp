/*
 * Writes a whole buffer to a descriptor, carrying on after short writes and signals; false leaves
 * the reason in errno.
 */
#include "files/writeall.h"

#include <unistd.h>

#include <cerrno>

namespace {

ssize_t WriteOnce(int fd, std::string_view bytes, off_t offset) {
    return offset < 0 ? write(fd, bytes.data(), bytes.size()) : pwrite(fd, bytes.data(), bytes.size(), offset);
}

}  // namespace

bool WriteEveryByte(int fd, std::string_view bytes, const WaitForRoom& waitForRoom, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t n = WriteOnce(fd, bytes, offset);
        if (n > 0) {
            bytes.remove_prefix(size_t(n));
            // A negative offset stays as it is: -1 plus 5 would switch to pwrite at 4.
            if (offset >= 0) offset += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && waitForRoom) {
            waitForRoom();
        } else {
            // A zero return sets no errno, so a stale one would show.
            if (n == 0) errno = ENOSPC;
            return false;
        }
    }
    return true;
}
