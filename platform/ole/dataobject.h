// The data that a drag offers to a drop target: a list of clipboard formats
// in the order the source offers them, each with its bytes in global memory.
// The target enumerates the formats and fetches the bytes of one (as
// TYMED_HGLOBAL); the caller frees what GetGlobalData gives. A drag source
// of the platform, or a test, fills it with SetData.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/wintypes.h"

typedef WORD CLIPFORMAT;
typedef DWORD DROPEFFECT;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;
constexpr DWORD TYMED_HGLOBAL = 1;

struct FORMATETC {
  CLIPFORMAT cfFormat;
  void* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
};

class COleDataObject {
 public:
  COleDataObject() = default;
  COleDataObject(const COleDataObject&) = delete;
  COleDataObject& operator=(const COleDataObject&) = delete;

  // Offers the bytes in the format (a format offered again is replaced).
  void SetData(CLIPFORMAT format, const void* data, size_t size);

  // Takes what the clipboard holds now, in its order: the bytes of each
  // memory format, and drawing-object formats (bitmaps, palettes, enhanced
  // metafiles) as offered without bytes. FALSE, and nothing taken, when the
  // clipboard is open elsewhere.
  BOOL AttachClipboard();

  void BeginEnumFormats();
  // The next offered format; FALSE after the last.
  BOOL GetNextFormat(FORMATETC* out);
  BOOL IsDataAvailable(CLIPFORMAT format) const;
  // A copy of the bytes in new global memory, null when the format is not
  // offered (or the memory cannot be had); the caller frees it.
  HGLOBAL GetGlobalData(CLIPFORMAT format, FORMATETC* = nullptr) const;

 private:
  struct Item {
    CLIPFORMAT format;
    std::vector<uint8_t> bytes;
  };
  std::vector<Item> m_items;
  size_t m_next = 0;
};
