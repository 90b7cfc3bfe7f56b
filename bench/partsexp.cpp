// The parts explorer's expansions, as a person opens the nodes (the item
// chosen, then "+"), cold as on a first look at a folder:
//  - a folder of 500 parts files against CLI_InfoLoad and the project name
//    of the same 500 files: at most 1.3 times;
//  - a group of 200 parts against CLI_Load of its parts file into a project
//    made beforehand: at most 1.2 times.
// Before each side the files' pages are dropped (posix_fadvise DONTNEED).
// The files lie on a disk (a folder of the run's own under /tmp, or the one
// given): in memory-backed storage nothing is cold. Best of the runs; the
// figures and whether they meet the targets are printed, nothing here
// decides them. The explorer runs on the interface thread alone.
//
// bench_partsexp [folder] [runs]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/benchutil.h"
#include "bench/hostview.h"
#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/info.h"
#include "core/api/objects.h"
#include "core/api/primcreate.h"
#include "core/api/windows.h"
#include "core/database/filedata.h"
#include "core/io/parts/explorer.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/user/treeview.h"

namespace {

void DropPages(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) benchutil::DropPages(p);
}

// `count` parts, each a 600 x 400 box and 24 short lines in an object of
// the parts type with its name, maker and comment, in the current project.
void DrawParts(int count) {
  for (int k = 0; k < count; ++k) {
    CLI_ObjectTypeAttrTag sys[3]{};
    std::snprintf(sys[0].Name, sizeof sys[0].Name, "%s", "部品名");
    std::snprintf(sys[0].Value, sizeof sys[0].Value, "部品%03d", (k * 7919) % 1000);
    std::snprintf(sys[1].Name, sizeof sys[1].Name, "%s", "メーカ名");
    std::snprintf(sys[1].Value, sizeof sys[1].Value, "%s", "テクマ");
    std::snprintf(sys[2].Name, sizeof sys[2].Name, "%s", "コメント");
    std::snprintf(sys[2].Value, sizeof sys[2].Value, "%s", "ベンチマーク用");
    if (CLI_CreateObjectStart(const_cast<char*>("TKMD:部品"), 3, 0, sys, nullptr, const_cast<char*>("PARTS:")) <= 0)
      continue;
    const double x0 = (k % 20) * 1000.0, y0 = (k / 20) * 1000.0;
    double xs[5] = {x0, x0 + 600, x0 + 600, x0, x0}, ys[5] = {y0, y0, y0 + 400, y0 + 400, y0};
    CLI_CreatePrimPolyLine(5, xs, ys, 0, 0);
    for (int i = 0; i < 24; ++i) {
      double lx[2] = {x0 + 20 + i * 24, x0 + 30 + i * 24}, ly[2] = {y0 + 50, y0 + 350};
      CLI_CreatePrimPolyLine(2, lx, ly, 0, 0);
    }
    CLI_CreateObjectEnd();
  }
}

// The current project saved as the parts file `path` under the project name.
bool SaveAs(CAD_FileData* f, const std::string& path, const char* name) {
  CAD_ProjectInfo info;
  f->GetInfo(&info);
  std::snprintf(info.Name, sizeof info.Name, "%s", name);
  f->SetInfo(&info);
  return f->SaveProjectFile(winpath::ToWindows(path).c_str()) == 0;
}

HWND g_tree = nullptr;

std::vector<std::pair<std::string, HTREEITEM>> Children(HTREEITEM parent) {
  std::vector<std::pair<std::string, HTREEITEM>> out;
  HTREEITEM c = reinterpret_cast<HTREEITEM>(
      SendMessageA(g_tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
  for (; c;
       c = reinterpret_cast<HTREEITEM>(SendMessageA(g_tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c)))) {
    char text[260] = {};
    TVITEMA it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = c;
    it.pszText = text;
    it.cchTextMax = sizeof text;
    SendMessageA(g_tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    out.push_back({text, c});
  }
  return out;
}

HTREEITEM Child(HTREEITEM parent, const std::string& text) {
  for (auto& c : Children(parent))
    if (c.first == text) return c.second;
  return nullptr;
}

// As a person does it: the item chosen, then "+" (or "-").
void Open(HTREEITEM item) {
  SendMessageA(g_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  SendMessageA(g_tree, WM_KEYDOWN, VK_ADD, 0);
  hostview::Drain();
}
void Shut(HTREEITEM item) {
  SendMessageA(g_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  SendMessageA(g_tree, WM_KEYDOWN, VK_SUBTRACT, 0);
  hostview::Drain();
}

// The item of a Linux folder, opened down from "C:".
HTREEITEM OpenFolder(const std::string& folder) {
  HTREEITEM at = Child(nullptr, "C:");
  if (at) Open(at);
  std::string rest = folder.substr(1);
  while (at && !rest.empty()) {
    const size_t slash = rest.find('/');
    at = Child(at, rest.substr(0, slash));
    rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
    if (at) Open(at);
  }
  return at;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : "";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  hostview::View v;
  if (!hostview::Start(v, "bench_partsexp")) _exit(1);
  std::printf("processors (affinity): %d   threads: 1 (the interface thread)\n", kernel::ProcessorCount());
  std::printf("(best of %d runs each, pages dropped before each side)\n", runs);
  bool made = false;
  if (folder.empty()) {
    folder = benchutil::MakeDiskFolder("partsexp"), made = true;
    if (folder.empty()) _exit(1);
  }
  const std::string many = folder + "/many", group = folder + "/group";
  if (std::system(("mkdir -p '" + many + "' '" + group + "'").c_str()) != 0) _exit(1);

  // 500 parts files of eight parts each, of all four kinds, and one file
  // of a group of 200 parts.
  std::vector<std::string> files;
  std::string groupFile = group + "/group200.kmp";
  {
    floorplan::Plan p = hostview::Empty(v, 20000, 12000);
    DrawParts(8);
    static const char* const kWords[4] = {"平面系", "立面系", "その他", "製図記号"};
    for (int i = 0; i < 500; ++i) {
      char name[64], file[32];
      std::snprintf(name, sizeof name, "%s 家具%03d", kWords[i % 4], (i * 389) % 500);
      std::snprintf(file, sizeof file, "/p%03d.kmp", i);
      files.push_back(many + file);
      if (!SaveAs(p.f, files.back(), name)) {
        std::printf("could not save %s\n", files.back().c_str());
        _exit(1);
      }
    }
    for (LONG i = p.f->CountPrim() - 1; i >= 0; --i) p.f->DeletePrim(i);
    DrawParts(200);
    if (!SaveAs(p.f, groupFile, "平面系 大きな組")) _exit(1);
  }

  API_ExecCommand(392);
  HWND dlg = PARTS_ExplorerWindow();
  g_tree = dlg ? GetDlgItem(dlg, 1161) : nullptr;
  if (!g_tree) {
    std::printf("the explorer did not open\n");
    _exit(1);
  }
  HTREEITEM root = OpenFolder(folder);
  if (!root || !Child(root, "many") || !Child(root, "group")) {
    std::printf("the explorer does not show the bench folders\n");
    _exit(1);
  }

  // Each run opens the nodes afresh, as on a first look: the bench folder
  // is closed and opened again, which makes its children anew. The tree
  // shows the way down to the folders and the node being opened.
  double folderBest = 1e9, infoBest = 1e9, groupBest = 1e9, againBest = 1e9, loadBest = 1e9;
  size_t groupsShown = 0, partsShown = 0, partsAgain = 0;
  long infoRead = 0;
  for (int r = 0; r < runs; ++r) {
    Shut(root);
    Open(root);
    HTREEITEM manyItem = Child(root, "many");
    DropPages(files);
    double t = benchutil::Now();
    Open(manyItem);
    folderBest = std::min(folderBest, benchutil::Now() - t);
    groupsShown = 0;
    for (auto& kind : Children(manyItem)) groupsShown += Children(kind.second).size();
    Shut(manyItem);

    DropPages(files);
    t = benchutil::Now();
    infoRead = 0;
    for (const std::string& f : files) {
      std::string w = winpath::ToWindows(f);
      char name[128] = {};
      infoRead += CLI_InfoLoad(&w[0]) == 0 && CLI_InfoGetProjectName(name) == 0;
    }
    infoBest = std::min(infoBest, benchutil::Now() - t);

    HTREEITEM groupDir = Child(root, "group");
    Open(groupDir);
    HTREEITEM kind = Child(groupDir, "平面系");
    if (kind) Open(kind);
    HTREEITEM groupItem = kind ? Child(kind, "大きな組") : nullptr;
    if (!groupItem) {
      std::printf("the explorer does not show the group\n");
      _exit(1);
    }
    benchutil::DropPages(groupFile);
    t = benchutil::Now();
    Open(groupItem);
    groupBest = std::min(groupBest, benchutil::Now() - t);
    partsShown = Children(groupItem).size();
    // Opened again: its 200 parts made anew, the old ones gone first.
    Shut(groupItem);
    benchutil::DropPages(groupFile);
    t = benchutil::Now();
    Open(groupItem);
    againBest = std::min(againBest, benchutil::Now() - t);
    partsAgain = Children(groupItem).size();

    const LONG before = CLI_GetCurWindow();
    const LONG file = CLI_InsertFile(), window = CLI_InsertWindow(file);
    CLI_SetCurProject(window);
    std::string w = winpath::ToWindows(groupFile);
    benchutil::DropPages(groupFile);
    t = benchutil::Now();
    const int loaded = CLI_Load(&w[0]);
    loadBest = std::min(loadBest, benchutil::Now() - t);
    CLI_DeleteWindow(window);
    CLI_DeleteFile(file);
    if (before > 0) CLI_SetCurProject(before);
    if (loaded != 0) std::printf("CLI_Load failed: %d\n", loaded);
  }
  const double folderRatio = folderBest / std::max(infoBest, 1e-12), groupRatio = groupBest / std::max(loadBest, 1e-12),
               againRatio = againBest / std::max(loadBest, 1e-12);
  std::printf("  %-44s %9.3f ms   CLI_InfoLoad x500 %9.3f ms   ratio %5.2f (at most 1.3) %s   groups %zu, read %ld\n",
              "a folder of 500 parts files expanded", folderBest * 1e3, infoBest * 1e3, folderRatio,
              benchutil::Verdict(folderRatio <= 1.3), groupsShown, infoRead);
  std::printf("  %-44s %9.3f ms   CLI_Load          %9.3f ms   ratio %5.2f (at most 1.2) %s   parts %zu\n",
              "a group of 200 parts expanded", groupBest * 1e3, loadBest * 1e3, groupRatio,
              benchutil::Verdict(groupRatio <= 1.2), partsShown);
  std::printf("  %-44s %9.3f ms   CLI_Load          %9.3f ms   ratio %5.2f (at most 1.2) %s   parts %zu\n",
              "the same group expanded again", againBest * 1e3, loadBest * 1e3, againRatio,
              benchutil::Verdict(againRatio <= 1.2), partsAgain);
  SendMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
  if (made) benchutil::RemoveFolder(folder);
  benchutil::RemoveFolder(v.dir);
  _exit(0);
}
