// Embedded items of the project document: the container item that keeps an
// object's place in drawing coordinates and its layer, the server item that
// shows the project to a container, the in-place frame, and the interface's
// calls on the items of the host's drawing view.
//
// No other program runs here: an object is the bytes of a file (see
// platform/mfc/afxole.h), verbs that would start a server do nothing, and
// the document is never embedded by another application. Everything the
// items keep inside a document works: ids, placement, layer, the stored
// form, the picture, selection, move and resize.
//
// Stored form of a container item, after the framework's client-item data:
// object id int32, x, y, width, height IEEE doubles, layer int32, all
// little-endian. On loading an id below 1, an id given twice, a layer below
// 0 or a place or size that is not a finite number below 1e12 in size (a
// negative width or height included) is a damaged record.
#pragma once

#include <cstdint>
#include <vector>

#include "core/shell/frames.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxole.h"

// What the user is told when an item cannot be made from a file or dragged data.
constexpr const char kItemCreateFailed[] =
    "ｵﾌﾞｼﾞｪｸﾄの作成に失敗しました。ｼｽﾃﾑ ﾚｼﾞｽﾄﾘにｵﾌﾞｼﾞｪｸﾄが登録されているか確認してください。";

class CTkmdSrvrItem : public COleServerItem {
 public:
  explicit CTkmdSrvrItem(CTkmdDoc* doc);
  CTkmdDoc* GetDocument() const;
  // A linked item writes nothing; the embedded item the whole document.
  void Serialize(CArchive& ar) override;
  // The project drawn into the context (FALSE without a view).
  BOOL OnDraw(CDC* dc, CSize& size) override;
  // The content aspect: 3000 x 3000 hundredths of a millimetre.
  BOOL OnGetExtent(DWORD aspect, CSize& size) override;
};

class CInPlaceFrame : public COleIPFrameWnd {
 public:
  int OnCreate(LPCREATESTRUCTA cs) override;
  // The in-place tool bar (cut, copy, paste, about) in the container's frame.
  BOOL OnCreateControlBars(CFrameWnd* frame, CFrameWnd* docFrame) override;
  CToolBar m_wndToolBar;
  COleDropTarget m_dropTarget;
  COleResizeBar m_wndResizeBar;
};

class CTkmdCntrItem : public COleClientItem {
 public:
  explicit CTkmdCntrItem(CTkmdDoc* doc = nullptr);
  // No view keeps a deleted item as its selection.
  ~CTkmdCntrItem() override;
  CTkmdDoc* GetDocument() const;

  void Serialize(CArchive& ar) override;
  void OnChange(OLE_NOTIFICATION notification, DWORD param) override;
  void OnGetItemPosition(CRect& position) override;
  void OnDeactivateUI(BOOL undoable) override;
  BOOL CanActivate() override;
  void OnActivate() override;
  void OnActivateUI() override;
  BOOL OnChangeItemPosition(const CRect& position) override;
  const char* ItemClassName() const override { return "CTkmdCntrItem"; }
  UINT ItemSchema() const override { return 0; }

  // A new item's id, layer, size and place, centred on the device point
  // (the view's centre for null).
  void Place(CTkmdView* view, const CPoint* point);
  void GetDeviceRect(CRect* out, CTkmdView* view);
  void SetDeviceRect(CTkmdView* view, const CRect& rect);
  void GetDrawingRect(double* x1, double* y1, double* x2, double* y2) const;
  // Device units of the current window, bottom above top (printing).
  void GetOutputRect(CRect* out);
  void UpdateExtent(CTkmdView* view);
  int IsLayerShown(CTkmdView* view);
  int IsLayerShownInView(CTkmdView* view);
  void SetupTracker(CTkmdView* view, CRectTracker* tracker, int selected);
  long GetObjectId() const { return m_objectId; }

  int32_t m_objectId = 0;
  double m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  int32_t m_layer = 0;
};

// "OleObjectAutoResize" of "その他", read at start-up (default on).
extern int APP_OleAutoResize;
void APP_ReadOleSettings();

// The frame state kept while an embedded object is open or UI-active.
HMENU APP_SavedOleMenu();

// The interface's calls on the items of the host's drawing view.
int CLI_InsertOleObject(char* path, int x, int y, int cx, int cy);
int CLI_InsertOleObject(char* path, double x, double y, double w, double h);
int CLI_SelectOleObject(int x, int y);
int CLI_SelectOleObject(double x, double y);
int CLI_SelectOleObject(int id);
int CLI_GetSelectedOleObject();
int CLI_GetOleObjectRect(RECT* r);
int CLI_GetOleObjectRect(double* x1, double* y1, double* x2, double* y2);
int CLI_MoveOleObject(RECT r);
int CLI_MoveOleObject(double x1, double y1, double x2, double y2);
int CLI_MoveOleObject(int x, int y);
int CLI_MoveOleObject(double x, double y);
int CLI_VerbOleObject(int verb);
int CLI_VerbOleObject(int id, int verb);
char* CLI_GetOleObjectUserType();
char* CLI_GetOleObjectUserType(int id);
LONG CLI_GetOleObjectLayer();
LONG CLI_GetOleObjectLayer(int id);
int CLI_CountOleObject();
void CLI_StartOleObjectID();
int CLI_NextOleObjectID();
int CLI_DeleteOleObject(int id);

// The items of the document that stands for the project of fileId, when a
// layer at index of its window's layer list was deleted: the items on it go,
// and with lowerAbove the items on later layers move down by one.
void APP_DeleteLayerItems(LONG fileId, LONG index, int lowerAbove);

// The document no longer stands for a project: its items go with it.
void APP_DropDocumentItems(CTkmdDoc* doc);

// The items of a document held out of it while a file is read into it (a
// read that fails half-way must not cost the project its items, and
// dropping them first would): taken out whole, selection cleared, on
// construction; PutBack, after a failed read, lets go of whatever items
// the read left in the document and returns the kept ones with the highest
// id; otherwise the kept ones go when this goes.
class APP_DetachedItems {
 public:
  explicit APP_DetachedItems(CTkmdDoc* doc);
  ~APP_DetachedItems();
  APP_DetachedItems(const APP_DetachedItems&) = delete;
  APP_DetachedItems& operator=(const APP_DetachedItems&) = delete;
  void PutBack();
  size_t Count() const { return items_.size(); }

 private:
  CTkmdDoc* doc_;
  std::vector<COleClientItem*> items_;
  long lastItemId_ = 0;
};

// The compound file at path written by the document: the project packed
// from its unpacked copy, then the document's items. The document keeps
// its project path and its modified state (an auto-save copy is no save of
// the user's). 0, or -1.
int APP_SaveCompoundWithItems(CTkmdDoc* doc, const char* project, const char* path);

// The items stored behind the packed project of a compound file, taken into
// the document (for a project whose file was unpacked without it). 1 when
// the file has items that were read (a damaged record is told and leaves
// the document's items as they were), else 0.
int APP_LoadItemsOfFile(CTkmdDoc* doc, const char* path);

// The reader of stored items (the bytes after the document's own data).
namespace oleitems_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
// The "Contents" stream of a compound file read for its items alone.
int FuzzContents(const uint8_t* data, size_t size);
}
