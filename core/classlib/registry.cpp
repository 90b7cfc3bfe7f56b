#include "core/classlib/registry.h"

#include <cstring>
#include <new>

#include "platform/base/sjis.h"
#include "platform/kernel/registry.h"

namespace {

// The largest text value GetString takes.
constexpr DWORD kMaxString = 1024;

LONG OpenKey(HKEY parent, const char* name, bool create, HKEY* out) {
  if (create)
    return RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, out, nullptr);
  return RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, out);
}

}  // namespace

C_REGISTRY::C_REGISTRY()
    : m_init(0), m_software(nullptr), m_companyKey(nullptr), m_productKey(nullptr), m_sectionKey(nullptr) {
  m_company[0] = m_product[0] = m_section[0] = '\0';
}

C_REGISTRY::~C_REGISTRY() { Close(); }

int C_REGISTRY::Init(char* company, char* product) {
  sjis::CopyBounded(m_company, sizeof m_company, company ? company : "");
  sjis::CopyBounded(m_product, sizeof m_product, product ? product : "");
  m_init = 1;
  return 0;
}

int C_REGISTRY::Path(char const* section, bool create) {
  if (!m_init || m_sectionKey || !section) return -1;
  // A path left half open by a failed call is closed first, so that no key
  // handle is lost.
  Close();
  sjis::CopyBounded(m_section, sizeof m_section, section);
  // "Software" is always there on the original platform; a fresh settings
  // folder here may not have it yet, so Create makes it.
  if (OpenKey(HKEY_CURRENT_USER, "Software", create, &m_software) != ERROR_SUCCESS) return -1;
  if (OpenKey(m_software, m_company, create, &m_companyKey) != ERROR_SUCCESS) return -1;
  if (OpenKey(m_companyKey, m_product, create, &m_productKey) != ERROR_SUCCESS) return -1;
  if (OpenKey(m_productKey, m_section, create, &m_sectionKey) != ERROR_SUCCESS) return -1;
  return 0;
}

int C_REGISTRY::Create(char const* section) { return Path(section, true); }
int C_REGISTRY::Open(char const* section) { return Path(section, false); }

int C_REGISTRY::Close() {
  HKEY* keys[] = {&m_sectionKey, &m_productKey, &m_companyKey, &m_software};
  for (HKEY* k : keys) {
    if (*k) RegCloseKey(*k);
    *k = nullptr;
  }
  return 0;
}

int C_REGISTRY::SetLong(char const* name, LONG value) {
  if (!m_sectionKey) return -1;
  DWORD v = static_cast<DWORD>(value);
  BYTE data[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
  return RegSetValueExA(m_sectionKey, name, 0, REG_DWORD, data, 4) == ERROR_SUCCESS ? 0 : -1;
}

int C_REGISTRY::SetString(char const* name, char const* text) {
  if (!m_sectionKey || !text) return -1;
  size_t n = std::strlen(text) + 1;
  if (n > 0xFFFFFFFFu) return -1;
  return RegSetValueExA(m_sectionKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(n)) == ERROR_SUCCESS
             ? 0
             : -1;
}

int C_REGISTRY::SetBinary(char const* name, void* data, DWORD size) {
  if (!m_sectionKey || (!data && size)) return -1;
  return RegSetValueExA(m_sectionKey, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS ? 0
                                                                                                                  : -1;
}

int C_REGISTRY::GetLong(char const* name, LONG* value) {
  if (!m_sectionKey || !value) return -1;
  DWORD type = 0;
  BYTE data[4];
  DWORD size = sizeof data;
  if (RegQueryValueExA(m_sectionKey, name, nullptr, &type, data, &size) != ERROR_SUCCESS) return -1;
  if (type != REG_DWORD || size != 4) return -1;
  *value = static_cast<LONG>(DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24);
  return 0;
}

int C_REGISTRY::GetString(char const* name, char* text) { return GetString(name, text, kMaxString); }

int C_REGISTRY::GetString(char const* name, char* text, DWORD size) {
  if (!m_sectionKey || !text || size == 0) return -1;
  DWORD type = 0;
  char data[kMaxString + 1];
  DWORD n = kMaxString;
  if (RegQueryValueExA(m_sectionKey, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &n) != ERROR_SUCCESS)
    return -1;
  if (type != REG_SZ || n > kMaxString) return -1;
  data[n] = '\0';
  sjis::CopyBounded(text, size, data, std::strlen(data));
  return 0;
}

int C_REGISTRY::GetBinary(char const* name, void* data, DWORD size) {
  if (!m_sectionKey || (!data && size)) return -1;
  DWORD type = 0;
  DWORD need = 0;
  if (RegQueryValueExA(m_sectionKey, name, nullptr, &type, nullptr, &need) != ERROR_SUCCESS) return -1;
  if (type != REG_BINARY) return -1;
  if (need <= size) {
    DWORD n = size;
    return RegQueryValueExA(m_sectionKey, name, nullptr, &type, static_cast<BYTE*>(data), &n) == ERROR_SUCCESS ? 0 : -1;
  }
  // Larger than the caller's buffer: its first size bytes.
  BYTE* all = new (std::nothrow) BYTE[need];
  if (!all) return -1;
  DWORD n = need;
  int r = -1;
  if (RegQueryValueExA(m_sectionKey, name, nullptr, &type, all, &n) == ERROR_SUCCESS && type == REG_BINARY) {
    std::memcpy(data, all, n < size ? n : size);
    r = 0;
  }
  delete[] all;
  return r;
}

int C_REGISTRY::DeleteValue(char const* name) {
  if (!m_sectionKey) return -1;
  return RegDeleteValueA(m_sectionKey, name) == ERROR_SUCCESS ? 0 : -1;
}
