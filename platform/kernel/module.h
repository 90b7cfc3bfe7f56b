// Modules: plug-ins and libraries are ELF shared objects loaded with dlopen.
//
// An HMODULE is the module's identity in the dynamic linker (its link map),
// so the handle that LoadLibraryA returns, the one GetModuleHandleA returns
// and the one found from an address inside the module are the same value.
// GetModuleHandleA(nullptr) is the main program.
//
// Entry names decorated as the original Windows compiler did
// ("?TKMD_FileTypeDef@@YAXXZ", "?Hook@@YAHHH@Z") are translated to the g++
// name of the same signature ("_Z16TKMD_FileTypeDefv", "_Z4Hookii") before
// the lookup; plain names are looked up as they are.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

#ifndef ERROR_MOD_NOT_FOUND
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u
#endif

// Loads a module by its Windows path (CP932). A name without a folder is
// looked for beside the main program, then in the current folder, then as
// the dynamic linker finds libraries. Null on failure (last error
// ERROR_MOD_NOT_FOUND).
HMODULE LoadLibraryA(LPCSTR path);
// Drops one load of the module; FALSE for a handle that LoadLibraryA did not give.
BOOL FreeLibrary(HMODULE module);
// The address of an exported function or variable of that module itself (not
// of the libraries it depends on); null when it has none. Ordinals are not
// supported (null). A failure sets ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// The module's Windows path (CP932) into buf. Returns the length copied; when
// buf is too small the text is cut (on a character boundary), NUL-terminated,
// and the result is size. Null module: the main program. 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buf, DWORD size);
// A module already loaded, by file name ("Convix.dll", "libtekcore.so") or
// path, compared without regard to case; null: the main program.
HMODULE GetModuleHandleA(LPCSTR name);

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001u
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u
// With FROM_ADDRESS, name is an address inside the module wanted. The
// reference count is never changed here (modules are freed through the
// handles LoadLibraryA gave).
BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module);

namespace kernel {

// An entry address as the function type it has (without the cast warning).
template <class F>
F ProcAs(FARPROC p) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

// The module that holds the given code or data address; null when none.
HMODULE ModuleOfAddress(const void* address);

// Whether this thread is inside LoadLibraryA's load of a module (its
// static objects being built).
bool LoadingModule();

// The g++ name for a decorated name of the original build: "?Name@@YA<ret><args>Z"
// becomes "_Z<len>Name<args>" (type codes X void, H int, D char, PAD char*,
// PBD const char*, N double, and a few more plain types). A name that is not
// decorated is returned unchanged; a decorated name that cannot be translated
// gives the empty text.
std::string TranslateEntryName(const char* name);

// What the dynamic linker said about the last failed LoadLibraryA (a missing
// file, a missing dependency, not an ELF file...), for messages and logs.
std::string LastLoadError();

// Whether the bytes of the entry's translated name occur in the module file
// (Windows path), checked before loading it so that files without the entry
// are never loaded. 0 when the file cannot be read.
BOOL ModuleFileHasEntry(LPCSTR path, LPCSTR entryName);

}  // namespace kernel
