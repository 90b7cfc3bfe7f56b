/*
 * Gives a building object's type for a block name by walking a fixed table of name beginnings and
 * taking the first row that fits. The match is case-sensitive and ignores what follows the
 * compared bytes, so the running number at a name's end plays no part.
 */
#include "plugins/convix/dwg/objecttypes.h"

#include <cstring>

namespace {

// Tried in order; a row matches a name beginning with its key over the
// given bytes (the short keys are compared over fewer bytes than they have).
struct Row {
  const char* key;
  // Must not exceed the key's length: beyond it the key's terminator would be compared too, and a
  // numbered name would no longer match.
  size_t bytes;
  const char* type;
};
// No row's compared bytes begin another's, so the order does not decide a match today; a new,
// shorter beginning could change that. "CHARI12" is compared as "CHAR" and gives the beam plan
// type, while "CHASHIRA3" differs from it at the fourth byte.
const Row kRows[] = {
    {"OBJ_TYPE_PARTS", 14, "TKMD:部品"},
    {"CHASHIRA", 7, "TKMD:角柱（平面）"},
    {"OBJ_TYPE_SCOL_SECT", 18, "TKMD:角柱（断面）"},
    {"OBJ_TYPE_CCOL_PLANE", 19, "TKMD:丸柱（平面）"},
    {"OBJ_TYPE_CCOL_SECT", 18, "TKMD:丸柱（断面）"},
    {"CHARI", 4, "TKMD:梁（平面）"},
    {"OBJ_TYPE_GIRD_SECT", 18, "TKMD:梁（断面）"},
    {"CKABE", 4, "TKMD:壁（平面）"},
    {"OBJ_TYPE_WALL_SECT", 18, "TKMD:壁（断面）"},
    {"OBJ_TYPE_MAJI_PLANE", 19, "TKMD:間仕切壁（平面）"},
    {"OBJ_TYPE_MAJI_SECT", 18, "TKMD:間仕切壁（断面）"},
    {"CYUKA", 4, "TKMD:床（平面）"},
    {"OBJ_TYPE_SLAB_SECT", 18, "TKMD:床（断面）"},
    {"OBJ_TYPE_STE_PLANE", 18, "TKMD:階段（平面）"},
    {"CKAIKOU", 6, "TKMD:開口（平面）"},
    {"OBJ_TYPE_KAIKOU_SECT", 20, "TKMD:開口（断面）"},
    {"OBJ_TYPE_PKATA_PLANE", 20, "TKMD:片側開き（平面）"},
    {"OBJ_TYPE_PKATA_SECT", 19, "TKMD:片側開き（断面）"},
    {"OBJ_TYPE_PHIKI_PLANE", 20, "TKMD:引違い（平面）"},
    {"OBJ_TYPE_PHIKI_SECT", 19, "TKMD:引違い（断面）"},
    {"OBJ_TYPE_PORI_PLANE", 19, "TKMD:折戸（平面）"},
    {"OBJ_TYPE_PRYOU_PLANE", 20, "TKMD:スイング（平面）"},
    {"OBJ_TYPE_PRYOU_SECT", 19, "TKMD:スイング（断面）"},
    {"OBJ_TYPE_PFIX_PLANE", 19, "TKMD:ＦＩＸ窓（平面）"},
    {"OBJ_TYPE_PFIX_SECT", 18, "TKMD:ＦＩＸ窓（断面）"},
    {"OBJ_TYPE_PREV_PLANE", 19, "TKMD:回転ドア（平面）"},
    {"OBJ_TYPE_PLATC_SECT", 19, "TKMD:面格子（断面）"},
    {"OBJ_TYPE_PGARA_SECT", 19, "TKMD:ガラリ（断面）"},
    {"OBJ_TYPE_CEL_SECT", 17, "TKMD:天井線（断面）"},
    {"OBJ_TYPE_FNL_PLANE", 18, "TKMD:仕上げ線（平面）"},
    {"OBJ_TYPE_FNL_SECT", 17, "TKMD:仕上げ線（断面）"},
    {"OBJ_TYPE_HOJOSEN", 16, "TKMD:補助線"},
    {"OBJ_TYPE_TORISIN", 16, "TKMD:通り芯"},
    {"OBJ_TYPE_USER", 13, "TKMD:一般"},
    {"OBJ_TYPE_RGIRD_PLANE", 20, "TKMD:円弧梁（平面）"},
    {"OBJ_TYPE_RWALL_PLANE", 20, "TKMD:円弧壁（平面）"},
    {"OBJ_TYPE_RWALL_SECT", 19, "TKMD:円弧壁（断面）"},
    {"OBJ_TYPE_RMAJI_PLANE", 20, "TKMD:円弧間仕切壁（平面）"},
    {"OBJ_TYPE_RSLAB_SECT", 19, "TKMD:円弧床（断面）"},
    {"OBJ_TYPE_RFIX_PLANE", 19, "TKMD:円弧ＦＩＸ窓（平面）"},
    {"OBJ_TYPE_AREA", 13, "TKMD:部分領域"},
};

}  // namespace

const char* DWGobjectTypeOf(const char* blockName) {
  if (blockName)
    for (const Row& r : kRows)
      if (std::strncmp(blockName, r.key, r.bytes) == 0) return r.type;
  // Reached for a null name as well as for an unmatched one, so callers never get null.
  return "TKMD:部品";
}
