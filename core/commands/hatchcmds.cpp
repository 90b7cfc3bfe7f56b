/*
 * Draws new closed figures with a hatching or fill, and gives one to a picked prim or takes it
 * away. New figures begin with BeginHatchFigure, get their outline and end in
 * DRW_FinishHatchOrFill, which decides by the command's id between hatching and fill. Picked prims
 * go through DRW_CopyClosedOutline instead, and the pattern or fill is then set on the copy. The
 * drawing calls act on the current prim, so the copy has to be made current before its attributes
 * change.
 */
#include "core/commands/hatchcmds.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/commands/hooks.h"
#include "core/commands/lines.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/display/hatching.h"

CAD_HatchRectComClass HatchRectCom;
CAD_HatchCircleComClass HatchCircleCom;
CAD_HatchPolygonComClass HatchPolygonCom;
CAD_HatchFigureComClass HatchFigureCom;
CAD_HatchRemoveComClass HatchRemoveCom;

namespace {

constexpr int kGradationEntry = -2;
// A circle smaller than this cannot be recorded (the prim would stay empty).
constexpr double kSmallestRadius = 0.001;

// Starts a new hatched or filled figure: the drawing protocol's prim with
// the current colour and line style and no pattern yet.
bool BeginHatchFigure() {
  if (!DRW_BeginFigure()) return false;
  CLI_SetPattern(0);
  return true;
}

// The gradation values start at 0 because CMD_GradationInfo writes nothing while its hook is
// unset. With a gradation the prim's own colour becomes the outline colour; otherwise only the
// back colour is set.
void Fill() {
  if (API_ColorBoxSelection() == kGradationEntry) {
    char kind = 0, pattern = 0, outline = 0;
    short colour1 = 0, colour2 = 0, outlineColour = 0;
    double angle = 0;
    CMD_GradationInfo(&kind, &pattern, &outline, &colour1, &colour2, &outlineColour, &angle);
    CLI_SetGradation(kind, pattern, outline, colour1, colour2, angle);
    CLI_SetColor(outlineColour);
  } else {
    CLI_SetBack(CLI_GetCurColor());
  }
}

}  // namespace

void DRW_FinishHatchOrFill(unsigned id) {
  if (DRW_IsFillId(id)) {
    Fill();
    return;
  }
  // A negative current pattern is stored as 0, and lines are drawn only above 0, so -1 and 0 both
  // leave a bare outline.
  const short pattern = CLI_GetCurPattern();
  CLI_SetPattern(pattern < 0 ? 0 : pattern);
  if (pattern > 0) CLI_DrawHatching(0.0);
}

// Reads the outline into memory, has the prim moved, then draws the elements into the copy. What
// followed the outline, such as hatching lines, is not carried over, only reported through more,
// so the caller has to draw it again if it should stay.
LONG DRW_CopyClosedOutline(LONG prim, int* more) {
  int count = 0, rest = 0;
  if (more) *more = 0;
  if (CLI_CheckPrimClosed(prim, &count, &rest) != 1) return -1;
  if (more) *more = rest;
  CLI_SetCurObject(CLI_GetPrimObject());
  // The outline is read before the prim is replaced: the copy starts empty.
  struct Element {
    char kind;
    double v[10];
    std::string text;
    bool hasText;
  };
  std::vector<Element> outline;
  if (CLI_StartPrimData(prim) == 0) {
    Element e{};
    // Ends after count elements or at kind 0. count can grow on the way: with count 1 and a
    // dimension just read it becomes 2, and the next round takes the dimension's text.
    while (int(outline.size()) < count && (e.kind = CLI_GetPrimData(e.v)) != 0) {
      char* t = e.kind == PRIMDATA_TEXT ? CLI_GetPrimSunpoText() : nullptr;
      e.hasText = t != nullptr;
      e.text = t ? t : "";
      outline.push_back(e);
      // A dimension's text element belongs to it.
      if (e.kind == PRIMDATA_SUNPO && int(outline.size()) == count) ++count;
    }
  }
  const LONG copy = CLI_MovePrim(prim);
  if (copy < 0) return copy;
  for (Element& e : outline) {
    CLI_SetCurPrim(copy);
    CLI_DrawPrim(e.kind, e.v, e.hasText ? &e.text[0] : nullptr);
  }
  return copy;
}

// ---- New figures --------------------------------------------------------------

void CAD_HatchRectComClass::InsertFigure(const double* xs, const double* ys) {
  if (!BeginHatchFigure()) return;
  DRW_DrawClosedStroke(4, xs, ys);
  DRW_FinishHatchOrFill(Id());
}

// Needs at least one point, since the first is read before the loop. n points make n - 1 lines,
// and no line back to the start is added here.
void CAD_HatchPolygonComClass::InsertFigure(int n, const double* xs, const double* ys) {
  if (!BeginHatchFigure()) return;
  CLI_DrawMove(xs[0], ys[0]);
  for (int i = 1; i < n; ++i) CLI_DrawLine(xs[i], ys[i]);
  DRW_FinishHatchOrFill(Id());
}

CAD_HatchCircleComClass::CAD_HatchCircleComClass() {
  m_fields = {DRW_Above("半径", &m_radius, 1.0)};
  m_typedAt = {&m_cx, &m_cy};
}

// Steps and checks are rebuilt from the id at each Init, so Id must be set before: 402 prompts
// with 1800 and 1801, 412 with 1850 and 1851. The radius keeps its last value; only the centre is
// reset.
int CAD_HatchCircleComClass::Init() {
  // One object for the hatched and the filled circle: the messages are the id's.
  m_steps = {DRW_Prompt(Message(0)), DRW_Prompt(Message(1))};
  m_checks = {DRW_Refuse(&m_radius, kSmallestRadius, Message(2))};
  m_cx = m_cy = 0.0;
  return DRW_StepComClass::Init();
}

void CAD_HatchCircleComClass::MakeFigure() {
  if (BeginHatchFigure()) {
    CLI_DrawCircle(m_cx, m_cy, m_radius);
    DRW_FinishHatchOrFill(Id());
  }
}

int CAD_HatchCircleComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    m_cx = x, m_cy = y;
    Next();
    CLI_DotRubber(x, y, 1.0);
    CLI_CircleRubber(x, y, m_radius, 1.0);
    CLI_SetFixPoint(x, y);
    return 0;
  }
  const double r = std::hypot(x - m_cx, y - m_cy);
  // The negated test refuses a NaN radius as well as one of exactly 0.001. The step stays 1, so
  // the next click tries again with the same centre.
  if (!(r > kSmallestRadius)) {
    CLI_OutputMessage(Message(2));
    return 0;
  }
  m_radius = r;
  MakeFigure();
  return Finished();
}

int CAD_HatchCircleComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  m_radius = std::hypot(x - m_cx, y - m_cy);
  CLI_DotRubber(m_cx, m_cy, 1.0);
  CLI_CircleRubber(m_cx, m_cy, m_radius, 1.0);
  return 0;
}

void CAD_HatchCircleComClass::ShowFigure() { CLI_CircleRubber(m_cx, m_cy, m_radius, 1.0); }

// ---- A picked prim hatched or filled ---------------------------------------------

int CAD_HatchFigureComClass::LButtonUp(double x, double y) {
  const bool fill = DRW_IsFillId(Id());
  LONG prim = -1, element = -1;
  const LONG found = Scan(x, y, &prim, &element);
  if (found < 0) return 1;  // several candidates: the scan marked the first
  if (found == 0) {
    CLI_OutputMessage(fill ? 1871 : 1821);
    return 0;
  }
  int more = 0;
  const LONG copy = DRW_CopyClosedOutline(prim, &more);
  if (copy >= 0) {
    CLI_SetCurPrim(copy);
    if (fill) {
      Fill();
      if (more) CLI_DrawHatching(0.0);  // the hatching the copy left behind
    } else {
      // The copy takes the current colour, line style and pattern in place of the old prim's, all
      // set before the hatching is drawn.
      CLI_SetColor(CLI_GetCurColor());
      CLI_SetLStyle(CLI_GetCurLStyle());
      CLI_SetPattern(CLI_GetCurPattern());
      CLI_DrawHatching(0.0);
    }
  }
  Init();
  // Put out after Init, so that no prompt from Init can replace the refusal.
  if (copy < 0) CLI_OutputMessage(fill ? 1871 : 1821);
  return copy >= 0 ? 1 : 0;
}

// ---- Hatching or fill removed ------------------------------------------------------

int CAD_HatchRemoveComClass::LButtonUp(double x, double y) {
  const bool fill = DRW_IsFillId(Id());
  LONG prim = -1, element = -1;
  const LONG found = Scan(x, y, &prim, &element);
  if (found < 0) return 1;
  if (found == 0 || !CurFile) {
    CLI_OutputMessage(fill ? 1881 : 1831);
    return 0;
  }
  // Both records are read before the copy is made, because copying replaces the prim they belong
  // to. They decide whether there is anything to remove; if not, the prim is left as it is.
  CAD_PrimRec p{};
  CAD_PrimExtRec ext{};
  CurFile->GetPrim(prim, &p);
  CurFile->GetPrimExt(prim, &ext);
  bool removed = false;
  int more = 0;
  if (!fill && p.Pattern != 0) {
    const LONG copy = DRW_CopyClosedOutline(prim, &more);
    if (copy >= 0) {
      CLI_SetCurPrim(copy);
      // The copy holds the outline alone, without hatching lines, so only the pattern is left to
      // clear.
      CLI_SetPattern(0);
      removed = true;
    }
  } else if (fill && (p.Back != 0 || ext.GradKind != 0)) {
    const LONG copy = DRW_CopyClosedOutline(prim, &more);
    if (copy >= 0) {
      CLI_SetCurPrim(copy);
      if (ext.GradKind != 0) CLI_SetGradation(0, 0, 0, 0, 0, 0.0);
      if (p.Back != 0) CLI_SetBack(0);
      // The fill goes, the prim's own hatching stays: the copy dropped its
      // lines, so they are made again from its pattern.
      if (more && p.Pattern > 0) CLI_DrawHatching(0.0);
      removed = true;
    }
  }
  Init();
  if (!removed) CLI_OutputMessage(fill ? 1881 : 1831);
  return removed ? 1 : 0;
}
