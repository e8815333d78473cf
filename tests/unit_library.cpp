// Libraries opened on first use: found functions, a missing library or function.
#include <gtest/gtest.h>

#include <zlib.h>

#include "console/library.h"

namespace {

// Loads shared libraries on demand, through tables that LAZY_FUNCTIONS builds from a list of
// function names and through LazyLibrary directly, and checks that a found function can be called
// and that a missing library or function gives null.
#define ZLIB_FUNCTIONS(F) F(zlibVersion) F(compressBound)
LAZY_FUNCTIONS(ZlibFunctions, FindZlib, "libz.so.1", ZLIB_FUNCTIONS)
#define MISSING_LIBRARY(F) F(zlibVersion)
LAZY_FUNCTIONS(NoLibrary, FindNoLibrary, "libnuvra-no-such-library.so.0", MISSING_LIBRARY)

TEST(LazyLibrary, TheTableHoldsTheLibrarysFunctions) {
    const ZlibFunctions* zlib = FindZlib();
    ASSERT_NE(zlib, nullptr);
    EXPECT_STREQ(zlib->zlibVersion(), ZLIB_VERSION);
    EXPECT_GT(zlib->compressBound(1000), 1000u);
    EXPECT_EQ(FindZlib(), zlib);  // found once
}

TEST(LazyLibrary, AMissingLibraryOrFunctionGivesNothing) {
    EXPECT_EQ(FindNoLibrary(), nullptr);
    LazyLibrary zlib("libz.so.1");
    const char* (*function)() = nullptr;
    EXPECT_FALSE(zlib.Find(function, "nuvra_no_such_function"));
    EXPECT_EQ(function, nullptr);
    // A failed search must not spoil the library object for the next one.
    EXPECT_TRUE(zlib.Find(function, "zlibVersion"));
}

}  // namespace
