/*
 * Hands the one selected object to the drawing command that makes its kind of element. Both Exec
 * methods check the selection and call EDT_KeepAttrStart, which finds the table row matching the
 * object's type name and the target registered under that row's command id. It works out sizes,
 * type index and shutter flag from the row, fills the target and only then runs the command, so
 * the command finds everything in place when it starts. A type with no row, or whose command has
 * registered no target, is refused with the same message.
 */
#include "core/commands/keepattr.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/api/command.h"
#include "core/api/highlight.h"
#include "core/api/hooks.h"
#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/api/state.h"
#include "core/api/windows.h"
#include "core/classlib/window.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/geometry/sge_base.h"
#include "platform/windows.h"

CAD_KeepAttrCopyComClass KeepAttrCopyCom;
CAD_KeepAttrMoveComClass KeepAttrMoveCom;

namespace {

constexpr int kPlan = 531, kSection = 532;
constexpr int kObjectSelection = 1303;
constexpr int kAngle = -2;  // in a row's values: the element's angle

// A value handed over: an attribute's number, or a constant.
struct Value {
  int attr;  // the system attribute's number, kAngle, or -1 for the constant
  double constant;
};
Value A(int n) { return {n, 0}; }
Value C(double v) { return {-1, v}; }
// Resolved through EDT_ObjectFirstLineAngle, as the angle is measured from the drawn lines and not
// read from an attribute.
const Value kTurn = {kAngle, 0};

// A type index read from an attribute: the texts in order, else the last.
struct TypeRule {
  int attr = -1;  // -1: no type (0)
  std::vector<const char*> texts;
};

// The values go to SetKeepSizes in this order, so their positions are a contract with the
// receiving command. A kind of 0 means there is no fitting, and SetKeepFitting is not called.
struct Row {
  const char* type;
  int command, mode, kind;
  std::vector<Value> values;
  TypeRule typeRule;
  int shutterAttr;  // -1: no shutter (0)
};

// "タイプ１" gives 0, "タイプ２" 1, "タイプ３" 2, and other text 3.
const TypeRule kSectionType = {1, {"タイプ１", "タイプ２", "タイプ３"}};

// Kinds are numbered apart for plan and section: 4 is "TKMD:折戸（平面）" in plan but "TKMD:ＦＩＸ窓（断面）" in
// section. A command id such as 513 may serve both, so the row is found by type name and not by
// id.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"TKMD:角柱（平面）", 501, kPlan, 0, {A(1), A(2), A(3), A(4), kTurn}, {}, -1},
      {"TKMD:丸柱（平面）", 503, kPlan, 0, {A(1), A(2), A(3)}, {}, -1},
      {"TKMD:梁（断面）", 504, kSection, 0, {A(1), A(2), A(3), A(4), kTurn}, {}, -1},
      {"TKMD:開口（平面）", 509, kPlan, 1, {A(1), C(0), C(0), C(0), C(0), C(1.0)}, {}, 2},
      {"TKMD:片側開き（平面）", 511, kPlan, 2, {A(1), A(2), A(3), A(4), C(0), C(1.0)},
       {5, {"単線表示", "壁厚の1/2表示"}}, 6},
      {"TKMD:引違い（平面）", 513, kPlan, 3, {A(2), C(0), A(3), A(4), C(0), A(5)},
       {1, {"片引き", "２本引", "３本引"}}, 6},
      {"TKMD:折戸（平面）", 514, kPlan, 4, {A(2), C(0), A(3), A(4), C(0), C(1.0)}, {1, {"２枚折戸"}}, 5},
      {"TKMD:スイング（平面）", 512, kPlan, 5, {A(1), A(2), A(3), A(4), C(0), C(1.0)}, {}, 5},
      {"TKMD:ＦＩＸ窓（平面）", 516, kPlan, 6, {A(2), C(0), A(3), A(4), C(0), C(1.0)}, {}, 5},
      {"TKMD:回転ドア（平面）", 517, kPlan, 7, {A(2), C(0), A(3), A(4), C(0), C(1.0)}, {}, 5},
      {"TKMD:開口（断面）", 509, kSection, 1, {A(2), A(3), C(0), C(1.0)}, kSectionType, -1},
      {"TKMD:片側開き（断面）", 511, kSection, 2, {A(2), A(3), C(0), C(1.0)}, kSectionType, -1},
      {"TKMD:引違い（断面）", 513, kSection, 3, {A(2), A(3), C(0), C(1.0)}, kSectionType, -1},
      {"TKMD:ＦＩＸ窓（断面）", 516, kSection, 4, {A(2), A(3), C(0), C(1.0)}, kSectionType, -1},
      {"TKMD:面格子（断面）", 518, kSection, 5, {A(2), A(3), C(0), A(4)}, kSectionType, -1},
      {"TKMD:ガラリ（断面）", 519, kSection, 6, {A(2), A(3), C(0), A(4)}, kSectionType, -1},
  };
  return rows;
}

// Being local to the function, the map is built on first use, so static objects elsewhere can
// register before this file's globals are constructed. It holds plain pointers and doesn't own the
// targets.
std::map<int, EDT_KeepAttrTarget*>& Targets() {
  static std::map<int, EDT_KeepAttrTarget*> targets;
  return targets;
}

void Tell(const char* text) {
  C_WINDOW* main = APP_LibMainWindow();
  MessageBoxA(main ? main->Hwnd() : nullptr, text, nullptr, MB_OK);
}

// Starts the object selection, as each refusal does.
int Refuse(const char* text) {
  // The result is 0 so that Selected can return the refusal directly as its own "no".
  Tell(text);
  API_ExecCommand(kObjectSelection);
  return 0;
}

// Gives 1 only when exactly one object is selected; in the refused cases the source stays -1.
int Selected(LONG* source) {
  const LONG n = CLI_CountSelectObject();
  *source = -1;
  if (n == 0) return Refuse("対象ｵﾌﾞｼﾞｪｸﾄが選択されていません。");
  if (n != 1) return Refuse("ｵﾌﾞｼﾞｪｸﾄを１つだけ選択して下さい。");
  CLI_StartSelectObject();
  *source = CLI_GetSelectObject();
  return 1;
}

}  // namespace

void EDT_RegisterKeepTarget(int commandId, EDT_KeepAttrTarget* target) {
  if (target)
    Targets()[commandId] = target;
  else
    Targets().erase(commandId);
}

EDT_KeepAttrTarget* EDT_KeepTargetOf(int commandId) {
  auto it = Targets().find(commandId);
  return it == Targets().end() ? nullptr : it->second;
}

bool EDT_KeepTargetsRegistered() { return !Targets().empty(); }

// Only the object's first prim is read, so a line in a later prim doesn't count. The division by a
// full turn makes degrees of radians: 1.5708 / 6.2832 * 360 is about 90.
double EDT_ObjectFirstLineAngle(LONG object) {
  if (!CurFile) return 0;
  CurFile->StartObjectPrim(object);
  const LONG first = CurFile->GetObjectPrim();
  if (first < 0) return 0;
  for (const EDT_Element& e : EDT_ReadPrimElements(first))
    if (e.Kind == 2) {
      double a = 0;
      SGE_Angle2Pnt_02(e.V[0], e.V[1], e.V[2], e.V[3], &a);
      return a / 6.283185307 * 360.0;
    }
  return 0;
}

// A object number of 0 or less ends the call before anything is read or changed. The drawing mode
// is noted at the top because the start of the command below changes it.
int EDT_KeepAttrStart(int mode, LONG object) {
  const int drawMode = CLI_GetBildDrawMode();
  if (object <= 0) return 1;
  int systemCount = 0, userCount = 0;
  CLI_ObjectTypeAttrTag* system = nullptr;
  CLI_ObjectTypeAttrTag* user = nullptr;
  CLI_GetObjectSystemAttr(object, &systemCount, &system);
  // The arrays are the interface's until its next read: the system one is copied first.
  std::vector<CLI_ObjectTypeAttrTag> systemCopy(system, system + (system ? systemCount : 0));
  CLI_GetObjectUserAttr(object, &userCount, &user);
  std::vector<CLI_ObjectTypeAttrTag> userCopy(user, user + (user ? userCount : 0));
  CLI_SetCurObject(object);
  char typeName[64] = "";
  CLI_GetObjectTypeName(CLI_GetCurObjectType(), typeName);
  const Row* row = nullptr;
  // The whole name must match byte for byte, including its full-width characters.
  for (const Row& r : Rows())
    if (std::strcmp(r.type, typeName) == 0) row = &r;
  EDT_KeepAttrTarget* target = row ? EDT_KeepTargetOf(row->command) : nullptr;
  if (!row || !target) {
    Refuse("対象外のｵﾌﾞｼﾞｪｸﾄが選択されています。");
    return 1;
  }
  // An index past the object's attributes reads as empty text, so a missing size becomes 0, a
  // missing shutter text means no shutter, and a missing type text falls to the last index.
  auto attr = [&](int n) -> const char* {
    return n >= 0 && n < static_cast<int>(systemCopy.size()) ? systemCopy[n].Value : "";
  };
  std::vector<double> values;
  for (const Value& v : row->values) {
    if (v.attr == kAngle)
      values.push_back(EDT_ObjectFirstLineAngle(object));
    else if (v.attr >= 0)
      values.push_back(std::strtod(attr(v.attr), nullptr));
    else
      values.push_back(v.constant);
  }
  int type = 0;
  if (row->typeRule.attr >= 0) {
    const std::vector<const char*>& texts = row->typeRule.texts;
    // The index after the last text is the default, kept unless a text matches. With "片引き", "２本引"
    // and "３本引", the text "２本引" gives 1 and an unknown one 3.
    type = static_cast<int>(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
      if (std::strcmp(attr(row->typeRule.attr), texts[i]) == 0) type = static_cast<int>(i);
  }
  const int shutter = row->shutterAttr >= 0 && std::strcmp(attr(row->shutterAttr), "有り") == 0 ? 1 : 0;
  // One command object can serve several ids, so a target that is also a drawing command is given
  // the row's id first. Other targets skip this.
  if (CAD_DrawComClass* c = dynamic_cast<CAD_DrawComClass*>(target)) c->Id(static_cast<unsigned>(row->command));
  target->SetKeepMode(mode);
  target->SetKeepSource(object);
  target->SetKeepSizes(values.data(), static_cast<int>(values.size()));
  if (row->kind) target->SetKeepFitting(row->kind, shutter, type);
  // The arrays belong to this call and are gone when it returns; a target that needs them longer
  // has to keep its own copy.
  target->SetKeepAttributes(static_cast<int>(systemCopy.size()), systemCopy.data(), static_cast<int>(userCopy.size()),
                            userCopy.data());
  CLI_HighlightObject(object, 1);
  // The mode is set before the command runs, because the same id can draw in plan or in section.
  // Afterwards a noted mode of 1 is restored as plan and any other as section.
  API_SetBuildingDrawMode(row->mode);
  API_ExecCommand(row->command);
  API_SetBuildingDrawMode(drawMode == 1 ? kPlan : kSection);
  return 1;
}

int CAD_KeepAttrCopyComClass::Exec() {
  if (!Selected(&m_source)) return 0;
  return EDT_KeepAttrStart(1, m_source);
}

int CAD_KeepAttrMoveComClass::Exec() {
  // On a refusal m_source is left at -1 and the hand-over is not begun.
  if (!Selected(&m_source)) return 0;
  return EDT_KeepAttrStart(2, m_source);
}
