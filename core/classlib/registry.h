// Settings kept in the registry below the current user's software key:
// Software\<company>\<product>\<section>, one key per section. One key path
// is open at a time: Create or Open, value operations, Close. Results are 0
// for success and -1 for failure.
#pragma once

#include "platform/base/wintypes.h"

class C_REGISTRY {
 public:
  C_REGISTRY();
  ~C_REGISTRY();
  C_REGISTRY(const C_REGISTRY&) = delete;
  C_REGISTRY& operator=(const C_REGISTRY&) = delete;

  // Keeps both key names (at most 49 characters each, cut on a character
  // boundary) and marks the object initialised.
  int Init(char* company, char* product);
  // Opens the key path, creating the keys that are missing; refused while a
  // path is open or before Init.
  int Create(char const* section);
  // Opens the existing key path.
  int Open(char const* section);
  // Closes the four keys and forgets them.
  int Close();

  // Every value operation needs an open section key.
  int SetLong(char const* name, LONG value);
  // Writes the text with its terminating NUL.
  int SetString(char const* name, char const* text);
  int SetBinary(char const* name, void* data, DWORD size);
  // A value that must be REG_DWORD; on failure *value is left as it was.
  int GetLong(char const* name, LONG* value);
  // A value that must be REG_SZ of at most 1,024 bytes. The text ends after
  // the bytes read (a value stored without its NUL reads the same) and is
  // cut on a character boundary to fit `size` bytes, NUL included; the
  // two-argument form takes the buffer to be 1,024 bytes.
  int GetString(char const* name, char* text);
  int GetString(char const* name, char* text, DWORD size);
  // At most size bytes of a value that must be REG_BINARY.
  int GetBinary(char const* name, void* data, DWORD size);
  int DeleteValue(char const* name);

  // Fields, in their order.
  int m_init;
  char m_company[50];
  char m_product[50];
  char m_section[50];
  HKEY m_software;
  HKEY m_companyKey;
  HKEY m_productKey;
  HKEY m_sectionKey;

 private:
  int Path(char const* section, bool create);
};

extern C_REGISTRY Registry;
