#include "core/elements/dispatch.h"

#include "core/api/windows.h"

namespace {

// The element ids with the command of each drawing mode. The commands come
// with their own work; a row without one takes no id (the central execution
// goes on to the next dispatcher) and the menu greys the item.
struct ElementRow {
  int id;
  int (*plan)(int id);
  int (*section)(int id);
};
const ElementRow kElementRows[] = {
    {501, nullptr, nullptr}, {502, nullptr, nullptr}, {503, nullptr, nullptr}, {504, nullptr, nullptr},
    {505, nullptr, nullptr}, {506, nullptr, nullptr}, {507, nullptr, nullptr}, {509, nullptr, nullptr},
    {511, nullptr, nullptr}, {512, nullptr, nullptr}, {513, nullptr, nullptr}, {514, nullptr, nullptr},
    {516, nullptr, nullptr}, {517, nullptr, nullptr}, {518, nullptr, nullptr}, {519, nullptr, nullptr},
    {521, nullptr, nullptr}, {522, nullptr, nullptr}, {523, nullptr, nullptr}, {524, nullptr, nullptr},
    {525, nullptr, nullptr}, {541, nullptr, nullptr}, {542, nullptr, nullptr}, {543, nullptr, nullptr},
    {544, nullptr, nullptr}, {550, nullptr, nullptr}, {551, nullptr, nullptr}, {552, nullptr, nullptr},
    {553, nullptr, nullptr}, {554, nullptr, nullptr}, {555, nullptr, nullptr}, {556, nullptr, nullptr},
    {557, nullptr, nullptr}, {558, nullptr, nullptr}, {559, nullptr, nullptr}, {560, nullptr, nullptr},
    {561, nullptr, nullptr}, {562, nullptr, nullptr}, {563, nullptr, nullptr}, {564, nullptr, nullptr},
};

int (*CommandOf(int id))(int) {
  for (const ElementRow& r : kElementRows)
    if (r.id == id) return CLI_GetBildDrawMode() == 1 ? r.plan : r.section;
  return nullptr;
}

}  // namespace

int ELM_DispatchElementCommand(int id) {
  int (*run)(int) = CommandOf(id);
  return run ? run(id) : 0;
}

int ELM_IsElementCommandBuilt(int id) { return CommandOf(id) ? 1 : 0; }
