#include "core/io/parts/explorer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
#include "core/database/cmdlog.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/projectfile.h"
#include "core/database/quietproject.h"
#include "core/geometry/sge_base.h"
#include "core/io/parts/partslib.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/user/treeview.h"
#include "platform/windows.h"

// The project's own GetObject, not the GDI one.
#undef GetObject

CAD_PartsExplorerComClass PartsExplorerCom;

namespace {

constexpr int kTree = 1161, kPreview = 109, kPlace = 1166;

HWND g_dialog = nullptr;
std::vector<std::unique_ptr<PARTS_ExplorerNode>> g_nodes;
PARTS_ExplorerNode* g_selected = nullptr;
// A part was chosen since the last node of another kind was: 配置 may be on,
// the preview shown and the placement going, even when the part's node is
// gone with its group's children.
bool g_partChosen = false;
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

// `upper` is the path upper-cased, when the caller has it already (the
// parts of a group share their file's).
PARTS_ExplorerNode* Insert(HTREEITEM parent, char kind, const std::string& path, const std::string& text,
                           LONG object = 0, const std::string* upper = nullptr) {
  auto node = std::make_unique<PARTS_ExplorerNode>();
  node->Kind = kind;
  node->Path = upper ? *upper : Upper(path);
  node->Disk = path;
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

// The node's children gone, with everything below them and their tree
// items. The list is walked once: a folder of many parts files has many.
void DeleteChildNodes(PARTS_ExplorerNode* node) {
  std::unordered_map<HTREEITEM, std::vector<PARTS_ExplorerNode*>> children;
  for (auto& n : g_nodes) children[n->Parent].push_back(n.get());
  std::unordered_set<PARTS_ExplorerNode*> below;
  std::vector<HTREEITEM> open{node->Item};
  while (!open.empty()) {
    const HTREEITEM item = open.back();
    open.pop_back();
    auto it = children.find(item);
    if (it == children.end()) continue;
    for (PARTS_ExplorerNode* c : it->second) {
      below.insert(c);
      open.push_back(c->Item);
    }
  }
  if (below.empty()) return;
  if (below.count(g_selected)) g_selected = nullptr;
  // A tree item takes the items below it along.
  auto direct = children.find(node->Item);
  for (PARTS_ExplorerNode* c : direct->second)
    SendMessageA(Tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(c->Item));
  g_nodes.erase(
      std::remove_if(g_nodes.begin(), g_nodes.end(), [&](const auto& p) { return below.count(p.get()) != 0; }),
      g_nodes.end());
}

// A folder's entries, read in one search of "*.*" (each search lists and
// sorts the whole folder): its sub-folders, its parts files, and whether
// anything there answers "*.KMP".
struct FolderEntries {
  std::vector<std::string> folders, partsFiles;
  bool anyParts = false;
};

bool IsPartsName(const char* name) { return winpath::MatchPattern("*.KMP", name); }

FolderEntries ReadFolder(const std::string& folder) {
  FolderEntries out;
  WIN32_FIND_DATAA d{};
  HANDLE h = FindFirstFileA((folder + "*.*").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    const bool dir = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (dir && d.cFileName[0] != '.') out.folders.push_back(d.cFileName);
    if (IsPartsName(d.cFileName)) {
      out.anyParts = true;
      if (!dir) out.partsFiles.push_back(d.cFileName);
    }
  } while (FindNextFileA(h, &d));
  FindClose(h);
  return out;
}

// What a folder holds: 2 a sub-folder (the search stops at the first), else
// 3 a parts file, else 0.
int Probe(const std::string& folder) {
  WIN32_FIND_DATAA d{};
  HANDLE h = FindFirstFileA((folder + "*.*").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int found = 0;
  do {
    if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && d.cFileName[0] != '.') {
      found = 2;
      break;
    }
    if (IsPartsName(d.cFileName)) found = 3;
  } while (FindNextFileA(h, &d));
  FindClose(h);
  return found;
}

void AddFolderNodes(PARTS_ExplorerNode* node, const std::string& folder, std::vector<std::string> names) {
  // In the tree's order already: its own sort looks every item up again.
  std::stable_sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + name + "\\";
    const int probe = Probe(path);
    Insert(node->Item, probe == 2 || probe == 3 ? PARTS_NODE_FOLDER : PARTS_NODE_EMPTY, path, name);
  }
}

// The parts files of the folder under their kinds, the kinds in the order
// of their first file, each kind's groups sorted.
void AddGroupNodes(PARTS_ExplorerNode* node, const std::string& folder, const std::vector<std::string>& files) {
  // The kinds in the order of their first file, each with its groups (text
  // and path); inserted sorted, as the tree's own sort would leave them.
  std::vector<std::pair<const char*, std::vector<std::pair<std::string, std::string>>>> kinds;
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
    auto kind =
        std::find_if(kinds.begin(), kinds.end(), [word](const auto& k) { return std::strcmp(k.first, word) == 0; });
    if (kind == kinds.end()) kind = kinds.insert(kinds.end(), {word, {}});
    kind->second.push_back({group, path});
  }
  for (auto& k : kinds) {
    PARTS_ExplorerNode* kind = Insert(node->Item, PARTS_NODE_KIND, k.first, k.first);
    std::stable_sort(k.second.begin(), k.second.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& g : k.second) Insert(kind->Item, PARTS_NODE_GROUP, g.second, g.first);
  }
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

// The parts of a project, each by its 部品名 with its object: an object
// with a live prim whose type has that name, of a group part its system
// object alone. The objects are walked once and the names read for all of
// them in one pass over the attribute values.
std::vector<std::pair<std::string, LONG>> ReadPartNames(CAD_FileData& f) {
  std::vector<std::pair<std::string, LONG>> parts;
  const LONG count = f.CountObject();
  // Each group's first system object, as CLI_GetGroupSystemObject finds it.
  const int16_t systemType = f.GetObjectTypeId(CLI_GroupSystemTypeName);
  std::unordered_map<LONG, LONG> systemOf;
  CAD_ObjectRec rec{};
  if (systemType != 0)
    for (LONG o = 1; o < count; ++o)
      if (f.GetObject(o, &rec) == 0 && !(rec.Flags & OBJECT_DELETE) && rec.Type == systemType)
        systemOf.emplace(rec.GroupId, o);
  std::vector<LONG> shown;
  std::unordered_map<int16_t, bool> typeNamed;  // whether the type has a 部品名
  std::vector<CLI_ObjectTypeAttrTag> buffer;
  for (LONG o = 1; o < count; ++o) {
    if (f.GetObject(o, &rec) != 0 || rec.Type <= 0) continue;
    if (f.StartObjectPrim(o) != 0 || f.GetObjectPrim() < 0) continue;
    if (rec.GroupId > 0) {
      auto system = systemOf.find(rec.GroupId);
      if (system != systemOf.end() && system->second != o) continue;
    }
    auto named = typeNamed.find(rec.Type);
    if (named == typeNamed.end()) {
      int n = 0;
      CLI_ObjectTypeAttrTag* attrs = nullptr;
      bool has = false;
      if (API_ReadObjectAttributes(&f, 1, o, buffer, &n, &attrs) == 0)
        for (int i = 0; i < n && !has; ++i) has = std::strcmp(attrs[i].Name, "部品名") == 0;
      named = typeNamed.emplace(rec.Type, has).first;
    }
    if (named->second) shown.push_back(o);
  }
  parts.reserve(shown.size());
  API_ReadSystemValues(f, shown, {"部品名"}, [&](size_t i, const std::string_view* v) {
    parts.push_back({std::string(v[0]), shown[i]});
  });
  return parts;
}

// A group's parts: its file read for its objects alone, into a record of
// the explorer's own (a whole load into a temporary project would read the
// drawing's points too and make a window). The object numbers are those a
// whole load gives, which the preview's load then finds.
void AddPartNodes(PARTS_ExplorerNode* node) {
  std::vector<std::pair<std::string, LONG>> parts;
  {
    CAD_FileData file;
    file.Init();
    if (file.LoadProjectObjects(node->Disk.c_str()) == CAD_FILE_OK)
      parts = ReadPartNames(file);
    else  // the group stays empty, as the tree shows it; the trace says why
      APP_WriteLog(0, "Parts file not read: %s: %s", node->Disk.c_str(), CAD_FileProblem().c_str());
  }
  std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  g_nodes.reserve(g_nodes.size() + parts.size());
  for (const auto& p : parts) Insert(node->Item, PARTS_NODE_PART, node->Disk, p.first, p.second, &node->Path);
}

// The tree neither drawn nor its bars worked out while its items change,
// and shown once afterwards: a folder of many parts files is many items,
// each of which would otherwise go over every row shown. Nested, the
// outermost shows it.
int g_quietDepth = 0;

class QuietTree {
 public:
  QuietTree() : tree_(Tree()) {
    if (tree_ && g_quietDepth++ == 0) SendMessageA(tree_, WM_SETREDRAW, FALSE, 0);
  }
  ~QuietTree() {
    if (!tree_ || --g_quietDepth > 0 || !IsWindow(tree_)) return;
    SendMessageA(tree_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(tree_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  }
  QuietTree(const QuietTree&) = delete;
  QuietTree& operator=(const QuietTree&) = delete;

 private:
  HWND tree_;
};

// A person's expansion kept quiet from its start to the tree's report that
// it is open: the tree's own update of the opened item and the scroll to it
// then come with the one update of the new items.
std::unique_ptr<QuietTree> g_expanding;

void Expand(PARTS_ExplorerNode* node) {
  QuietTree quiet;
  if (node->Kind != PARTS_NODE_KIND) DeleteChildNodes(node);
  if (node->Kind == PARTS_NODE_FOLDER) {
    const std::string folder = WithSlash(node->Disk);
    FolderEntries entries = ReadFolder(folder);
    AddFolderNodes(node, folder, std::move(entries.folders));
    if (entries.anyParts) AddGroupNodes(node, folder, entries.partsFiles);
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
    TempProject temp(node->Disk);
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
  g_expanding.reset();
  g_dialog = nullptr;
  g_selected = nullptr;
  g_partChosen = false;
  DestroyWindow(d);
  g_nodes.clear();
  g_preview.clear();
  CLI_CancelCommand(1);
}

void Init(HWND h) {
  g_expanding.reset();  // of a dialog gone without Close
  g_dialog = h;
  g_nodes.clear();
  g_selected = nullptr;
  g_partChosen = false;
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
        g_expanding.reset();
        PARTS_ExplorerNode* node = reinterpret_cast<PARTS_ExplorerNode*>(tv->itemNew.lParam);
        if (node && (tv->action & TVE_EXPAND)) {
          g_expanding = std::make_unique<QuietTree>();
          Expand(node);
        }
        SendMessageA(Tree(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(tv->itemNew.hItem));
      } else if (static_cast<int>(nm->code) == TVN_ITEMEXPANDEDA) {
        g_expanding.reset();
      } else if (static_cast<int>(nm->code) == TVN_SELCHANGEDA) {
        PARTS_ExplorerNode* node = NodeOf(tv->itemNew.hItem);
        if (!node) return TRUE;
        if (node->Kind == PARTS_NODE_PART) {
          EnableWindow(GetDlgItem(h, kPlace), TRUE);
          LoadPartPreview(node);
          g_selected = node;
          g_partChosen = true;
        } else if (g_partChosen) {
          // Without a part chosen before there is nothing to disable, clear or end.
          EnableWindow(GetDlgItem(h, kPlace), FALSE);
          ClearPreview();
          PartsExplorerCom.Init();
          g_selected = nullptr;
          g_partChosen = false;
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
