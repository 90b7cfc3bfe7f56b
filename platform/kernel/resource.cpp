/*
 * Keeps the entry arrays registered for each module handle, answers the Win32 resource calls from
 * them and decodes their bytes into structs. An HRSRC is the address of an Entry in one of those
 * arrays, so LoadResource and SizeofResource check it through Known before reading it. The Find
 * functions get raw bytes through Bytes and Lookup, then decode them. Parsers fill a local value
 * and move it out only on success, so a failure leaves the caller's output as it was.
 */
#include "platform/kernel/resource.h"

#include <map>

#include "platform/base/bytes.h"
#include "platform/base/sjis.h"
#include "platform/kernel/module.h"
#include "platform/kernel/paths.h"

namespace {

struct Registered {
  const res::Entry* entries;
  size_t count;
};

// Never destroyed: modules unregister from their own finalisers, which may
// run after this library's statics would have been.
std::map<HMODULE, std::vector<Registered>>& Modules() {
  static auto* m = new std::map<HMODULE, std::vector<Registered>>();
  return *m;
}

// Names: an id when IS_INTRESOURCE or "#digits", else a text.
struct Key {
  bool isId;
  WORD id;
  const char* text;
};

// "#12" gives id 12, while "#12a" and "#65536" stay texts: one has a character left over, the
// other passes 0xFFFF. The loop stops once v is past that limit, so a long row of digits cannot
// overflow it. The text is borrowed, not copied.
Key KeyOf(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return {true, static_cast<WORD>(reinterpret_cast<uintptr_t>(name)), nullptr};
  if (name[0] == '#' && name[1]) {
    unsigned long v = 0;
    const char* p = name + 1;
    for (; *p >= '0' && *p <= '9' && v <= 0xFFFF; ++p) v = v * 10 + static_cast<unsigned long>(*p - '0');
    if (!*p && v <= 0xFFFF) return {true, static_cast<WORD>(v), nullptr};
  }
  return {false, 0, name};
}

// An id matches only an entry without a text, so the id field of a named entry is never compared.
bool Matches(const Key& k, WORD id, const char* text) {
  if (k.isId) return !text && id == k.id;
  return text && winpath::EqualNoCase(text, k.text);
}

// Scans the arrays in order of registration; the first match wins when two entries share kind and
// name.
const res::Entry* Lookup(HMODULE module, LPCSTR name, LPCSTR kind) {
  if (!name || !kind) return nullptr;
  if (!module) module = GetModuleHandleA(nullptr);
  auto it = Modules().find(module);
  if (it == Modules().end()) return nullptr;
  Key n = KeyOf(name), k = KeyOf(kind);
  for (const Registered& r : it->second)
    for (size_t i = 0; i < r.count; ++i) {
      const res::Entry& e = r.entries[i];
      if (Matches(k, e.kindId, e.kindName) && Matches(n, e.nameId, e.name)) return &e;
    }
  return nullptr;
}

// Compares the handle with the address range of each array of the module and reads nothing through
// it, so a handle kept after its array was unregistered gives null.
const res::Entry* Known(HMODULE module, HRSRC h) {
  if (!h) return nullptr;
  if (!module) module = GetModuleHandleA(nullptr);
  auto it = Modules().find(module);
  if (it == Modules().end()) return nullptr;
  const res::Entry* e = reinterpret_cast<const res::Entry*>(h);
  for (const Registered& r : it->second)
    if (e >= r.entries && e < r.entries + r.count) return e;
  return nullptr;
}

std::string Str(bytes::Reader& r) {
  size_t n = r.U16();
  // A length past the end fails the reader instead of giving a shortened text; callers find out
  // through Ok().
  if (n > r.Remaining()) {
    r.Fail();
    return std::string();
  }
  std::string s(n, '\0');
  r.Bytes(&s[0], n);
  return s;
}

bool ParseItems(bytes::Reader& r, std::vector<res::MenuItem>& out, int depth) {
  if (depth > 32) return false;  // a damaged resource must not recurse without end
  size_t count = r.U16();
  for (size_t i = 0; i < count && r.Ok(); ++i) {
    res::MenuItem item;
    item.flags = r.U16();
    item.id = r.U16();
    item.text = Str(r);
    // A pop-up's own items lie right after its text, so they must be read before the next item of
    // this level, or the child list would be taken for a sibling.
    if (item.IsPopup() && !ParseItems(r, item.items, depth + 1)) return false;
    out.push_back(std::move(item));
  }
  return r.Ok();
}

}  // namespace

namespace res {

void RegisterModule(const Entry* entries, size_t count) {
  HMODULE m = kernel::ModuleOfAddress(entries);
  if (!m) return;
  Modules()[m].push_back({entries, count});
}

void UnregisterModule(const Entry* entries) {
  for (auto it = Modules().begin(); it != Modules().end(); ++it) {
    auto& v = it->second;
    for (auto r = v.begin(); r != v.end(); ++r)
      if (r->entries == entries) {
        // The erasures invalidate the iterators of both loops, so the function must return at
        // once.
        v.erase(r);
        if (v.empty()) Modules().erase(it);
        return;
      }
  }
}

bool ParseDialog(const void* data, size_t size, DialogTemplate& out) {
  if (!data) return false;
  bytes::Reader r(data, size);
  DialogTemplate d;
  d.style = r.U32();
  d.exStyle = r.U32();
  d.x = r.I16();
  d.y = r.I16();
  d.cx = r.I16();
  d.cy = r.I16();
  d.pointSize = r.U16();
  d.fontName = Str(r);
  d.caption = Str(r);
  d.menu = Str(r);
  d.className = Str(r);
  size_t count = r.U16();
  // Testing Ok() here ends the loop on short data, so a damaged count such as 65535 does not add
  // that many empty controls.
  for (size_t i = 0; i < count && r.Ok(); ++i) {
    DialogControl c;
    c.id = r.U16();
    c.style = r.U32();
    c.exStyle = r.U32();
    c.x = r.I16();
    c.y = r.I16();
    c.cx = r.I16();
    c.cy = r.I16();
    c.className = Str(r);
    c.text = Str(r);
    d.controls.push_back(std::move(c));
  }
  if (!r.Ok()) return false;
  out = std::move(d);
  return true;
}

bool ParseMenu(const void* data, size_t size, Menu& out) {
  if (!data) return false;
  bytes::Reader r(data, size);
  Menu m;
  if (!ParseItems(r, m.items, 0)) return false;
  out = std::move(m);
  return true;
}

bool ParseAccelerators(const void* data, size_t size, std::vector<Accel>& out) {
  if (!data || size == 0 || size % 8 != 0) return false;
  bytes::Reader r(data, size);
  std::vector<Accel> v;
  while (r.Remaining() >= 8) {
    Accel a;
    BYTE f = r.U8();
    r.U8();
    a.fVirt = static_cast<BYTE>(f & 0x7F);
    a.key = r.U16();
    a.cmd = r.U16();
    r.U16();
    v.push_back(a);
    // The top bit marks the last entry and is kept out of fVirt: 0x89 gives 0x09 and ends the
    // table, whatever follows. Without the mark the table ends with the data.
    if (f & 0x80) break;
  }
  out = std::move(v);
  return true;
}

namespace {
bool Bytes(HMODULE module, LPCSTR name, LPCSTR kind, const BYTE*& data, DWORD& size) {
  const Entry* e = Lookup(module, name, kind);
  if (!e) return false;
  data = e->data;
  size = e->size;
  return true;
}
}  // namespace

bool FindDialog(HMODULE module, LPCSTR name, DialogTemplate& out) {
  const BYTE* d;
  DWORD n;
  return Bytes(module, name, RT_DIALOG, d, n) && ParseDialog(d, n, out);
}

bool FindMenu(HMODULE module, LPCSTR name, Menu& out) {
  const BYTE* d;
  DWORD n;
  return Bytes(module, name, RT_MENU, d, n) && ParseMenu(d, n, out);
}

bool FindAccelerators(HMODULE module, LPCSTR name, std::vector<Accel>& out) {
  const BYTE* d;
  DWORD n;
  return Bytes(module, name, RT_ACCELERATOR, d, n) && ParseAccelerators(d, n, out);
}

bool FindBitmapBits(HMODULE module, LPCSTR name, const BYTE*& data, DWORD& size) {
  return Bytes(module, name, RT_BITMAP, data, size);
}

bool FindIconImages(HMODULE module, LPCSTR name, bool cursor, std::vector<IconImage>& out) {
  const BYTE* d;
  DWORD n;
  if (!Bytes(module, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, d, n)) return false;
  bytes::Reader r(d, n);
  r.U16();
  WORD type = r.U16();
  size_t count = r.U16();
  if (!r.Ok() || type != (cursor ? 2 : 1)) return false;
  std::vector<IconImage> v;
  for (size_t i = 0; i < count; ++i) {
    IconImage img;
    if (cursor) {
      img.width = r.U16();
      img.height = r.U16() / 2;
    } else {
      img.width = r.U8();
      img.height = r.U8();
      r.U8();
      r.U8();
      // A byte cannot hold 256, so a stored 0 stands for it.
      if (img.width == 0) img.width = 256;
      if (img.height == 0) img.height = 256;
    }
    r.U16();  // planes
    img.bitCount = r.U16();
    r.U32();
    WORD id = r.U16();
    if (!r.Ok()) return false;
    const BYTE* bits;
    DWORD size;
    if (!Bytes(module, MAKEINTRESOURCEA(id), cursor ? RT_CURSOR : RT_ICON, bits, size)) return false;
    if (cursor) {
      if (size < 4) return false;
      // The hotspot is little-endian: bytes 05 00 0A 00 give x 5 and y 10. It is not part of the
      // image, so data and size then move past it.
      img.hotX = bits[0] | bits[1] << 8;
      img.hotY = bits[2] | bits[3] << 8;
      bits += 4;
      size -= 4;
    }
    img.data = bits;
    img.size = size;
    v.push_back(img);
  }
  out = std::move(v);
  return true;
}

}  // namespace res

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR kind) {
  return reinterpret_cast<HRSRC>(const_cast<res::Entry*>(Lookup(module, name, kind)));
}

HGLOBAL LoadResource(HMODULE module, HRSRC h) {
  const res::Entry* e = Known(module, h);
  return e ? const_cast<unsigned char*>(e->data) : nullptr;
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC h) {
  const res::Entry* e = Known(module, h);
  return e ? e->size : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringA(HINSTANCE module, UINT id, LPSTR buf, int max) {
  if (!buf || max <= 0) return 0;
  buf[0] = '\0';
  const res::Entry* e = Lookup(module, MAKEINTRESOURCEA((id >> 4) + 1), RT_STRING);
  if (!e) return 0;
  bytes::Reader r(e->data, e->size);
  std::string s;
  // Strings vary in length, so the earlier ones must be read to reach the wanted one. Id 37 lies
  // in block 3 at slot 5: six strings are read and the last is kept.
  for (UINT i = 0; i <= (id & 15); ++i) s = Str(r);
  // An empty slot counts as no string: the result is 0 and buf stays "".
  if (!r.Ok() || s.empty()) return 0;
  return static_cast<int>(sjis::CopyBounded(buf, static_cast<size_t>(max), s.c_str(), s.size()));
}
