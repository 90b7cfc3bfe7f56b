// Embedded items: the container item, the server item, the in-place frame,
// the document's and the view's work on items, and the interface's calls on
// the items of the host's drawing view (oleitems.h).
#include "core/shell/oleitems.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/api/frame.h"
#include "core/api/selection.h"
#include "core/classlib/gdi.h"
#include "core/classlib/input.h"
#include "core/classlib/window.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/packed.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "core/shell/globals.h"
#include "core/shell/menumask.h"
#include "core/shell/menus.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "core/shell/urldrop.h"
#include "core/shell/viewctl.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/paths.h"
#include "platform/mfc/archive.h"
#include "platform/ole/storage.h"

// Nonzero makes OnDeactivateUI take an item's size anew from its server when in-place editing
// ends. It is 1 until APP_ReadOleSettings replaces it from the profile.
int APP_OleAutoResize = 1;

namespace {

// What an object that gives no extent counts as (hundredths of a millimetre).
constexpr LONG kDefaultExtent = 200;
// The server's picture of a project (hundredths of a millimetre).
constexpr LONG kServerExtent = 3000;
// The smallest width and height, in device units, that SetupTracker lets a tracker be dragged to.
constexpr int kTrackerMinimum = 16;
// Largest place or size a stored item may hold.
constexpr double kPlaceLimit = 1e12;
// The length of g_barShown and the bound of the loops that hide and show the bars. FrameBar maps 0
// to 6 to the frame's own bars and 7 to the status bar, so a change here needs one there too.
constexpr int kFrameBars = 8;
// Tool-bar resource (and bitmap) of in-place editing: cut, copy, paste, about.
constexpr UINT kInPlaceToolBar = 4;

// Saved frame state during an activation.
HMENU g_savedMenu = nullptr;
// Which bars OnActivateUI hid. OnDeactivateUI shows just these again, so a bar the user had
// already closed stays closed. One set serves all items, and each activation rewrites it.
bool g_barShown[kFrameBars] = {};

// The hourglass for the length of a scope, so that early returns also end it. The destructor sets
// the arrow, not the cursor that was there before.
struct WaitCursor {
  WaitCursor() { Mouse.Wait(); }
  ~WaitCursor() { Mouse.Arrow(); }
};

// The current window and project are given back on leaving a scope whose
// rectangle conversions made the view's window current.
struct KeepCurrent {
  // A value of 0 or less means that no window was current, and then nothing is given back.
  LONG window = FileWindowList.GetCurWindow();
  ~KeepCurrent() {
    if (window > 0) CLI_SetCurProject(window);
  }
};

// The eight bars of the main frame: main, system menu, plan/layer,
// positioning, parameter, coordinate, personal, status.
CControlBar* FrameBar(CMainFrame* f, int i) { return i < 7 ? f->Bars(i) : &f->m_statusBar; }

// Makes the view's window and project current and reports whether CurWindow can be used. On
// success the change outlasts the call, so a caller that needs the former window must put it back,
// as KeepCurrent and IsLayerShownInView do.
bool MakeCurrent(CTkmdView* view) {
  return view && view->m_windowId > 0 && CLI_SetCurProject(static_cast<LONG>(view->m_windowId)) == 0 && CurWindow;
}

CTkmdView* FirstView(CDocument* doc) {
  if (!doc) return nullptr;
  for (CView* v : doc->Views())
    if (CTkmdView* t = dynamic_cast<CTkmdView*>(v)) return t;
  return nullptr;
}

// The host's drawing view, with a document.
CTkmdView* HostView() {
  CTkmdView* v = APP_GetView();
  return v && v->GetDocument() ? v : nullptr;
}

// The document's items as a fresh list of pointers, in the document's order. Because it is a copy,
// a caller may delete items while walking it, as APP_DeleteLayerItems does. The items still belong
// to the document; a null document gives an empty list.
std::vector<CTkmdCntrItem*> ItemsOf(CTkmdDoc* doc) {
  std::vector<CTkmdCntrItem*> out;
  if (!doc) return out;
  for (COleClientItem* c : doc->ClientItems())
    if (CTkmdCntrItem* t = dynamic_cast<CTkmdCntrItem*>(c)) out.push_back(t);
  return out;
}

CTkmdCntrItem* ItemById(CTkmdDoc* doc, int id) {
  for (CTkmdCntrItem* i : ItemsOf(doc))
    if (i->m_objectId == id) return i;
  return nullptr;
}

// Holds a coordinate within the range of int. The callers add in 64 bits first: a left edge of
// 2147483600 plus a width of 100 gives 2147483700, which comes out as 2147483647 instead of
// wrapping to a negative number.
int Clamp(int64_t v) { return static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v))); }

// Width and height from an extent at the work layer's scale of the current window.
void SizeFromExtent(CTkmdCntrItem* item) {
  // The extent is in hundredths of a millimetre, so dividing by 100 gives millimetres, and the
  // layer's scale turns these into drawing size. With no extent, 200 counts as 2 mm; at a scale of
  // 50 the item becomes 100 wide and 100 high. Without a current window the scale is 1.
  SIZE e{kDefaultExtent, kDefaultExtent};
  SIZE got;
  if (item->GetExtent(&got)) e = got;
  double scale = CurWindow ? CurWindow->GetWorkLayerScale() : 1.0;
  item->m_width = e.cx / 100.0 * scale;
  item->m_height = e.cy / 100.0 * scale;
}

// Refuses NaN, the infinities and any magnitude of 1e12 or more; the limit itself is already too
// large.
bool Finite(double v) { return std::isfinite(v) && std::fabs(v) < kPlaceLimit; }

// One buffer for each form of CLI_GetOleObjectUserType, so that the text of the selected item and
// that of an item given by id can be held together. A returned pointer keeps its text until the
// next call of the same form on the same thread.
thread_local char t_userType[2][256];

// Copies the type name into the slot's buffer and returns that buffer, never null. A null item
// gives an empty text, and a name longer than 255 bytes is cut.
char* UserTypeText(int slot, const CTkmdCntrItem* item) {
  std::string t = item ? item->GetUserType(USERCLASSTYPE_SHORT) : "";
  std::snprintf(t_userType[slot], sizeof t_userType[slot], "%s", t.c_str());
  return t_userType[slot];
}

int g_cursor = 0;  // CLI_NextOleObjectID's place in the item list

// The model's hooks onto the items of the host view.
[[maybe_unused]] const bool g_hooked = [] {
  // The hooks are set while g_hooked is initialised, without any call from outside. Each looks up
  // the host view when it is called, not here, and answers 0 when there is none.
  CAD_ResetSelectItemHook = [] {
    CTkmdView* v = HostView();
    return v ? v->GetDocument()->ClearItemSelections() : 0;
  };
  CAD_Hooks().countSelectItem = [] {
    CTkmdView* v = HostView();
    return v ? v->HasSelection() : 0;
  };
  CAD_Hooks().deleteSelectItem = [] {
    CTkmdView* v = HostView();
    return v ? v->DeleteSelection() : 0;
  };
  return true;
}();

}  // namespace

void APP_ReadOleSettings() {
  // A missing entry counts as 1. atoi gives 0 for text that doesn't start with a number, so such
  // an entry turns the resizing off.
  APP_OleAutoResize = std::atoi(CustmData.GetProfileString("その他", "OleObjectAutoResize", "1"));
}

HMENU APP_SavedOleMenu() { return g_savedMenu; }

// ---- Server item --------------------------------------------------------------------

CTkmdSrvrItem::CTkmdSrvrItem(CTkmdDoc* doc) : COleServerItem(doc, TRUE) {}

// The static cast rests on the constructor, which accepts nothing but a CTkmdDoc.
CTkmdDoc* CTkmdSrvrItem::GetDocument() const { return static_cast<CTkmdDoc*>(m_pServerDoc); }

// An embedded item stands for the whole document and so stores all of it. A linked item writes and
// reads nothing here.
void CTkmdSrvrItem::Serialize(CArchive& ar) {
  if (IsLinkedItem() || !GetDocument()) return;
  GetDocument()->Serialize(ar);
}

// The content picture has a fixed extent of 3000 by 3000, a square of 30 mm, whatever the drawing
// holds. Other aspects are left to the base class.
BOOL CTkmdSrvrItem::OnGetExtent(DWORD aspect, CSize& size) {
  if (aspect != DVASPECT_CONTENT) return COleServerItem::OnGetExtent(aspect, size);
  size = CSize(kServerExtent, kServerExtent);
  return TRUE;
}

// Paints the project for a container in three stages: the fixed extent is converted to device
// units, the view's window and the front item are drawn at that size, and the context is left
// mapped to the unconverted extent. It fails without a context or without a view to draw from.
BOOL CTkmdSrvrItem::OnDraw(CDC* dc, CSize&) {
  if (!dc || !dc->GetSafeHdc()) return FALSE;
  HDC h = dc->GetSafeHdc();
  // 1. The extent in the context's logical units.
  CSize extent;
  OnGetExtent(DVASPECT_CONTENT, extent);
  SetMapMode(h, MM_ANISOTROPIC);
  POINT e{extent.cx, extent.cy};
  // MM_HIMETRIC has units of a hundredth of a millimetre, so LPtoDP gives the extent in device
  // units. At 96 dots per inch, 3000 becomes about 113. The mode then returns to anisotropic,
  // because the window extent can't be set in a fixed mode.
  SetMapMode(h, MM_HIMETRIC);
  LPtoDP(h, &e, 1);
  SetMapMode(h, MM_ANISOTROPIC);
  // In MM_HIMETRIC y runs upwards, so the converted height comes out negative.
  e.x = std::abs(e.x), e.y = std::abs(e.y);
  SetWindowOrgEx(h, 0, 0, nullptr);
  SetWindowExtEx(h, e.x, e.y, nullptr);
  RECT r{0, 0, e.x, e.y};
  // 2.
  CTkmdView* view = FirstView(GetDocument());
  if (!view) return FALSE;
  // 3. The window's drawing scaled into the rectangle, with the first item.
  if (ViewControl.DrawWindowInto(h, static_cast<long>(view->m_windowId), r)) {
    std::vector<CTkmdCntrItem*> items = ItemsOf(GetDocument());
    if (!items.empty() && MakeCurrent(view)) {
      // The item's place at the picture's draw size.
      CurWindow->SetDrawSize(r.right, r.bottom);
      CRect ir;
      items.front()->GetDeviceRect(&ir, view);
      items.front()->Draw(dc, &ir);
      RECT client;
      // The window record serves the screen as well, so its draw size goes back to the client
      // area. Left at the picture's size, later conversions between screen and drawing would be
      // wrong.
      if (view->m_hWnd && GetClientRect(view->m_hWnd, &client)) CurWindow->SetDrawSize(client.right, client.bottom);
    }
  }
  // 4. The unconverted extent.
  OnGetExtent(DVASPECT_CONTENT, extent);
  SetMapMode(h, MM_ANISOTROPIC);
  SetWindowOrgEx(h, 0, 0, nullptr);
  SetWindowExtEx(h, extent.cx, extent.cy, nullptr);
  return TRUE;
}

// Paints a window's drawing into any device context at the size of rect. The background comes
// first, then the window's own figures and those of the reference projects. Returns 1 when drawn
// and 0 when there is no context or the window can't be made current; the window stays current
// afterwards.
int CAD_ViewControl::DrawWindowInto(HDC dc, long windowId, const RECT& rect) {
  if (!dc || windowId <= 0 || CLI_SetCurProject(static_cast<LONG>(windowId)) != 0 || !CurWindow) return 0;
  // Painting goes through the current C_GDI, so it is exchanged for the duration and put back
  // below. Gdi then lets go of the context, which belongs to the caller.
  C_GDI* previous = CurGdi;
  Gdi.DC(dc);
  Gdi.Init();
  FileWindowList.SetCurGdi(&Gdi);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  CurWindow->SetDrawSize(width, height);
  SetBkMode(dc, TRANSPARENT);
  CurWindow->FillBack(rect.left, rect.top, rect.right, rect.bottom);
  CurWindow->Paint();
  CurWindow->PaintRefer();
  FileWindowList.SetCurGdi(previous);
  Gdi.DC(nullptr);
  CTkmdView* view = APP_FindViewByWindow(static_cast<LONG>(windowId));
  RECT client;
  // With no view on the window there is no client area to go by, and the draw size stays that of
  // rect.
  if (view && view->m_hWnd && GetClientRect(view->m_hWnd, &client)) CurWindow->SetDrawSize(client.right, client.bottom);
  return 1;
}

COleServerItem* CTkmdDoc::OnGetEmbeddedItem() { return new CTkmdSrvrItem(this); }

// ---- In-place frame ----------------------------------------------------------------------


int CInPlaceFrame::OnCreate(LPCREATESTRUCTA cs) {
  // A result of -1 makes Windows give up creating the frame, so each part that fails to come up
  // ends the activation here.
  if (COleIPFrameWnd::OnCreate(cs) == -1) return -1;
  if (!m_wndResizeBar.Create(this, WS_CHILD | WS_VISIBLE, AFX_IDW_RESIZE_BAR)) return -1;
  if (!m_dropTarget.Register(this)) return -1;
  return 0;
}

BOOL CInPlaceFrame::OnCreateControlBars(CFrameWnd* frame, CFrameWnd*) {
  if (!frame) return FALSE;
  // The tool bar is a child of the container's frame, where it docks, but its commands belong to
  // this in-place window. TB_SETPARENT below directs its notifications here.
  if (!m_wndToolBar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR)) return FALSE;
  ::SendMessageA(m_wndToolBar.m_hWnd, TB_SETPARENT, reinterpret_cast<WPARAM>(m_hWnd), 0);
  if (!m_wndToolBar.LoadToolBar(kInPlaceToolBar)) return FALSE;
  m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  // The bar itself may dock on any side, but the frame offers only the top and the bottom.
  frame->EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  frame->DockControlBar(&m_wndToolBar, AFX_IDW_DOCKBAR_TOP);
  return TRUE;
}

// ---- Container item -------------------------------------------------------------------------

CTkmdCntrItem::CTkmdCntrItem(CTkmdDoc* doc) : COleClientItem(doc) {}

// Takes the item out of every view that has it selected, so that no view keeps a pointer to a
// freed item. An item already removed from its document, as APP_DetachedItems leaves it, has
// nothing to undo.
CTkmdCntrItem::~CTkmdCntrItem() {
  if (!m_pDocument) return;
  for (CView* v : m_pDocument->Views())
    if (CTkmdView* t = dynamic_cast<CTkmdView*>(v))
      if (t->m_pSelection == this) t->m_pSelection = nullptr;
}

CTkmdDoc* CTkmdCntrItem::GetDocument() const { return dynamic_cast<CTkmdDoc*>(m_pDocument); }

// The base class's data comes first, then the fields in a fixed order: id, place, size, layer.
// Both branches must keep the same order, or stored projects can't be read. Loading reads into
// locals and sets the members only after all checks.
void CTkmdCntrItem::Serialize(CArchive& ar) {
  COleClientItem::Serialize(ar);
  using namespace afxio;
  if (ar.IsStoring()) {
    PutI32(ar, m_objectId);
    PutF64(ar, m_x);
    PutF64(ar, m_y);
    PutF64(ar, m_width);
    PutF64(ar, m_height);
    PutI32(ar, m_layer);
    return;
  }
  int32_t id = GetI32(ar, "the object id");
  double x = GetF64(ar, "the place"), y = GetF64(ar, "the place");
  double w = GetF64(ar, "the size"), h = GetF64(ar, "the size");
  int32_t layer = GetI32(ar, "the layer");
  // The interface's calls use 0 for "no object", so a stored id must be 1 or more.
  if (id < 1) Damaged("the object id " + std::to_string(id) + " is below 1");
  // The place is the upper left corner and the size extends right and down from it, so a size
  // below 0 would turn the rectangle inside out.
  if (!Finite(x) || !Finite(y) || !Finite(w) || !Finite(h) || w < 0 || h < 0)
    Damaged("the place or size of object " + std::to_string(id) + " is no usable number");
  if (layer < 0) Damaged("the layer " + std::to_string(layer) + " of object " + std::to_string(id) + " is below 0");
  // Every item read before this one of the same load is in the document's
  // fresh list; ids in use are the ones the loaded items take.
  CTkmdDoc* doc = dynamic_cast<CTkmdDoc*>(m_pDocument);
  if (doc) {
    if (doc->m_loadingIds.count(id)) Damaged("the object id " + std::to_string(id) + " is given twice");
    doc->m_loadingIds.insert(id);
  }
  m_objectId = id;
  m_x = x, m_y = y, m_width = w, m_height = h;
  m_layer = layer;
  // Keeps the document's counter at the highest id seen, so that Place gives unused ones. After
  // loading ids 3, 7 and 5 it stands at 7 or higher, and the next new item gets at least 8.
  if (doc && id > doc->m_lastItemId) doc->m_lastItemId = id;
}

void CTkmdCntrItem::OnChange(OLE_NOTIFICATION notification, DWORD param) {
  COleClientItem::OnChange(notification, param);
  if (m_pDocument) m_pDocument->UpdateAllViews(nullptr);
  // Remembers the main frame's menu as the item goes into open or in-place editing; OnDeactivateUI
  // compares against it and puts it back.
  if (notification == OLE_CHANGED_STATE && (param == openState || param == activeUIState)) {
    if (CMainFrame* f = APP_GetMainFrame()) g_savedMenu = f->GetMenu();
  }
}

void CTkmdCntrItem::OnGetItemPosition(CRect& position) {
  // Without an active in-place view the rectangle is measured in the document's first view.
  // GetDeviceRect leaves that view's window current.
  CTkmdView* view = dynamic_cast<CTkmdView*>(GetActiveView());
  GetDeviceRect(&position, view ? view : FirstView(m_pDocument));
}

void CTkmdCntrItem::OnActivate() {
  // One item in place at a time in a view.
  if (CTkmdDoc* doc = GetDocument()) {
    for (CTkmdCntrItem* other : ItemsOf(doc))
      if (other != this && other->IsInPlaceActive() && other->GetActiveView() == GetActiveView()) other->Close();
  }
  COleClientItem::OnActivate();
}

void CTkmdCntrItem::OnActivateUI() {
  COleClientItem::OnActivateUI();
  CMainFrame* f = APP_GetMainFrame();
  for (int i = 0; f && i < kFrameBars; ++i) {
    CControlBar* bar = FrameBar(f, i);
    // Cleared before the test, so that a mark left by an earlier activation can't bring back a bar
    // that was hidden this time.
    g_barShown[i] = false;
    if (bar && bar->m_hWnd && bar->IsBarVisible()) {
      f->ShowControlBar(bar, FALSE, FALSE);
      g_barShown[i] = true;
    }
  }
}

// Undoes what OnActivateUI and the server did to the main frame: bars, menu and window menu. It
// then takes over the item's new size and marks the project edited if the item was changed.
void CTkmdCntrItem::OnDeactivateUI(BOOL undoable) {
  // 1.
  COleClientItem::OnDeactivateUI(undoable);
  // An inside-out object stays active in place when its user interface goes, so it has to be
  // hidden explicitly.
  if (GetMiscStatus(m_drawAspect) & OLEMISC_INSIDEOUT) DoVerb(OLEIVERB_HIDE, nullptr);
  // 2.
  CMainFrame* f = APP_GetMainFrame();
  for (int i = 0; f && i < kFrameBars; ++i) {
    CControlBar* bar = FrameBar(f, i);
    if (g_barShown[i] && bar && bar->m_hWnd) f->ShowControlBar(bar, TRUE, FALSE);
  }
  // 3.
  if (f && g_savedMenu && f->GetMenu() != g_savedMenu) {
    HMENU window = nullptr;
    CLI_GetWindowMenu(&window);
    ::SetMenu(f->m_hWnd, g_savedMenu);
    f->m_hWindowMenu = window;
    f->DrawMenuBar();
  }
  // 4.
  CTkmdView* first = FirstView(m_pDocument);
  // Only width and height are taken anew; the upper left corner stays. A size the user had dragged
  // the item to gives way to the server's extent.
  if (APP_OleAutoResize && first) UpdateExtent(first);
  // 5.
  if (IsModified()) CLI_SetEditFlag(1);
}

BOOL CTkmdCntrItem::CanActivate() {
  CTkmdDoc* doc = GetDocument();
  // While this document is itself being edited in place inside another container, its own items
  // can't be activated in place.
  if (doc && doc->IsInPlaceActive()) return FALSE;
  return COleClientItem::CanActivate();
}

BOOL CTkmdCntrItem::OnChangeItemPosition(const CRect& position) {
  return COleClientItem::OnChangeItemPosition(position);
}

// Gives a new item its id, layer, size and place. The view's window is made current first, since
// the layer, the scale and the conversion are all read from it. If that fails the item is left
// untouched, and the insert functions recognise this by an id that is not above 0.
void CTkmdCntrItem::Place(CTkmdView* view, const CPoint* point) {
  CTkmdDoc* doc = GetDocument();
  // 1.
  if (!doc || !MakeCurrent(view)) return;
  // 2.
  m_objectId = static_cast<int32_t>(++doc->m_lastItemId);
  // 3.
  m_layer = static_cast<int32_t>(CurWindow->GetDrawLayer());
  // 4.
  SizeFromExtent(this);
  // 5.
  CPoint centre;
  if (point) {
    centre = *point;
  } else {
    // No point was given, so the item goes to the middle of the client area.
    RECT r{};
    GetClientRect(view->m_hWnd, &r);
    centre = CPoint(r.right / 2, r.bottom / 2);
  }
  double cx = 0, cy = 0;
  CurWindow->ScreenToWorld(centre.x, centre.y, &cx, &cy);
  // 6.
  m_x = cx - m_width / 2;
  // Drawing y runs upwards and the place is the upper left corner, so half the height is added. An
  // item of 40 by 20 centred on (100, 50) is placed at (80, 60).
  m_y = cy + m_height / 2;
  // 7.
  CLI_SetEditFlag(1);
}

// The item's rectangle in the view's device units, y downwards. A null view means the window that
// is current already; a view given here stays current afterwards. The result is an empty rectangle
// when there is no window.
void CTkmdCntrItem::GetDeviceRect(CRect* out, CTkmdView* view) {
  if (!out) return;
  *out = CRect();
  if (view && !MakeCurrent(view)) return;
  CAD_WindowData* w = CurWindow;
  if (!w) return;
  LONG kept = w->FindDrawLayer();
  // Place and size are held in the item's own layer, so the conversion runs with that layer as
  // work layer. The layer found before is put back afterwards, or later work would use the item's
  // layer.
  w->SetWorkLayer(m_layer);
  int left = 0, top = 0;
  w->WorldToScreen(m_x, m_y, &left, &top, 0);
  int dw = w->LengthToDevice(m_width), dh = w->LengthToDevice(m_height);
  w->SetWorkLayer(kept);
  *out = CRect(left, top, Clamp(int64_t(left) + dw), Clamp(int64_t(top) + dh));
}

// The same measuring as GetDeviceRect, but in the current window and for an output whose y runs
// upwards: the height is subtracted, so a top of 500 and a height of 200 give a bottom of 300.
// DrawItemsForPrint uses it.
void CTkmdCntrItem::GetOutputRect(CRect* out) {
  if (!out) return;
  *out = CRect();
  CAD_WindowData* w = CurWindow;
  if (!w) return;
  LONG kept = w->FindDrawLayer();
  w->SetWorkLayer(m_layer);
  int left = 0, top = 0;
  w->WorldToScreen(m_x, m_y, &left, &top, 0);
  int dw = w->LengthToDevice(m_width), dh = w->LengthToDevice(m_height);
  w->SetWorkLayer(kept);
  *out = CRect(left, top, Clamp(int64_t(left) + dw), Clamp(int64_t(top) - dh));
}

// Moves and sizes the item to a rectangle in the view's device units. Corners given in reverse are
// exchanged first, so the size can't become negative. The views are told before and after the
// change, for the old place and the new. When the view has no usable window the item stays as it
// was and the project isn't marked edited.
void CTkmdCntrItem::SetDeviceRect(CTkmdView* view, const CRect& rect) {
  // 1.
  CRect r = rect;
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  // 2.
  if (m_pDocument) m_pDocument->UpdateAllViews(nullptr);
  // 3.
  if (!MakeCurrent(view)) return;
  double x = 0, y = 0;
  CurWindow->ScreenToWorld(r.left, r.top, &x, &y);
  m_x = x, m_y = y;
  m_width = CurWindow->DeviceLengthToWorld(Clamp(int64_t(r.right) - r.left));
  m_height = CurWindow->DeviceLengthToWorld(Clamp(int64_t(r.bottom) - r.top));
  // 4.
  if (m_pDocument) m_pDocument->UpdateAllViews(nullptr);
  CLI_SetEditFlag(1);
}

// The corners in drawing coordinates, upper left first; any pointer may be null. An item at (80,
// 60) of 40 by 20 gives (80, 60) and (120, 40).
void CTkmdCntrItem::GetDrawingRect(double* x1, double* y1, double* x2, double* y2) const {
  if (x1) *x1 = m_x;
  if (y1) *y1 = m_y;
  if (x2) *x2 = m_x + m_width;
  if (y2) *y2 = m_y - m_height;
}

void CTkmdCntrItem::UpdateExtent(CTkmdView* view) {
  if (!MakeCurrent(view)) return;
  SizeFromExtent(this);
}

// Leaves the view's window current, whichever answer it gives; IsLayerShownInView is the form that
// puts the former window back. A view without a usable window shows nothing.
int CTkmdCntrItem::IsLayerShown(CTkmdView* view) {
  if (!MakeCurrent(view)) return 0;
  return CurWindow->GetLayerMode(m_layer) != CAD_LAYER_HIDDEN ? 1 : 0;
}

int CTkmdCntrItem::IsLayerShownInView(CTkmdView* view) {
  LONG keep = FileWindowList.GetCurWindow();
  int shown = IsLayerShown(view);
  if (keep > 0) CLI_SetCurProject(keep);
  return shown;
}

void CTkmdCntrItem::SetupTracker(CTkmdView* view, CRectTracker* tracker, int selected) {
  if (!tracker) return;
  // Sets the rectangle for this view, then builds the style from nothing: handles only when
  // selected, a dotted border for a link and a solid one otherwise, and hatching while the item is
  // open or active with its user interface.
  GetDeviceRect(&tracker->m_rect, view);
  tracker->m_sizeMin = CSize(kTrackerMinimum, kTrackerMinimum);
  tracker->m_nStyle = 0;
  if (selected) tracker->m_nStyle |= CRectTracker::resizeInside;
  tracker->m_nStyle |= GetType() == OT_LINK ? CRectTracker::dottedLine : CRectTracker::solidLine;
  if (GetItemState() == openState || GetItemState() == activeUIState) tracker->m_nStyle |= CRectTracker::hatchInside;
}

// ---- The document's items ---------------------------------------------------------------------

COleClientItem* CTkmdDoc::CreateItemOfClass(const std::string& className, UINT schema) {
  // Only this class name with schema 0 is accepted from an archive; anything else yields null. The
  // new item has no document yet.
  if (className != "CTkmdCntrItem" || schema != 0) return nullptr;
  return new CTkmdCntrItem(nullptr);
}

CTkmdCntrItem* CTkmdDoc::HitTest(int x, int y) {
  CTkmdView* host = APP_GetView();
  // x and y are device units of one view, so the host's drawing view is taken when it shows this
  // document, and the first view otherwise.
  CTkmdView* view = host && host->GetDocument() == this ? host : FirstView(this);
  if (!view) return nullptr;
  POINT p{x, y};
  // Items on hidden layers can't be hit. Where items overlap, the earliest in the document's list
  // is returned. PtInRect leaves out the right and bottom edges.
  for (CTkmdCntrItem* item : ItemsOf(this)) {
    if (!item->IsLayerShown(view)) continue;
    CRect r;
    item->GetDeviceRect(&r, view);
    if (PtInRect(&r, p)) return item;
  }
  return nullptr;
}

int CTkmdDoc::ClearItemSelections() {
  int any = 0;
  for (CView* v : Views())
    if (CTkmdView* t = dynamic_cast<CTkmdView*>(v))
      if (t->ClearSelection()) any = 1;
  return any;
}

void CTkmdDoc::SerializeItemsWithReport(CArchive& ar) {
  if (ar.IsStoring()) {
    SerializeItems(ar);
    return;
  }
  // An empty m_itemProblem after the call is how callers learn that the read went through, so the
  // text of an earlier load must go first. The same holds for the ids, which would otherwise count
  // as given twice.
  m_itemProblem.clear();
  m_loadingIds.clear();
  try {
    SerializeItems(ar);
  } catch (const CArchiveException&) {
    // The project was read; the damaged items are not taken and the user hears why.
    m_itemProblem = AfxItemProblem().empty() ? "the items are damaged" : AfxItemProblem();
    if (C_WINDOW* w = APP_LibMainWindow()) {
      // The note is the developer's, in English; the person is told which
      // file, and that its drawing was read without the items.
      std::string text = "埋め込みオブジェクトを読み込めません。\n";
      CAD_FileData* f = m_fileId > 0 ? FileWindowList.FindFile(m_fileId) : nullptr;
      if (f && *f->FileName()) text += APP_ShownPath(f->FileName()) + "\n";
      text += "埋め込みオブジェクトのデータが壊れています。図面だけを読み込みました。";
      w->ExclamationO(text.c_str(), nullptr);
    }
  }
  m_loadingIds.clear();
}

// ---- The view's items ----------------------------------------------------------------------

BOOL CTkmdView::IsSelected(const CDocItem* item) const { return item && item == m_pSelection; }

int CTkmdView::GetSelectionRect(double* x1, double* y1, double* x2, double* y2) {
  if (!m_pSelection) return 0;
  m_pSelection->GetDrawingRect(x1, y1, x2, y2);
  return 1;
}

void CTkmdView::SetSelection(CTkmdCntrItem* item) {
  if (item == m_pSelection) return;
  KeepCurrent keep;  // a reset of the selection from the model keeps its project current
  if (CTkmdCntrItem* old = m_pSelection) {
    UINT s = old->GetItemState();
    // An item being edited is closed before the selection leaves it; an item merely loaded needs
    // nothing.
    if (s == COleClientItem::openState || s == COleClientItem::activeState || s == COleClientItem::activeUIState)
      old->Close();
    CRect r;
    old->GetDeviceRect(&r, this);
    if (m_hWnd) InvalidateRect(m_hWnd, &r, FALSE);
  }
  m_pSelection = item;
  if (item) {
    CRect r;
    item->GetDeviceRect(&r, this);
    if (m_hWnd) InvalidateRect(m_hWnd, &r, FALSE);
  }
}

int CTkmdView::ClearSelection() {
  if (!m_pSelection) return 0;
  SetSelection(nullptr);
  return 1;
}

int CTkmdView::DeleteSelection() {
  CTkmdCntrItem* item = m_pSelection;
  if (!item) return 0;
  // The view lets go of the item before Delete frees it, so nothing that runs meanwhile finds it
  // through the selection.
  m_pSelection = nullptr;
  item->Delete(TRUE);
  if (GetDocument()) GetDocument()->UpdateAllViews(nullptr);
  return 1;
}

void CTkmdView::DrawItems(CDC* dc, bool trackers) {
  CTkmdDoc* doc = GetDocument();
  if (!dc || !doc) return;
  // Items are painted in list order, later ones over earlier ones. IsLayerShown makes this view's
  // window current before the rectangle is measured.
  for (CTkmdCntrItem* item : ItemsOf(doc)) {
    if (!item->IsLayerShown(this)) continue;
    CRect r;
    item->GetDeviceRect(&r, this);
    item->Draw(dc, &r);
    if (trackers) {
      CRectTracker tracker;
      item->SetupTracker(this, &tracker, item == m_pSelection);
      tracker.Draw(dc);
    }
  }
}

void CTkmdView::DrawItemsForPrint(CDC* dc) {
  CTkmdDoc* doc = GetDocument();
  // Printing works in the window that is current already and doesn't switch to this view's, since
  // the caller has set that window up for the output.
  if (!dc || !doc || !CurWindow) return;
  for (CTkmdCntrItem* item : ItemsOf(doc)) {
    if (CurWindow->GetLayerMode(item->m_layer) == CAD_LAYER_HIDDEN) continue;
    CRect r;
    item->GetOutputRect(&r);
    item->Draw(dc, &r);
  }
}

// Makes an item from a file and returns its id, or 0. When right and bottom are both 0, left and
// top are the centre and the item keeps its own size: {200, 150, 0, 0} centres it on (200, 150).
// Any other rectangle gives both place and size.
long CTkmdView::InsertObjectFromFile(const char* path, const RECT& rect, OLE_OBJTYPE type) {
  CTkmdDoc* doc = GetDocument();
  if (!doc || !path) return 0;
  WaitCursor wait;
  CTkmdCntrItem* item = new CTkmdCntrItem(doc);
  if (!item->CreateFromFile(path, type)) {
    delete item;
    return 0;
  }
  CWinApp* app = AfxGetApp();
  item->SetHostNames(app ? app->m_pszAppName : "", m_hostObjectName);
  if (rect.right == 0 && rect.bottom == 0) {
    CPoint centre(rect.left, rect.top);
    item->Place(this, &centre);
  } else {
    // Place is needed even though the rectangle decides where the item goes, because it also
    // assigns the id and the layer. SetDeviceRect then replaces the place and the size.
    item->Place(this, nullptr);
    item->SetDeviceRect(this, CRect(rect));
  }
  if (item->m_objectId <= 0) {  // the view has no window to place it in
    delete item;
    return 0;
  }
  SetSelection(item);
  doc->UpdateAllViews(nullptr);
  return item->GetObjectId();
}

long CTkmdView::SelectObjectAt(int x, int y) {
  if (!ViewControl.IsIdle()) return 0;
  CTkmdDoc* doc = GetDocument();
  CTkmdCntrItem* item = doc ? doc->HitTest(x, y) : nullptr;
  if (!item || !item->IsLayerShown(this)) return 0;
  SetSelection(item);
  // The figures selected in the drawing are released, so that the item alone is selected; the
  // menus then follow the new selection.
  CLI_ResetSelect();
  if (CurFile) CurFile->ResetSelectExternal();
  APP_UpdateMenuMask(1);
  if (m_hWnd) {
    CRectTracker tracker;
    item->SetupTracker(this, &tracker, 1);
    // The tracker is drawn straight onto the window, without waiting for the next paint.
    HDC h = GetDC(m_hWnd);
    CDC dc(h);
    tracker.Draw(&dc);
    ReleaseDC(m_hWnd, h);
    UpdateWindow();
  }
  return item->GetObjectId();
}

// Returns TRUE when an item was hit and selected, whether or not it was moved afterwards. With
// track off it stops after selecting.
BOOL CTkmdView::TrackItemAt(CPoint pt, bool track) {
  if (!ViewControl.IsIdle()) return FALSE;
  CTkmdDoc* doc = GetDocument();
  CTkmdCntrItem* item = doc ? doc->HitTest(pt.x, pt.y) : nullptr;
  if (!item || !item->IsLayerShown(this)) return FALSE;
  // 1.
  SetSelection(item);
  CLI_ResetSelect();
  if (CurFile) CurFile->ResetSelectExternal();
  APP_UpdateMenuMask(1);
  if (!track) return TRUE;
  // 2.
  CRectTracker tracker;
  item->SetupTracker(this, &tracker, 1);
  // Pending painting is done before the drag begins, so the moving outline is drawn over a
  // finished picture.
  UpdateWindow();
  // 3.
  if (tracker.Track(this, pt, FALSE)) {
    // Track returns nonzero only when the rectangle was changed; a cancelled drag leaves the item
    // and the modified flag alone.
    item->SetDeviceRect(this, tracker.m_rect);
    doc->SetModifiedFlag();
  }
  return TRUE;
}

void CTkmdView::ActivateSelection() {
  if (!ViewControl.IsIdle() || !m_pSelection) return;
  m_pSelection->SetHostNames("Tekuma Plugin", m_hostObjectName);
  m_pSelection->DoVerb(OLEIVERB_PRIMARY, this);
}

// ---- Insert object, paste special and the verbs -----------------------------------------------

namespace {
const char* AppTitle() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszAppName ? app->m_pszAppName : "";
}
}  // namespace

void CTkmdView::OnInsertObject() {
  CTkmdDoc* doc = GetDocument();
  if (!doc) return;
  COleInsertDialog dlg(0, this);
  if (dlg.DoModal() != IDOK) return;
  WaitCursor wait;
  CTkmdCntrItem* item = new CTkmdCntrItem(doc);
  bool made = dlg.CreateItem(item);
  if (made) {
    item->SetHostNames(AppTitle(), m_hostObjectName);
    item->Place(this, nullptr);
    // Place can't report failure itself, so the id tells whether it worked.
    made = item->m_objectId > 0;  // a view without a window places nothing
  }
  if (!made) {
    delete item;
    MessageBoxA(m_hWnd, kItemCreateFailed, AppTitle(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Only a newly created object is opened for editing at once; one made from a file is just shown.
  if (dlg.GetSelectionType() == COleInsertDialog::createNewItem) item->DoVerb(OLEIVERB_SHOW, this);
  m_pSelection = item;
  doc->UpdateAllViews(nullptr);
}

void CTkmdView::OnPasteSpecial() {
  CTkmdDoc* doc = GetDocument();
  if (!doc) return;
  COlePasteSpecialDialog dlg(PSF_SELECTPASTE, nullptr, this);
  dlg.AddStandardFormats(TRUE);
  if (dlg.DoModal() != IDOK) return;
  constexpr UINT kIcon = MB_ICONEXCLAMATION;  // 0x30
  switch (dlg.GetSelectionType()) {
    case COlePasteSpecialDialog::pasteLink:
    case COlePasteSpecialDialog::pasteNormal: {
      CTkmdCntrItem* item = new CTkmdCntrItem(doc);
      bool made = dlg.CreateItem(item);
      if (made) {
        item->SetHostNames(AppTitle(), m_hostObjectName);
        item->Place(this, nullptr);
        made = item->m_objectId > 0;
      }
      if (!made) {
        delete item;
        MessageBoxA(m_hWnd, "ｱｲﾃﾑの作成に失敗しました", AppTitle(), kIcon);
        return;
      }
      SetSelection(item);
      doc->SetModifiedFlag();
      return;
    }
    case COlePasteSpecialDialog::pasteStatic:
    case COlePasteSpecialDialog::pasteOther:
      MessageBoxA(m_hWnd, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ形式がｻﾎﾟｰﾄされていません", AppTitle(), kIcon);
      return;
    default: MessageBoxA(m_hWnd, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ形式が不明です", AppTitle(), kIcon); return;
  }
}

void CTkmdView::OnUpdatePasteSpecial(CCmdUI* ui) {
  if (ui) ui->Enable(COleClientItem::CanPaste() || COleClientItem::CanPasteLink());
}

// The menu ids map one to one onto verb numbers: ID_OLE_VERB_FIRST is verb 0, the primary verb,
// and the next id is verb 1.
void CTkmdView::OnObjectVerb(UINT id) {
  if (m_pSelection && id >= ID_OLE_VERB_FIRST && id <= ID_OLE_VERB_LAST)
    m_pSelection->DoVerb(static_cast<LONG>(id - ID_OLE_VERB_FIRST), this);
}

// ---- The interface's calls -------------------------------------------------------------------

// ---- A file dragged onto the view --------------------------------------------------------

// The dragged file becomes an item centred at the drop point: linked for the
// link effect, else embedded; selected, and the document marked modified.
BOOL APP_DropFileItem(CTkmdView* view, COleDataObject* data, DROPEFFECT effect, CPoint point) {
  if (!view || !data) return FALSE;
  char path[MAX_PATH] = "";
  if (HGLOBAL g = data->GetGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormatA("FileName")))) {
    if (const char* text = static_cast<const char*>(GlobalLock(g))) {
      // The length is bounded by the memory block and by the buffer, less one byte for the
      // terminator. A block without a terminator is therefore not read past its end, and a longer
      // path is cut.
      const size_t n = strnlen(text, std::min(GlobalSize(g), sizeof path - 1));
      std::memcpy(path, text, n);
      path[n] = '\0';
      GlobalUnlock(g);
    }
    // The caller of GetGlobalData owns the block and must free it, whether or not it could be
    // locked.
    GlobalFree(g);
  }
  // Right and bottom of 0 tell InsertObjectFromFile to centre the item on the drop point at its
  // own size.
  RECT at{point.x, point.y, 0, 0};
  const long id = path[0] ? view->InsertObjectFromFile(path, at, effect == DROPEFFECT_LINK ? OT_LINK : OT_EMBEDDED) : 0;
  if (!id) {
    MessageBoxA(view->m_hWnd, kItemCreateFailed, "Tekuma Plugin", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (CTkmdDoc* doc = view->GetDocument()) doc->SetModifiedFlag();
  APP_DropHandled = 1;
  return TRUE;
}

// Inserts a file centred on (x, y) in device units and returns the item's id, or 0. The path is
// converted for the host system only to check that the file exists; the original form goes on to
// the item. Both sizes must be above 0 to count: x 100 and cx 40 give edges of 80 and 120.
// Otherwise the item keeps its own extent.
int CLI_InsertOleObject(char* path, int x, int y, int cx, int cy) {
  CTkmdView* view = HostView();
  if (!view || !path) return 0;
  std::string lf = winpath::LinuxOf(path);
  if (lf.empty() || access(lf.c_str(), F_OK) != 0) return 0;
  RECT r{x, y, 0, 0};
  if (cx > 0 && cy > 0) {
    r.left = x - cx / 2;
    r.top = y - cy / 2;
    r.right = r.left + cx;
    r.bottom = r.top + cy;
  }
  long id = view->InsertObjectFromFile(path, r);
  if (id && view->m_hWnd) view->Invalidate(FALSE);
  return static_cast<int>(id);
}

int CLI_InsertOleObject(char* path, double x, double y, double w, double h) {
  if (!HostView() || !CurWindow) return 0;
  int sx = 0, sy = 0;
  CurWindow->WorldToScreen(x, y, &sx, &sy, 0);
  // A width or height below 1 in the drawing becomes 0, and the device form then uses the object's
  // own size. So 0.9 counts as no size, even if it would cover several pixels.
  int cx = std::trunc(w) >= 1 ? CurWindow->LengthToDevice(w) : 0;
  int cy = std::trunc(h) >= 1 ? CurWindow->LengthToDevice(h) : 0;
  return CLI_InsertOleObject(path, sx, sy, cx, cy);
}

int CLI_SelectOleObject(int x, int y) {
  CTkmdView* view = HostView();
  return view ? static_cast<int>(view->SelectObjectAt(x, y)) : 0;
}

int CLI_SelectOleObject(double x, double y) {
  if (!HostView() || !CurWindow) return 0;
  int sx = 0, sy = 0;
  CurWindow->WorldToScreen(x, y, &sx, &sy, 0);
  return CLI_SelectOleObject(sx, sy);
}

int CLI_SelectOleObject(int id) {
  CTkmdView* view = HostView();
  CTkmdCntrItem* item = view ? ItemById(view->GetDocument(), id) : nullptr;
  if (!item) return 0;
  view->SetSelection(item);
  return 1;
}

int CLI_GetSelectedOleObject() {
  CTkmdView* view = HostView();
  return view && view->GetSelection() ? static_cast<int>(view->GetSelection()->GetObjectId()) : 0;
}

int CLI_GetOleObjectRect(RECT* r) {
  CTkmdView* view = HostView();
  if (!view || !view->GetSelection() || !r) return 0;
  CRect d;
  view->GetSelection()->GetDeviceRect(&d, view);
  *r = d;
  return 1;
}

int CLI_GetOleObjectRect(double* x1, double* y1, double* x2, double* y2) {
  CTkmdView* view = HostView();
  if (!view || !view->GetSelection()) return 0;
  view->GetSelection()->GetDrawingRect(x1, y1, x2, y2);
  return 1;
}

int CLI_MoveOleObject(RECT r) {
  CTkmdView* view = HostView();
  if (!view || !view->GetSelection()) return 0;
  // Empty and reversed rectangles are refused here, although SetDeviceRect would exchange the
  // corners.
  if (r.left >= r.right || r.top >= r.bottom) return 0;
  view->GetSelection()->SetDeviceRect(view, CRect(r));
  return 1;
}

// The first point must be the upper left corner. As drawing y runs upwards, y1 has to be the
// larger one, such as 60 against 40; given the other way round, the device form refuses the
// rectangle and returns 0.
int CLI_MoveOleObject(double x1, double y1, double x2, double y2) {
  if (!HostView() || !CurWindow) return 0;
  RECT r{};
  CurWindow->WorldToScreen(x1, y1, &r.left, &r.top, 0);
  CurWindow->WorldToScreen(x2, y2, &r.right, &r.bottom, 0);
  return CLI_MoveOleObject(r);
}

int CLI_MoveOleObject(int x, int y) {
  CTkmdView* view = HostView();
  if (!view || !view->GetSelection()) return 0;
  CRect d;
  view->GetSelection()->GetDeviceRect(&d, view);
  // Moves the item's centre to (x, y) and builds the new rectangle from half sizes: a width of 40
  // at x 100 runs from 80 to 120. The sums are made in 64 bits and clamped.
  int halfW = d.Width() / 2, halfH = d.Height() / 2;
  CRect moved(Clamp(int64_t(x) - halfW), Clamp(int64_t(y) - halfH), Clamp(int64_t(x) + halfW),
              Clamp(int64_t(y) + halfH));
  view->GetSelection()->SetDeviceRect(view, moved);
  return 1;
}

int CLI_MoveOleObject(double x, double y) {
  if (!HostView() || !CurWindow) return 0;
  int sx = 0, sy = 0;
  CurWindow->WorldToScreen(x, y, &sx, &sy, 0);
  return CLI_MoveOleObject(sx, sy);
}

// A result of 1 means that there was a selected item to send the verb to; how the verb itself went
// is not reported.
int CLI_VerbOleObject(int verb) {
  CTkmdView* view = HostView();
  if (!view || !view->GetSelection()) return 0;
  view->GetSelection()->DoVerb(verb, view);
  return 1;
}

int CLI_VerbOleObject(int id, int verb) {
  CTkmdView* view = HostView();
  CTkmdCntrItem* item = view ? ItemById(view->GetDocument(), id) : nullptr;
  if (!item) return 0;
  item->DoVerb(verb, view);
  return 1;
}

char* CLI_GetOleObjectUserType() {
  CTkmdView* view = HostView();
  return UserTypeText(0, view ? view->GetSelection() : nullptr);
}

char* CLI_GetOleObjectUserType(int id) {
  CTkmdView* view = HostView();
  return UserTypeText(1, view ? ItemById(view->GetDocument(), id) : nullptr);
}

LONG CLI_GetOleObjectLayer() {
  CTkmdView* view = HostView();
  // Layer 0 is a real layer, so -1 stands for "no item".
  return view && view->GetSelection() ? view->GetSelection()->m_layer : -1;
}

LONG CLI_GetOleObjectLayer(int id) {
  CTkmdView* view = HostView();
  CTkmdCntrItem* item = view ? ItemById(view->GetDocument(), id) : nullptr;
  return item ? item->m_layer : -1;
}

int CLI_CountOleObject() {
  CTkmdView* view = HostView();
  return view ? static_cast<int>(ItemsOf(view->GetDocument()).size()) : 0;
}

void CLI_StartOleObjectID() { g_cursor = 0; }

// Returns the ids one by one after CLI_StartOleObjectID and -1 at the end: items 4 and 9 give 4,
// 9, -1. The cursor is a position in a list fetched anew on each call, so inserting or deleting
// items in between shifts what comes next.
int CLI_NextOleObjectID() {
  CTkmdView* view = HostView();
  if (!view) return -1;
  std::vector<CTkmdCntrItem*> items = ItemsOf(view->GetDocument());
  if (g_cursor < 0 || g_cursor >= static_cast<int>(items.size())) return -1;
  return items[static_cast<size_t>(g_cursor++)]->m_objectId;
}

int CLI_DeleteOleObject(int id) {
  CTkmdView* view = HostView();
  CTkmdCntrItem* item = view ? ItemById(view->GetDocument(), id) : nullptr;
  if (!item) return 0;
  item->Delete(TRUE);
  return 1;
}

// ---- The items and the project of their document ---------------------------------------

void APP_DeleteLayerItems(LONG fileId, LONG index, int lowerAbove) {
  CTkmdDoc* doc = fileId > 0 ? APP_FindDocByFile(fileId) : nullptr;
  if (!doc || index < 0) return;
  bool changed = false;
  for (CTkmdCntrItem* item : ItemsOf(doc)) {
    if (item->m_layer == index) {
      item->Delete(TRUE);  // closed and released; no view keeps it selected
      changed = true;
    } else if (lowerAbove && item->m_layer > index) {
      --item->m_layer;
      changed = true;
    }
  }
  if (!changed) return;
  doc->SetModifiedFlag();
  doc->UpdateAllViews(nullptr);
}

void APP_DropDocumentItems(CTkmdDoc* doc) {
  if (!doc || ItemsOf(doc).empty()) return;
  // Clearing the selection first closes a selected item that is still being edited, before
  // DeleteItems frees it.
  doc->ClearItemSelections();
  doc->DeleteItems();
  doc->UpdateAllViews(nullptr);
}

// Takes the items out of the document and owns them until PutBack returns them or the destructor
// deletes them. The selections are cleared while the items still have their document, since
// closing and measuring them needs it.
APP_DetachedItems::APP_DetachedItems(CTkmdDoc* doc) : doc_(doc) {
  if (!doc_) return;
  lastItemId_ = doc_->m_lastItemId;
  doc_->ClearItemSelections();
  // A copy of the list, because RemoveItem changes the document's own while the loop runs.
  items_ = doc_->ClientItems();
  for (COleClientItem* item : items_) doc_->RemoveItem(item);
  if (!items_.empty()) doc_->UpdateAllViews(nullptr);
}

APP_DetachedItems::~APP_DetachedItems() {
  // Out of any document, an item's destructor touches nothing else.
  for (COleClientItem* item : items_) delete item;
}

void APP_DetachedItems::PutBack() {
  if (!doc_) return;
  // What the failed read took in belongs to the file that failed.
  doc_->ClearItemSelections();
  doc_->DeleteItems();
  for (COleClientItem* item : items_) doc_->AddItem(item);
  // The document owns the items again, so the list must be emptied or the destructor would delete
  // them a second time.
  items_.clear();
  // The failed read may have raised the counter; it returns to the value from before the items
  // were taken out.
  doc_->m_lastItemId = lastItemId_;
  doc_->UpdateAllViews(nullptr);
}

// Writes project and items to path and returns 0, or -1 on failure. The document's save packs
// whatever its project path names, so that path points to project just for the call. Path and
// modified flag are put back whether or not the save worked, because writing a copy leaves the
// document's own state as it was.
int APP_SaveCompoundWithItems(CTkmdDoc* doc, const char* project, const char* path) {
  if (!project || !path) return -1;
  // An embedded document packs its own project, not the copy: the packer alone.
  if (!doc || doc->IsEmbeddedDoc()) return PKD_SaveKMC(project, path) == 0 ? 0 : -1;
  const std::string keptPath = doc->GetProjectPath();
  const BOOL keptModified = doc->IsModified();
  doc->SetProjectPath(project);
  const BOOL saved = doc->OnSaveDocument(path);
  doc->SetProjectPath(keptPath.c_str());
  doc->SetModifiedFlag(keptModified);
  return saved ? 0 : -1;
}

namespace {

// The items behind the packed project of a "Contents" stream of length
// bytes: the project passed over as its directory measures it (a member
// that runs past the stream counts as empty, as in unpacking), then the
// document's items. 1 when items were read whole.
int LoadItemsBehindProject(CTkmdDoc* doc, CArchive& ar, uint64_t length) {
  try {
    std::vector<uint8_t> head(kKmcHeaderSize);
    if (length < kKmcHeaderSize || ar.Read(head.data(), kKmcHeaderSize) != kKmcHeaderSize) return 0;
    // The member count, four bytes from offset 16 with the lowest first: 5, 0, 0, 0 means 5.
    const uint64_t count = uint64_t(head[16]) | uint64_t(head[17]) << 8 | uint64_t(head[18]) << 16 |
                           uint64_t(head[19]) << 24;
    // Checked by division before the buffer grows, so a damaged count can neither overflow the
    // product nor ask for more memory than the stream could fill.
    if (count > (length - kKmcHeaderSize) / kKmcEntrySize) return 0;
    head.resize(kKmcHeaderSize + static_cast<size_t>(count) * kKmcEntrySize);
    const UINT rest = static_cast<UINT>(head.size() - kKmcHeaderSize);
    if (ar.Read(head.data() + kKmcHeaderSize, rest) != rest) return 0;
    std::vector<PKD_Member> members;
    if (PKD_ParseKmc(head.data(), head.size(), length, members) != 0) return 0;
    // Added up in 64 bits. The members are then read and thrown away in pieces of at most 64 KB,
    // which leaves the archive at the first byte of the items.
    uint64_t skip = 0;
    for (const PKD_Member& m : members) skip += m.size;
    std::vector<uint8_t> buf(64 * 1024);
    while (skip > 0) {
      const UINT chunk = static_cast<UINT>(std::min<uint64_t>(skip, buf.size()));
      if (ar.Read(buf.data(), chunk) != chunk) return 0;
      skip -= chunk;
    }
    doc->SerializeItemsWithReport(ar);
  } catch (const CArchiveException&) {
    // Only a failure before the items ends here; SerializeItemsWithReport catches its own and
    // leaves the reason in m_itemProblem.
    return 0;
  }
  return doc->m_itemProblem.empty() && !ItemsOf(doc).empty() ? 1 : 0;
}

}  // namespace

int APP_LoadItemsOfFile(CTkmdDoc* doc, const char* path) {
  if (!doc || !path) return 0;
  std::unique_ptr<ole::Storage> storage = ole::OpenStorageFile(path);
  std::unique_ptr<ole::Stream> stream = storage ? storage->OpenStream(kKmcStream) : nullptr;
  if (!stream) return 0;
  // The archive reads through the file, and the file through the stream. They are declared in that
  // order, so they are destroyed in reverse and none outlives what it reads from.
  COleStreamFile file(stream.get());
  CArchive ar(&file, CArchive::load, 4096);
  return LoadItemsBehindProject(doc, ar, file.GetLength());
}

int oleitems_fuzz::FuzzContents(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  CMemFile file(&bytes);
  CArchive ar(&file, CArchive::load, 4096);
  // The document exists only for this call, without a view or a project, so just the reading is
  // exercised.
  CTkmdDoc doc;
  const int read = LoadItemsBehindProject(&doc, ar, bytes.size());
  // Items are taken only when read whole.
  if (!read && !doc.m_itemProblem.empty() && !ItemsOf(&doc).empty()) __builtin_trap();
  return read ? 0 : -1;
}

// ---- The reader of stored items --------------------------------------------------------------

int oleitems_fuzz::FuzzOne(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  CMemFile file(&bytes);
  CArchive ar(&file, CArchive::load, 4096);
  CTkmdDoc doc;
  doc.SerializeItemsWithReport(ar);
  // What was taken is whole: ids above 0, given once, the highest kept.
  std::vector<long> ids;
  for (CTkmdCntrItem* item : ItemsOf(&doc)) {
    if (item->m_objectId < 1 || item->m_objectId > doc.m_lastItemId) __builtin_trap();
    ids.push_back(item->m_objectId);
  }
  std::sort(ids.begin(), ids.end());
  // After sorting, equal ids lie side by side, so comparing neighbours finds any duplicate.
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) __builtin_trap();
  return doc.m_itemProblem.empty() ? 0 : -1;
}
