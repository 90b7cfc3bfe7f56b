// Openings, doors and windows in plan walls: one command object serves the
// seven kinds (509 opening, 511 hinged door, 512 swing door, 513 sliding,
// 514 folding, 516 FIX window, 517 revolving door). The cursor finds the
// straight or arc wall under it, the symbol follows it in the wall, a drag
// chooses the face and the hand, and the click inserts one element object:
// a cut-out that hides the wall lines, the jambs and the kind's symbol, and
// its attribute texts. The same object redraws a stored fitting (id 773)
// and re-creates one for the copy and move that keep attributes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/commands/cmdsteps.h"
#include "core/elements/keepattr.h"
#include "platform/base/wintypes.h"

// A preset or the current values of a plan fitting (the 38-byte record).
#pragma pack(push, 2)
struct CAD_FitPlanePresetRec {
  double Width1 = 0;      // the opening; the first leaf of the hinged and swing door
  double Width2 = 0;      // the second leaf (hinged and swing door)
  double Frame = 0;       // jamb depth along the wall
  double Protrusion = 0;  // how far the jambs stand out of each face
  int16_t Subtype = 0;    // display type, sash count or leaf count
  int16_t Shutter = 0;    // 1 with a shutter line
  int16_t Repeat = 1;     // sliding: units side by side (1 to 1000)
};
#pragma pack(pop)
static_assert(sizeof(CAD_FitPlanePresetRec) == 38, "plan fitting record");

// The host wall a fitting is placed in.
struct ELM_FitHost {
  int kind = 0;  // 0 none, 1 straight, 2 arc
  double thickness = 150;
  double p1[2] = {0, 0}, p2[2] = {0, 0};  // the centre line, from its first end
  double angle = 0;                       // its direction (radians)
  double centre[2] = {0, 0}, radius = 0, start = 0, end = 0, sweep = 0;  // arc walls
};

// One piece of a symbol in drawing coordinates.
struct ELM_FitPiece {
  enum Kind { Quad, Line, Arc, Circle, Band } kind = Line;
  int style = -1;  // line style; -1 the current one
  double p[10] = {};  // quad: 4 points; line: 2 points; arc: centre, r, start, sweep; circle: centre, r;
                      // band: two lines (4 points) and the centre, radii in r1 and r2
  double r1 = 0, r2 = 0;
  bool jamb = false, shutter = false, cutout = false, pattern = false;
};

// What the symbol is built from.
struct ELM_FitInput {
  int kind = 509;  // the kind's command id
  ELM_FitHost host;
  int quadrant = 0;
  int mode = 1;  // placement: 1 centre, 2 left, 3 right
  double base[2] = {0, 0};
  double press[2] = {0, 0};
  CAD_FitPlanePresetRec rec;
  bool redraw = false;  // run under id 773
};

// The total width of the values of a kind.
double ELM_FitTotalWidth(int kind, const CAD_FitPlanePresetRec& rec);
// The symbol's pieces in insertion order (cut-out, jambs, the kind's
// pieces, the shutter line); none when the wall has no thickness, the
// shutter is neither 0 nor 1 or a sliding repeat is not above 0. The input's
// mode is the one the symbol was built with (an arc redraw swaps it).
std::vector<ELM_FitPiece> ELM_FitPlaneSymbol(ELM_FitInput& in);
// The attribute texts of a kind after the object name, in table order.
std::vector<std::string> ELM_FitPlaneTexts(int kind, const CAD_FitPlanePresetRec& rec, const char* placement);

class CAD_FitPlaneComClass : public DRW_StepComClass {
 public:
  CAD_FitPlaneComClass();
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonDown(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int ShortCut(int item) override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override { return LButtonUp(x, y); }
  void SetParam(double* values) override;
  int GetParam(double* values) override;
  int EndCommand() override;

  // Presets 1 to 4 of the current kind; 0 for another number.
  int GetPreset(int n, CAD_FitPlanePresetRec* out);
  int SetPreset(int n, CAD_FitPlanePresetRec preset);
  std::string PresetLabel(int n);
  // Mode 0 the preview, 1 the element inserted; the inserted object or -1.
  LONG DrawFitting(int mode, double x, double y, CAD_FitPlanePresetRec rec);
  LONG PlaceFitting();
  void RefreshPreview() { LButtonUpMove(m_lastX, m_lastY); }
  std::string GetPlacementText() const;

  // The redraw of a stored fitting.
  void SetRedrawPlacement(double x, double y, int mode, int kind, short shutter, short subtype);
  void EnterRedrawMode(int kind);
  void SetQuadrant(int q) { m_quadrant = q; }
  void DrawPreviewAtBase() { DrawFitting(0, m_base[0], m_base[1], Working()); }

  // The copy and move that keep attributes.
  void SetShapeMode(int mode) { m_keep.mode = mode; }
  void SetShapeObject(LONG object) { m_keep.source = object; }
  void SetShapeValues(int kind, double* values, short shutter, short subtype);
  void SetShapeAttributes(int n, const CLI_ObjectTypeAttrTag* sys, int m, const CLI_ObjectTypeAttrTag* user) {
    m_keep.SetAttributes(n, sys, m, user);
  }
  const ELM_KeepRun& Keep() const { return m_keep; }

  // The kind's current values, offset and placement mode as the settings
  // keep them.
  CAD_FitPlanePresetRec Current(int kind);
  // Forgets the subtype and shutter taken from the presets (the settings
  // were reloaded).
  void ForgetCurrent();

  // State the tests and the redraw read.
  int m_quadrant = 0;
  int m_mode = 1;
  double m_base[2] = {0, 0};
  ELM_FitHost m_host;
  int m_hostId = -1, m_prevHostId = -1;
  int m_realKind = 0;
  bool m_redrawFlag = false;
  double m_w1 = 0, m_w2 = 0, m_frame = 0, m_protrusion = 0, m_offset = 0, m_repeat = 1, m_total = 0;

 private:
  int Kind() const;  // the command id of the kind (509 ...), 0 for none
  int KindIndex() const;
  CAD_FitPlanePresetRec Working() const;
  void LoadKind();
  void StoreCurrent();
  void LoadPreset();
  void Fields();
  void Prompt(bool tab);
  void FindHost(double x, double y);
  bool TooShort() const;

  int m_preset = 1;
  int16_t m_subtype = 0, m_shutter = 0;
  int16_t m_curSubtype[7] = {}, m_curShutter[7] = {};
  bool m_haveCurrent[7] = {};
  bool m_buttonHeld = false;
  bool m_initDone = false;
  double m_lastX = 0, m_lastY = 0, m_pressX = 0, m_pressY = 0;
  double m_refX = 0, m_refY = 0, m_foot[2] = {0, 0}, m_perpA[2] = {0, 0}, m_perpB[2] = {0, 0};
  double m_rangeA[2] = {0, 0}, m_rangeB[2] = {0, 0};
  double m_corners[4][2] = {};
  int m_arcFlag = 0;
  ELM_KeepRun m_keep;
};

extern CAD_FitPlaneComClass FitPlaneCom;

// ---- The redraw interface -----------------------------------------------------------

void CLI_DrawFitPlaneObject(LONG object, char* type, double* values, double* previous, double* base, int mode,
                            int insert, short shutter, short subtype);
void CLI_DrawFitArcObject(LONG object, char* type, double* values, double* previous, double* base, int mode,
                          int insert, short shutter);
void CLI_DrawFitSectObject(LONG object, char* type, double* values, double* previous, double* base, int mode,
                           int insert, short subtype);
LONG CLI_ScanArcWall(double x, double y, double* centre, double* thickness, double* radius, double* start,
                     double* end, double* sweep);
int ELM_FitPlaneQuadrant(LONG object, char* type, double* previous, short subtype);
int ELM_ArcFixQuadrant(LONG object);
int ELM_SectFitQuadrant(LONG object);
int ELM_SectFitSide(LONG object);
