/*
 * Runs a pick-and-draw command on one part, then writes the drawn frame and points into it. m_step
 * leads the way: 0 picks the part, 1 and 2 take opposite corners, 3 collects further points until
 * Term writes the prims. m_points is filled when the second corner is accepted and starts with the
 * four corners, so an empty list tells Term that there is no frame yet. A separate query judges by
 * the file name's extension whether the drawing view shows a parts file.
 */
#include "core/commands/fitpartdef.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "platform/base/sjis.h"

CAD_FitPartDefComClass FitPartDefCom;

namespace {

// The frame's corners and the further points, as one block of a command
// would hold them: 4 corners and 96 further points.
constexpr size_t kMaxPoints = 100;

// Makes the object current to ask its type, and leaves it current whatever the answer.
bool IsPart(LONG object) {
  if (CLI_SetCurObject(object) != 0) return false;
  char type[64] = {};
  const short id = CLI_GetCurObjectType();
  return id > 0 && CLI_GetObjectTypeName(id, type) == 0 && std::strcmp(type, "TKMD:部品") == 0;
}

}  // namespace

int CAD_FitPartDefComClass::Init() {
  CLI_CommandInit();
  m_points.clear();
  m_step = 0;
  m_part = -1;
  CLI_ResetSelectObject();
  CLI_SetSelPointCursor();
  CLI_OutputMessage(1894);
  return 1;
}

int CAD_FitPartDefComClass::LButtonUp(double x, double y) {
  switch (m_step) {
    case 0: {
      if (CLI_SelectObjectPoint(x, y, 1) != 1) return 0;
      CLI_StartSelectObject();
      const LONG object = CLI_GetSelectObject();
      if (object < 0 || !IsPart(object)) {
        CLI_ResetSelectObject();
        return 0;
      }
      m_part = object;
      CLI_OutputMessage(1895);
      m_step = 1;
      CLI_ResetSelPointCursor();
      return 1;
    }
    case 1:
      m_x1 = x, m_y1 = y;
      m_step = 2;
      CLI_SetFixPoint(x, y);
      CLI_OutputMessage(1896);
      return 1;
    case 2:
      // Both sides need a length: from (0, 0) a click at (500, 0) is refused because the y values
      // agree, and step 2 waits for another corner.
      if (std::fabs(m_x1 - x) < 1e-10 || std::fabs(m_y1 - y) < 1e-10) {
        CLI_OutputMessage(1897);
        return 1;
      }
      m_x2 = x, m_y2 = y;
      m_step = 3;
      CLI_SetFixPoint(x, y);
      CLI_OutputMessage(1896);
      CLI_OpenTerminateButton("配置基準点の指定", "終了");
      m_points = {{m_x1, m_y1}, {m_x1, m_y2}, {m_x2, m_y2}, {m_x2, m_y1}};
      return 1;
    default:
      // Further base points, as many as the block holds.
      if (m_points.size() < kMaxPoints) m_points.push_back({x, y});
      return 1;
  }
}

int CAD_FitPartDefComClass::LButtonUpMove(double x, double y) {
  if (m_step == 2) CLI_RectRubber(m_x1, m_y1, x, y, 1.0);
  if (m_step == 3) {
    CLI_RectRubber(m_x1, m_y1, m_x2, m_y2, 1.0);
    for (const Point& p : m_points) CLI_PointRubber(p.X, p.Y, 1.0);
  }
  return 0;
}

// Goes back one stage. In step 3, six points become five and the step stays; once only the four
// corners are left it returns to step 2. Arriving at step 0 runs Init, which also drops the part.
int CAD_FitPartDefComClass::BackSpace(double, double) {
  if (m_step == 0) return 0;
  if (m_step == 3) {
    if (m_points.size() > 4) m_points.pop_back();
    if (m_points.size() <= 4) m_step = 2;
  } else {
    --m_step;
  }
  if (m_step == 2) {
    CLI_CloseTerminateButton();
    CLI_OutputMessage(1896);
  } else if (m_step == 1) {
    CLI_OutputMessage(1895);
  } else if (m_step == 0) {
    Init();
  }
  return 0;
}

int CAD_FitPartDefComClass::RButtonDown(double, double) {
  Init();
  return 0;
}

int CAD_FitPartDefComClass::Term() {
  if (m_points.empty()) return 0;
  // CreateFrame needs m_points and m_part, which Init clears, so it has to run first.
  CreateFrame();
  CLI_ResetSelectObject();
  Init();
  CLI_CloseTerminateButton();
  return 1;
}

int CAD_FitPartDefComClass::CreateFrame() {
  const short layer = CLI_GetDrawLayer();
  if (layer >= 0 && CLI_SetCurLayer(layer) != 0) return 0;
  if (CLI_SetCurObjectSelected() != 0 && (m_part < 0 || CLI_SetCurObject(m_part) != 0)) return 0;
  const LONG object = m_part;
  CLI_SetUndo();
  const LONG frame = CLI_InsertPrim();
  if (frame < 0 || CLI_SetCurPrim(frame) != 0) return 0;
  CLI_SetColor(CLI_GetCurColor());
  CLI_SetLStyle(14);
  CLI_SetPattern(CLI_GetCurPattern());
  CLI_DrawMove(m_x1, m_y1);
  CLI_DrawLine(m_x1, m_y2);
  CLI_DrawLine(m_x2, m_y2);
  CLI_DrawLine(m_x2, m_y1);
  CLI_DrawLine(m_x1, m_y1);
  // The corners lead the list and get point prims too: two further points make six prims here
  // beside the frame's one. A prim that cannot be made is skipped and the rest still follow.
  for (const Point& p : m_points) {
    CLI_SetCurObject(object);
    const LONG prim = CLI_InsertPrim();
    if (prim < 0 || CLI_SetCurPrim(prim) != 0) continue;
    CLI_SetColor(CLI_GetCurColor());
    CLI_SetLStyle(CLI_GetCurLStyle());
    CLI_SetPattern(CLI_GetCurPattern());
    CLI_DrawPoint(p.X, p.Y);
  }
  CLI_SetUndo();
  return 1;
}

// Makes the view's window and file current in FileWindowList before asking the name, and leaves
// them so.
int PARTS_IsPartsFileActive() {
  const LONG window = API_ViewWindowId();
  if (window <= 0) return 0;
  CAD_WindowData* w = FileWindowList.FindWindow(window);
  if (!w) return 0;
  FileWindowList.SetCurWindow(window);
  FileWindowList.SetCurFile(w->GetFileId());
  char path[1024] = {};
  if (CLI_GetFileName(path) != 0) return 0;
  const char* dot = nullptr;
  // Two-byte characters are stepped over whole, since a Shift-JIS trail byte can equal the
  // backslash; p[1] keeps a lone lead byte at the end from carrying p past the terminator. A
  // backslash forgets the dot, so a dot in a folder name does not count.
  for (const char* p = path; *p; p += sjis::IsLead(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1)
    if (*p == '.')
      dot = p;
    else if (*p == '\\')
      dot = nullptr;
  if (!dot) return 0;
  std::string ext = dot;
  sjis::ToUpper(&ext[0]);
  return ext == ".KMP" ? 1 : 0;
}
