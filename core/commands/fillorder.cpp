#include "core/commands/fillorder.h"

#include <map>
#include <vector>

#include "core/api/command.h"
#include "core/api/frame.h"
#include "core/api/pickscan.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"

CAD_FillFrontComClass FillFrontCom;
CAD_FillBackComClass FillBackCom;

namespace {

constexpr int kPlainCopy = 8;  // a re-inserted copy with every field kept

std::vector<LONG> SelectedPrims() {
  std::vector<LONG> out;
  CLI_StartSelectPrim();
  for (LONG p; (p = CLI_GetSelectPrim()) >= 0;) out.push_back(p);
  return out;
}

// The step is closed and the project marked changed only when a prim
// moved: with nothing to move the project stays as it was.
int Finish(bool moved) {
  if (!moved) return 0;
  CLI_SetUndo();
  CLI_SetEditFlag(1);
  return 1;
}

}  // namespace

int CAD_FillFrontComClass::Exec() {
  CLI_CommandInit();
  if (!CurFile) return 0;
  bool moved = false;
  for (LONG p : SelectedPrims())
    if (CurFile->ModifyPrim(p, kPlainCopy) >= 0) moved = true;
  return Finish(moved);
}

int CAD_FillBackComClass::Exec() {
  CLI_CommandInit();
  if (!CurFile) return 0;
  // A selected prim that overlaps another selected one may itself be moved
  // before its turn comes: its new id is followed.
  std::map<LONG, LONG> movedTo;
  auto current = [&](LONG p) {
    for (auto it = movedTo.find(p); it != movedTo.end(); it = movedTo.find(p)) p = it->second;
    return p;
  };
  bool moved = false;
  for (LONG sel : SelectedPrims()) {
    LONG* ids = nullptr;
    const int n = CLI_ScanOverlapPrim(current(sel), 0, &ids);
    const std::vector<LONG> over(ids, ids + (ids && n > 0 ? n : 0));
    for (LONG o : over) {
      const LONG copy = CurFile->ModifyPrim(o, kPlainCopy);
      if (copy < 0) continue;
      movedTo[o] = copy;
      moved = true;
    }
  }
  return Finish(moved);
}
