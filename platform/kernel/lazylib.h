// A library opened at its first use rather than linked: a linked library
// and all it needs are mapped and bound at the start of every program of
// the platform, a project load or a converter run among them, that never
// draws a PDF page or a glyph.
//
// A user lists the functions it calls in an X-macro and makes a table of
// them and its accessor, each entry first a stand-in answering zero:
//
//   #define MY_FUNCTIONS(X) X(foo_open) X(foo_close)
//   namespace {
//   TEKUMA_LAZY_LIBRARY(FooLib, Foo, "libfoo.so.1", MY_FUNCTIONS)
//   }
//   #define foo_open Foo().foo_open
//
// Where the library or one of its functions is missing, every entry stays
// the stand-in and `open` false.
#pragma once

#include <dlfcn.h>

namespace kernel {

template <class F>
struct LazyNothing;
template <class R, class... A>
struct LazyNothing<R (*)(A...)> {
  static R Call(A...) { return R(); }
};
template <class R, class... A>
struct LazyNothing<R (*)(A..., ...)> {
  static R Call(A..., ...) { return R(); }
};
// The C library's own functions are declared noexcept in C++.
template <class R, class... A>
struct LazyNothing<R (*)(A...) noexcept> {
  static R Call(A...) noexcept { return R(); }
};

template <class F>
bool BindLazy(void* so, const char* name, F& to) {
  void* f = dlsym(so, name);
  if (f) to = reinterpret_cast<F>(f);
  return f != nullptr;
}

// The table of `soname`'s functions bound by `bind(so, table)`, or the
// stand-ins. The library stays open for the program's life.
template <class Lib, class Bind>
Lib OpenLazy(const char* soname, Bind bind) {
  void* so = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!so) return Lib();
  Lib got;
  if (!bind(so, got)) return Lib();
  got.open = true;
  return got;
}

}  // namespace kernel

// A function's attributes (fontconfig's sentinel) are not a part of its
// type: the stand-in's pointer type drops them, as it is meant to.
#define TEKUMA_LAZY_MEMBER(name)                                                                                     \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wignored-attributes\"") decltype(&::name) name = \
      &::kernel::LazyNothing<decltype(&::name)>::Call;                                                               \
  _Pragma("GCC diagnostic pop")
#define TEKUMA_LAZY_BIND(name) all = ::kernel::BindLazy(so, #name, to.name) && all;

// The table `Lib` of FUNCTIONS and `Accessor()`, which opens `soname` at its
// first call.
#define TEKUMA_LAZY_LIBRARY(Lib, Accessor, soname, FUNCTIONS)                      \
  struct Lib {                                                                     \
    bool open = false;                                                             \
    FUNCTIONS(TEKUMA_LAZY_MEMBER)                                                  \
  };                                                                               \
  const Lib& Accessor() {                                                          \
    static const Lib lib = ::kernel::OpenLazy<Lib>(soname, [](void* so, Lib& to) { \
      bool all = true;                                                             \
      FUNCTIONS(TEKUMA_LAZY_BIND)                                                  \
      return all;                                                                  \
    });                                                                            \
    return lib;                                                                    \
  }
