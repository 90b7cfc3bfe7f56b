#include "core/commands/drawcom.h"

#include "platform/windows.h"

int32_t CAD_MouseState = 0;

int CAD_DrawComClass::Key(int virtualKey, int) { return (GetAsyncKeyState(virtualKey) & 0x8000) ? 1 : 0; }

int CAD_DrawComClass::LButtonDown(double, double) {
  if (CAD_MouseState != 0) CAD_MouseState = 3;
  return 0;
}

namespace {

// The measuring ids. Each row's action comes with its command; a row
// without one takes no id, so the central execution goes on to the next
// dispatcher and the menu greys the item.
struct MeasureRow {
  int id;
  int (*run)(int id);
};
const MeasureRow kMeasureRows[] = {{602, nullptr}, {603, nullptr}, {604, nullptr}, {605, nullptr}, {606, nullptr},
                                   {607, nullptr}, {608, nullptr}, {609, nullptr}, {610, nullptr}};

const MeasureRow* MeasureRowOf(int id) {
  for (const MeasureRow& r : kMeasureRows)
    if (r.id == id) return &r;
  return nullptr;
}

}  // namespace

int MSR_DispatchMeasureCommand(int id) {
  const MeasureRow* r = MeasureRowOf(id);
  return r && r->run ? r->run(id) : 0;
}

int MSR_IsMeasureCommandBuilt(int id) {
  const MeasureRow* r = MeasureRowOf(id);
  return r && r->run ? 1 : 0;
}
