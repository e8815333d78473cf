#include "console/failure.h"

#include <cerrno>

int16_t ErrnoToError(int err) {
    switch (err) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR: return kPathNotFound;
        case EACCES: case EPERM: case EROFS: case ETXTBSY: return kPermissionDenied;
        case ENOSPC: case EDQUOT: case EFBIG: return kDiskFull;
        case ENOMEM: return kOutOfMemory;
        case EIO: return kDeviceIoError;
        case EPIPE: return kDeviceFault;
        case ENXIO: case ENODEV: case EBUSY: return kDeviceUnavailable;
        default: return kPathFileAccess;
    }
}
