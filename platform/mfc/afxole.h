// The framework's embedding classes, as far as they work without another
// running program: a document that holds client items and serialises them
// after its own data, the client item with its object's data, picture and
// state, the server item and the in-place frame as the application derives
// from them, and a drop target that only remembers its window.
//
// The object of a client item made from a file is the file's bytes, kept
// with the item (a packaged file): no server is started, so verbs that would
// open, show or edit the object in place answer FALSE and change nothing,
// and the state never goes past loaded unless a caller sets it. The picture
// is the bitmap when the file is a plain 24- or 32-bit .bmp, else a framed
// box with the object's type and name.
//
// Stored form of the items (little-endian), after the document's own data:
//   count: uint32 (absent when the data ends there: no items)
//   per item: class name length uint16, name bytes, schema uint16; then the
//   client item's data: type uint16 (1 link, 2 embedded, 3 static), aspect
//   uint32, user type length uint16 and bytes, has-extent uint8, extent
//   cx, cy int32 (hundredths of a millimetre), data length uint32 and
//   bytes; then whatever the derived class stores.
// Loading reads into a fresh list that the document takes only when every
// item was read; a damaged record raises CArchiveException with a reason
// (AfxItemProblem) and leaves the document's items as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/afxext.h"
#include "platform/user/dragdrop.h"
#include "platform/mfc/afxwin.h"
#include "platform/ole/dataobject.h"

// Aspects, verbs, states and notifications with the values the system uses.
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DVASPECT_ICON = 4;
constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_OPEN = -2;
constexpr LONG OLEIVERB_HIDE = -3;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
constexpr int USERCLASSTYPE_FULL = 1;
constexpr int USERCLASSTYPE_SHORT = 2;

enum OLE_OBJTYPE { OT_UNKNOWN = 0, OT_LINK = 1, OT_EMBEDDED = 2, OT_STATIC = 3 };
enum OLE_NOTIFICATION {
  OLE_CHANGED = 0,
  OLE_SAVED = 1,
  OLE_CLOSED = 2,
  OLE_RENAMED = 3,
  OLE_CHANGED_STATE = 4,
  OLE_CHANGED_ASPECT = 5
};
enum OLECLOSE { OLECLOSE_SAVEIFDIRTY = 0, OLECLOSE_NOSAVE = 1, OLECLOSE_PROMPTSAVE = 2 };

// The standard commands of embedding: insert a new object, paste special,
// and the verbs of the selected object (the first sixteen).
constexpr UINT ID_OLE_INSERT_NEW = 0xE200;
constexpr UINT ID_EDIT_PASTE_SPECIAL = 0xE127;
constexpr UINT ID_OLE_VERB_FIRST = 0xE210;
constexpr UINT ID_OLE_VERB_LAST = 0xE21F;

// The clipboard format that names a file (a CP932 Windows path ending in a
// zero), offered by dragged files and by whatever copies a file's name.
constexpr const char kAfxFileNameFormat[] = "FileName";

// The resize bar's and the in-place tool bar's ids.
constexpr UINT AFX_IDW_RESIZE_BAR = 0xE803;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;

// Largest object data a stored item may claim (beyond it the record counts
// as damaged before anything is allocated).
constexpr uint32_t kAfxItemDataMax = 256u << 20;

class COleDocument;

// Why the last item load of this thread failed ("" after a success).
const std::string& AfxItemProblem();

// Little-endian fields through an archive; a short read raises
// CArchiveException (end of file) and notes the field as the problem.
namespace afxio {
void PutU8(CArchive& ar, uint8_t v);
void PutU16(CArchive& ar, uint16_t v);
void PutU32(CArchive& ar, uint32_t v);
void PutI32(CArchive& ar, int32_t v);
void PutF64(CArchive& ar, double v);
uint8_t GetU8(CArchive& ar, const char* what);
uint16_t GetU16(CArchive& ar, const char* what);
uint32_t GetU32(CArchive& ar, const char* what);
int32_t GetI32(CArchive& ar, const char* what);
double GetF64(CArchive& ar, const char* what);
// A damaged record: the reason noted, CArchiveException raised.
[[noreturn]] void Damaged(const std::string& why);
}  // namespace afxio

// An item of a document (the base of client items).
class CDocItem : public CCmdTarget {
 public:
  ~CDocItem() override = default;
  virtual void Serialize(CArchive&) {}
  COleDocument* m_pDocument = nullptr;
};

class COleClientItem : public CDocItem {
 public:
  enum ItemState { emptyState = 0, loadedState = 1, openState = 2, activeState = 3, activeUIState = 4 };

  // Added to the document's items (when one is given).
  explicit COleClientItem(COleDocument* doc = nullptr);
  // Removed from its document.
  ~COleClientItem() override;

  // The object made from a file: FALSE (nothing kept) when the file cannot
  // be read or is larger than kAfxItemDataMax.
  BOOL CreateFromFile(const char* windowsPath, OLE_OBJTYPE type = OT_EMBEDDED);
  // The object from bytes (paste, drop, tests).
  BOOL CreateFromBytes(const void* data, size_t size, const char* userType, OLE_OBJTYPE type = OT_EMBEDDED);
  // The object from dragged or pasted data: the file its "FileName" format
  // names, embedded or linked. FALSE when the data names no file or the
  // file cannot be read.
  BOOL CreateFromData(COleDataObject* data);
  BOOL CreateLinkFromData(COleDataObject* data);
  // Whether the clipboard holds data an item can be made from, or linked
  // to: both need a file's name, the one thing an object is made of here.
  static BOOL CanPaste();
  static BOOL CanPasteLink();
  // The verbs the object's kind offers, verb 0 first (what the "Object"
  // menu lists under ID_OLE_VERB_FIRST and on); none for an empty item.
  std::vector<std::string> GetVerbNames() const;

  UINT GetItemState() const { return m_nItemState; }
  OLE_OBJTYPE GetType() const { return m_nItemType; }
  // The object's extent in hundredths of a millimetre; FALSE when it gives none.
  BOOL GetExtent(LPSIZE size, DWORD aspect = DVASPECT_CONTENT) const;
  // The object's user type ("" for an empty item).
  std::string GetUserType(int form) const;
  DWORD GetMiscStatus(DWORD aspect = DVASPECT_CONTENT) const;
  BOOL IsModified() const { return m_bModified; }
  BOOL IsInPlaceActive() const { return m_nItemState == activeState || m_nItemState == activeUIState; }
  // Draws the object's picture into the rectangle.
  BOOL Draw(CDC* dc, LPCRECT bounds, DWORD aspect = DVASPECT_CONTENT);
  // Runs a verb through the object's server. No server runs here: FALSE,
  // and the state is not changed.
  virtual BOOL DoVerb(LONG verb, CView* view, LPMSG msg = nullptr);
  // Back to the loaded state (saving when modified); notifies OLE_CHANGED_STATE.
  void Close(OLECLOSE option = OLECLOSE_SAVEIFDIRTY);
  // Closes and releases the object; with autoDelete the item is deleted.
  void Delete(BOOL autoDelete = TRUE);
  void SetHostNames(const char* app, const char* object);
  COleDocument* GetDocument() const { return m_pDocument; }
  // The view the item is active in (none here: null).
  CView* GetActiveView() const { return m_pView; }
  // Sets the state and sends OnChange(OLE_CHANGED_STATE) (the framework's
  // own path when a server reports a change; tests use it too).
  void SetItemState(UINT state);

  // Notifications and activation, overridden by the application's item.
  virtual void OnChange(OLE_NOTIFICATION notification, DWORD param);
  virtual void OnGetItemPosition(CRect& position);
  virtual void OnDeactivateUI(BOOL undoable);
  virtual BOOL CanActivate();
  virtual void OnActivate();
  virtual void OnActivateUI();
  virtual BOOL OnChangeItemPosition(const CRect& position);
  // The client item's own data (see the header's stored form).
  void Serialize(CArchive& ar) override;
  // The class name and schema the item is stored under.
  virtual const char* ItemClassName() const { return "COleClientItem"; }
  virtual UINT ItemSchema() const { return 0; }

  // The object's data (the packaged file's bytes) and its description.
  std::vector<uint8_t> m_data;
  std::string m_userType;
  std::string m_hostApp, m_hostObject;
  bool m_hasExtent = false;
  SIZE m_extent{0, 0};
  DWORD m_drawAspect = DVASPECT_CONTENT;

 protected:
  UINT m_nItemState = emptyState;
  OLE_OBJTYPE m_nItemType = OT_UNKNOWN;
  BOOL m_bModified = FALSE;
  CView* m_pView = nullptr;
};

// A document that holds client items.
class COleDocument : public CDocument {
 public:
  ~COleDocument() override;  // deletes the items left
  void AddItem(CDocItem* item);
  void RemoveItem(CDocItem* item);
  // The client items in document order.
  std::vector<COleClientItem*> ClientItems() const;
  // The in-place active item shown in the view, null when none.
  COleClientItem* GetInPlaceActiveItem(CView* view) const;
  // The items' container serialisation (see the header). Loading replaces
  // the items only when all were read.
  void SerializeItems(CArchive& ar);
  // A new, empty item of a stored class and schema; null for a class the
  // document does not know (the record counts as damaged).
  virtual COleClientItem* CreateItemOfClass(const std::string& className, UINT schema);
  // Items lose their views before the document goes.
  void DeleteItems();

 protected:
  std::vector<CDocItem*> m_items;
};

// A document that an outside container can embed. No container runs here:
// the document is embedded only when something marks it so.
class COleServerDoc : public COleDocument {
 public:
  BOOL IsEmbedded() const { return m_bEmbedded; }
  // Whether the document is being edited in place inside a container.
  BOOL IsInPlaceActive() const { return m_bInPlaceActive; }
  virtual void OnDeactivateUI(BOOL) {}
  BOOL m_bEmbedded = FALSE;
  BOOL m_bInPlaceActive = FALSE;
};

// What a container shows of a server document.
class COleServerItem : public CDocItem {
 public:
  explicit COleServerItem(COleServerDoc* doc, BOOL autoDelete = TRUE) : m_pServerDoc(doc), m_bAutoDelete(autoDelete) {}
  COleServerDoc* GetDocument() const { return m_pServerDoc; }
  BOOL IsLinkedItem() const { return m_bLinked; }
  virtual BOOL OnDraw(CDC* dc, CSize& size) = 0;
  // The base answers FALSE (no extent).
  virtual BOOL OnGetExtent(DWORD aspect, CSize& size);
  BOOL m_bLinked = FALSE;

 protected:
  COleServerDoc* m_pServerDoc;
  BOOL m_bAutoDelete;
};

// A drop target: the window it was registered for takes what other
// programs drop on it; a view hears of the drag through its OnDragEnter,
// OnDragOver, OnDragLeave and OnDrop.
class COleDropTarget : public dnd::Target {
 public:
  COleDropTarget() = default;
  COleDropTarget(const COleDropTarget&) = delete;
  COleDropTarget& operator=(const COleDropTarget&) = delete;
  ~COleDropTarget() override { Revoke(); }
  BOOL Register(CWnd* wnd);
  void Revoke();
  DWORD DragOver(HWND hwnd, COleDataObject* data, DWORD keyState, POINT screen) override;
  void DragLeave(HWND hwnd) override;
  BOOL Drop(HWND hwnd, COleDataObject* data, DWORD effect, POINT screen) override;
  HWND m_hWnd = nullptr;

 private:
  CWnd* m_pWnd = nullptr;
  bool m_entered = false;  // OnDragEnter was told, OnDragLeave or OnDrop not yet
};

// The resize bar round an in-place frame: a child bar window.
class COleResizeBar : public CControlBar {
 public:
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = AFX_IDW_RESIZE_BAR);
};

// The frame of in-place editing inside a container's window.
class COleIPFrameWnd : public CFrameWnd {
 public:
  // Makes the tool bars in the container's frames; the base makes none.
  virtual BOOL OnCreateControlBars(CFrameWnd* frame, CFrameWnd* docFrame);
};

// The insert-object dialog. No object servers are registered on this
// system, so the list of kinds to create is empty and a new object of a
// kind cannot be made; an object from a file (embedded or linked) works.
// Controls a script reads and sets: the two choices kInsertNew and
// kInsertFromFile (radio buttons), the kinds list kInsertKinds, the file's
// path kInsertPath and the link box kInsertLink; OK and Cancel.
class COleInsertDialog {
 public:
  enum Selection { createNewItem = 0, insertFromFile = 1, linkToFile = 2 };
  enum : int { kInsertNew = 2101, kInsertFromFile = 2102, kInsertKinds = 2103, kInsertPath = 2104, kInsertLink = 2105 };
  explicit COleInsertDialog(DWORD flags = 0, CWnd* parent = nullptr) : m_dwFlags(flags), m_pParent(parent) {}
  // IDOK or IDCANCEL; on OK the choice, the path and the kind are kept.
  INT_PTR DoModal();
  UINT GetSelectionType() const { return m_selection; }
  const std::string& GetPathName() const { return m_path; }
  // The kind chosen for a new object ("" when none was chosen).
  const std::string& GetKindName() const { return m_kind; }
  // Makes the item as chosen: from the file, embedded or linked. A new
  // object of a kind needs its server, which never runs here: FALSE.
  BOOL CreateItem(COleClientItem* item);

  DWORD m_dwFlags;
  CWnd* m_pParent;
  UINT m_selection = createNewItem;
  std::string m_path, m_kind;
};

constexpr DWORD PSF_SELECTPASTE = 2;
constexpr DWORD PSF_SELECTPASTELINK = 4;

// The paste-special dialog over the clipboard (or given data): the formats
// added to it that the data offers, each as pasted (embedded or a static
// picture) or linked. Controls a script reads and sets: the list of
// offered formats kPasteList, the two choices kPasteNormal and kPasteLink
// (radio buttons); OK and Cancel.
class COlePasteSpecialDialog {
 public:
  enum Selection { pasteLink = 1, pasteNormal = 2, pasteStatic = 3, pasteOther = 4 };
  enum : int { kPasteList = 2201, kPasteNormal = 2202, kPasteLink = 2203 };
  // flags: PSF_SELECTPASTE starts with "paste" chosen, else "paste link".
  explicit COlePasteSpecialDialog(DWORD flags = PSF_SELECTPASTE, COleDataObject* data = nullptr, CWnd* parent = nullptr)
      : m_dwFlags(flags), m_pData(data), m_pParent(parent) {}
  // The file name (pasted or linked) and the picture formats (static).
  void AddStandardFormats(BOOL enableLink = TRUE);
  void AddFormat(CLIPFORMAT format, const char* name, Selection kind, BOOL linkable);
  // IDOK or IDCANCEL (also when the clipboard cannot be read).
  INT_PTR DoModal();
  // After OK: 1 to 4 as chosen, 0 when no format was chosen.
  UINT GetSelectionType() const { return m_selection; }
  CLIPFORMAT GetSelectedFormat() const { return m_chosen; }
  // The item from the chosen format: pasted or linked from the file name;
  // a static picture is not made here (FALSE).
  BOOL CreateItem(COleClientItem* item);

  struct Entry {
    CLIPFORMAT format;
    std::string name;
    Selection kind;
    BOOL linkable;
  };
  // The entries the data offers, in the order added (after DoModal).
  std::vector<Entry> m_offered;

  DWORD m_dwFlags;
  COleDataObject* m_pData;
  CWnd* m_pParent;

 private:
  std::vector<Entry> m_formats;
  COleDataObject m_clipboard;
  UINT m_selection = 0;
  CLIPFORMAT m_chosen = 0;
};
