/*
 * Keeps the offered formats and their bytes in one vector, filled by SetData or from the
 * clipboard, and hands out copies in global memory. The vector's order is the order of
 * enumeration, which a single cursor walks. Attaching the clipboard replaces the items and resets
 * the cursor.
 */
#include "platform/ole/dataobject.h"

#include <cstring>

#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"

void COleDataObject::SetData(CLIPFORMAT format, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Null data gives an empty item, whatever size says.
  std::vector<uint8_t> bytes(p, p + (p ? size : 0));
  for (Item& i : m_items)
    if (i.format == format) {
      i.bytes = std::move(bytes);
      return;
    }
  m_items.push_back({format, std::move(bytes)});
}

void COleDataObject::BeginEnumFormats() { m_next = 0; }

BOOL COleDataObject::GetNextFormat(FORMATETC* out) {
  if (m_next >= m_items.size()) return FALSE;
  if (out) *out = FORMATETC{m_items[m_next].format, nullptr, 1, -1, TYMED_HGLOBAL};
  ++m_next;
  return TRUE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const {
  for (const Item& i : m_items)
    if (i.format == format) return TRUE;
  return FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, FORMATETC*) const {
  for (const Item& i : m_items) {
    if (i.format != format) continue;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, i.bytes.size());
    if (!mem) return nullptr;
    if (void* p = GlobalLock(mem)) {
      if (!i.bytes.empty()) std::memcpy(p, i.bytes.data(), i.bytes.size());
      GlobalUnlock(mem);
    }
    return mem;
  }
  return nullptr;
}

BOOL COleDataObject::AttachClipboard() {
  if (!OpenClipboard(nullptr)) return FALSE;
  m_items.clear();
  m_next = 0;
  for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f)) {
    const bool drawingObject =
        f == CF_BITMAP || f == CF_PALETTE || f == CF_ENHMETAFILE || (f >= CF_GDIOBJFIRST && f <= CF_GDIOBJLAST);
    // These formats need not be global memory, so they are listed without bytes and their handles
    // are not locked.
    const bool noMemory = drawingObject || f == CF_OWNERDISPLAY || (f >= CF_PRIVATEFIRST && f <= CF_PRIVATELAST);
    // A CLIPFORMAT has 16 bits; the cast would turn a larger number into another format.
    if (f > 0xFFFF) continue;
    if (noMemory) {
      m_items.push_back({static_cast<CLIPFORMAT>(f), {}});
      continue;
    }
    HANDLE h = GetClipboardData(f);
    const void* p = h ? GlobalLock(h) : nullptr;
    if (!p) continue;  // promised but not rendered: nothing to take
    // GlobalSize may exceed what the source asked for, so trailing bytes can follow the data.
    SetData(static_cast<CLIPFORMAT>(f), p, GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return TRUE;
}
