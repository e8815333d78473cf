// Writing a run of bytes whole, as every writer of the program does: saves,
// the terminal's output, the snapshots of a headless run, the tones' WAV file.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string_view>

// What a write that would block (EAGAIN, on a descriptor opened without
// blocking) does: waits until there is room, or throws to give up.
using WaitForRoom = std::function<void()>;

// Writes every byte to `fd`, at `offset` (pwrite) when one is given, else at
// the descriptor's position; takes up again after a short write and after one
// that a signal interrupted (EINTR). A write that would block waits through
// `waitForRoom`, or without one ends the writing. True when every byte is
// written; false when a write failed, errno saying why (ENOSPC for a write
// of nothing).
bool WriteEveryByte(int fd, std::string_view bytes, const WaitForRoom& waitForRoom = {}, off_t offset = -1);
