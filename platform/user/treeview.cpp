// The tree-view control (see treeview.h). Items live in a hash map from
// their handle number (a walk of thousands of items looks each one up);
// each knows its parent and its children in order. The rows shown are the
// items whose ancestors are all expanded, in tree order, from the first row
// scrolled into view.
#include "platform/user/treeview.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/user/ctlcommon.h"

namespace userimpl {

namespace {

constexpr uintptr_t kNone = 0;

struct TreeNode {
  uintptr_t parent = kNone;  // kNone: a top-level item
  std::vector<uintptr_t> children;
  std::string text;
  int image = 0, selImage = 0, cChildren = 0;
  LPARAM param = 0;
  UINT state = 0;
  int textWidth = -1;  // measured once per text and font
};

struct Tree : ControlState {
  std::unordered_map<uintptr_t, TreeNode> nodes;  // its elements never move
  std::vector<uintptr_t> top;                     // the top-level items in order
  uintptr_t next = 1;                             // handles are never reused
  uintptr_t caret = kNone;
  int firstRow = 0;  // the row shown at the top
  int xPos = 0;      // pixels scrolled sideways
  int indent = 19;
  bool scrolling = false;
  bool focused = false;
  // WM_SETREDRAW off: changes leave the bars and the picture alone until it
  // is on again, so that filling many items costs one update, not one each.
  bool quiet = false;
  HANDLE images = nullptr;
  // The label edit: one edit control, made on first use and hidden between
  // edits, so that ending an edit from the edit's own focus loss never
  // destroys the window whose message is being handled.
  HWND edit = nullptr;
  WNDPROC editProc = nullptr;
  uintptr_t editing = kNone;  // the item whose label is being edited
  uintptr_t drop = kNone;     // the drop-target highlight
  uintptr_t pressed = kNone;  // the item under a left-button press, until a drag starts
  POINT pressAt{0, 0};
  // The row height, measured once per font: every insertion and paint
  // asks for it.
  int rowHeight = 0;
  HGDIOBJ rowFont = nullptr;
  // Counts the items deleted, so that a deletion pass sees at once whether
  // a notice's receiver deleted any itself.
  uint64_t deletions = 0;
  // Tells a pass that the control went while its receiver handled a notice.
  struct Alive {
    explicit Alive(Tree* t) : tree(t), outer(t->living) { t->living = this; }
    ~Alive() {
      if (alive) tree->living = outer;
    }
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;
    Tree* tree;
    Alive* outer;
    bool alive = true;
  };
  Alive* living = nullptr;
  ~Tree() override {
    for (Alive* a = living; a; a = a->outer) a->alive = false;
  }
};

Tree* TV(HWND h) { return StateOf<Tree>(h); }

uintptr_t Id(HTREEITEM item) { return reinterpret_cast<uintptr_t>(item); }
HTREEITEM Handle(uintptr_t id) { return reinterpret_cast<HTREEITEM>(id); }

TreeNode* Node(Tree* t, uintptr_t id) {
  auto it = t->nodes.find(id);
  return it == t->nodes.end() ? nullptr : &it->second;
}

std::vector<uintptr_t>& Siblings(Tree* t, uintptr_t parent) {
  if (parent == kNone) return t->top;
  return t->nodes[parent].children;
}

bool Expanded(const TreeNode& n) { return (n.state & TVIS_EXPANDED) != 0; }
bool HasChildren(const TreeNode& n) { return !n.children.empty() || n.cChildren > 0; }

int Depth(Tree* t, uintptr_t id) {
  int d = 0;
  for (TreeNode* n = Node(t, id); n && n->parent != kNone; n = Node(t, n->parent)) ++d;
  return d;
}

// The items shown, in order: every item whose ancestors are expanded.
void Visible(Tree* t, const std::vector<uintptr_t>& level, std::vector<uintptr_t>& out) {
  for (uintptr_t id : level) {
    out.push_back(id);
    const TreeNode& n = t->nodes[id];
    if (Expanded(n)) Visible(t, n.children, out);
  }
}
std::vector<uintptr_t> Rows(Tree* t) {
  std::vector<uintptr_t> out;
  Visible(t, t->top, out);
  return out;
}

int RowHeight(HWND h) {
  Tree* t = TV(h);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(h, WM_GETFONT, 0, 0));
  if (t && t->rowHeight && t->rowFont == font) return t->rowHeight;
  const int height = std::max(LineHeight(h) + 2, 12);
  if (t) t->rowHeight = height, t->rowFont = font;
  return height;
}

int PageRows(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  return std::max(1, static_cast<int>((c.bottom - c.top) / RowHeight(h)));
}

int RowOf(const std::vector<uintptr_t>& rows, uintptr_t id) {
  auto it = std::find(rows.begin(), rows.end(), id);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

int ContentWidth(HWND h, Tree* t, const std::vector<uintptr_t>& rows);

void UpdateScroll(HWND h, Tree* t) {
  // Showing or hiding a bar resizes the client, which comes back here.
  if (t->scrolling) return;
  t->scrolling = true;
  const std::vector<uintptr_t> rows = Rows(t);
  const int n = static_cast<int>(rows.size());
  if (!(StyleOf(h) & TVS_NOHSCROLL)) {
    // Names wider than the control scroll sideways, as the list box's do.
    RECT c;
    GetClientRect(h, &c);
    const int width = ContentWidth(h, t, rows), client = std::max(1, static_cast<int>(c.right - c.left));
    t->xPos = std::max(0, std::min(t->xPos, width - client));
    // The bar is touched only when it must show or change: showing or
    // hiding it changes the frame, which ends a press that may start a drag.
    const bool wanted = width > client;
    if (wanted || (StyleOf(h) & WS_HSCROLL)) {
      SCROLLINFO si{
          sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, wanted ? width - 1 : 0, static_cast<UINT>(client), t->xPos, 0};
      SetScrollInfo(h, SB_HORZ, &si, TRUE);
      if (!IsWindow(h)) return;
    }
  }
  const int page = PageRows(h);
  t->firstRow = std::max(0, std::min(t->firstRow, n - page));
  t->scrolling = false;
  if (!(StyleOf(h) & WS_VSCROLL)) return;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, n > 0 ? n - 1 : 0, static_cast<UINT>(page), t->firstRow,
                0};
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

void Changed(HWND h, Tree* t) {
  if (t->quiet) return;
  UpdateScroll(h, t);
  InvalidateRect(h, nullptr, TRUE);
}

int TextWidth(HWND h, const std::string& s) {
  HDC dc = GetDC(h);
  if (!dc) return static_cast<int>(s.size()) * 6;
  HGDIOBJ old = SelectWindowFont(h, dc);
  SIZE sz{0, 0};
  GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &sz);
  if (old) SelectObject(dc, old);
  ReleaseDC(h, dc);
  return sz.cx;
}

// The left edge of an item's button area and of its text.
int IndentOf(HWND h, Tree* t, uintptr_t id) {
  const int rootIndent = (StyleOf(h) & TVS_LINESATROOT) ? 1 : 0;
  return 2 + (Depth(t, id) + rootIndent) * t->indent;
}

RECT RowRect(HWND h, int row, int firstRow) {
  RECT c;
  GetClientRect(h, &c);
  const int y = (row - firstRow) * RowHeight(h);
  return RECT{c.left, y, c.right, y + RowHeight(h)};
}

int ItemTextWidth(HWND h, TreeNode& n) {
  if (n.textWidth < 0) n.textWidth = TextWidth(h, n.text);
  return n.textWidth;
}

RECT TextRect(HWND h, Tree* t, uintptr_t id, int row) {
  RECT r = RowRect(h, row, t->firstRow);
  r.left = IndentOf(h, t, id) - t->xPos;
  r.right = r.left + ItemTextWidth(h, t->nodes[id]) + 4;
  return r;
}

// How wide the shown items are, from the left edge unscrolled. The texts
// not yet measured are measured in one device context: a branch of many
// items opens at once.
int ContentWidth(HWND h, Tree* t, const std::vector<uintptr_t>& rows) {
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  const int rootIndent = (StyleOf(h) & TVS_LINESATROOT) ? 1 : 0;
  // A row's depth from its parent's, whose row comes before it.
  std::unordered_map<uintptr_t, int> depths;
  depths.reserve(rows.size());
  int width = 0;
  for (uintptr_t id : rows) {
    TreeNode& n = t->nodes[id];
    if (n.textWidth < 0) {
      if (!dc && (dc = GetDC(h)) != nullptr) old = SelectWindowFont(h, dc);
      SIZE sz{static_cast<LONG>(n.text.size()) * 6, 0};
      if (dc) GetTextExtentPoint32A(dc, n.text.c_str(), static_cast<int>(n.text.size()), &sz);
      n.textWidth = sz.cx;
    }
    int depth = 0;
    if (n.parent != kNone) {
      auto up = depths.find(n.parent);
      depth = up != depths.end() ? up->second + 1 : Depth(t, id);
    }
    depths.emplace(id, depth);
    width = std::max(width, 2 + (depth + rootIndent) * t->indent + n.textWidth + 6);
  }
  if (dc) {
    if (old) SelectObject(dc, old);
    ReleaseDC(h, dc);
  }
  return width;
}

void Fill(TVITEMA& out, uintptr_t id, const TreeNode* n) {
  out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  out.hItem = Handle(id);
  out.state = n ? n->state : 0;
  out.stateMask = 0xFFFFu;
  out.lParam = n ? n->param : 0;
  out.pszText = nullptr;
  out.cchTextMax = 0;
}

LRESULT Notify(HWND h, NMTREEVIEWA& nm, int code) {
  HWND parent = NotifyTarget(h);
  if (!parent) return 0;
  nm.hdr = NMHDR{h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), static_cast<UINT>(code)};
  return SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void EnsureVisible(HWND h, Tree* t, uintptr_t id) {
  // Its ancestors opened, then scrolled to.
  for (TreeNode* n = Node(t, id); n && n->parent != kNone; n = Node(t, n->parent))
    if (TreeNode* p = Node(t, n->parent)) p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  std::vector<uintptr_t> rows = Rows(t);
  const int row = RowOf(rows, id);
  if (row < 0) return;
  const int page = PageRows(h);
  if (row < t->firstRow) t->firstRow = row;
  if (row >= t->firstRow + page) t->firstRow = row - page + 1;
  Changed(h, t);
}

// The caret moved to the item (or to none); false when the parent refused
// it or the item is unknown.
bool Select(HWND h, uintptr_t id, UINT action) {
  Tree* t = TV(h);
  if (!t || (id != kNone && !Node(t, id))) return false;
  if (id == t->caret) {
    if (id != kNone) EnsureVisible(h, t, id);
    return true;
  }
  NMTREEVIEWA nm{};
  nm.action = action;
  Fill(nm.itemOld, t->caret, Node(t, t->caret));
  Fill(nm.itemNew, id, Node(t, id));
  if (Notify(h, nm, TVN_SELCHANGINGA)) return false;
  if (!IsWindow(h)) return false;
  t = TV(h);
  if (id != kNone && !Node(t, id)) return false;  // the parent deleted it meanwhile
  const uintptr_t old = t->caret;
  if (TreeNode* o = Node(t, old)) o->state &= ~TVIS_SELECTED;
  t->caret = id;
  if (TreeNode* n = Node(t, id)) n->state |= TVIS_SELECTED;
  if (id != kNone) EnsureVisible(h, t, id);
  InvalidateRect(h, nullptr, TRUE);
  Fill(nm.itemOld, old, Node(t, old));
  Fill(nm.itemNew, id, Node(t, id));
  Notify(h, nm, TVN_SELCHANGEDA);
  return true;
}

// Opens, closes or toggles an item; a user's change is asked and reported.
bool Expand(HWND h, uintptr_t id, UINT code, bool byUser) {
  Tree* t = TV(h);
  TreeNode* n = t ? Node(t, id) : nullptr;
  if (!n) return false;
  code &= 3u;
  const bool open = code == TVE_EXPAND || (code == TVE_TOGGLE && !Expanded(*n));
  if (open == Expanded(*n)) return true;
  if (open && !HasChildren(*n)) return false;
  NMTREEVIEWA nm{};
  nm.action = open ? TVE_EXPAND : TVE_COLLAPSE;
  Fill(nm.itemNew, id, n);
  if (byUser) {
    if (Notify(h, nm, TVN_ITEMEXPANDINGA)) return false;
    if (!IsWindow(h)) return false;
    t = TV(h);
    n = Node(t, id);
    if (!n) return false;
  }
  if (open)
    n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else
    n->state &= ~TVIS_EXPANDED;
  // A caret inside a closed branch moves up to it.
  if (!open && t->caret != kNone) {
    for (TreeNode* c = Node(t, t->caret); c && c->parent != kNone; c = Node(t, c->parent))
      if (c->parent == id) {
        Changed(h, t);
        Select(h, id, TVC_UNKNOWN);
        t = TV(h);
        break;
      }
  }
  if (!t) return true;
  Changed(h, t);
  if (byUser) {
    Fill(nm.itemNew, id, Node(t, id));
    Notify(h, nm, TVN_ITEMEXPANDEDA);
  }
  return true;
}

void Store(TreeNode& n, const TVITEMA& src) {
  if ((src.mask & TVIF_TEXT) && src.pszText) n.text = src.pszText, n.textWidth = -1;
  if (src.mask & TVIF_IMAGE) n.image = src.iImage;
  if (src.mask & TVIF_SELECTEDIMAGE) n.selImage = src.iSelectedImage;
  if (src.mask & TVIF_CHILDREN) n.cChildren = src.cChildren;
  if (src.mask & TVIF_PARAM) n.param = src.lParam;
  // The caret is the control's to give: TVIS_SELECTED is not set this way.
  if (src.mask & TVIF_STATE) {
    const UINT mask = src.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
    n.state = (n.state & ~mask) | (src.state & mask);
  }
}

uintptr_t Insert(HWND h, Tree* t, const TVINSERTSTRUCTA& is) {
  uintptr_t parent = (is.hParent == nullptr || is.hParent == TVI_ROOT) ? kNone : Id(is.hParent);
  if (parent != kNone && !Node(t, parent)) return kNone;
  TreeNode n;
  n.parent = parent;
  Store(n, is.item);
  n.state &= ~static_cast<UINT>(TVIS_SELECTED);
  const uintptr_t id = t->next++;
  const std::string& text = t->nodes.emplace(id, std::move(n)).first->second.text;
  std::vector<uintptr_t>& sib = Siblings(t, parent);
  auto at = sib.end();
  if (is.hInsertAfter == TVI_FIRST) {
    at = sib.begin();
  } else if (is.hInsertAfter == TVI_SORT) {
    at = std::find_if(sib.begin(), sib.end(), [&](uintptr_t s) { return t->nodes[s].text > text; });
  } else if (is.hInsertAfter != TVI_LAST && is.hInsertAfter != nullptr) {
    auto after = std::find(sib.begin(), sib.end(), Id(is.hInsertAfter));
    if (after != sib.end()) at = after + 1;
  }
  sib.insert(at, id);
  // Below a closed or hidden folder the rows shown stay as they were (a
  // list of thousands is read into closed folders): only the parent's
  // button may appear.
  bool shown = true;
  for (uintptr_t p = parent; p != kNone && shown;) {
    const TreeNode* pn = Node(t, p);
    shown = pn && Expanded(*pn);
    p = pn ? pn->parent : kNone;
  }
  if (shown)
    Changed(h, t);
  else
    InvalidateRect(h, nullptr, TRUE);
  return id;
}

// Deletes the items and everything under them, each reported, children
// first, in one pass: the order is walked once, and the receiver and the
// notice are made once, so a tree of thousands of items costs one message
// per item and no window look-ups. Without a window to tell, nothing is
// sent. Returns false when the control went while a notice was handled.
bool Delete(HWND h, Tree* t, const std::vector<uintptr_t>& roots) {
  struct Gone {
    uintptr_t id;
    TreeNode* node;
    TreeNode* parent;  // null: a top-level item
  };
  std::vector<Gone> order;
  bool editing = false;
  auto walk = [&](auto& self, uintptr_t id, TreeNode* n, TreeNode* parent) -> void {
    if (id == t->editing) editing = true;
    for (uintptr_t c : n->children)
      if (TreeNode* cn = Node(t, c)) self(self, c, cn, n);
    order.push_back({id, n, parent});
  };
  for (uintptr_t id : roots)
    if (TreeNode* n = Node(t, id)) walk(walk, id, n, n->parent == kNone ? nullptr : Node(t, n->parent));
  if (order.empty()) return true;
  if (editing) {
    // Its label edit goes with it, without asking the parent about a label
    // that no longer has an item.
    t->editing = kNone;
    if (GetFocus() == t->edit) SetFocus(h);
    ShowWindow(t->edit, SW_HIDE);
  }
  HWND receiver = NotifyTarget(h);
  NMTREEVIEWA nm{};
  const NMHDR hdr{h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), static_cast<UINT>(TVN_DELETEITEMA)};
  Tree::Alive alive(t);
  uint64_t expected = t->deletions;
  // Once the receiver has deleted items itself, what was walked may be
  // gone: each item is looked up again from then on.
  bool stale = false;
  auto current = [&](Gone& g) {
    if (t->deletions != expected) stale = true;
    if (!stale) return true;
    if (!(g.node = Node(t, g.id))) return false;
    g.parent = g.node->parent == kNone ? nullptr : Node(t, g.node->parent);
    return true;
  };
  for (Gone g : order) {
    if (!current(g)) continue;
    if (receiver) {
      nm = NMTREEVIEWA{};
      nm.hdr = hdr;
      Fill(nm.itemOld, g.id, g.node);
      SendMessageA(receiver, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
      if (!alive.alive) return false;
      if (!current(g)) continue;
    }
    std::vector<uintptr_t>& sib = g.parent ? g.parent->children : t->top;
    // Children go first in order, so each is its parent's first.
    if (!sib.empty() && sib.front() == g.id)
      sib.erase(sib.begin());
    else
      sib.erase(std::remove(sib.begin(), sib.end(), g.id), sib.end());
    if (t->caret == g.id) t->caret = kNone;
    if (t->drop == g.id) t->drop = kNone;
    if (t->pressed == g.id) t->pressed = kNone;
    t->nodes.erase(g.id);
    expected = ++t->deletions;
  }
  return true;
}

uintptr_t NextItem(Tree* t, uintptr_t id, UINT code) {
  const TreeNode* n = Node(t, id);
  auto Sibling = [&](int step) -> uintptr_t {
    if (!n) return kNone;
    const std::vector<uintptr_t>& sib = n->parent == kNone ? t->top : t->nodes[n->parent].children;
    auto it = std::find(sib.begin(), sib.end(), id);
    if (it == sib.end()) return kNone;
    const long long i = (it - sib.begin()) + step;
    return i >= 0 && i < static_cast<long long>(sib.size()) ? sib[static_cast<size_t>(i)] : kNone;
  };
  std::vector<uintptr_t> rows;
  switch (code) {
    case TVGN_ROOT: return t->top.empty() ? kNone : t->top.front();
    case TVGN_NEXT: return Sibling(1);
    case TVGN_PREVIOUS: return Sibling(-1);
    case TVGN_PARENT: return n ? n->parent : kNone;
    case TVGN_CHILD:
      if (id == kNone) return t->top.empty() ? kNone : t->top.front();
      return n && !n->children.empty() ? n->children.front() : kNone;
    case TVGN_CARET: return t->caret;
    case TVGN_DROPHILITE: return t->drop;
    case TVGN_FIRSTVISIBLE:
      rows = Rows(t);
      return t->firstRow < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(t->firstRow)] : kNone;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      rows = Rows(t);
      const int row = RowOf(rows, id);
      if (row < 0) return kNone;
      const int to = row + (code == TVGN_NEXTVISIBLE ? 1 : -1);
      return to >= 0 && to < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(to)] : kNone;
    }
    default: return kNone;
  }
}

uintptr_t HitTest(HWND h, Tree* t, POINT p, UINT* flags) {
  std::vector<uintptr_t> rows = Rows(t);
  const int row = p.y < 0 ? -1 : t->firstRow + p.y / RowHeight(h);
  if (row < 0 || row >= static_cast<int>(rows.size())) {
    *flags = TVHT_NOWHERE;
    return kNone;
  }
  const uintptr_t id = rows[static_cast<size_t>(row)];
  const RECT text = TextRect(h, t, id, row);
  const int left = text.left;
  if (p.x >= left && p.x < text.right)
    *flags = TVHT_ONITEMLABEL;
  else if (p.x >= left)
    *flags = TVHT_ONITEMRIGHT;
  else if ((StyleOf(h) & TVS_HASBUTTONS) && HasChildren(t->nodes[id]) && p.x >= left - t->indent)
    *flags = TVHT_ONITEMBUTTON;
  else
    *flags = TVHT_ONITEMINDENT;
  return id;
}

void PaintTree(HWND h, Tree* t) {
  Paint p(h);
  if (!p.dc) return;
  const bool enabled = IsWindowEnabled(h) != FALSE;
  FillSolid(p.dc, p.client, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  const DWORD style = StyleOf(h);
  std::vector<uintptr_t> rows = Rows(t);
  const int rh = RowHeight(h);
  const COLORREF lineColor = GetSysColor(COLOR_GRAYTEXT);
  for (int row = t->firstRow; row < static_cast<int>(rows.size()); ++row) {
    const RECT rr = RowRect(h, row, t->firstRow);
    if (rr.top >= p.client.bottom) break;
    const uintptr_t id = rows[static_cast<size_t>(row)];
    const TreeNode& n = t->nodes[id];
    const RECT tr = TextRect(h, t, id, row);
    const int midY = (rr.top + rr.bottom) / 2;
    const int boxX = tr.left - t->indent / 2 - 1;
    if ((style & TVS_HASLINES) && (n.parent != kNone || (style & TVS_LINESATROOT))) {
      for (int x = boxX; x < tr.left - 1; x += 2) SetPixelV(p.dc, x, midY, lineColor);
      for (int y = rr.top; y < rr.bottom; y += 2) SetPixelV(p.dc, boxX, y, lineColor);
    }
    if ((style & TVS_HASBUTTONS) && HasChildren(n) && (n.parent != kNone || (style & TVS_LINESATROOT))) {
      RECT box{boxX - 4, midY - 4, boxX + 5, midY + 5};
      FillSolid(p.dc, box, GetSysColor(COLOR_WINDOW));
      HLine(p.dc, box.left, box.right, box.top, lineColor);
      HLine(p.dc, box.left, box.right, box.bottom - 1, lineColor);
      VLine(p.dc, box.left, box.top, box.bottom, lineColor);
      VLine(p.dc, box.right - 1, box.top, box.bottom, lineColor);
      HLine(p.dc, box.left + 2, box.right - 2, midY, GetSysColor(COLOR_WINDOWTEXT));
      if (!Expanded(n)) VLine(p.dc, boxX, box.top + 2, box.bottom - 2, GetSysColor(COLOR_WINDOWTEXT));
    }
    const bool dropping = t->drop != kNone;
    const bool sel = dropping ? id == t->drop : id == t->caret && (t->focused || (style & TVS_SHOWSELALWAYS));
    COLORREF fg = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
    if (sel) {
      const bool strong = t->focused || dropping;
      FillSolid(p.dc, tr, GetSysColor(strong ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
      if (strong) fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    RECT textBox = tr;
    textBox.left += 2;
    Text(p.dc, n.text.c_str(), textBox, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX, fg);
    if (id == t->caret && t->focused) FocusRect(p.dc, tr);
    (void)rh;
  }
}

// Ends the label edit: the parent gets the typed text (none when cancelled)
// and decides whether the item takes it.
void EndEdit(HWND h, bool cancel) {
  Tree* t = TV(h);
  if (!t || t->editing == kNone || !t->edit) return;
  const uintptr_t id = t->editing;
  t->editing = kNone;  // first, so that the focus loss below does not end it again
  HWND edit = t->edit;
  std::string text = RawText(edit);
  if (GetFocus() == edit) SetFocus(h);  // the edit's focus loss no longer ends anything
  ShowWindow(edit, SW_HIDE);
  TreeNode* n = Node(t, id);
  if (!n) return;
  NMTVDISPINFOA di{};
  di.hdr = NMHDR{h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), static_cast<UINT>(TVN_ENDLABELEDITA)};
  Fill(di.item, id, n);
  di.item.mask |= TVIF_TEXT;
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  di.item.pszText = cancel ? nullptr : buf.data();
  di.item.cchTextMax = cancel ? 0 : static_cast<int>(buf.size());
  HWND parent = NotifyTarget(h);
  const LRESULT take = parent ? SendMessageA(parent, WM_NOTIFY, di.hdr.idFrom, reinterpret_cast<LPARAM>(&di)) : 0;
  if (!IsWindow(h)) return;
  t = TV(h);
  if (!cancel && take) {
    if (TreeNode* m = Node(t, id)) m->text = buf.data(), m->textWidth = -1;
  }
  Changed(h, t);
}

LRESULT CALLBACK LabelEditProc(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = GetParent(e);
  Tree* t = h ? TV(h) : nullptr;
  WNDPROC base = t ? t->editProc : nullptr;
  if (!base) return DefWindowProcA(e, msg, wp, lp);
  const bool active = t->editing != kNone;
  switch (msg) {
    case WM_GETDLGCODE:
      // Enter and Escape are the edit's while it runs, not the dialog's buttons.
      if (active) return CallWindowProcA(base, e, msg, wp, lp) | DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
      if (active && (wp == VK_RETURN || wp == VK_ESCAPE)) {
        EndEdit(h, wp == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wp == '\r' || wp == '\n' || wp == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      LRESULT r = CallWindowProcA(base, e, msg, wp, lp);
      if (active) EndEdit(h, false);
      return r;
    }
    default: break;
  }
  return CallWindowProcA(base, e, msg, wp, lp);
}

HWND BeginEdit(HWND h, uintptr_t id) {
  Tree* t = TV(h);
  if (!t || !Node(t, id)) return nullptr;
  if (t->editing != kNone) EndEdit(h, false);
  if (!IsWindow(h)) return nullptr;
  if (!Select(h, id, TVC_UNKNOWN)) return nullptr;
  t = TV(h);
  TreeNode* n = Node(t, id);
  if (!n) return nullptr;
  NMTVDISPINFOA di{};
  di.hdr = NMHDR{h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), static_cast<UINT>(TVN_BEGINLABELEDITA)};
  Fill(di.item, id, n);
  di.item.mask |= TVIF_TEXT;
  std::vector<char> buf(n->text.begin(), n->text.end());
  buf.push_back('\0');
  di.item.pszText = buf.data();
  di.item.cchTextMax = static_cast<int>(buf.size());
  HWND parent = NotifyTarget(h);
  if (parent && SendMessageA(parent, WM_NOTIFY, di.hdr.idFrom, reinterpret_cast<LPARAM>(&di))) return nullptr;
  if (!IsWindow(h)) return nullptr;
  t = TV(h);
  n = Node(t, id);
  if (!n) return nullptr;
  if (!t->edit) {
    HWND e = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 10, 10, h, nullptr, nullptr,
                             nullptr);
    if (!e) return nullptr;
    t = TV(h);
    t->edit = e;
    t->editProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(e, GWLP_WNDPROC));
    SetWindowLongPtrA(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LabelEditProc));
  }
  SendMessageA(t->edit, WM_SETFONT, static_cast<WPARAM>(SendMessageA(h, WM_GETFONT, 0, 0)), FALSE);
  EnsureVisible(h, t, id);
  const RECT r = TextRect(h, t, id, RowOf(Rows(t), id));
  RECT c;
  GetClientRect(h, &c);
  const int width = std::max(static_cast<int>(r.right - r.left) + 24, 60);
  const int right = std::min(static_cast<int>(c.right), static_cast<int>(r.left) + width);
  SetWindowTextA(t->edit, n->text.c_str());
  MoveWindow(t->edit, r.left, r.top, std::max(right - static_cast<int>(r.left), 16), r.bottom - r.top, FALSE);
  t->editing = id;
  ShowWindow(t->edit, SW_SHOW);
  SendMessageA(t->edit, EM_SETSEL, 0, -1);
  SetFocus(t->edit);
  t = TV(h);
  if (!t || t->editing != id) return nullptr;  // the focus change ended it at once
  return t->edit;
}

void KeyDown(HWND h, Tree* t, WPARAM vk) {
  HWND parent = NotifyTarget(h);
  if (parent) {
    NMTVKEYDOWN kd{
        {h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), static_cast<UINT>(TVN_KEYDOWN)}, static_cast<WORD>(vk), 0};
    SendMessageA(parent, WM_NOTIFY, kd.hdr.idFrom, reinterpret_cast<LPARAM>(&kd));
    if (!IsWindow(h)) return;
    t = TV(h);
  }
  std::vector<uintptr_t> rows = Rows(t);
  if (rows.empty()) return;
  const int row = std::max(0, RowOf(rows, t->caret));
  const uintptr_t cur = t->caret == kNone ? rows.front() : t->caret;
  const TreeNode& n = t->nodes[cur];
  auto To = [&](int r) {
    Select(h, rows[static_cast<size_t>(std::max(0, std::min(r, int(rows.size()) - 1)))], TVC_BYKEYBOARD);
  };
  switch (vk) {
    case VK_UP: To(t->caret == kNone ? 0 : row - 1); break;
    case VK_DOWN: To(t->caret == kNone ? 0 : row + 1); break;
    case VK_HOME: To(0); break;
    case VK_END: To(static_cast<int>(rows.size()) - 1); break;
    case VK_PRIOR: To(row - std::max(1, PageRows(h) - 1)); break;
    case VK_NEXT: To(row + std::max(1, PageRows(h) - 1)); break;
    case VK_LEFT:
      if (Expanded(n))
        Expand(h, cur, TVE_COLLAPSE, true);
      else if (n.parent != kNone)
        Select(h, n.parent, TVC_BYKEYBOARD);
      break;
    case VK_RIGHT:
      if (!HasChildren(n)) break;
      if (!Expanded(n))
        Expand(h, cur, TVE_EXPAND, true);
      else if (!n.children.empty())
        Select(h, n.children.front(), TVC_BYKEYBOARD);
      break;
    case VK_ADD: Expand(h, cur, TVE_EXPAND, true); break;
    case VK_SUBTRACT: Expand(h, cur, TVE_COLLAPSE, true); break;
    default: break;
  }
}

}  // namespace

LRESULT CALLBACK TreeViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Tree* t = TV(h);
  if (!t) return 0;
  switch (msg) {
    case TVM_INSERTITEMA: {
      auto* is = reinterpret_cast<const TVINSERTSTRUCTA*>(lp);
      return is ? static_cast<LRESULT>(Insert(h, t, *is)) : 0;
    }
    case TVM_DELETEITEM: {
      HTREEITEM item = reinterpret_cast<HTREEITEM>(lp);
      bool alive;
      if (item == TVI_ROOT || item == nullptr) {
        alive = Delete(h, t, std::vector<uintptr_t>(t->top));
      } else {
        if (!Node(t, Id(item))) return FALSE;
        alive = Delete(h, t, {Id(item)});
      }
      if (alive) Changed(h, t);
      return TRUE;
    }
    case TVM_EXPAND: return Expand(h, Id(reinterpret_cast<HTREEITEM>(lp)), static_cast<UINT>(wp), false) ? TRUE : FALSE;
    case TVM_GETCOUNT: return static_cast<LRESULT>(t->nodes.size());
    case TVM_GETINDENT: return t->indent;
    case TVM_SETINDENT:
      t->indent = std::max(8, static_cast<int>(wp));
      Changed(h, t);
      return TRUE;
    case TVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(t->images);
    case TVM_SETIMAGELIST: {
      HANDLE old = t->images;
      t->images = reinterpret_cast<HANDLE>(lp);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
      return static_cast<LRESULT>(NextItem(t, Id(reinterpret_cast<HTREEITEM>(lp)), static_cast<UINT>(wp)));
    case TVM_SELECTITEM: {
      const UINT code = static_cast<UINT>(wp);
      const uintptr_t id = Id(reinterpret_cast<HTREEITEM>(lp));
      if (code == TVGN_CARET) return Select(h, id, TVC_UNKNOWN) ? TRUE : FALSE;
      if (code == TVGN_DROPHILITE) {
        if (id != kNone && !Node(t, id)) return FALSE;
        if (TreeNode* o = Node(t, t->drop)) o->state &= ~static_cast<UINT>(TVIS_DROPHILITED);
        t->drop = id;
        if (TreeNode* n = Node(t, id)) n->state |= TVIS_DROPHILITED;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      if (code == TVGN_FIRSTVISIBLE) {
        const int row = RowOf(Rows(t), id);
        if (row < 0) return FALSE;
        t->firstRow = row;
        Changed(h, t);
        return TRUE;
      }
      return FALSE;
    }
    case TVM_GETITEMA: {
      auto* out = reinterpret_cast<TVITEMA*>(lp);
      TreeNode* n = out ? Node(t, Id(out->hItem)) : nullptr;
      if (!n) return FALSE;
      if ((out->mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0)
        sjis::CopyBounded(out->pszText, static_cast<size_t>(out->cchTextMax), n->text.c_str(), n->text.size());
      if (out->mask & TVIF_IMAGE) out->iImage = n->image;
      if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = n->selImage;
      if (out->mask & TVIF_CHILDREN) out->cChildren = n->children.empty() ? (n->cChildren > 0 ? 1 : 0) : 1;
      if (out->mask & TVIF_PARAM) out->lParam = n->param;
      if (out->mask & TVIF_STATE) out->state = n->state & out->stateMask;
      return TRUE;
    }
    case TVM_SETITEMA: {
      auto* src = reinterpret_cast<const TVITEMA*>(lp);
      TreeNode* n = src ? Node(t, Id(src->hItem)) : nullptr;
      if (!n) return FALSE;
      Store(*n, *src);
      Changed(h, t);
      return TRUE;
    }
    case TVM_EDITLABELA: return reinterpret_cast<LRESULT>(BeginEdit(h, Id(reinterpret_cast<HTREEITEM>(lp))));
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(t->editing != kNone ? t->edit : nullptr);
    case TVM_ENDEDITLABELNOW:
      if (t->editing == kNone) return FALSE;
      EndEdit(h, wp != 0);
      return TRUE;
    case TVM_GETITEMSTATE: {
      TreeNode* n = Node(t, Id(reinterpret_cast<HTREEITEM>(wp)));
      return n ? static_cast<LRESULT>(n->state & static_cast<UINT>(lp)) : 0;
    }
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return FALSE;
      const uintptr_t id = Id(*reinterpret_cast<HTREEITEM*>(r));
      std::vector<uintptr_t> rows = Rows(t);
      const int row = RowOf(rows, id);
      if (row < 0) return FALSE;
      *r = wp ? TextRect(h, t, id, row) : RowRect(h, row, t->firstRow);
      return TRUE;
    }
    case TVM_GETVISIBLECOUNT: return PageRows(h);
    case TVM_HITTEST: {
      auto* hi = reinterpret_cast<TVHITTESTINFO*>(lp);
      if (!hi) return 0;
      hi->hItem = Handle(HitTest(h, t, hi->pt, &hi->flags));
      return reinterpret_cast<LRESULT>(hi->hItem);
    }
    case TVM_SORTCHILDREN: {
      const uintptr_t parent =
          (lp == 0 || reinterpret_cast<HTREEITEM>(lp) == TVI_ROOT) ? kNone : Id(reinterpret_cast<HTREEITEM>(lp));
      if (parent != kNone && !Node(t, parent)) return FALSE;
      std::vector<uintptr_t>& sib = Siblings(t, parent);
      std::stable_sort(sib.begin(), sib.end(),
                       [&](uintptr_t a, uintptr_t b) { return t->nodes[a].text < t->nodes[b].text; });
      Changed(h, t);
      return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
      const uintptr_t id = Id(reinterpret_cast<HTREEITEM>(lp));
      if (!Node(t, id)) return FALSE;
      EnsureVisible(h, t, id);
      return TRUE;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintTree(h, t); return 0;
    case WM_SIZE: UpdateScroll(h, t); return 0;
    case WM_SETREDRAW:
      DefWindowProcA(h, msg, wp, lp);
      t->quiet = wp == 0;
      // Turned back on, the tree shows all of itself, as a tree view does.
      Changed(h, t);
      return 0;
    case WM_SETFONT: {
      // The widths were measured in the old font.
      const LRESULT r = DefWindowProcA(h, msg, wp, lp);
      TV(h)->rowHeight = 0;
      for (auto& e : TV(h)->nodes) e.second.textWidth = -1;
      UpdateScroll(h, TV(h));
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      t->focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const bool wasFocused = GetFocus() == h;
      if (t->editing != kNone) EndEdit(h, false);
      if (!IsWindow(h)) return 0;
      t = TV(h);
      if (GetFocus() != h) {
        SetFocus(h);
        if (!IsWindow(h)) return 0;
        t = TV(h);
      }
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      UINT flags = 0;
      const uintptr_t id = HitTest(h, t, p, &flags);
      if (id == kNone) return 0;
      if (flags == TVHT_ONITEMBUTTON || (msg == WM_LBUTTONDBLCLK && (flags & TVHT_ONITEM))) {
        Expand(h, id, TVE_TOGGLE, true);
        return 0;
      }
      // With the style, a click on the label of the item that is already the
      // caret opens its label edit.
      if ((StyleOf(h) & TVS_EDITLABELS) && msg == WM_LBUTTONDOWN && (flags & TVHT_ONITEMLABEL) && id == t->caret &&
          wasFocused) {
        BeginEdit(h, id);
        return 0;
      }
      if (flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT)) {
        Select(h, id, TVC_BYMOUSE);
        if (!IsWindow(h)) return 0;
        t = TV(h);
        if (msg == WM_LBUTTONDOWN && (flags & TVHT_ONITEM) && Node(t, id)) {
          t->pressed = id;
          t->pressAt = p;
        }
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (t->pressed == kNone) return 0;
      if (!(wp & MK_LBUTTON)) {
        t->pressed = kNone;
        return 0;
      }
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (std::abs(p.x - t->pressAt.x) < 4 && std::abs(p.y - t->pressAt.y) < 4) return 0;
      const uintptr_t id = t->pressed;
      t->pressed = kNone;
      if (StyleOf(h) & TVS_DISABLEDRAGDROP) return 0;
      NMTREEVIEWA nm{};
      nm.action = 0;
      Fill(nm.itemNew, id, Node(t, id));
      nm.ptDrag = t->pressAt;
      Notify(h, nm, TVN_BEGINDRAGA);
      return 0;
    }
    case WM_LBUTTONUP: t->pressed = kNone; return 0;
    case WM_KEYDOWN: KeyDown(h, t, wp); return 0;
    case WM_VSCROLL:
      t->firstRow = ScrolledRow(t->firstRow, wp, PageRows(h), static_cast<int>(t->nodes.size()));
      Changed(h, t);
      return 0;
    case WM_HSCROLL: {
      RECT c;
      GetClientRect(h, &c);
      t->xPos = ScrolledOffset(t->xPos, wp, static_cast<int>(c.right - c.left));
      Changed(h, t);
      return 0;
    }
    case WM_MOUSEWHEEL:
      t->firstRow -= 3 * GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
      Changed(h, t);
      return 0;
    case WM_DESTROY: {
      t->editing = kNone;  // the edit goes with its parent; its text is not asked for
      // Every item is reported before the control goes, for its owner's data.
      Delete(h, t, std::vector<uintptr_t>(t->top));
      return 0;
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace userimpl
