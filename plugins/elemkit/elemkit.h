// Elemkit's boundary towards the core: the file-type entry (which also puts
// the plug-in's pop-up "ｴﾚﾒﾝﾄｷｯﾄ(&K)" under "建築作図"), the IFC reader and
// writer it registers, the element type names, the VRML kinds of the code
// prefixes, and the VRML conversion attribute every element object carries.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

void TKMD_FileTypeDef();
// The start hook: the pop-up "ｴﾚﾒﾝﾄｷｯﾄ(&K)" at the end of "建築作図", when the
// bar has that menu.
int TKMD_CustmInit(int fileId, int windowId);
int ELK_ReadIfcFile(char* path, LONG project, LONG window, int mode);
int ELK_WriteIfcFile(char* path, int flag);

// The three attribute names and the twenty object type names.
namespace elk {
extern const char* const kObjectNameAttr;    // "オブジェクト名"
extern const char* const kIfcInstanceAttr;   // "IFCｲﾝｽﾀﾝｽ"
extern const char* const kIfcProjectIdAttr;  // "IFCﾌﾟﾛｼﾞｪｸﾄID"
extern const char* const kVrmlAttr;          // "VRML:VRML変換情報"
enum TypeEntry {
  kSquareColumn,
  kRoundColumn,
  kGirder,
  kWall,
  kPartitionWall,
  kFloor,
  kRoof,
  kStairs,
  kOpening,
  kSingleSwing,
  kSliding,
  kFolding,
  kDoubleSwing,
  kRevolving,
  kFixedWindow,
  kFinishLine,
  kCeilingLine,
  kSite,
  kGridAxis,
  kPart,
  kTypeCount
};
const char* TypeName(TypeEntry e);
}  // namespace elk
// The list itself: the three attribute names, then the twenty type names.
extern const char* const ELK_ElementTypeNames[23];

// The VRML kind of a code prefix ("WAL:" 1 ...); -1 when it has none.
int ELK_VrmlKind(const char* prefix);
// The command id the pop-up's item "VRML属性の設定" was given (0 before load).
unsigned ELK_VrmlPickCommandId();

// The current plan and the position of the named layer in it; false when
// it is not there.
bool ELK_FindPlanLayer(const char* name, short* plan, LONG* pos);
// The layer helpers of the element commands: the named layer of the
// current plan made the current, input and window layer, every other
// position shown in mode 2, the plan selected again; nothing when the plan
// has no layer of that name.
void ELK_SelectInputLayer(const char* layerName);
// One named layer's mode in the current plan: the result of selecting the
// plan again, or a negative value when the layer is not in it.
int ELK_SetLayerModeByName(const char* layerName, int mode);
// At most `count` numbers of a comma-separated list, in order (0 for a
// piece without a number); the number read.
int ELK_ParseNumberList(const char* text, double* values, int count);
