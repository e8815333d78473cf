// The error number an action fails with, or 0 when it succeeds.
#pragma once
#include <cstdint>

#include "console/failure.h"

inline int16_t FailureCode(auto&& action) {
    try {
        action();
    } catch (const Failure& f) {
        return f.code;
    }
    return 0;
}
