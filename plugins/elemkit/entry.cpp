#include <cstring>

#include "plugins/elemkit/elemkit.h"

namespace elk {
const char* const kObjectNameAttr = "オブジェクト名";
const char* const kIfcInstanceAttr = "IFCｲﾝｽﾀﾝｽ";
const char* const kIfcProjectIdAttr = "IFCﾌﾟﾛｼﾞｪｸﾄID";
const char* const kVrmlAttr = "VRML:VRML変換情報";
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
