// The registry, kept as a tree of files in the user's configuration folder:
// $XDG_CONFIG_HOME/tekuma/registry/<root>/<key>/<subkey>/... (default
// ~/.config/tekuma), one folder per key and, in it, the key's values in a
// text file "%values", replaced whole through a temporary file on every
// change so that a crash never leaves half a file.
//
// Key and value names compare without regard to the case of ASCII letters
// (double-byte characters exactly) and keep the spelling they were created
// with. Folder names are the key names in UTF-8, with '%', '/' and a leading
// '.' written as %HH, as are bytes that are no CP932 character. In "%values"
// each line is one value, "name"=type:data, with dword:XXXXXXXX, sz:"text"
// and hex(type):bytes; the texts carry \" \\ and \xHH escapes. Lines that do
// not read as a value are kept as they are.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/kernel/lasterror.h"

#define HKEY_CLASSES_ROOT ((HKEY)(intptr_t)(int32_t)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(intptr_t)(int32_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(intptr_t)(int32_t)0x80000002u)
#define HKEY_USERS ((HKEY)(intptr_t)(int32_t)0x80000003u)
#define HKEY_CURRENT_CONFIG ((HKEY)(intptr_t)(int32_t)0x80000005u)

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0xF003Fu

#define REG_OPTION_NON_VOLATILE 0u
#define REG_OPTION_VOLATILE 1u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259u
#endif
#ifndef ERROR_BADKEY
#define ERROR_BADKEY 1010u
#define ERROR_CANTOPEN 1011u
#define ERROR_CANTREAD 1012u
#define ERROR_CANTWRITE 1013u
#define ERROR_KEY_DELETED 1018u
#endif

typedef DWORD REGSAM;
typedef HKEY* PHKEY;
struct SECURITY_ATTRIBUTES;

// Every function returns ERROR_SUCCESS or a Windows error code.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
// Opens the key, creating it and the keys on the way when missing;
// disposition (may be null) tells REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegCloseKey(HKEY key);
// The data are kept byte for byte as given (a text with or without its NUL).
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// With data null: the size in *size. With *size too small: ERROR_MORE_DATA,
// the size needed in *size, nothing copied.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise).
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
// Values in the order they were first set; *nameSize in: the buffer's size,
// out: the name's length.
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize);
// Subkeys in the order of their names without regard to case.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classSize, FILETIME* lastWrite);
LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameSize);
// Writes are made at once (outside a batch); nothing to flush.
LONG RegFlushKey(HKEY key);

namespace kernel {

// While one lives, value changes collect in memory (every read sees them)
// and each key's values file is written once, when the outermost batch
// ends: a burst of settings, such as the main window's as it closes, costs
// one durable write per key instead of one per value. A key deleted inside
// the batch drops what was waiting for it.
class RegistryBatch {
 public:
  RegistryBatch();
  ~RegistryBatch();
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;
  // Ends the batch early; false when a key's file could not be written
  // (the others are written all the same).
  bool Commit();

 private:
  bool m_open = true;
};

}  // namespace kernel

#include <cstddef>
#include <cstdint>

// Fuzz entry point: the bytes as a key's values file, parsed, every value
// copied out and formatted again.
namespace registry_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace registry_fuzz
