/*
 * Picks a part in a drawing, holds it in the copy buffer and places a copy of it at each click,
 * with a rubber band in between. Pick fills the buffer, the base point list and, for a group, the
 * shared group box; the mouse moves and Place then read these through PlacementAt, so the preview
 * and the placed copy use the same transform. m_step is 0 while picking and nonzero once a part is
 * held, and m_mode separates free placement (0) from fitting into walls (1). Init returns the
 * command to picking unless m_resume says the part has to survive a change of project.
 */
#include "core/commands/partsplace.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/api/command.h"
#include "core/api/copybuf.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/classlib/app.h"
#include "core/classlib/mainwnd.h"
#include "core/classlib/numtext.h"
#include "core/commands/framework.h"
#include "core/commands/hooks.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/classlib/window.h"
#include "core/api/shellsvc.h"
#include "core/api/state.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"

CAD_PartsPlaceComClass PartsPlaceCom;

namespace {

const char kPartType[] = "TKMD:部品";
const char kGroupPartType[] = "TKMD:システムグループ部品";
// The labels are writable arrays because ParamList hands them out as plain char pointers.
char kAngleLabel[] = "角度";
char kScaleLabel[] = "倍率";
char kWidthLabel[] = "開口幅";
char kOffsetLabel[] = "ｵﾌｾｯﾄ";
char kThickLabel[] = "壁厚";
// Row by row from the top left, so the index is row * 3 + column and 4 is the centre.
const char* const kAnchorNames[9] = {"左上", "中上", "右上", "左中", "中中", "右中", "左下", "中下", "右下"};

// The group box of a picked group part: the pick and the rubber band fill
// it, the placement and the anchor choice read it.
struct GroupBox {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, CX = 0, CY = 0;
} g_groupBox;

// The extent of the buffered group's elements, its system object left out.
void ReadGroupBox() {
  // Set by the first usable rectangle, which seeds the box. Without it the zeros of a new GroupBox
  // would pull the box to the origin: rectangles from 100 to 200 and from 150 to 300 must give X1
  // = 100, not 0.
  bool any = false;
  GroupBox b;
  auto take = [&](LONG prim) {
    for (const EDT_Element& el : EDT_ReadCopyPrimElements(prim)) {
      double v[7];
      std::memcpy(v, el.V, sizeof v);
      double x1, y1, x2, y2;
      // Elements for which no rectangle comes back do not count towards the box.
      if (CLI_GetPrimDataRect(el.Kind, v, &x1, &y1, &x2, &y2, 0, 0) != 1) continue;
      if (!any) b.X1 = x1, b.Y1 = y1, b.X2 = x2, b.Y2 = y2, any = true;
      b.X1 = std::fmin(b.X1, x1), b.Y1 = std::fmin(b.Y1, y1);
      b.X2 = std::fmax(b.X2, x2), b.Y2 = std::fmax(b.Y2, y2);
    }
  };
  for (const EDT_BufferContents::Group& g : EDT_ReadBuffer().Groups) {
    const LONG system = CLI_GetCopyGroupSystemObject(g.Id);
    for (LONG o : g.Objects) {
      if (o == system) continue;
      std::vector<LONG> prims;
      CLI_StartCopyObjectPrim(o);
      // The ids are gathered before any is used, so the running enumeration is not mixed with the
      // calls that read elements. The other prim loops here do the same.
      for (LONG p; (p = CLI_GetCopyObjectPrim()) >= 0;) prims.push_back(p);
      for (LONG p : prims) take(p);
    }
    for (LONG p : g.Prims) take(p);
    break;  // the first group is the part
  }
  // With nothing usable in the buffer the box is all zeros, and it still replaces the box of the
  // part before.
  b.CX = (b.X1 + b.X2) / 2.0, b.CY = (b.Y1 + b.Y2) / 2.0;
  g_groupBox = b;
}

// On the way it makes the object the current one, and Pick counts on that: the group query and the
// attribute loop after a call work on the current object without naming it.
bool TypeIs(LONG object, const char* name) {
  if (CLI_SetCurObject(object) != 0) return false;
  char type[64] = {};
  short id = CLI_GetCurObjectType();
  return id > 0 && CLI_GetObjectTypeName(id, type) == 0 && std::strcmp(type, name) == 0;
}

// Turns the vector by a radians in place. Both results are worked out before either is written,
// since each needs the old x and y. For a quarter turn (1, 0) becomes (0, 1).
void Rotate(double a, double* x, double* y) {
  const double rx = *x * std::cos(a) - *y * std::sin(a), ry = *x * std::sin(a) + *y * std::cos(a);
  *x = rx, *y = ry;
}

}  // namespace

// An index outside 0 to 8 gives the name of the centre.
const char* PARTS_AnchorName(int index) { return index >= 0 && index < 9 ? kAnchorNames[index] : kAnchorNames[4]; }

// The signs run against the names because the offset moves the part, not the point: a part shifted
// right by 50 has its left edge on the click point. So (50, 0) gives column 0, row 1, index 3,
// "左中", and (50, -50) gives index 0, "左上".
int PARTS_AnchorIndex(double dx, double dy) {
  const int col = std::fabs(dx) <= 0.001 ? 1 : dx > 0 ? 0 : 2;
  const int row = std::fabs(dy) <= 0.001 ? 1 : dy < 0 ? 0 : 2;
  return row * 3 + col;
}

CAD_PartsPlaceComClass::CAD_PartsPlaceComClass() = default;

// The resumed path leaves the step, the lists, the mode and the offsets as Pick set them, and uses
// up the flag so that the next Init is a full reset. The full reset keeps the scale and the name,
// maker and comment texts.
int CAD_PartsPlaceComClass::Init() {
  if (m_resume) {
    // Back in the project the part goes into: the part stays picked.
    m_resume = false;
    CLI_CommandInit();
    CLI_ResetSelPointCursor();
    CLI_OutputMessage(m_basePoints.size() < 2 ? 1781 : 1782);
    CLI_IndicateDrawParamItem();
    CLI_SetAccelerator(1365);
    return 0;
  }
  CLI_CommandInit();
  CLI_SetSelPointCursor();
  const int r = CLI_ResetSelect();
  m_angle = 0;
  m_step = m_picked = m_pressed = 0;
  CLI_OutputMessage(1780);
  ClearLists();
  m_baseIndex = 1;
  m_wallId = m_prevWallId = -1;
  m_orient = 0, m_arcWall = 0;
  m_framePrim = -1;
  m_mode = 0;
  m_preview = 0;
  m_groupFlag = 0;
  m_anchorX = m_anchorY = m_baseOffX = m_baseOffY = 0;
  CLI_IndicateDrawParamItem();
  CLI_SetAccelerator(1365);
  return r;
}

// Returns 0 when the command has no file to work with, because the choice was cancelled or the
// file is not there, and 1 otherwise. m_resume is only read here; Init is what clears it.
int CAD_PartsPlaceComClass::StartCommand(char* text) {
  if (m_resume) return 1;  // back with its part: nothing to choose
  char prompt[256] = {}, tip[256] = {}, param[256] = {};
  API_PluginCommandMessage(Id(), prompt, tip, param);
  if (!*param) {
    // The menu's placement: the group is chosen on the library sheet first.
    if (Id() != 391) return 1;
    HWND owner = nullptr;
    if (C_WINDOW* w = APP_LibMainWindow()) owner = w->Hwnd();
    const char* chosen = CMD_ChoosePartsFile(owner);
    if (!chosen) return 0;
    CMD_OpenPartsFile(chosen, this);
    return 1;
  }
  // A text passed by the caller goes before the parameter of the command; both are taken relative
  // to the parts directory.
  const std::string path = std::string(CustmData.GetPartsDir()) + "\\" + (text && *text ? text : param);
  const std::string linux = winpath::LinuxOf(path.c_str());
  // Opened only to find out whether the file exists. A path that has no Linux counterpart counts
  // as not found.
  FILE* exists = linux.empty() ? nullptr : std::fopen(linux.c_str(), "rb");
  if (!exists) {
    char message[800];
    std::snprintf(message, sizeof message, "部品ファイル %sが見つかりません。\n%s", path.c_str(),
                  "ﾌｧｲﾙが存在するか、ｶｽﾀﾏｲｽﾞの部品ﾃﾞｨﾚｸﾄﾘが正しいか確認して下さい。");
    if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO(message, nullptr);
    return 0;
  }
  std::fclose(exists);
  std::string up = path;
  // The second byte of a Shift-JIS character can have the value of a lower-case ASCII letter, so a
  // plain byte-wise conversion would damage Japanese file names. The check above still used the
  // path as it was given.
  sjis::ToUpper(&up[0]);
  CMD_OpenPartsFile(up.c_str(), this);
  return 1;
}

// With merge, a point within 0.001 of an earlier one on both axes overwrites it instead of being
// added: 10.0 followed by 10.0005 leaves one entry at 10.0005. The search starts at 1 because
// entry 0 is the centre of the part, so a base point lying on the centre keeps its own entry.
void CAD_PartsPlaceComClass::AddBasePoint(double x, double y, bool merge) {
  if (merge)
    for (size_t i = 1; i < m_basePoints.size(); ++i)
      if (std::fabs(m_basePoints[i].X - x) <= 0.001 && std::fabs(m_basePoints[i].Y - y) <= 0.001) {
        m_basePoints[i].X = x, m_basePoints[i].Y = y;
        return;
      }
  PARTS_BasePointRec r;
  r.X = x, r.Y = y;
  m_basePoints.push_back(r);
}

// Entry 0 is the centre and entry 1 the first real base point; their difference is what
// PlacementAt adds to bring that base point to the cursor. With the centre alone the offset is 0
// and the nine anchors are used instead.
void CAD_PartsPlaceComClass::FinishBasePoints() {
  if (m_basePoints.size() >= 2) {
    m_baseIndex = 1;
    m_baseOffX = m_basePoints[0].X - m_basePoints[1].X;
    m_baseOffY = m_basePoints[0].Y - m_basePoints[1].Y;
  } else {
    m_baseOffX = m_baseOffY = 0;
  }
}

// Returns 1 once a part is in the copy buffer and 0 when nothing was hit. In the second case
// m_step stays 0, so the next click picks again.
int CAD_PartsPlaceComClass::Pick(double x, double y) {
  m_groupFlag = 0;
  LONG group = -1;
  if (!m_preview) {
    CLI_ResetSelect();
    CLI_SelectGroupPoint(x, y, 1);
    CLI_StartSelectGroup();
    group = CLI_GetSelectGroup();
    // A group without a system object is not a group part; the pick then falls back to the single
    // object under the point.
    if (group >= 0 && CLI_GetGroupSystemObject(group) < 0) group = -1;
    if (group < 0) {
      CLI_ResetSelect();
      CLI_SelectObjectPoint(x, y, 1);
    } else {
      m_groupFlag = 1;
    }
  } else {
    // The object id belongs to the source project, so that project has to be current before the id
    // is used.
    CLI_SetCurProject(m_sourceWindow);
    // In preview mode x carries an object id instead of a coordinate, and y is not used.
    const LONG object = static_cast<LONG>(x);
    if (TypeIs(object, kGroupPartType) && (group = CLI_GetObjectGroup()) != -1) {
      CLI_SelectGroup(group);
      m_groupFlag = 1;
    } else {
      CLI_SelectObject(object);
    }
  }
  // The lists must be empty here because the centre, added first below, has to become entry 0.
  ClearLists();
  if (m_groupFlag) {
    // The copy comes before ReadGroupBox, which measures the contents of the buffer and not the
    // selection.
    CLI_Copy2();
    CLI_ResetSelPointCursor();
    CLI_OutputMessage(1781);
    m_step = 1, m_picked = 1;
    ReadGroupBox();
    AddBasePoint(g_groupBox.CX, g_groupBox.CY, false);
    // Elements of kind 9 are the base points. They are added without merging, so coinciding points
    // in a group stay separate entries.
    auto points = [&](LONG prim) {
      for (const EDT_Element& el : EDT_ReadPrimElements(prim))
        if (el.Kind == 9) AddBasePoint(el.V[0], el.V[1], false);
    };
    std::vector<LONG> objects, prims;
    CurFile->StartGroupObject(group);
    for (LONG o; (o = CurFile->GetGroupObject()) >= 0;) objects.push_back(o);
    for (LONG o : objects) {
      std::vector<LONG> own;
      CLI_StartObjectPrim(o);
      for (LONG p; (p = CLI_GetObjectPrim()) >= 0;) own.push_back(p);
      for (LONG p : own) points(p);
    }
    CurFile->StartGroupPrim(group);
    for (LONG p; (p = CurFile->GetGroupPrim()) >= 0;) prims.push_back(p);
    for (LONG p : prims) points(p);
    FinishBasePoints();
    m_mode = 0;
    CLI_ResetSelect();
    return 1;
  }
  CLI_StartSelectObject();
  const LONG object = CLI_GetSelectObject();
  if (object < 0) return 0;  // nothing there: still picking
  m_mode = 0;
  if (AnalysePart() == 0) {
    // A part with an opening frame fits into walls.
    m_mode = 1;
    m_angle = 0;
  }
  CLI_IndicateDrawParamItem();
  if (TypeIs(object, kPartType)) {
    // The name, maker and comment of a part placed before go with it.
    char name[64] = {};
    // Attribute numbers start at 1, and the loop ends at the first number that has no name.
    for (short n = 1; CLI_GetSystemAttTypeName(CLI_GetCurObjectType(), n, name) == 0; ++n) {
      // Only the part of the name after the first colon is compared, and only its leading bytes,
      // so a longer name with the same beginning matches too.
      const char* colon = std::strchr(name, ':');
      const char* bare = colon ? colon + 1 : name;
      char value[257] = {};
      int copy = 0, mask = 0, seq = 0;
      if (std::strncmp(bare, "部品名", 6) == 0 && CLI_GetSystemAttribute(n, value, &copy, &mask, &seq) == 0)
        sjis::CopyBounded(m_partName, sizeof m_partName, value);
      else if (std::strncmp(bare, "メーカ名", 8) == 0 && CLI_GetSystemAttribute(n, value, &copy, &mask, &seq) == 0)
        sjis::CopyBounded(m_maker, sizeof m_maker, value);
      else if (std::strncmp(bare, "コメント", 8) == 0 && CLI_GetSystemAttribute(n, value, &copy, &mask, &seq) == 0)
        sjis::CopyBounded(m_comment, sizeof m_comment, value);
    }
  }
  // Only free placement builds its base points here. The centre goes in first, and merging starts
  // behind it.
  if (m_mode == 0) {
    double cx = 0, cy = 0, x1, y1, x2, y2;
    CLI_GetObjectCenterRect(object, &cx, &cy, &x1, &y1, &x2, &y2);
    AddBasePoint(cx, cy, false);
    std::vector<LONG> prims;
    CLI_StartObjectPrim(object);
    for (LONG p; (p = CLI_GetObjectPrim()) >= 0;) prims.push_back(p);
    for (LONG p : prims)
      for (const EDT_Element& el : EDT_ReadPrimElements(p))
        if (el.Kind == 9) AddBasePoint(el.V[0], el.V[1], true);
    FinishBasePoints();
  }
  // The selection has to last until this copy; from here on the placement works from the buffer,
  // and the selection can be dropped.
  CLI_Copy2();
  CLI_ResetSelPointCursor();
  if (m_mode == 1)
    CLI_OutputMessage(std::fabs(m_offset) > 0.001 ? 1784 : 1783);
  else
    CLI_OutputMessage(m_basePoints.size() < 2 ? 1781 : 1782);
  m_step = 1, m_picked = 1;
  CLI_ResetSelectObject();
  return 1;
}

void CAD_PartsPlaceComClass::PartBox(double* cx, double* cy, double* x1, double* y1, double* x2, double* y2) const {
  // A group uses the stored box because that one leaves out the system object.
  if (m_groupFlag) {
    *cx = g_groupBox.CX, *cy = g_groupBox.CY;
    *x1 = g_groupBox.X1, *y1 = g_groupBox.Y1, *x2 = g_groupBox.X2, *y2 = g_groupBox.Y2;
    return;
  }
  *cx = *cy = *x1 = *y1 = *x2 = *y2 = 0;
  // The results are zeroed beforehand, so if this call writes nothing the caller gets an empty box
  // and not random values.
  CLI_GetCopyCenterRect(cx, cy, x1, y1, x2, y2);
}

// The shift takes the box centre to the point and then adds the anchor and base offsets. With x =
// 100, a centre at 30 and a base point at 35, m_baseOffX is -5 and Dx is 65, so without turning or
// scaling the base point lands on 35 + 65 = 100. Bx and By get the anchor but not the base offset.
EDT_Transform CAD_PartsPlaceComClass::PlacementAt(double x, double y) const {
  double cx, cy, x1, y1, x2, y2;
  PartBox(&cx, &cy, &x1, &y1, &x2, &y2);
  EDT_Transform t;
  t.Dx = x - cx + m_anchorX + m_baseOffX;
  t.Dy = y - cy + m_anchorY + m_baseOffY;
  t.Bx = x + m_anchorX, t.By = y + m_anchorY;
  // From degrees to radians, as m_angle holds degrees in mode 0: 90 becomes about 1.5708.
  t.Angle = m_angle / 360.0 * 6.283185307;
  t.Sx = m_scaleX, t.Sy = m_scaleY;
  // The mirror settings are read at each call, so a change shows at the next redraw without
  // picking again.
  t.MirrorX = CLI_XMirror() ? 1 : 0;
  t.MirrorY = CLI_YMirror() ? 1 : 0;
  return t;
}

int CAD_PartsPlaceComClass::LButtonUpMove(double x, double y) {
  // Stored before any early return, because Redraw repeats the move with these coordinates.
  m_cursorX = x, m_cursorY = y;
  if (m_step == 0 || !m_picked) return 1;
  if (m_mode == 1) return FitIntoWall(x, y, 0), 1;
  if (m_mode != 0) return 1;
  const EDT_Transform t = PlacementAt(x, y);
  const EDT_BufferContents b = EDT_ReadBuffer();
  if (m_groupFlag) {
    for (const EDT_BufferContents::Group& g : b.Groups) {
      const LONG system = CLI_GetCopyGroupSystemObject(g.Id);
      for (LONG o : g.Objects) {
        if (o == system) continue;
        std::vector<LONG> prims;
        CLI_StartCopyObjectPrim(o);
        for (LONG p; (p = CLI_GetCopyObjectPrim()) >= 0;) prims.push_back(p);
        for (LONG p : prims) EDT_RubberCopyPrim(p, t);
      }
      for (LONG p : g.Prims) EDT_RubberCopyPrim(p, t);
      // Only the first group is drawn, as only the first was measured by ReadGroupBox and is
      // pasted by Place.
      break;
    }
  } else {
    for (const std::vector<LONG>& prims : b.ObjectPrims)
      for (LONG p : prims) EDT_RubberCopyPrim(p, t);
  }
  // Without base points of its own the part shows its nine anchors: the corners, the edge middles
  // and the centre of the box, carried through the same kind of transform as the part.
  if (m_basePoints.size() < 2) {
    double cx, cy, x1, y1, x2, y2;
    PartBox(&cx, &cy, &x1, &y1, &x2, &y2);
    // While the button is down the marks stay where it went down.
    const EDT_Transform marks = m_pressed ? PlacementAt(m_clickX, m_clickY) : t;
    const double xm = (x1 + x2) / 2.0, ym = (y1 + y2) / 2.0;
    const double xs[3] = {x2, xm, x1}, ys[3] = {y2, ym, y1};
    for (double mx : xs)
      for (double my : ys) {
        double in[7] = {mx, my, 0, 0, 0, 0, 0}, out[7];
        EDT_ConvertElement(9, in, marks, out);
        CLI_PrimRubber(9, out);
      }
  }
  return 1;
}

// Fixes the point the copy will go to and clears the anchor, so each press starts from the centre
// until LButtonDownMove chooses otherwise. Nothing is placed before the release.
int CAD_PartsPlaceComClass::LButtonDown(double x, double y) {
  if (m_mode == 1 && m_step != 0 && m_picked) return FitButtonDown(x, y);
  if (m_mode != 0 || m_step == 0 || !m_picked) return 0;
  if (m_basePoints.size() < 2) CLI_OutputMessage(1781);
  m_pressed = 1;
  m_clickX = x, m_clickY = y;
  m_anchorX = m_anchorY = 0;
  CLI_SetFixPoint(x, y);
  return 0;
}

// A drag of more than a quarter of the part's size to one side makes the
// click point the opposite edge (a corner when both), judged in the turned
// frame of the part.
int CAD_PartsPlaceComClass::LButtonDownMove(double x, double y) {
  if (m_mode == 1) return FitDrag(x, y);
  if (m_step == 0 || !m_picked || m_mode != 0) return 0;
  // A part with base points is put by those, so dragging changes no anchor and the band stays at
  // the press point.
  if (m_basePoints.size() >= 2) {
    LButtonUpMove(m_clickX, m_clickY);
    return 0;
  }
  double cx, cy, x1, y1, x2, y2;
  PartBox(&cx, &cy, &x1, &y1, &x2, &y2);
  const double a = m_angle / 360.0 * 6.283185307;
  double dx = x - m_clickX, dy = y - m_clickY;
  // The drag is turned back by the placement angle, so that it can be compared with the sides of
  // the unturned box.
  Rotate(-a, &dx, &dy);
  const double hw = (x2 - x1) / 2.0 * m_scaleX, hh = (y2 - y1) / 2.0 * m_scaleX;
  // With a width of 100 at scale 1, hw is 50 and the limit 25: a drag of 30 to the right gives ex
  // = 50, which moves the centre 50 to the right and leaves the left edge on the click point. A
  // drag of 20 gives 0 and keeps the centre.
  double ex = dx < -hw / 2.0 ? -hw : dx > hw / 2.0 ? hw : 0.0;
  double ey = dy < -hh / 2.0 ? -hh : dy > hh / 2.0 ? hh : 0.0;
  // Turned forward again, since PlacementAt adds the anchor in drawing coordinates.
  Rotate(a, &ex, &ey);
  m_anchorX = ex, m_anchorY = ey;
  LButtonUpMove(m_clickX, m_clickY);
  return 1;
}

bool CAD_PartsPlaceComClass::FillPasted(LONG bufferPrim, LONG prim, const EDT_Transform& t) {
  const std::vector<EDT_Element> elements = EDT_ReadCopyPrimElements(bufferPrim);
  // In part mode 0 each element drawn takes the current line style, font, colour and pattern; in
  // other modes those calls are left out.
  const bool ownStyles = CustmData.GetPartMode() != 0;
  bool drawn = false;
  for (const EDT_Element& el : elements) {
    if (el.Kind == 9) continue;  // base points stay in the parts file
    if (CLI_SetCurPrim(prim) != 0) break;
    double v[7];
    // The kind to draw is the one the conversion returns, which need not be the kind that was
    // stored.
    const char kind = EDT_ConvertElement(el.Kind, el.V, t, v);
    // A writable copy, holding at least a terminator, so that an element of kind 7 without text
    // still passes a valid empty string.
    std::vector<char> text = el.Text.empty() ? std::vector<char>{'\0'} : el.Text;
    CLI_DrawPrim(kind, v, kind == 7 ? text.data() : nullptr);
    drawn = true;
    if (!ownStyles) {
      CLI_SetLStyle(CLI_GetCurLStyle());
      CLI_SetFont(CLI_GetCurFont());
      CLI_SetColor(CLI_GetCurColor());
      CLI_SetPattern(CLI_GetCurPattern());
    }
  }
  // False means that nothing but base points was found, or that the prim could not be made
  // current. Place deletes such a prim when it belongs to a single object.
  return drawn;
}

// Puts one copy at the click point and keeps the part in the buffer with m_step unchanged, so the
// next click places another. A negative layer leaves the current layer alone; a layer that cannot
// be set ends the call before anything is changed.
int CAD_PartsPlaceComClass::Place() {
  const short layer = CLI_GetDrawLayer();
  if (layer >= 0 && CLI_SetCurLayer(layer) != 0) return 1;
  CLI_SetUndo();
  const EDT_Transform t = PlacementAt(m_clickX, m_clickY);
  const EDT_BufferContents b = EDT_ReadBuffer();
  CLI_InitPasteObject();
  if (m_groupFlag) {
    for (const EDT_BufferContents::Group& g : b.Groups) {
      const LONG group = CLI_PasteGroup(g.Id);
      for (LONG o : g.Objects) {
        std::vector<LONG> prims;
        CLI_StartCopyObjectPrim(o);
        for (LONG p; (p = CLI_GetCopyObjectPrim()) >= 0;) prims.push_back(p);
        const LONG object = CLI_PasteObject(o);
        // An object that cannot be pasted is skipped, and the rest of the group is still placed.
        if (object < 0 || CLI_SetCurObject(object) != 0) continue;
        if (group > 0) CLI_SetGroupObject(group);
        for (LONG p : prims) {
          // Set again for each prim, so that the paste does not depend on what the calls for the
          // prim before left current.
          CLI_SetCurObject(object);
          const LONG np = CLI_PastePrim(p);
          if (np >= 0) FillPasted(p, np, t);
        }
      }
      // The loose prims of the group are pasted with object 0 current, not with the last pasted
      // object.
      CLI_SetCurObject(0);
      for (LONG p : g.Prims) {
        CLI_SetCurObject(0);
        const LONG np = CLI_PastePrim(p);
        if (np < 0 || CLI_SetCurPrim(np) != 0) continue;
        if (group > 0) CLI_SetGroupPrim(group);
        FillPasted(p, np, t);
      }
      break;
    }
  } else if (!b.Objects.empty()) {
    const LONG source = b.Objects.front();
    const LONG object = CLI_PasteObject(source);
    if (object >= 0 && CLI_SetCurObject(object) == 0) {
      std::vector<LONG> placed;
      for (LONG p : b.ObjectPrims.front()) {
        CLI_SetCurObject(object);
        const LONG np = CLI_PastePrim(p);
        if (np < 0) continue;
        // A prim of nothing but base points is not carried into the drawing.
        if (FillPasted(p, np, t))
          placed.push_back(np);
        else
          CLI_DeletePrim(np);
      }
      // The type change may give the object another id, so the prims placed so far are moved to
      // the id returned. This has to run before the anchor is cleared below, as the anchor name is
      // written into the attributes.
      const LONG part = MakePartObject(object, m_scaleX);
      if (part >= 0 && CLI_SetCurObject(part) == 0)
        for (LONG p : placed)
          if (CLI_SetCurPrim(p) == 0) CLI_ChangePrimObject(p);
    }
  }
  CLI_TermPasteObject();
  CLI_OutputMessage(m_basePoints.size() < 2 ? 1781 : 1782);
  // The anchor holds for one placement; the next press chooses its own.
  m_anchorX = m_anchorY = 0;
  CLI_SetUndo();
  m_pressed = 0;
  CLI_UpdateSystemMenu();
  return 1;
}

int CAD_PartsPlaceComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    if (!Pick(x, y)) return 1;
    // A part picked from the parts file shown in the view goes into the
    // project the view showed before.
    if (m_returnDocument) {
      // The pointer is cleared and m_resume set before the call, because the return to the project
      // may start this command again while the call is still running, and Init must then find the
      // flag. If the return fails, the flag is taken back so that a later Init resets fully.
      void* back = m_returnDocument;
      m_returnDocument = nullptr;
      m_resume = true;
      if (CMD_ReturnToDocument(back, this) != 1) m_resume = false;
    }
    return 1;
  }
  if (m_mode == 1 && m_picked) return FitButtonUp(x, y);
  if (m_mode != 0 || !m_picked) return 1;
  // After a press the copy goes to where the button went down, even if the mouse has moved since;
  // without one it goes to the point of the release.
  if (!m_pressed) m_clickX = x, m_clickY = y;
  return Place();
}

// Calls Place directly, because LButtonUp without a press would move the click point to the
// cursor. While picking, or in mode 1, the key acts like a click.
int CAD_PartsPlaceComClass::Return(double x, double y) {
  if (m_step != 0 && m_picked && m_mode == 0) {
    // Another copy at the last click point.
    m_pressed = 1;
    return Place();
  }
  return LButtonUp(x, y);
}

// Drops the part and goes back to picking; the command itself stays active.
int CAD_PartsPlaceComClass::RButtonDown(double, double) {
  Init();
  return 0;
}

int CAD_PartsPlaceComClass::BackSpace(double, double) {
  if (m_step == 0) return 0;
  if (m_mode == 1 && m_step == 2) {
    // Back to the first point of the offset placement.
    m_step = 1, m_pressed = 0;
    CLI_OutputMessage(1784);
    return 0;
  }
  Init();
  return 0;
}

int CAD_PartsPlaceComClass::Tab(double x, double y) {
  // The stretched elements depend on the parameters, so they are worked out again before the band
  // is redrawn.
  if (m_mode == 1) {
    StretchFitPart(m_width);
    CLI_OutputMessage(std::fabs(m_offset) > 0.001 ? 1784 : 1783);
  }
  return LButtonUpMove(x, y);
}

int CAD_PartsPlaceComClass::ShortCut(int item) {
  if (m_step == 0) return 0;
  // The same number that Init gives to CLI_SetAccelerator; other items are left alone.
  if (item != 1365) return 1;
  if (m_basePoints.empty()) return 0;
  ++m_baseIndex;
  // Entry 0, the centre, is passed over: with three entries the index runs 1, 2, 1, 2.
  if (m_baseIndex >= static_cast<int>(m_basePoints.size())) m_baseIndex = 1;
  if (m_mode == 0 && m_basePoints.size() >= 2) {
    m_baseOffX = m_basePoints[0].X - m_basePoints[m_baseIndex].X;
    m_baseOffY = m_basePoints[0].Y - m_basePoints[m_baseIndex].Y;
  }
  if (m_mode == 1) {
    m_side = (m_basePoints[m_baseIndex].Flag & 4) ? 1 : 2;
    StretchFitPart(m_width);
  }
  Redraw();
  return 1;
}

// The order of the labels has to match the order of the values in GetParam and SetParam, and the
// return value is their count.
int CAD_PartsPlaceComClass::ParamList(char** labels) {
  if (m_mode == 1) {
    labels[0] = kWidthLabel, labels[1] = kOffsetLabel, labels[2] = kThickLabel;
    return 3;
  }
  if (m_mode != 0) return 0;
  labels[0] = kAngleLabel, labels[1] = kScaleLabel;
  return 2;
}

int CAD_PartsPlaceComClass::GetParam(double* values) {
  if (m_mode == 1) {
    values[0] = m_width, values[1] = m_offset, values[2] = m_thick;
    return 3;
  }
  if (m_mode != 0) return 0;
  values[0] = m_angle, values[1] = m_scaleX;
  return 2;
}

// A value that is not usable leaves the old one in place. Width, thickness and scale must be above
// 0, while the offset may be zero or negative.
void CAD_PartsPlaceComClass::SetParam(double* values) {
  if (m_mode == 1) {
    if (std::isfinite(values[0]) && values[0] > 0) m_width = values[0];
    if (std::isfinite(values[1])) m_offset = values[1];
    if (std::isfinite(values[2]) && values[2] > 0) m_thick = values[2];
    m_angle = 0;
    // A fitted part gets its size by stretching to the width and thickness, so no scale is applied
    // on top.
    m_scaleX = m_scaleY = 1.0;
    return;
  }
  if (m_mode != 0) return;
  // A non-finite angle would place nothing visible; it is passed over like a scale of 0.
  if (std::isfinite(values[0])) m_angle = values[0];
  if (std::isfinite(values[1]) && values[1] > 0) m_scaleX = values[1];
  // There is one scale for both directions, so the part keeps its proportions.
  m_scaleY = m_scaleX;
}

// Changes the object to the part type and writes its attributes. Returns the id after the change,
// or a negative value when the type is not known or the change fails. An id that cannot be made
// current is returned without attributes.
LONG CAD_PartsPlaceComClass::MakePartObject(LONG objectId, double scale) {
  const char* anchor = PARTS_AnchorName(PARTS_AnchorIndex(m_anchorX, m_anchorY));
  int userCount = 0;
  CLI_ObjectTypeAttrTag* user = nullptr;
  std::vector<CLI_ObjectTypeAttrTag> kept;
  // Copied out before the type change, because the array belongs to the library and need not
  // outlast the calls that follow. The copy is put back on the changed object at the end.
  if (CLI_GetObjectUserAttr(objectId, &userCount, &user) == 0 && user && userCount > 0)
    kept.assign(user, user + userCount);
  CLI_SetCurProject(0);
  char typeName[] = "TKMD:部品";
  const short type = CLI_GetObjectTypeId(typeName);
  const LONG id = type > 0 ? CLI_ChangeObject(objectId, type) : -1;
  if (id < 0 || CLI_SetCurObject(id) != 0) return id;
  char texts[10][257] = {};
  std::snprintf(texts[0], sizeof texts[0], "%s", "PARTS:");
  std::snprintf(texts[1], sizeof texts[1], "%s", m_partName);
  std::snprintf(texts[2], sizeof texts[2], "%s", m_maker);
  std::snprintf(texts[3], sizeof texts[3], "%s", m_comment);
  std::snprintf(texts[4], sizeof texts[4], "%s", CMD_LoadedPartsFile());
  std::snprintf(texts[5], sizeof texts[5], "%s", anchor);
  // In mode 1 m_angle holds radians, in mode 0 degrees; the attribute is written in degrees either
  // way, so 1.5708 from a fitting is stored as about 90.
  const double degrees = m_mode == 1 ? m_angle * 360.0 / 6.283185307 : m_angle;
  std::snprintf(texts[6], sizeof texts[6], "%s°", strd(degrees, 0));
  std::snprintf(texts[7], sizeof texts[7], "%s倍", strd(scale, 0));
  std::snprintf(texts[8], sizeof texts[8], "%s", API_IsMirror(0) ? "あり" : "なし");
  std::snprintf(texts[9], sizeof texts[9], "%s", API_IsMirror(1) ? "あり" : "なし");
  static const char* const kNames[10] = {"オブジェクト名", "部品名",   "メーカ名", "コメント", "ライブラリパス名",
                                         "基準点",         "配置角度", "倍率",     "左右反転", "上下反転"};
  for (int i = 0; i < 10; ++i) {
    // A part fitted into an arc wall has no one base point, angle or scale.
    if (m_mode == 1 && m_arcWall && i >= 5 && i <= 7) continue;
    char name[64];
    std::snprintf(name, sizeof name, "TKMD:%s", kNames[i]);
    // The numbers are looked up by name under the part type, and an attribute the type does not
    // have is left out without stopping the others.
    const short number = CLI_GetSystemAttTypeId(type, name);
    if (number <= 0) continue;
    if (i == 0)
      CLI_SetSystemAttribute(number, texts[i], 1, 1, 1);
    else
      CLI_SetSystemAttribute(number, texts[i], 1, 0, 0);
  }
  if (!kept.empty()) CLI_SetObjectUserAttr(id, static_cast<int>(kept.size()), kept.data());
  return id;
}
