/*
 * Carries the Win32 module calls over to the dynamic linker, with the link map pointer as the
 * HMODULE. LoadLibraryA turns a name into candidate paths, returns the first that loads and counts
 * it in LoadedModules; FreeLibrary takes back one count and one dlopen. GetProcAddress checks the
 * handle against the linker's list, lets Demangler rewrite a decorated name and borrows a handle
 * through HandleFor for dlsym. LoadedModules and the error text are shared by the whole process,
 * while t_loading belongs to one thread.
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include "platform/kernel/module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/lasterror.h"
#include "platform/kernel/paths.h"

namespace {

// The handle is the one from the first dlopen; count is the number of LoadLibraryA calls not yet
// matched by FreeLibrary.
struct Loaded {
  void* handle;
  int count;
};

// Modules that LoadLibraryA loaded, by link map, with their dlopen handle.
// Never destroyed: objects of static life (the application object among
// them) free their modules while the process ends, after a map of static
// life would be gone.
std::map<link_map*, Loaded>& LoadedModules() {
  static auto* m = new std::map<link_map*, Loaded>;
  return *m;
}

link_map* MainMap() {
  static link_map* main = [] {
    link_map* lm = nullptr;
    void* h = dlopen(nullptr, RTLD_NOW);
    if (h && dlinfo(h, RTLD_DI_LINKMAP, &lm) != 0) lm = nullptr;
    return lm;
  }();
  return main;
}

// Guards every handle that comes in: only a module in the linker's list counts.
link_map* FindMap(HMODULE module) {
  // The value is compared but not dereferenced, so a stale or made-up handle ends in null instead
  // of a read through it.
  link_map* want = reinterpret_cast<link_map*>(module);
  link_map* lm = MainMap();
  while (lm && lm->l_prev) lm = lm->l_prev;
  for (; lm; lm = lm->l_next)
    if (lm == want) return lm;
  return nullptr;
}

std::string HostFileOf(link_map* lm) {
  // The linker gives the main program an empty name, so its file is taken from /proc/self/exe.
  if (lm == MainMap() || !lm->l_name || !*lm->l_name) {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<size_t>(n));
  }
  return lm->l_name;
}

// A dlopen handle for the module, closed by the holder when it is not one of ours.
class HandleFor {
 public:
  explicit HandleFor(link_map* lm) {
    auto it = LoadedModules().find(lm);
    if (it != LoadedModules().end()) {
      h_ = it->second.handle;
    } else if (lm == MainMap()) {
      h_ = dlopen(nullptr, RTLD_NOW);
    } else if (lm->l_name && *lm->l_name) {
      // RTLD_NOLOAD gives a handle if the object is still loaded and never loads it, but it adds a
      // reference, which the destructor must give back.
      h_ = dlopen(lm->l_name, RTLD_NOW | RTLD_NOLOAD);
      owned_ = h_ != nullptr;
    }
  }
  ~HandleFor() {
    if (owned_) dlclose(h_);
  }
  HandleFor(const HandleFor&) = delete;
  HandleFor& operator=(const HandleFor&) = delete;
  void* get() const { return h_; }

 private:
  void* h_ = nullptr;
  bool owned_ = false;
};

HMODULE AsModule(link_map* lm) { return reinterpret_cast<HMODULE>(lm); }

std::string& LoadError() {
  static std::string e;
  return e;
}

// ---- Decorated names -------------------------------------------------------

// A parsed parameter type of the original decoration.
struct Type {
  enum Kind { kBuiltin, kQualified, kPointer, kReference } kind = kBuiltin;
  std::string code;             // builtin: the g++ code; qualified: "K", "V", "VK"
  std::shared_ptr<Type> inner;  // qualified, pointer, reference
};
using TypeP = std::shared_ptr<Type>;

class Demangler {
 public:
  explicit Demangler(const char* s) : p_(s) {}

  // Reads name, calling convention, result and parameters in order, and gives the empty text at
  // the first thing it does not know. "?F@@YAXPAD0@Z" has name F, result X, parameter PAD, then 0
  // for that parameter again, and becomes "_Z1FPcS_". The members are not reset, so an object
  // serves for one name.
  std::string Run() {
    if (*p_ != '?') return std::string();
    ++p_;
    // A scope would stand before this mark behind a single '@': "?f@C@@" gives the name "f@C",
    // which the character check refuses.
    const char* at = std::strstr(p_, "@@");
    if (!at || at == p_) return std::string();
    std::string name(p_, static_cast<size_t>(at - p_));
    for (char c : name)
      if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
        return std::string();  // scopes, operators and templates are not used
    p_ = at + 2;
    if (*p_++ != 'Y') return std::string();  // a free function
    char conv = *p_++;
    if (conv != 'A' && conv != 'G' && conv != 'I') return std::string();  // cdecl, stdcall, fastcall
    if (!ParseType(true)) return std::string();                           // the result, not part of the g++ name
    std::vector<TypeP> args;
    bool variadic = false;
    if (*p_ == 'X') {
      ++p_;
    } else {
      for (;;) {
        if (*p_ == '@') {
          ++p_;
          break;
        }
        if (*p_ == 'Z') {
          ++p_;
          variadic = true;
          break;
        }
        if (*p_ >= '0' && *p_ <= '9') {
          size_t i = static_cast<size_t>(*p_++ - '0');
          if (i >= backrefs_.size()) return std::string();
          args.push_back(backrefs_[i]);
          continue;
        }
        const char* start = p_;
        TypeP t = ParseType(false);
        if (!t) return std::string();
        // Types written with one letter take no number, and the list stops at ten because a
        // reference is one digit. In "HPAD0" the 0 means PAD, not H.
        if (p_ - start > 1 && backrefs_.size() < 10) backrefs_.push_back(t);
        args.push_back(t);
      }
    }
    // One more 'Z' must end the text, also after the variadic one. "?Log@@YAXPBDZZ" passes with
    // its first Z as the ellipsis and becomes "_Z3LogPKcz".
    if (*p_++ != 'Z' || *p_ != '\0') return std::string();
    std::string out = "_Z" + std::to_string(name.size()) + name;
    if (args.empty() && !variadic) return out + "v";
    for (const TypeP& t : args) out += Mangle(t);
    if (variadic) out += "z";
    return out;
  }

 private:
  TypeP Builtin(const char* code) {
    auto t = std::make_shared<Type>();
    t->code = code;
    return t;
  }

  TypeP ParseType(bool result) {
    char c = *p_++;
    switch (c) {
      // A void parameter gives null with p_ just past the X; the pointer case below looks back at
      // that X to accept void*.
      case 'X': return result ? Builtin("v") : nullptr;
      case 'C': return Builtin("a");
      case 'D': return Builtin("c");
      case 'E': return Builtin("h");
      case 'F': return Builtin("s");
      case 'G': return Builtin("t");
      case 'H': return Builtin("i");
      case 'I': return Builtin("j");
      // The original's long is 32 bits, declared int32_t here.
      case 'J': return Builtin("i");
      case 'K': return Builtin("j");
      case 'M': return Builtin("f");
      case 'N': return Builtin("d");
      case 'O': return Builtin("e");
      case '_':
        if (*p_ == 'N') {
          ++p_;
          return Builtin("b");
        }
        return nullptr;
      case 'P':
      case 'Q':
      case 'A': {
        char cv = *p_++;
        const char* q = cv == 'A' ? "" : cv == 'B' ? "K" : cv == 'C' ? "V" : cv == 'D' ? "VK" : nullptr;
        if (!q) return nullptr;
        TypeP pointee = ParseType(false);
        if (!pointee) {
          // void* is "PAX"
          if (p_[-1] == 'X')
            pointee = Builtin("v");
          else
            return nullptr;
        }
        if (*q) {
          auto qt = std::make_shared<Type>();
          qt->kind = Type::kQualified;
          qt->code = q;
          qt->inner = pointee;
          pointee = qt;
        }
        auto t = std::make_shared<Type>();
        // 'Q', a pointer that is itself const, becomes a plain pointer, as g++ leaves a
        // parameter's own const out of the name.
        t->kind = c == 'A' ? Type::kReference : Type::kPointer;
        t->inner = pointee;
        return t;
      }
      default: return nullptr;
    }
  }

  // Spells the type in full, without back references, so that Mangle can recognise a repeated
  // type.
  static std::string Key(const TypeP& t) {
    switch (t->kind) {
      case Type::kBuiltin: return t->code;
      case Type::kQualified: return t->code + Key(t->inner);
      case Type::kPointer: return "P" + Key(t->inner);
      case Type::kReference: return "R" + Key(t->inner);
    }
    return std::string();
  }

  // The first compound type is S_ and later ones count in base 36 from 0: index 1 gives S0_, 36
  // gives SZ_, 37 gives S10_.
  static std::string SubRef(size_t i) {
    if (i == 0) return "S_";
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s;
    size_t n = i - 1;
    do {
      s.insert(s.begin(), digits[n % 36]);
      n /= 36;
    } while (n);
    return "S" + s + "_";
  }

  // g++ names each compound type once and refers back to it (S_, S0_, ...).
  std::string Mangle(const TypeP& t) {
    if (t->kind == Type::kBuiltin) return t->code;
    std::string key = Key(t);
    for (size_t i = 0; i < subs_.size(); ++i)
      if (subs_[i] == key) return SubRef(i);
    std::string prefix = t->kind == Type::kQualified ? t->code : t->kind == Type::kPointer ? "P" : "R";
    std::string out = prefix + Mangle(t->inner);
    // Added after the inner type, so inner types get the lower numbers. For const char*, "Kc" is
    // entry 0 and "PKc" entry 1, and a second const char* is therefore S0_.
    subs_.push_back(key);
    return out;
  }

  const char* p_;
  std::vector<TypeP> backrefs_;
  std::vector<std::string> subs_;
};

}  // namespace

namespace kernel {

namespace {
// A depth and not a flag: a module's static objects may load another module, and the end of that
// inner load must not end the outer one.
thread_local int t_loading = 0;
}  // namespace

std::string LastLoadError() { return LoadError(); }

bool LoadingModule() { return t_loading > 0; }

std::string TranslateEntryName(const char* name) {
  if (!name) return std::string();
  if (name[0] != '?') return name;
  return Demangler(name).Run();
}

HMODULE ModuleOfAddress(const void* address) {
  if (!address) return nullptr;
#if defined(DLFO_STRUCT_HAS_EH_DBASE)
  // The object alone, from the loader's sorted table of address ranges:
  // dladdr also looks for the nearest symbol, a search through every
  // symbol of the object (every module's resources register at start-up).
  dl_find_object found;
  if (_dl_find_object(const_cast<void*>(address), &found) == 0 && found.dlfo_link_map)
    return AsModule(found.dlfo_link_map);
#endif
  Dl_info info;
  link_map* lm = nullptr;
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP)) return nullptr;
  return AsModule(lm);
}

BOOL ModuleFileHasEntry(LPCSTR path, LPCSTR entryName) {
  std::string want = TranslateEntryName(entryName);
  if (!path || want.empty()) return FALSE;
  std::string host = winpath::LinuxOf(path);
  std::FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) return FALSE;
  // Read in blocks that overlap by the name's length, so a name across a
  // block boundary is seen too.
  const size_t block = 1 << 16;
  std::vector<char> buf(block + want.size());
  size_t kept = 0;
  BOOL found = FALSE;
  for (;;) {
    size_t n = std::fread(buf.data() + kept, 1, block, f);
    if (n == 0) break;
    size_t have = kept + n;
    // memmem takes lengths, so NUL bytes in the file do not stop it. A hit shows that the text
    // occurs, not that it is an export.
    if (memmem(buf.data(), have, want.data(), want.size())) {
      found = TRUE;
      break;
    }
    // Carries one byte less than the name, enough to complete a name cut at the boundary: 15 bytes
    // for a name of 16. A short read may leave fewer. The name is not empty here, so the
    // subtraction cannot wrap.
    kept = have < want.size() - 1 ? have : want.size() - 1;
    std::memmove(buf.data(), buf.data() + have - kept, kept);
  }
  std::fclose(f);
  return found;
}

}  // namespace kernel

HMODULE LoadLibraryA(LPCSTR path) {
  if (!path || !*path) return nullptr;
  std::vector<std::string> tries;
  // A plain search is enough for '/', since no CP932 trail byte has that value; the backslash
  // value does occur as one.
  if (!sjis::FindChar(path, '\\') && !std::strchr(path, '/') && !(path[0] && path[1] == ':')) {
    std::string name = enc::Cp932ToUtf8(path);
    std::string exe = HostFileOf(MainMap());
    size_t slash = exe.rfind('/');
    if (slash != std::string::npos) {
      std::string winBeside = winpath::ToWindows(exe.substr(0, slash)) + "\\" + path;
      tries.push_back(winpath::LinuxOf(winBeside.c_str()));
    }
    tries.push_back(winpath::LinuxOf(path));  // the current folder
    tries.push_back(name);                    // the linker's own search
  } else {
    std::string host = winpath::LinuxOf(path);
    if (host.empty()) return nullptr;
    tries.push_back(host);
  }
  LoadError() = "no such module file";
  for (size_t i = 0; i < tries.size(); ++i) {
    const std::string& t = tries[i];
    if (t.find('/') != std::string::npos && ::access(t.c_str(), F_OK) != 0) continue;
    ++kernel::t_loading;
    // RTLD_NOW makes an unresolved function fail the load here and not at a later call;
    // RTLD_GLOBAL offers the module's symbols to modules loaded after it.
    void* h = dlopen(t.c_str(), RTLD_NOW | RTLD_GLOBAL);
    --kernel::t_loading;
    if (!h) {
      const char* why = dlerror();
      LoadError() = why ? why : "cannot load";
      continue;
    }
    link_map* lm = nullptr;
    if (dlinfo(h, RTLD_DI_LINKMAP, &lm) != 0 || !lm) {
      dlclose(h);
      continue;
    }
    auto& loaded = LoadedModules();
    auto it = loaded.find(lm);
    if (it == loaded.end()) {
      loaded[lm] = Loaded{h, 1};
    } else {
      // dlopen counts its own references: one dlclose per load.
      it->second.count++;
    }
    return AsModule(lm);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  auto& loaded = LoadedModules();
  auto it = loaded.find(reinterpret_cast<link_map*>(module));
  if (!module || it == loaded.end()) return FALSE;
  // The handle is copied out and the entry settled before dlclose, because erase ends the iterator
  // and the module's static destructors can run inside dlclose. After two loads, the first call
  // leaves count 1 and the module loaded; the second removes the entry.
  void* h = it->second.handle;
  if (--it->second.count == 0) loaded.erase(it);
  dlclose(h);
  return TRUE;
}

namespace {
FARPROC FindProc(HMODULE module, LPCSTR name) {
  // An ordinal is a small number in place of a pointer, so it must be turned away before the name
  // is read as text.
  if (!module || !name || IS_INTRESOURCE(name)) return nullptr;
  link_map* lm = FindMap(module);
  if (!lm) return nullptr;
  std::string sym = kernel::TranslateEntryName(name);
  if (sym.empty()) return nullptr;
  HandleFor h(lm);
  if (!h.get()) return nullptr;
  dlerror();
  // A symbol whose address is null counts as missing. The borrowed handle closes on return, so the
  // address is good only while other references keep the module loaded.
  void* addr = dlsym(h.get(), sym.c_str());
  if (!addr) return nullptr;
  // dlsym also searches the module's dependencies; only its own exports count.
  if (kernel::ModuleOfAddress(addr) != module) return nullptr;
  return reinterpret_cast<FARPROC>(addr);
}
}  // namespace

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  FARPROC p = FindProc(module, name);
  if (!p) SetLastError(ERROR_PROC_NOT_FOUND);
  return p;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  link_map* lm = module ? FindMap(module) : MainMap();
  if (!lm) {
    buf[0] = '\0';
    return 0;
  }
  std::string host = HostFileOf(lm);
  if (host.empty()) {
    buf[0] = '\0';
    return 0;
  }
  char real[4096];
  if (::realpath(host.c_str(), real)) host = real;
  std::string win = winpath::ToWindows(host);
  size_t copied = sjis::CopyBounded(buf, size, win.c_str(), win.size());
  if (copied < win.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return static_cast<DWORD>(copied);
}

namespace {
// The result points into the argument, so a caller can compare the two pointers to see whether
// there was a folder. Stepping by whole characters keeps a trail byte 0x5C from passing as a
// backslash. A path that ends in a separator gives the empty text.
const char* BaseName(const char* p) {
  const char* b = p;
  for (const char* q = p; *q; q = sjis::Next(q))
    if (*q == '\\' || *q == '/') b = q + 1;
  return b;
}
}  // namespace

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return AsModule(MainMap());
  bool withFolder = BaseName(name) != name;
  link_map* lm = MainMap();
  while (lm && lm->l_prev) lm = lm->l_prev;
  for (; lm; lm = lm->l_next) {
    std::string host = HostFileOf(lm);
    if (host.empty()) continue;
    std::string win = winpath::ToWindows(host);
    // With a folder in the name the whole paths must match, otherwise just the last parts; the
    // first match in the linker's order wins.
    const char* mine = withFolder ? win.c_str() : BaseName(win.c_str());
    if (winpath::EqualNoCase(mine, name)) return AsModule(lm);
  }
  return nullptr;
}

// With FROM_ADDRESS, name is not read as text. No other flag is looked at, and *module becomes
// null when nothing is found.
BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module) {
  if (!module) return FALSE;
  *module = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) ? kernel::ModuleOfAddress(name) : GetModuleHandleA(name);
  return *module ? TRUE : FALSE;
}
