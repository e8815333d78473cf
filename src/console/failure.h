// The single failure path: every fault is a thrown Failure with its error number.
#pragma once
#include <cstdint>

struct Failure {
    int16_t code;
};

// Error numbers raised by the console and the checked arithmetic.
enum ErrorCode : int16_t {
    kIllegalFunctionCall = 5,
    kOverflow = 6,
    kOutOfMemory = 7,
    kSubscriptOutOfRange = 9,
    kDivisionByZero = 11,
    kDeviceTimeout = 24,
    kDeviceFault = 25,
    kFileNotFound = 53,
    kBadFileMode = 54,
    kDeviceIoError = 57,
    kDiskFull = 61,
    kInputPastEnd = 62,
    kDeviceUnavailable = 68,
    kPermissionDenied = 70,
    kPathFileAccess = 75,
    kPathNotFound = 76,
    // The device error 68 for want of a file descriptor (EMFILE, ENFILE): its
    // message is 68's with the cause named. Outside the numbered range, so
    // that no numbered error is taken for it.
    kNoDescriptor = 1068,
};

[[noreturn]] inline void Fail(int16_t code) { throw Failure{code}; }

// The error number of a failed file operation, from its errno.
int16_t ErrnoToError(int err);
