/*
 * Sorts the errno of a failed system call into the error numbers a Failure carries. A value the
 * switch does not list, 0 included, becomes kPathFileAccess, so it suits only calls that really
 * failed.
 */
#include "console/failure.h"

#include <cerrno>

int16_t ErrnoToError(int err) {
    switch (err) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR: return kPathNotFound;
        case EACCES: case EPERM: case EROFS: case ETXTBSY: return kPermissionDenied;
        case ENOSPC: case EDQUOT: case EFBIG: return kDiskFull;
        case ENOMEM: case EAGAIN: return kOutOfMemory;  // EAGAIN: no process or thread to be had
        case EMFILE: case ENFILE: return kNoDescriptor;
        case EIO: return kDeviceIoError;
        case EPIPE: return kDeviceFault;
        case ENXIO: case ENODEV: case EBUSY: return kDeviceUnavailable;
        default: return kPathFileAccess;
    }
}
