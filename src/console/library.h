// A shared library opened the first time one of its functions is wanted, so
// that a run that never needs it never loads it, nor what it brings along:
// cairo brings X11, xcb, freetype and fontconfig, ALSA its plug-ins.
#pragma once
#include <optional>
#include <type_traits>

class LazyLibrary {
public:
    explicit LazyLibrary(const char* soname) : soname_(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Sets `function` to the library's function `name`; false when the
    // library cannot be opened or has no such function.
    template <typename F>
    bool Find(F*& function, const char* name) {
        function = reinterpret_cast<F*>(Symbol(name));
        return function != nullptr;
    }

private:
    void* Symbol(const char* name);

    const char* soname_;
    void* handle_ = nullptr;
    bool tried_ = false;
};

// A table of a library's functions, found together on first use. With an
// X-list of the names declared by the library's header,
//   #define CAIRO_FUNCTIONS(F) F(cairo_create) F(cairo_destroy)
//   LAZY_FUNCTIONS(CairoFunctions, FindCairo, "libcairo.so.2", CAIRO_FUNCTIONS)
// defines the struct CairoFunctions, one member a function with its name and
// type, and `const CairoFunctions* FindCairo()`, which opens the library the
// first time (from any thread) and gives nullptr when the library or one of
// the functions is missing.
#define LAZY_MEMBER(name) std::add_pointer_t<decltype(::name)> name = nullptr;
#define LAZY_FIND(name) found = library.Find(table.name, #name) && found;
#define LAZY_FUNCTIONS(Table, Finder, soname, LIST)                                 \
    struct Table {                                                                  \
        LIST(LAZY_MEMBER)                                                           \
    };                                                                              \
    const Table* Finder() {                                                         \
        static const std::optional<Table> loaded = []() -> std::optional<Table> {   \
            static LazyLibrary library(soname);                                     \
            Table table;                                                            \
            bool found = true;                                                      \
            LIST(LAZY_FIND)                                                         \
            if (!found) return std::nullopt;                                        \
            return table;                                                           \
        }();                                                                        \
        return loaded ? &*loaded : nullptr;                                         \
    }
