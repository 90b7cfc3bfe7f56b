// Client items, their documents, the server item's base, drop targets, the
// resize bar and the in-place frame's base (afxole.h).
#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/base/bmpheader.h"
#include "platform/kernel/paths.h"
#include "platform/mfc/afxole.h"

namespace {

// CArchiveException carries only a cause, so the readable reason travels beside it in this string.
// One per thread, so that loads on two threads do not mix their texts.
thread_local std::string t_itemProblem;

constexpr uint16_t kNameMax = 64;       // a stored class name
constexpr uint16_t kUserTypeMax = 255;  // a stored user type
constexpr size_t kChunk = 64 * 1024;    // object data is read in pieces: a lying length fails at the end

// A short read counts as damage and throws through Damaged, so the Get functions never return a
// partly filled value.
void ReadExact(CArchive& ar, void* out, UINT n, const char* what) {
  if (ar.Read(out, n) != n) afxio::Damaged(std::string("the record ends inside ") + what);
}

// A plain bottom-up or top-down .bmp of 24 or 32 bits whose pixels lie
// inside the bytes: its header and where its pixels start.
bool PlainBitmap(const std::vector<uint8_t>& data, BITMAPINFOHEADER* out, size_t* bitsAt) {
  // Ensures that both headers fit before either is parsed.
  if (data.size() < bmp::kFileHeaderBytes + bmp::kInfoHeaderBytes) return false;
  bytes::Reader r(data.data(), data.size());
  bmp::FileHeader fh;
  bmp::InfoHeader ih;
  if (!bmp::ReadFileHeader(r, fh) || fh.type != bmp::kFileType) return false;
  if (!bmp::ReadInfoHeader(r, ih, 4096) || ih.core) return false;
  if ((ih.bitCount != 24 && ih.bitCount != 32) || ih.compression != bmp::kRgb) return false;
  // Bounding both sides keeps the image size small enough to reckon with: 16384 x 16384 at 32 bits
  // is 1 GiB.
  if (ih.width < 1 || ih.width > 16384 || ih.Rows() < 1 || ih.Rows() > 16384) return false;
  uint64_t need = ih.ImageBytes();
  // The offset is checked first, so the subtraction cannot wrap below zero. With 1000 bytes and
  // pixels starting at 54, an image may need at most 946.
  if (fh.offBits > data.size() || need > data.size() - fh.offBits) return false;
  if (out) {
    *out = BITMAPINFOHEADER{};
    // The header is rebuilt from the checked values, not copied, so Draw hands GDI nothing that
    // went unchecked. The sign of biHeight is kept, as it tells a top-down image from a bottom-up
    // one.
    out->biSize = 40;
    out->biWidth = static_cast<LONG>(ih.width);
    out->biHeight = static_cast<LONG>(ih.height);
    out->biPlanes = 1;
    out->biBitCount = ih.bitCount;
    out->biCompression = 0;
  }
  if (bitsAt) *bitsAt = fh.offBits;
  return true;
}

// The file the data's "FileName" format names ("" when none).
std::string NamedFile(COleDataObject* data) {
  if (!data) return "";
  HGLOBAL g = data->GetGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormatA(kAfxFileNameFormat)));
  if (!g) return "";
  std::string path;
  if (const char* text = static_cast<const char*>(GlobalLock(g))) {
    // The block need not hold a terminator, so the scan stops at its size or at 259 bytes,
    // whichever is less.
    path.assign(text, strnlen(text, std::min<size_t>(GlobalSize(g), MAX_PATH - 1)));
    GlobalUnlock(g);
  }
  // The handle from GetGlobalData is released here, also when the lock failed; path already holds
  // its own copy.
  GlobalFree(g);
  return path;
}

// Changes ASCII letters only, whatever the locale: ".BMP" becomes ".bmp" and bytes above 127 stay
// as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// The reference shows this thread's string itself; the next damaged record or loading
// SerializeItems changes it, so copy the text to keep it.
const std::string& AfxItemProblem() { return t_itemProblem; }

namespace afxio {

// The Put and Get functions fix the stored form as little-endian bytes on any machine: PutU32 of
// 0x12345678 writes 78 56 34 12. A change to one side needs the same change to the other.
void PutU8(CArchive& ar, uint8_t v) { ar.Write(&v, 1); }
void PutU16(CArchive& ar, uint16_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  ar.Write(b, 2);
}
void PutU32(CArchive& ar, uint32_t v) {
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  ar.Write(b, 4);
}
void PutI32(CArchive& ar, int32_t v) { PutU32(ar, static_cast<uint32_t>(v)); }
void PutF64(CArchive& ar, double v) {
  uint64_t u;
  // The bits are copied, not converted, so a double comes back exactly as it was stored.
  std::memcpy(&u, &v, 8);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
  ar.Write(b, 8);
}
uint8_t GetU8(CArchive& ar, const char* what) {
  uint8_t v = 0;
  ReadExact(ar, &v, 1, what);
  return v;
}
uint16_t GetU16(CArchive& ar, const char* what) {
  uint8_t b[2];
  ReadExact(ar, b, 2, what);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
uint32_t GetU32(CArchive& ar, const char* what) {
  uint8_t b[4];
  ReadExact(ar, b, 4, what);
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
int32_t GetI32(CArchive& ar, const char* what) { return static_cast<int32_t>(GetU32(ar, what)); }
double GetF64(CArchive& ar, const char* what) {
  uint8_t b[8];
  ReadExact(ar, b, 8, what);
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t(b[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}
// Never returns. Callers such as Serialize rely on that: they go on after a failed check as if the
// value were good.
void Damaged(const std::string& why) {
  t_itemProblem = why;
  throw CArchiveException(CArchiveException::badRecord);
}

}  // namespace afxio

// ---- Client items ---------------------------------------------------------------

COleClientItem::COleClientItem(COleDocument* doc) {
  // Joins the document's list and sets m_pDocument; with a null document the item stands alone
  // until AddItem is called.
  if (doc) doc->AddItem(this);
}

COleClientItem::~COleClientItem() {
  // Leaving the document here keeps its list free of dangling pointers, whoever deletes the item.
  if (m_pDocument) m_pDocument->RemoveItem(this);
}

BOOL COleClientItem::CreateFromFile(const char* windowsPath, OLE_OBJTYPE type) {
  std::string lf = windowsPath ? winpath::LinuxOf(windowsPath) : std::string();
  if (lf.empty()) return FALSE;
  std::ifstream in(lf, std::ios::binary | std::ios::ate);
  if (!in) return FALSE;
  std::streamoff size = in.tellg();
  // The stream was opened at its end, so tellg gives the size, and a file over the limit is
  // refused before memory is taken for it.
  if (size < 0 || static_cast<uint64_t>(size) > kAfxItemDataMax) return FALSE;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return FALSE;
  std::string name = windowsPath;
  size_t slash = name.find_last_of("\\/");
  // The directory goes first, so that a dot in it is not taken for an extension: "C:\a.b\file"
  // leaves "file", with no extension.
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : Lower(name.substr(dot));
  m_hostObject = name;
  // A link too holds a copy of the file's bytes; only the type passed on tells it from an embedded
  // object. The label goes by the extension alone, so a .bmp that PlainBitmap rejects is still
  // called a bitmap but has no extent and is drawn as a box.
  return CreateFromBytes(bytes.data(), bytes.size(), ext == ".bmp" ? "ビットマップ" : "パッケージ", type);
}

BOOL COleClientItem::CreateFromBytes(const void* data, size_t size, const char* userType, OLE_OBJTYPE type) {
  if (size > kAfxItemDataMax) return FALSE;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Null data gives an empty object whatever size says.
  m_data.assign(p, p + (data ? size : 0));
  m_userType = userType ? userType : "";
  // Cut to the length Serialize accepts when reading, so the item can be loaded again.
  if (m_userType.size() > kUserTypeMax) m_userType.resize(kUserTypeMax);
  m_nItemType = type;
  BITMAPINFOHEADER bh;
  m_hasExtent = PlainBitmap(m_data, &bh, nullptr);
  if (m_hasExtent) {  // 96 pixels to the inch
    // In hundredths of a millimetre, 2540 to the inch: 96 pixels give 2540, 200 give 5291, the
    // fraction dropped. The height may be negative for a top-down image, hence the abs.
    m_extent.cx = static_cast<LONG>(bh.biWidth * 2540L / 96);
    m_extent.cy = static_cast<LONG>(std::abs(bh.biHeight) * 2540L / 96);
  }
  m_nItemState = loadedState;
  m_bModified = FALSE;
  return TRUE;
}

BOOL COleClientItem::CreateFromData(COleDataObject* data) {
  const std::string path = NamedFile(data);
  return !path.empty() && CreateFromFile(path.c_str(), OT_EMBEDDED);
}

BOOL COleClientItem::CreateLinkFromData(COleDataObject* data) {
  const std::string path = NamedFile(data);
  return !path.empty() && CreateFromFile(path.c_str(), OT_LINK);
}

BOOL COleClientItem::CanPaste() {
  COleDataObject clip;
  // Checks only that a file name is offered; whether the file can be read shows when the item is
  // created.
  return clip.AttachClipboard() && !NamedFile(&clip).empty();
}

BOOL COleClientItem::CanPasteLink() { return CanPaste(); }

// The verbs follow the user type text, so the strings compared here must stay the same as those
// CreateFromFile passes.
std::vector<std::string> COleClientItem::GetVerbNames() const {
  if (m_nItemState == emptyState) return {};
  // What the two kinds of object made here offer, primary verb first.
  if (m_userType == "ビットマップ") return {"編集(&E)", "開く(&O)"};
  return {"内容のアクティブ化(&A)", "パッケージの編集(&E)"};
}

BOOL COleClientItem::GetExtent(LPSIZE size, DWORD aspect) const {
  // A null size is allowed and merely asks whether an extent is known. The state is tested too,
  // because Delete leaves m_hasExtent set.
  if (aspect != DVASPECT_CONTENT || !m_hasExtent || m_nItemState == emptyState) return FALSE;
  if (size) *size = m_extent;
  return TRUE;
}

std::string COleClientItem::GetUserType(int) const { return m_nItemState == emptyState ? "" : m_userType; }

DWORD COleClientItem::GetMiscStatus(DWORD) const { return 0; }

BOOL COleClientItem::Draw(CDC* dc, LPCRECT bounds, DWORD) {
  if (!dc || !dc->GetSafeHdc() || !bounds || m_nItemState == emptyState) return FALSE;
  HDC h = dc->GetSafeHdc();
  BITMAPINFOHEADER bh;
  size_t at = 0;
  // Parsed again at every draw, so the pixel offset always belongs to the present m_data and the
  // whole image is known to lie inside it.
  if (PlainBitmap(m_data, &bh, &at)) {
    BITMAPINFO bi{};
    bi.bmiHeader = bh;
    StretchDIBits(h, bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top, 0, 0,
                  bh.biWidth, std::abs(bh.biHeight), m_data.data() + at, &bi, DIB_RGB_COLORS, SRCCOPY);
    return TRUE;
  }
  // Any other object: a framed box with its type and name.
  HGDIOBJ oldBrush = SelectObject(h, GetStockObject(WHITE_BRUSH));
  Rectangle(h, bounds->left, bounds->top, bounds->right, bounds->bottom);
  // The caller's brush, and below its background mode, are put back, so the DC comes out as it
  // went in.
  SelectObject(h, oldBrush);
  std::string label = m_userType + (m_hostObject.empty() ? "" : "\n" + m_hostObject);
  RECT inner = *bounds;
  int mode = SetBkMode(h, TRANSPARENT);
  DrawTextA(h, label.c_str(), static_cast<int>(label.size()), &inner, DT_CENTER | DT_WORDBREAK);
  SetBkMode(h, mode);
  return TRUE;
}

BOOL COleClientItem::DoVerb(LONG, CView*, LPMSG) { return FALSE; }

// The one way to change state that reports through OnChange; OnActivate, OnActivateUI and
// OnDeactivateUI set the field directly.
void COleClientItem::SetItemState(UINT state) {
  m_nItemState = state;
  OnChange(OLE_CHANGED_STATE, state);
}

void COleClientItem::Close(OLECLOSE) {
  // Steps down in order: UI active to active by way of the overridable OnDeactivateUI, then to
  // loaded. The second test relies on openState and the active states being numbered above
  // loadedState, so an empty item stays empty.
  if (m_nItemState == activeUIState) OnDeactivateUI(FALSE);
  if (m_nItemState >= openState) SetItemState(loadedState);
  m_bModified = FALSE;
}

// Closes while the data is still there, then empties the item. With autoDelete the object is gone
// on return and leaves its document through the destructor.
void COleClientItem::Delete(BOOL autoDelete) {
  Close();
  m_data.clear();
  m_nItemState = emptyState;
  if (autoDelete) delete this;
}

void COleClientItem::SetHostNames(const char* app, const char* object) {
  m_hostApp = app ? app : "";
  // The two names differ: a null app clears the old one, while a null or empty object name keeps
  // what is there, such as the file name from CreateFromFile.
  if (object && *object) m_hostObject = object;
}

void COleClientItem::OnChange(OLE_NOTIFICATION, DWORD) {}
void COleClientItem::OnGetItemPosition(CRect&) {}
void COleClientItem::OnDeactivateUI(BOOL) {
  if (m_nItemState == activeUIState) m_nItemState = activeState;
}
BOOL COleClientItem::CanActivate() { return TRUE; }
void COleClientItem::OnActivate() { m_nItemState = activeState; }
void COleClientItem::OnActivateUI() { m_nItemState = activeUIState; }
BOOL COleClientItem::OnChangeItemPosition(const CRect&) { return TRUE; }

void COleClientItem::Serialize(CArchive& ar) {
  using namespace afxio;
  if (ar.IsStoring()) {
    // The order and widths written here are the format; the reading half below has to match them
    // field by field.
    PutU16(ar, static_cast<uint16_t>(m_nItemType));
    PutU32(ar, m_drawAspect);
    std::string type = m_userType.substr(0, kUserTypeMax);
    PutU16(ar, static_cast<uint16_t>(type.size()));
    if (!type.empty()) ar.Write(type.data(), static_cast<UINT>(type.size()));
    PutU8(ar, m_hasExtent ? 1 : 0);
    // Written even without an extent, so the record has the same layout in both cases.
    PutI32(ar, m_extent.cx);
    PutI32(ar, m_extent.cy);
    PutU32(ar, static_cast<uint32_t>(m_data.size()));
    if (!m_data.empty()) ar.Write(m_data.data(), static_cast<UINT>(m_data.size()));
    m_bModified = FALSE;
    return;
  }
  // Everything is read into locals and checked before a member changes, so a damaged record leaves
  // the item as it was.
  uint16_t type = GetU16(ar, "the object type");
  if (type < OT_LINK || type > OT_STATIC) Damaged("the object type " + std::to_string(type) + " is unknown");
  uint32_t aspect = GetU32(ar, "the aspect");
  if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_ICON)
    Damaged("the aspect " + std::to_string(aspect) + " is unknown");
  uint16_t typeLength = GetU16(ar, "the user type's length");
  if (typeLength > kUserTypeMax) Damaged("the user type is longer than " + std::to_string(kUserTypeMax) + " bytes");
  std::string userType(typeLength, '\0');
  if (typeLength) ReadExact(ar, &userType[0], typeLength, "the user type");
  uint8_t hasExtent = GetU8(ar, "the extent flag");
  int32_t cx = GetI32(ar, "the extent"), cy = GetI32(ar, "the extent");
  // The flag must be 0 or 1, and a set flag needs positive sizes; with a clear flag cx and cy are
  // not checked, since GetExtent does not hand them out.
  if (hasExtent > 1 || (hasExtent && (cx <= 0 || cy <= 0))) Damaged("the object's extent is damaged");
  uint32_t length = GetU32(ar, "the object's length");
  if (length > kAfxItemDataMax) Damaged("the object claims " + std::to_string(length) + " bytes");
  std::vector<uint8_t> data;
  // Memory grows only as bytes really arrive. A length of 150000 is read as 65536, 65536 and
  // 18928; if the archive ends early, at most one piece was taken in vain.
  while (data.size() < length) {
    size_t piece = std::min<size_t>(kChunk, length - data.size());
    size_t at = data.size();
    data.resize(at + piece);
    ReadExact(ar, data.data() + at, static_cast<UINT>(piece), "the object's data");
  }
  m_nItemType = static_cast<OLE_OBJTYPE>(type);
  m_drawAspect = aspect;
  m_userType = userType;
  m_hasExtent = hasExtent != 0;
  m_extent = SIZE{cx, cy};
  m_data.swap(data);
  m_nItemState = loadedState;
  m_bModified = FALSE;
}

// ---- Documents of items --------------------------------------------------------------

COleDocument::~COleDocument() { DeleteItems(); }

void COleDocument::DeleteItems() {
  // The list is emptied first because each destructor calls RemoveItem, which would otherwise
  // erase from the vector this loop walks.
  std::vector<CDocItem*> items;
  items.swap(m_items);
  for (CDocItem* i : items) delete i;  // each leaves the document in its destructor
}

void COleDocument::AddItem(CDocItem* item) {
  // Adding an item twice is harmless: the list holds each pointer once, so DeleteItems deletes it
  // once.
  if (!item || std::find(m_items.begin(), m_items.end(), item) != m_items.end()) return;
  item->m_pDocument = this;
  m_items.push_back(item);
}

void COleDocument::RemoveItem(CDocItem* item) {
  auto it = std::find(m_items.begin(), m_items.end(), item);
  if (it != m_items.end()) m_items.erase(it);
  // The back pointer is cleared also when the item is not in m_items, as during DeleteItems, but
  // not if it belongs to another document.
  if (item && item->m_pDocument == this) item->m_pDocument = nullptr;
}

std::vector<COleClientItem*> COleDocument::ClientItems() const {
  std::vector<COleClientItem*> out;
  for (CDocItem* i : m_items)
    if (COleClientItem* c = dynamic_cast<COleClientItem*>(i)) out.push_back(c);
  return out;
}

// A null view matches any view; the first active item in list order wins.
COleClientItem* COleDocument::GetInPlaceActiveItem(CView* view) const {
  for (COleClientItem* c : ClientItems())
    if (c->IsInPlaceActive() && (!view || c->GetActiveView() == view)) return c;
  return nullptr;
}

// The base knows no classes, so a document that loads items has to override this. The item
// returned must not have joined the document yet, or DeleteItems in SerializeItems would delete it
// along with the old ones.
COleClientItem* COleDocument::CreateItemOfClass(const std::string&, UINT) { return nullptr; }

void COleDocument::SerializeItems(CArchive& ar) {
  using namespace afxio;
  if (ar.IsStoring()) {
    // Only client items are stored, and the count is theirs, not that of m_items.
    std::vector<COleClientItem*> items = ClientItems();
    PutU32(ar, static_cast<uint32_t>(items.size()));
    for (COleClientItem* item : items) {
      std::string cls = item->ItemClassName();
      PutU16(ar, static_cast<uint16_t>(cls.size()));
      ar.Write(cls.data(), static_cast<UINT>(cls.size()));
      PutU16(ar, static_cast<uint16_t>(item->ItemSchema()));
      item->Serialize(ar);
    }
    return;
  }
  t_itemProblem.clear();
  uint8_t head[4];
  UINT got = ar.Read(head, 4);
  // No bytes at all is a valid empty list, which is why the count is read by hand: GetU32 would
  // call it damaged. One to three bytes are an error.
  if (got == 0) {  // data that ends with the document's own: no items
    DeleteItems();
    return;
  }
  if (got != 4) Damaged("the record ends inside the item count");
  uint32_t count = uint32_t(head[0]) | (uint32_t(head[1]) << 8) | (uint32_t(head[2]) << 16) | (uint32_t(head[3]) << 24);
  // New items gather here while the document keeps its old ones, so a load that throws midway
  // leaves the document unchanged. Drop then deletes what was made so far.
  std::vector<COleClientItem*> fresh;
  struct Drop {
    std::vector<COleClientItem*>* items;
    bool keep = false;
    ~Drop() {
      if (keep) return;
      for (COleClientItem* i : *items) {
        // Cleared first so that the destructor does not call RemoveItem for an item that never
        // joined the list.
        i->m_pDocument = nullptr;
        delete i;
      }
    }
  } drop{&fresh};
  for (uint32_t n = 0; n < count; ++n) {
    try {
      uint16_t nameLength = GetU16(ar, "the class name's length");
      if (nameLength == 0 || nameLength > kNameMax)
        Damaged("the class name's length " + std::to_string(nameLength) + " is out of range");
      std::string name(nameLength, '\0');
      ReadExact(ar, &name[0], nameLength, "the class name");
      uint16_t schema = GetU16(ar, "the schema");
      COleClientItem* item = CreateItemOfClass(name, schema);
      if (!item) Damaged("no item of class \"" + name + "\" schema " + std::to_string(schema) + " is known");
      // Put into fresh before Serialize runs, so that Drop frees this item too if its own data is
      // damaged.
      fresh.push_back(item);
      item->m_pDocument = this;  // the item's own data may read the document; it joins it below
      item->Serialize(ar);
    } catch (const CArchiveException&) {
      // Puts the item's place, counted from 1, before the reason, as in "item 2 of 5: the record
      // ends inside the schema". The fallback text serves an exception that did not pass through
      // Damaged.
      t_itemProblem = "item " + std::to_string(n + 1) + " of " + std::to_string(count) + ": " +
                      (t_itemProblem.empty() ? std::string("the record is damaged") : t_itemProblem);
      throw;
    }
  }
  // Reached only once every record has been read; from here on the old items are gone and the new
  // ones take their place.
  DeleteItems();
  for (COleClientItem* i : fresh) m_items.push_back(i);
  drop.keep = true;
}

// ---- Server items, drop targets, bars, in-place frames ----------------------------------

BOOL COleServerItem::OnGetExtent(DWORD, CSize&) { return FALSE; }

BOOL COleDropTarget::Register(CWnd* wnd) {
  // Drops any earlier registration first, so one target serves one window at a time.
  Revoke();
  m_pWnd = wnd;
  m_hWnd = wnd ? wnd->m_hWnd : nullptr;
  if (m_hWnd) dnd::Register(m_hWnd, this);
  return m_hWnd != nullptr;
}

void COleDropTarget::Revoke() {
  if (m_hWnd) dnd::Revoke(m_hWnd);
  m_hWnd = nullptr;
  m_pWnd = nullptr;
  m_entered = false;
}

DWORD COleDropTarget::DragOver(HWND hwnd, COleDataObject* data, DWORD keyState, POINT screen) {
  // Only a window registered here whose object is a CView takes part; for anything else the effect
  // is none.
  CView* view = hwnd == m_hWnd ? dynamic_cast<CView*>(m_pWnd) : nullptr;
  if (!view) return DROPEFFECT_NONE;
  ScreenToClient(hwnd, &screen);
  const CPoint point(screen.x, screen.y);
  // The first move after Register, a leave or a drop becomes OnDragEnter, later ones OnDragOver;
  // the flag tells them apart.
  if (!m_entered) {
    m_entered = true;
    return view->OnDragEnter(data, keyState, point);
  }
  return view->OnDragOver(data, keyState, point);
}

void COleDropTarget::DragLeave(HWND hwnd) {
  CView* view = hwnd == m_hWnd ? dynamic_cast<CView*>(m_pWnd) : nullptr;
  if (view && m_entered) view->OnDragLeave();
  m_entered = false;
}

BOOL COleDropTarget::Drop(HWND hwnd, COleDataObject* data, DWORD effect, POINT screen) {
  CView* view = hwnd == m_hWnd ? dynamic_cast<CView*>(m_pWnd) : nullptr;
  // Reset before the view is tested, so the next drag starts with OnDragEnter again. A drop ends
  // the drag without OnDragLeave.
  m_entered = false;
  if (!view) return FALSE;
  ScreenToClient(hwnd, &screen);
  return view->OnDrop(data, effect, CPoint(screen.x, screen.y));
}

BOOL COleResizeBar::Create(CWnd* parent, DWORD style, UINT id) {
  CFrameWnd* frame = dynamic_cast<CFrameWnd*>(parent);
  return frame ? CreateBar(frame, style, id) : FALSE;
}

BOOL COleIPFrameWnd::OnCreateControlBars(CFrameWnd*, CFrameWnd*) { return TRUE; }
