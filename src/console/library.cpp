#include "console/library.h"

#include <dlfcn.h>

void* LazyLibrary::Symbol(const char* name) {
    if (!tried_) {
        tried_ = true;
        handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    }
    return handle_ ? dlsym(handle_, name) : nullptr;
}
