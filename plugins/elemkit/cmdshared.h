// What the element commands share: their presets read from the settings
// file, the layers made ready at a start, the preset menu, the attribute
// records and the one-prim element object.
#pragma once

#include <string>
#include <vector>

#include "core/api/objects.h"
#include "core/database/filedata.h"
#include "plugins/elemkit/commands.h"
#include "plugins/elemkit/elemkit.h"

namespace elk {

// The numbers of key "type_n" of the section for n = 1 to 4; an empty
// list where the file or the key has no value.
std::vector<std::vector<double>> ReadPresetLists(const char* section, int count);
// The named layer made the input layer, the others shown, then those
// listed set to their modes in order; nothing selected or painted when the
// layers are so already; the view painted once, where the prims of the
// layers that became shown or hidden lie.
struct LayerMode {
  const char* name;
  int mode;
};
void PrepareLayers(const char* input, const std::vector<LayerMode>& modes);
// The layer made the input layer and every other layer of its plan shown and
// searched, the plan not selected again (nor repainted); false, nothing
// changed, when no plan holds it. *plan: its plan.
bool ChooseInputLayer(const char* name, short* plan);
// The preset menu: "取り消し", a separator, then the four items 5001 to 5004.
void PopupPresetMenu(const std::vector<std::string>& items);
CLI_ObjectTypeAttrTag Record(const char* name, const std::string& value, int f1, int f2, int f3);
std::string Num(double v);
// The object with its system records and the two user records ("属性",
// the VRML text), holding one polyline through the points; the object id,
// 0 when none was made (no input layer, or the start failed).
LONG CreatePolylineElement(TypeEntry type, const std::vector<CLI_ObjectTypeAttrTag>& sys, const std::string& vrml,
                           const std::vector<P2>& points, CLI_PrimAttrTag attr);
std::vector<CLI_ObjectTypeAttrTag> UserRecords(const std::string& vrml);
void Message(int number);
void Prompt(const char* text);
void Error(const char* text);

}  // namespace elk
