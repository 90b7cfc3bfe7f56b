/*
 * Build assembles one constant table on first use, and registration, lookup and counting all read
 * it through ELM_Catalogue. A static initialiser puts ELM_RegisterElementTypes into the hooks,
 * which is how project creation reaches this code. The order inside each attribute table carries
 * meaning: the object name comes first, then the values written by commands, then the free ones.
 * ELM_CountWrittenAttr depends on that order.
 */
#include "core/elements/catalogue.h"

#include <cstring>
#include <string>

#include "core/api/objects.h"
#include "core/database/hooks.h"

namespace {

using Names = std::vector<const char*>;

// These lists are shared by several kinds, so a change here alters the attribute table of each
// kind that names the list.
const Names kColumnFree = {"柱符号", "階", "柱高", "接続梁１", "接続梁２", "接続梁３", "接続梁４"};
const Names kBeamFree = {"梁符号", "階", "梁高", "端部接続１", "端部接続２", "接続床１", "接続床２"};
const Names kWallFree = {"壁符号", "階", "壁高", "端部接続１", "端部接続２", "上部接続"};
const Names kSlabFree = {"床符号", "階", "床高", "端部接続１", "端部接続２", "上部接続"};
const Names kFinishFree = {"仕上げ線タイプ", "部屋名", "階", "材料コード", "下地部位", "下地種類"};
// Unlike the lists above, the fitting and grille lists are passed as written attributes, and their
// kinds have no free ones.
const Names kFittingPlan = {"タイプ", "開口巾", "枠厚", "枠出", "シャッター", "配置原点"};
const Names kFittingSect = {"タイプ", "開口巾", "開口高", "配置原点"};
const Names kGrilleSect = {"タイプ", "開口巾", "開口高", "分割数", "配置原点"};

// A kind from its written and free attribute names; the object name
// defaults to the prefix unless another text is given.
CAD_ElementKind Kind(int kind, const char* name, const char* prefix, const Names& written, const Names& free,
                     const char* objectName = nullptr) {
  // The entries keep bare pointers to the names and prefixes, so the texts passed in must live as
  // long as the table; string literals do.
  CAD_ElementKind k{kind, name, prefix, {}};
  k.Attrs.push_back({"オブジェクト名", 1, 1, 1, objectName ? objectName : prefix});
  // The null default is what marks an entry as written, while the empty text below marks a free
  // one. Swapping the two loops would make ELM_CountWrittenAttr stop too early.
  for (const char* n : written) k.Attrs.push_back({n, 1, 1, 0, nullptr});
  for (const char* n : free) k.Attrs.push_back({n, 1, 0, 0, ""});
  return k;
}

// Kind numbers are not positions: 22 and 28 are unused, and 40 is followed by 50 and 100. Entries
// must therefore be found by number through ELM_FindKind.
std::vector<CAD_ElementKind> Build() {
  std::vector<CAD_ElementKind> t;
  t.push_back(Kind(1, "角柱（平面）", "SCOL:", {"Ｘ方向寸法", "Ｙ方向寸法", "Ｘ方向寄寸", "Ｙ方向寄寸"}, kColumnFree));
  // The section columns keep their own prefixes but share the default object name "COL:", as the
  // round column in section does too.
  t.push_back(Kind(2, "角柱（断面）", "SCOL:", {"寸法", "寄寸"}, kColumnFree, "COL:"));
  t.push_back(Kind(3, "丸柱（平面）", "CCOL:", {"直径", "Ｘ方向寄寸", "Ｙ方向寄寸"}, kColumnFree));
  t.push_back(Kind(4, "丸柱（断面）", "CCOL:", {"寸法", "寄寸"}, kColumnFree, "COL:"));
  t.push_back(Kind(5, "梁（平面）", "GIR:", {"梁巾", "寄寸"}, kBeamFree));
  // 梁高 is a written value here, so the free names are spelled out without it; kBeamFree would
  // enter the same name twice.
  t.push_back(Kind(6, "梁（断面）", "GIR:", {"梁厚", "梁高", "Ｘ方向寄寸", "Ｙ方向寄寸"},
                   {"梁符号", "階", "端部接続１", "端部接続２", "接続床１", "接続床２"}));
  t.push_back(Kind(7, "壁（平面）", "WAL:", {"壁厚", "寄寸"}, kWallFree));
  t.push_back(Kind(8, "壁（断面）", "WAL:", {"壁厚", "寄寸"}, kWallFree));
  t.push_back(Kind(9, "間仕切壁（平面）", "PAT:", {"壁厚", "寄寸", "ハッチングパターン"}, kWallFree));
  t.push_back(Kind(10, "間仕切壁（断面）", "PAT:", {"壁厚", "寄寸", "ハッチングパターン"}, kWallFree));
  t.push_back(Kind(11, "床（平面）", "SLA:", {"床厚"}, {"床符号", "階", "接続梁１", "接続梁２", "接続梁３", "接続梁４"}));
  t.push_back(Kind(12, "床（断面）", "SLA:", {"床厚", "寄寸"}, kSlabFree));
  t.push_back(Kind(13, "階段（平面）", "STE:",
                   {"階段タイプ", "段数１", "段数２", "段数３", "段数１長", "段数２長", "Ｐ１", "Ｐ２", "Ｐ３", "Ｐ４", "Ｐ５",
                    "Ｐ６", "Ｐ７"},
                   {"階", "階段符号"}));
  t.push_back(Kind(14, "開口（平面）", "PKAIKOU:", {"開口巾", "シャッター", "配置原点"}, {}));
  t.push_back(Kind(15, "開口（断面）", "PKAIKOU:", kFittingSect, {}));
  t.push_back(Kind(16, "片側開き（平面）", "PKATA:",
                   {"開口巾１", "開口巾２", "枠厚", "枠出", "開口部表示タイプ", "シャッター", "配置原点"}, {}));
  t.push_back(Kind(17, "片側開き（断面）", "PKATA:", kFittingSect, {}));
  t.push_back(Kind(18, "引違い（平面）", "PHIKI:", {"タイプ", "開口巾", "枠厚", "枠出", "繰り返し", "シャッター", "配置原点"},
                   {}));
  t.push_back(Kind(19, "引違い（断面）", "PHIKI:", kFittingSect, {}));
  t.push_back(Kind(20, "折戸（平面）", "PORI:", kFittingPlan, {}));
  t.push_back(Kind(21, "スイング（平面）", "PRYOU:", {"開口巾１", "開口巾２", "枠厚", "枠出", "シャッター", "配置原点"}, {}));
  t.push_back(Kind(23, "ＦＩＸ窓（平面）", "PFIX:", kFittingPlan, {}));
  t.push_back(Kind(24, "ＦＩＸ窓（断面）", "PFIX:", kFittingSect, {}));
  t.push_back(Kind(25, "回転ドア（平面）", "PREV:", kFittingPlan, {}));
  t.push_back(Kind(26, "面格子（断面）", "PLATC:", kGrilleSect, {}));
  t.push_back(Kind(27, "ガラリ（断面）", "PGARA:", kGrilleSect, {}));
  // With no written names, only the object name counts as written, so ELM_CountWrittenAttr gives
  // 1.
  t.push_back(Kind(29, "天井線（断面）", "CEL:", {}, {"天井線タイプ", "部屋名", "階", "天井高", "材料コード"}));
  t.push_back(Kind(30, "仕上げ線（平面）", "FNL:", {}, kFinishFree));
  t.push_back(Kind(31, "仕上げ線（断面）", "FNL:", {}, kFinishFree));
  t.push_back(Kind(32, "補助線", "HOJO:", {}, {}));
  t.push_back(Kind(33, "通り芯", "AXIS:", {"通り符号", "通り芯方向"}, {}));
  t.push_back(Kind(34, "円弧梁（平面）", "RGIR:", {"梁巾", "寄寸", "タイプ"}, kBeamFree));
  t.push_back(Kind(35, "円弧壁（平面）", "RWAL:", {"壁厚", "寄寸", "タイプ"}, kWallFree));
  t.push_back(Kind(36, "円弧壁（断面）", "RWAL:", {"壁厚", "寄寸", "タイプ"}, kWallFree));
  t.push_back(Kind(37, "円弧間仕切壁（平面）", "RPAT:", {"壁厚", "寄寸", "タイプ", "ハッチングパターン"}, kWallFree));
  t.push_back(Kind(38, "円弧床（断面）", "RSLA:", {"床厚", "寄寸", "タイプ"}, kSlabFree));
  t.push_back(Kind(39, "円弧ＦＩＸ窓（平面）", "PRFIX:", kFittingPlan, {}));
  // The region's classification texts are written by its command yet stay
  // editable; so are all the part's values.
  CAD_ElementKind area = Kind(40, "部分領域", "AREA:", {"区分", "階", "部屋", "面積", "面積計算方法"}, {});
  // Entries 1 to 3 are 区分, 階 and 部屋. The area and its calculation method keep NoEdit at 1.
  for (int i = 1; i <= 3; ++i) area.Attrs[i].NoEdit = 0;
  t.push_back(area);
  CAD_ElementKind parts = Kind(50, "部品", "PARTS:",
                               {"部品名", "メーカ名", "コメント", "ライブラリパス名", "基準点", "配置角度", "倍率",
                                "左右反転", "上下反転", "URL", "URLﾀｲﾄﾙ"},
                               {});
  // Starting at 1 leaves the object name closed to editing.
  for (size_t i = 1; i < parts.Attrs.size(); ++i) parts.Attrs[i].NoEdit = 0;
  t.push_back(parts);
  t.push_back(Kind(100, "一般", "USER:", {}, {}));
  return t;
}

// Returns a string of its own because the calls below take a non-const char pointer; the caller
// must hold it in a variable while using that pointer.
std::string TypeName(const char* name) { return std::string("TKMD:") + name; }

// Every project created or opened gets the catalogue.
[[maybe_unused]] const bool g_hooked = (CAD_Hooks().registerElementTypes = ELM_RegisterElementTypes, true);

}  // namespace

const std::vector<CAD_ElementKind>& ELM_Catalogue() {
  // Built once and never changed, so pointers from ELM_FindKind stay valid until the program ends.
  static const std::vector<CAD_ElementKind> table = Build();
  return table;
}

const CAD_ElementKind* ELM_FindKind(int kind) {
  for (const CAD_ElementKind& k : ELM_Catalogue())
    if (k.Kind == kind) return &k;
  return nullptr;
}

void ELM_RegisterElementTypes() {
  // All types are registered before the second loop asks for their ids, since attributes are
  // attached by type id.
  for (const CAD_ElementKind& k : ELM_Catalogue()) {
    std::string name = TypeName(k.Name);
    CLI_SetObjectType(&name[0], const_cast<char*>(k.Prefix));
  }
  for (const CAD_ElementKind& k : ELM_Catalogue()) {
    std::string name = TypeName(k.Name);
    short type = CLI_GetObjectTypeId(&name[0]);
    for (const CAD_ElemAttrDef& a : k.Attrs) {
      // Names such as 階 occur in many kinds and are set again for each type that has them.
      std::string attr = TypeName(a.Name);
      CLI_SetSystemAttType(type, &attr[0]);
    }
    // This user attribute type is not in the table, so ELM_CountSystemAttr does not include it.
    CLI_SetUserAttType(type, const_cast<char*>("TKMD:属性"));
  }
}

// The object name is counted: kind 7 gives 9, made up of the name, two written and six free
// attributes.
int ELM_CountSystemAttr(int kind) {
  const CAD_ElementKind* k = ELM_FindKind(kind);
  return k ? static_cast<int>(k->Attrs.size()) : 0;
}

int ELM_CountWrittenAttr(int kind) {
  const CAD_ElementKind* k = ELM_FindKind(kind);
  if (!k) return 0;
  // Entry 0 has a default text and would end the count at once, so it is counted beforehand. Kind
  // 7 stops at 壁符号 and gives 3; a kind without free attributes runs to the table's end.
  int n = 1;
  while (n < static_cast<int>(k->Attrs.size()) && !k->Attrs[n].Default) ++n;
  return n;
}

// The length is in bytes, and only the first colon matters: "TKMD:壁（平面）" gives 5, "AB" gives 2 and
// a null name gives 0.
int ELM_TypePrefixLength(char* name) {
  if (!name) return 0;
  const char* colon = std::strchr(name, ':');
  return colon ? static_cast<int>(colon - name + 1) : static_cast<int>(std::strlen(name));
}
