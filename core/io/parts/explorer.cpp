#include "core/io/parts/explorer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/copybuf.h"
#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/info.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/state.h"
#include "core/api/windows.h"
#include "core/classlib/app.h"
#include "core/classlib/mainwnd.h"
#include "core/classlib/window.h"
#include "core/commands/framework.h"
#include "core/commands/hooks.h"
#include "core/commands/transform.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/geometry/sge_base.h"
#include "core/io/parts/partslib.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/user/treeview.h"
#include "platform/windows.h"

CAD_PartsExplorerComClass PartsExplorerCom;

namespace {

constexpr int kTree = 1161, kPreview = 109, kPlace = 1166;

HWND g_dialog = nullptr;
std::vector<std::unique_ptr<PARTS_ExplorerNode>> g_nodes;
PARTS_ExplorerNode* g_selected = nullptr;
std::vector<PARTS_PreviewShape> g_preview;

HWND Tree() { return g_dialog ? GetDlgItem(g_dialog, kTree) : nullptr; }

std::string Upper(std::string s) {
  if (!s.empty()) sjis::ToUpper(&s[0]);
  return s;
}

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '\\' || (s.size() >= 2 && sjis::IsLead(s[s.size() - 2]))) s += '\\';
  return s;
}

PARTS_ExplorerNode* NodeOf(HTREEITEM item) {
  if (!item) return nullptr;
  TVITEMA it{};
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  if (!SendMessageA(Tree(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it))) return nullptr;
  return reinterpret_cast<PARTS_ExplorerNode*>(it.lParam);
}

PARTS_ExplorerNode* Insert(HTREEITEM parent, char kind, const std::string& path, const std::string& text,
                           LONG object = 0) {
  auto node = std::make_unique<PARTS_ExplorerNode>();
  node->Kind = kind;
  node->Path = Upper(path);
  node->Text = text;
  node->ObjectId = object;
  node->Parent = parent;
  TVINSERTSTRUCTA ins{};
  ins.hParent = parent ? parent : TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  ins.item.pszText = const_cast<char*>(node->Text.c_str());
  ins.item.lParam = reinterpret_cast<LPARAM>(node.get());
  ins.item.cChildren = kind == PARTS_NODE_FOLDER || kind == PARTS_NODE_KIND || kind == PARTS_NODE_GROUP ? 1 : 0;
  node->Item = reinterpret_cast<HTREEITEM>(SendMessageA(Tree(), TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
  g_nodes.push_back(std::move(node));
  return g_nodes.back().get();
}

// The node's children gone, with their own and their tree items.
void DeleteChildNodes(PARTS_ExplorerNode* node) {
  std::vector<PARTS_ExplorerNode*> below;
  for (auto& n : g_nodes)
    if (n->Parent == node->Item) below.push_back(n.get());
  for (PARTS_ExplorerNode* n : below) {
    DeleteChildNodes(n);
    if (g_selected == n) g_selected = nullptr;
    SendMessageA(Tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(n->Item));
    g_nodes.erase(std::find_if(g_nodes.begin(), g_nodes.end(), [n](const auto& p) { return p.get() == n; }));
  }
}

// What a folder holds, looked at once: 2 a sub-folder, 3 a parts file, 0 neither.
int Probe(const std::string& folder) {
  WIN32_FIND_DATAA d{};
  HANDLE h = FindFirstFileA((folder + "*.*").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int found = 0;
  do {
    if (d.cFileName[0] == '.') continue;
    if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      found = 2;
      break;
    }
  } while (FindNextFileA(h, &d));
  FindClose(h);
  if (found) return found;
  h = FindFirstFileA((folder + "*.KMP").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  return 3;
}

bool HasPartsFile(const std::string& folder) {
  WIN32_FIND_DATAA d{};
  HANDLE h = FindFirstFileA((folder + "*.KMP").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

void AddFolderNodes(PARTS_ExplorerNode* node, const std::string& folder) {
  WIN32_FIND_DATAA d{};
  HANDLE h = FindFirstFileA((folder + "*.*").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> names;
  do {
    if (d.cFileName[0] == '.' || !(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    names.push_back(d.cFileName);
  } while (FindNextFileA(h, &d));
  FindClose(h);
  for (const std::string& name : names) {
    const std::string path = folder + name + "\\";
    const int probe = Probe(path);
    Insert(node->Item, probe == 2 || probe == 3 ? PARTS_NODE_FOLDER : PARTS_NODE_EMPTY, path, name);
  }
}

// The parts files of the folder under their kinds, the kinds in the order
// of their first file, each kind's groups sorted.
void AddGroupNodes(PARTS_ExplorerNode* node, const std::string& folder) {
  WIN32_FIND_DATAA d{};
  HANDLE h = FindFirstFileA((folder + "*.KMP").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> files;
  do {
    if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(d.cFileName);
  } while (FindNextFileA(h, &d));
  FindClose(h);
  std::vector<PARTS_ExplorerNode*> kinds;
  for (const std::string& file : files) {
    std::string path = folder + file;
    char name[128] = {};
    if (CLI_InfoLoad(&path[0]) != 0 || CLI_InfoGetProjectName(name) != 0) continue;
    const char* word = "その他";
    size_t skip = 6;
    if (std::strncmp(name, "平面系", 6) == 0)
      word = "平面系";
    else if (std::strncmp(name, "立面系", 6) == 0)
      word = "立面系";
    else if (std::strncmp(name, "製図記号", 8) == 0)
      word = "製図記号", skip = 8;
    const char* rest = std::strlen(name) > skip ? name + skip : "";
    while (*rest == ' ') ++rest;
    std::string group = rest;
    if (group.empty() && skip == 8) group = "製図記号";
    PARTS_ExplorerNode* kind = nullptr;
    for (PARTS_ExplorerNode* k : kinds)
      if (k->Text == word) kind = k;
    if (!kind) kinds.push_back(kind = Insert(node->Item, PARTS_NODE_KIND, word, word));
    Insert(kind->Item, PARTS_NODE_GROUP, path, group);
  }
  for (PARTS_ExplorerNode* k : kinds) SendMessageA(Tree(), TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(k->Item));
}

// A temporary project with its window made current, the parts file loaded
// into it; deleted again, with the window current before back, when it goes.
struct TempProject {
  LONG before = 0, file = 0, window = 0;
  bool loaded = false;
  explicit TempProject(const std::string& path) {
    before = CLI_GetCurWindow();
    file = CLI_InsertFile();
    window = file > 0 ? CLI_InsertWindow(file) : 0;
    if (window <= 0 || CLI_SetCurProject(window) != 0) return;
    std::string p = path;
    loaded = CLI_Load(&p[0]) == 0;
  }
  ~TempProject() {
    if (window > 0) CLI_DeleteWindow(window);
    if (file > 0) CLI_DeleteFile(file);
    if (before > 0) CLI_SetCurProject(before);
  }
};

void AddPartNodes(PARTS_ExplorerNode* node) {
  std::vector<std::pair<std::string, LONG>> parts;
  {
    TempProject temp(node->Path);
    if (temp.loaded)
      for (LONG o = 1; o < CLI_CountObject(); ++o) {
        if (CLI_IsValidObject(o) != 1 || CLI_SetCurObject(o) != 0) continue;
        // A group part shows once, by its system object.
        const LONG group = CLI_GetObjectGroup();
        if (group > 0) {
          const LONG system = CLI_GetGroupSystemObject(group);
          if (system >= 0 && system != o) continue;
        }
        int n = 0;
        CLI_ObjectTypeAttrTag* attrs = nullptr;
        if (CLI_GetObjectSystemAttr(o, &n, &attrs) != 0) continue;
        for (int i = 0; i < n; ++i)
          if (std::strcmp(attrs[i].Name, "部品名") == 0) parts.push_back({attrs[i].Value, o});
      }
  }
  for (const auto& p : parts) Insert(node->Item, PARTS_NODE_PART, node->Path, p.first, p.second);
  SendMessageA(Tree(), TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(node->Item));
}

void Expand(PARTS_ExplorerNode* node) {
  if (node->Kind != PARTS_NODE_KIND) DeleteChildNodes(node);
  if (node->Kind == PARTS_NODE_FOLDER) {
    const std::string folder = WithSlash(node->Path);
    AddFolderNodes(node, folder);
    SendMessageA(Tree(), TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(node->Item));
    if (HasPartsFile(folder)) AddGroupNodes(node, folder);
  } else if (node->Kind == PARTS_NODE_GROUP) {
    AddPartNodes(node);
  }
}

// ----- The preview ----------------------------------------------------------------

void ClearPreview() {
  g_preview.clear();
  if (g_dialog) InvalidateRect(GetDlgItem(g_dialog, kPreview), nullptr, TRUE);
}

// The buffered part's lines, circles and arcs fitted into the preview,
// standing on its bottom edge; a part of no width or height shows nothing.
void MakePreview() {
  g_preview.clear();
  if (CLI_CountCopyObject() <= 0) return;
  RECT rc{};
  GetClientRect(GetDlgItem(g_dialog, kPreview), &rc);
  const double w = rc.right - rc.left - 9, h = rc.bottom - rc.top - 9;
  double cx, cy, x1, y1, x2, y2;
  if (CLI_GetCopyCenterRect(&cx, &cy, &x1, &y1, &x2, &y2) != 0 || w <= 0 || h <= 0) return;
  const double dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1);
  if (dx < 1e-9 || dy < 1e-9) return;
  const double scale = std::min(w / dx, h / dy);
  auto px = [&](double x) { return 3 + static_cast<int>(std::lround((x - x1) * scale)); };
  auto py = [&](double y) { return 3 + static_cast<int>(std::lround((y1 - y) * scale + h)); };
  std::vector<LONG> prims;
  const EDT_BufferContents b = EDT_ReadBuffer();
  if (PartsExplorerCom.m_groupFlag && !b.Groups.empty()) {
    const EDT_BufferContents::Group& g = b.Groups.front();
    for (LONG o : g.Objects) {
      CLI_StartCopyObjectPrim(o);
      for (LONG p; (p = CLI_GetCopyObjectPrim()) >= 0;) prims.push_back(p);
    }
    prims.insert(prims.end(), g.Prims.begin(), g.Prims.end());
  } else if (!b.ObjectPrims.empty()) {
    prims = b.ObjectPrims.front();
  }
  for (LONG p : prims)
    for (const EDT_Element& e : EDT_ReadCopyPrimElements(p)) {
      const double* v = e.V;
      if (e.Kind == 2 || e.Kind == 3 || e.Kind == 8) {
        if (std::hypot((v[2] - v[0]) * scale, (v[3] - v[1]) * scale) < 0.001) continue;
        g_preview.push_back({2, {px(v[0]), py(v[1]), px(v[2]), py(v[3]), 0, 0, 0, 0}});
      } else if (e.Kind == 4 || e.Kind == 5) {
        const int r = static_cast<int>(std::lround(v[2] * scale));
        if (r <= 1) continue;
        const int cxp = px(v[0]), cyp = py(v[1]);
        PARTS_PreviewShape s{e.Kind, {cxp - r, cyp - r, cxp + r, cyp + r, 0, 0, 0, 0}};
        if (e.Kind == 5) {
          double sp[2], ep[2], c[2] = {v[0], v[1]};
          SGE_EndpArc_02(c, v[2], v[3], v[5], sp, ep);
          s.V[4] = px(sp[0]), s.V[5] = py(sp[1]), s.V[6] = px(ep[0]), s.V[7] = py(ep[1]);
        }
        g_preview.push_back(s);
      }
    }
}

void DrawPreview(const DRAWITEMSTRUCT* di) {
  FillRect(di->hDC, &di->rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ pen = SelectObject(di->hDC, GetStockObject(BLACK_PEN));
  HGDIOBJ brush = SelectObject(di->hDC, GetStockObject(HOLLOW_BRUSH));
  for (const PARTS_PreviewShape& s : g_preview) {
    const int* v = s.V;
    if (s.Kind == 2) {
      MoveToEx(di->hDC, v[0], v[1], nullptr);
      LineTo(di->hDC, v[2], v[3]);
    } else if (s.Kind == 4) {
      Ellipse(di->hDC, v[0], v[1], v[2], v[3]);
    } else {
      Arc(di->hDC, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
  }
  SelectObject(di->hDC, pen);
  SelectObject(di->hDC, brush);
}

// The part taken into the copy buffer through the placement's pick in a
// temporary project of its parts file, and its preview made.
void LoadPartPreview(PARTS_ExplorerNode* node) {
  ClearPreview();
  {
    TempProject temp(node->Path);
    if (temp.loaded) {
      PARTS_SetLoadedPartsFile(node->Path.c_str());
      char set[MAX_PATH];
      QPR_PartsSettingPath(set, sizeof set);
      const std::string setLinux = winpath::LinuxOf(set);
      if (FILE* f = setLinux.empty() ? nullptr : std::fopen(setLinux.c_str(), "rb")) {
        std::fclose(f);
        CLI_LoadSetFile(set);
      }
      CLI_SetCurWindow(temp.window);
      CLI_CopyPLayer(1);
      CLI_CopyLayer(1);
      // The file's drawing current, so that its layer takes the copy.
      CLI_SetCurPlan(CurFile && CurFile->GetInfoCurPlan() > 0 ? CurFile->GetInfoCurPlan() : 0);
      CLI_SetDrawSize(800, 600);
      if (CLI_SetCurObject(node->ObjectId) == 0) {
        PartsExplorerCom.SetSourceWindow(temp.window);
        PartsExplorerCom.Init();
        PartsExplorerCom.SetPreviewMode(1);
        PartsExplorerCom.LButtonUp(static_cast<double>(node->ObjectId), 0);
        PartsExplorerCom.SetPreviewMode(0);
        MakePreview();
      }
    }
  }
  if (g_dialog) {
    HWND preview = GetDlgItem(g_dialog, kPreview);
    InvalidateRect(preview, nullptr, TRUE);
    UpdateWindow(preview);
  }
}

PARTS_ExplorerNode* FindByPath(const std::string& path) {
  for (auto& n : g_nodes)
    if (n->Path == path || n->Path == path + "\\") return n.get();
  return nullptr;
}

void Close() {
  if (!g_dialog) return;
  HWND d = g_dialog;
  g_dialog = nullptr;
  g_selected = nullptr;
  DestroyWindow(d);
  g_nodes.clear();
  g_preview.clear();
  CLI_CancelCommand(1);
}

void Init(HWND h) {
  g_dialog = h;
  g_nodes.clear();
  g_selected = nullptr;
  RECT r{};
  GetWindowRect(h, &r);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(h, nullptr, sw - (r.right - r.left) - 3, sh - (r.bottom - r.top) - 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The drives: C: and every mapped letter.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (letter != 'C' && winpath::DriveFolder(letter).empty()) continue;
    char path[4] = {letter, ':', '\\', 0};
    char text[3] = {letter, ':', 0};
    Insert(nullptr, PARTS_NODE_FOLDER, path, text);
  }
  // The way to the parts folder opened.
  const std::string dir = WithSlash(Upper(CustmData.GetPartsDir()));
  std::string prefix;
  size_t start = 0;
  while (start < dir.size()) {
    size_t end = dir.find('\\', start);
    if (end == std::string::npos) end = dir.size();
    prefix += dir.substr(start, end - start);
    PARTS_ExplorerNode* n = FindByPath(prefix);
    if (!n) break;
    prefix += "\\";
    // A program's own expansion tells nothing: the children are made here.
    Expand(n);
    SendMessageA(Tree(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(n->Item));
    SendMessageA(Tree(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(n->Item));
    start = end + 1;
  }
  ClearPreview();
  EnableWindow(GetDlgItem(h, kPlace), FALSE);
  ShowWindow(h, SW_SHOW);
}

INT_PTR CALLBACK ExplorerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: Init(h); return TRUE;
    case WM_NOTIFY: {
      const NMHDR* nm = reinterpret_cast<const NMHDR*>(lp);
      if (nm->idFrom != kTree) return TRUE;
      const NMTREEVIEWA* tv = reinterpret_cast<const NMTREEVIEWA*>(lp);
      if (static_cast<int>(nm->code) == TVN_ITEMEXPANDINGA) {
        PARTS_ExplorerNode* node = reinterpret_cast<PARTS_ExplorerNode*>(tv->itemNew.lParam);
        if (node && (tv->action & TVE_EXPAND)) Expand(node);
        SendMessageA(Tree(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(tv->itemNew.hItem));
      } else if (static_cast<int>(nm->code) == TVN_SELCHANGEDA) {
        PARTS_ExplorerNode* node = NodeOf(tv->itemNew.hItem);
        if (!node) return TRUE;
        if (node->Kind == PARTS_NODE_PART) {
          EnableWindow(GetDlgItem(h, kPlace), TRUE);
          LoadPartPreview(node);
          g_selected = node;
        } else {
          EnableWindow(GetDlgItem(h, kPlace), FALSE);
          ClearPreview();
          PartsExplorerCom.Init();
          g_selected = nullptr;
        }
      }
      return TRUE;
    }
    case WM_DRAWITEM:
      if (wp == kPreview) DrawPreview(reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == kPlace && g_selected) {
        PARTS_ExplorerNode* part = g_selected;
        API_ExecCommand(392);
        LoadPartPreview(part);
      } else if (LOWORD(wp) == IDCANCEL) {
        Close();
      }
      return TRUE;
    case WM_CLOSE: Close(); return TRUE;
  }
  return FALSE;
}

}  // namespace

int CAD_PartsExplorerComClass::StartCommand(char*) {
  if (g_dialog) return 1;
  HWND owner = nullptr;
  if (C_WINDOW* w = APP_LibMainWindow()) owner = w->Hwnd();
  HWND d = CreateDialogParamA(App.Instance(RT_DIALOG, "DGN_PARTSEXP"), "DGN_PARTSEXP", owner, ExplorerProc, 0);
  return d ? 1 : 0;
}

HWND PARTS_ExplorerWindow() { return g_dialog; }
const std::vector<PARTS_PreviewShape>& PARTS_PreviewShapes() { return g_preview; }

int PARTS_StartPartsExplorer(int id) { return DRW_StartCommand(&PartsExplorerCom, id); }

namespace {
[[maybe_unused]] const bool g_explorerHooked = (CMD_Hooks().startPartsExplorer = PARTS_StartPartsExplorer, true);
}  // namespace
