#include "core/classlib/app.h"

#include <cstring>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/kernel/files.h"
#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"

C_APP::C_APP() { std::memcpy(m_tempPrefix, "TKM", 4); }

C_APP::~C_APP() {
  FreeDLL();
  m_modules.Term();
}

char* C_APP::Directory() {
  m_directory[0] = '\0';
  if (!m_instance) return m_directory;
  char path[512];
  DWORD n = GetModuleFileNameA(m_instance, path, sizeof path);
  if (n == 0) return m_directory;
  if (n >= sizeof path) n = sizeof path - 1;
  path[n] = '\0';
  char* slash = sjis::FindLastChar(path, '\\');
  const char* name = path;
  if (slash) {
    *slash = '\0';
    name = slash + 1;
    sjis::CopyBounded(m_directory, sizeof m_directory, path);
  }
  sjis::CopyBounded(m_moduleName, sizeof m_moduleName, name);
  return m_directory;
}

char* C_APP::File() {
  Directory();
  return m_moduleName;
}

void C_APP::TempFilePrefix(const char* prefix) {
  sjis::CopyBounded(m_tempPrefix, sizeof m_tempPrefix, prefix ? prefix : "");
}

int C_APP::LoadDLL(const char* path) {
  if (!path || !*path) return 0;
  // The module's own folder becomes the current one, so that what it loads
  // beside itself is found; without a folder, the program's.
  char folder[512];
  const char* end = nullptr;
  for (const char* p = path; *p; p = sjis::Next(p))
    if (*p == '\\' || *p == '/' || *p == ':') end = p;
  if (end) {
    size_t len = size_t(end - path) + (*end == ':' ? 1 : 0);
    if (len == 0) len = 1;  // "\file": the root
    sjis::CopyBounded(folder, sizeof folder, path, len);
  } else {
    sjis::CopyBounded(folder, sizeof folder, m_directory);
  }
  if (folder[0]) SetCurrentDirectoryA(folder);  // not restored afterwards
  HINSTANCE h = LoadLibraryA(path);
  if (!h) return 0;
  int before = m_modules.Count();
  m_modules.Add(&h);
  if (m_modules.Count() == before) {  // the list could not grow: do not keep it loaded
    FreeLibrary(h);
    return 0;
  }
  return 1;
}

void C_APP::FreeDLL() {
  int n = m_modules.Count();
  for (int i = 0; i < n; ++i) {
    HINSTANCE h;
    std::memcpy(&h, m_modules.Get(i), sizeof h);
    if (h) FreeLibrary(h);
  }
  m_modules.Term();
}

int C_APP::DropDLL(LONG i) {
  HINSTANCE h = Instance(i);
  if (!h) return 0;
  // The list is rebuilt without entry i (an equal handle elsewhere stays).
  std::vector<HINSTANCE> kept;
  for (LONG k = 0; k < m_modules.Count(); ++k)
    if (k != i) kept.push_back(Instance(k));
  m_modules.Term();
  for (HINSTANCE& m : kept) m_modules.Add(&m);
  FreeLibrary(h);
  return 1;
}

HINSTANCE C_APP::Instance(LONG i) {
  if (i < 0 || i >= m_modules.Count()) return nullptr;
  HINSTANCE h;
  std::memcpy(&h, m_modules.Get(i), sizeof h);
  return h;
}

namespace {

bool Holds(HINSTANCE module, const char* kind, const char* name) {
  return FindResourceA(module, name, kind) != nullptr;
}

bool IsIconKind(const char* kind) { return IS_INTRESOURCE(kind) && reinterpret_cast<uintptr_t>(kind) == 3; }

}  // namespace

HINSTANCE C_APP::Instance(const char* kind, const char* name) {
  if (!name) return nullptr;
  if (m_instance && Holds(m_instance, kind, name)) return m_instance;
  int n = m_modules.Count();
  for (int i = 0; i < n; ++i) {
    HINSTANCE h = Instance(LONG(i));
    if (!h) continue;
    if (Holds(h, kind, name)) return h;
    // Named icons live as icon groups: what LoadIconA of the name would find.
    if (IsIconKind(kind) && Holds(h, RT_GROUP_ICON, name)) return h;
  }
  return nullptr;
}
