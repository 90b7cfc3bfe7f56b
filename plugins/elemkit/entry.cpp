/*
 * Keeps the plug-in's framework module state and supplies the lookups that its other parts share.
 * Names and code prefixes are resolved by fixed tables. The layer helpers all work on the current
 * plan: a name is first turned into a position in that plan, the layer is changed there, and the
 * plan is then selected again. Number lists from the settings file are split here too.
 */
#include <cstdlib>
#include <cstring>

#include "core/api/planlayer.h"
#include "platform/kernel/module.h"
#include "platform/mfc/afxwin.h"
#include "plugins/elemkit/cmdshared.h"
#include "plugins/elemkit/elemkit.h"

namespace {
// The plug-in's application object: built as the module loads, after the
// core's, it gives the module the framework's state of its own (instance,
// resources) and leaves the application as it is; gone at unload. It
// handles no messages (the framework dispatches by virtual functions, and
// it overrides none).
class ELK_AppClass : public CWinApp {
 public:
  ELK_AppClass() : CWinApp("Elemkit") {}
  ~ELK_AppClass() override = default;
};
ELK_AppClass ELK_App;
}  // namespace

HMODULE ELK_ModuleHandle() {
  if (const AFX_MODULE_STATE* s = ELK_App.ModuleState())
    if (s->m_hCurrentInstanceHandle) return s->m_hCurrentInstanceHandle;
  // When the framework state holds no instance handle, the module is found from the address of
  // this very function, which lies inside it.
  return kernel::ModuleOfAddress(reinterpret_cast<const void*>(&ELK_ModuleHandle));
}

namespace elk {
const char* const kObjectNameAttr = "オブジェクト名";
const char* const kIfcInstanceAttr = "IFCｲﾝｽﾀﾝｽ";
const char* const kIfcProjectIdAttr = "IFCﾌﾟﾛｼﾞｪｸﾄID";
const char* const kVrmlAttr = "VRML:VRML変換情報";
// The type names start after the three attribute names, hence the 3: kGirder is 2 and gives entry
// 5, "TKMD:梁（平面）". The enumerators and the list must therefore keep the same order.
const char* TypeName(TypeEntry e) { return ELK_ElementTypeNames[3 + e]; }
}  // namespace elk

const char* const ELK_ElementTypeNames[23] = {"オブジェクト名",
                                              "IFCｲﾝｽﾀﾝｽ",
                                              "IFCﾌﾟﾛｼﾞｪｸﾄID",
                                              "TKMD:角柱（平面）",
                                              "TKMD:丸柱（平面）",
                                              "TKMD:梁（平面）",
                                              "TKMD:壁（平面）",
                                              "TKMD:間仕切壁（平面）",
                                              "TKMD:床（平面）",
                                              "TKMD:屋根（平面）",
                                              "TKMD:階段（平面）",
                                              "TKMD:開口（平面）",
                                              "TKMD:片側開き（平面）",
                                              "TKMD:引違い（平面）",
                                              "TKMD:折戸（平面）",
                                              "TKMD:スイング（平面）",
                                              "TKMD:回転ドア（平面）",
                                              "TKMD:ＦＩＸ窓（平面）",
                                              "TKMD:仕上げ線（平面）",
                                              "TKMD:天井線（断面）",
                                              "TKMD:敷地",
                                              "TKMD:通り芯",
                                              "TKMD:部品"};

// The whole prefix must match, colon included: "WAL:" gives 1, "WAL" gives -1. Several prefixes
// share a kind, so a kind cannot be turned back into one prefix.
int ELK_VrmlKind(const char* prefix) {
  static const struct {
    const char* prefix;
    int kind;
  } kTable[] = {{"SCOL:", 0},  {"CCOL:", 0},    {"WAL:", 1},    {"PAT:", 1},    {"RWAL:", 1},   {"RPAT:", 1},
                {"SLA:", 2},   {"RSLA:", 2},    {"STE:", 3},    {"GIR:", 5},    {"RGIR:", 5},   {"FNL:", 7},
                {"AXIS:", 8},  {"PKAIKOU:", 9}, {"CEL:", 13},   {"PKATA:", 14}, {"PRYOU:", 15}, {"PHIKI:", 16},
                {"PORI:", 17}, {"PFIX:", 18},   {"PRFIX:", 18}, {"PREV:", 19},  {"PLATC:", 19}, {"PGARA:", 19}};
  if (!prefix) return -1;
  for (const auto& e : kTable)
    if (std::strcmp(e.prefix, prefix) == 0) return e.kind;
  return -1;
}

// Works in two steps, because a layer's index and its position in a plan are different numbers.
// The plan is written even when the result is false; the position only on success.
bool ELK_FindPlanLayer(const char* name, short* plan, LONG* pos) {
  *plan = CLI_GetCurPlan();
  const short idx = CLI_GetLayerIdx(nullptr, const_cast<char*>(name));
  if (idx < 0) return false;
  for (LONG p = 0; p < CLI_CountLayer(*plan); ++p)
    if (CLI_GetLayerIdx(*plan, p) == idx) {
      *pos = p;
      return true;
    }
  return false;
}

void ELK_SelectInputLayer(const char* layerName) {
  short plan = 0;
  if (elk::ChooseInputLayer(layerName, &plan)) CLI_SetCurPlan(plan);
}

int ELK_SetLayerModeByName(const char* layerName, int mode) {
  short plan = 0;
  LONG pos = 0;
  if (!layerName || !ELK_FindPlanLayer(layerName, &plan, &pos)) return -1;
  CLI_SetLayerMode(plan, pos, static_cast<char>(mode));
  return CLI_SetCurPlan(plan);
}

// Each piece is converted up to its comma, and an empty piece counts as 0 so that later numbers
// keep their place: "3000,,4500" gives 3000, 0, 4500 and returns 3. Pieces beyond the count are
// ignored.
int ELK_ParseNumberList(const char* text, double* values, int count) {
  if (!text || !values) return 0;
  int n = 0;
  for (const char* p = text; n < count;) {
    values[n++] = std::atof(p);
    p = std::strchr(p, ',');
    if (!p) break;
    ++p;
  }
  return n;
}
