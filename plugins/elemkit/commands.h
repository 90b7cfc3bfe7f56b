// The element input commands of the plug-in (girders, square columns,
// ceilings, sites, single-swing openings and fixed windows), one global
// command object each, started from the pop-up "ｴﾚﾒﾝﾄｷｯﾄ(&K)" through the
// core's plug-in command table; the grid-axis and presentation operations;
// and the geometry each command computes, kept apart so that it can be
// checked without a view.
#pragma once

#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawcom.h"
#include "platform/base/wintypes.h"

namespace elk {

struct P2 {
  double x = 0, y = 0;
};

// ---- Girders and columns -------------------------------------------------
// The signed distance of the girder's centre line from its reference line
// for a cursor while dragging: 0 within one width of the line, else
// width / 2 - offset towards the cursor's side (positive to the right).
double GirderShift(P2 start, P2 end, P2 cursor, double width, double offset);
// The closed outline A, B, C, D, A; false when start and end coincide.
bool GirderOutline(P2 start, P2 end, double shift, double width, P2 out[5]);
// The column's shift along its own axes for a cursor while dragging.
void ColumnShift(P2 ref, P2 cursor, double angleDeg, double sizeX, double sizeY, double offX, double offY, double* sx,
                 double* sy);
// The closed outline turned about the reference point; false for a size
// below 1e-10.
bool ColumnOutline(P2 ref, double sx, double sy, double angleDeg, double sizeX, double sizeY, P2 out[5]);

// ---- The preset menu -------------------------------------------------------
// One field of a preset item: a "%.0f" format with its name before the
// value, or a fixed text in a column of its own width.
struct MenuField {
  const char* format = nullptr;  // "巾:%.0f "
  bool magnitude = false;        // widest by magnitude, sign kept
  int fixedWidth = 0;            // a text field: the column's width
};
// The four items' texts, their fields in aligned columns; values[n][k] is
// field k of preset n, texts[n][k] the text of a fixed field.
std::vector<std::string> PresetMenuTexts(const char* const labels[4], const std::vector<MenuField>& fields,
                                         const std::vector<std::vector<double>>& values,
                                         const std::vector<std::vector<std::string>>& texts, size_t bufferSize);

// ---- Openings ---------------------------------------------------------------
struct WallFrame {
  P2 c1, c2;  // the centre line, towards greater x (or y)
  double thickness = 150;
  double angle = 0;  // radians
};
// The segment the insertion point may lie on for the placement mode (1
// centre, 2 start, 3 end); false when the wall is too short.
bool OpeningSegment(const WallFrame& w, int mode, double total, double frame, P2* a, P2* b);
// The point of A to B nearest the cursor.
P2 NearestOnSegment(P2 a, P2 b, P2 cursor);
// The quadrant of a drag from the press point to the cursor, relative to
// the wall angle.
int DragQuadrant(P2 press, P2 cursor, double wallAngle);

struct OpeningRecord {
  double width1 = 0, width2 = 0, frame = 0, projection = 0, height = 0, sill = 0;
  short display = 0, shutter = 0, sixth = 0;
};
// One drawn piece of an opening's symbol, in drawing coordinates.
struct SymbolPart {
  enum Kind { kRect, kLine, kArc, kShutter, kCutout } kind = kLine;
  enum Role { kFrame, kLeafArc, kLeafLine, kPane, kSingleLine, kHalfLine, kShutterLine, kCut } role = kFrame;
  P2 p[4];                                             // corners (kRect, kCutout) or ends (lines)
  double cx = 0, cy = 0, r = 0, start = 0, sweep = 0;  // arcs (radians)
};
// The symbol and cut-out at the insertion point: empty when it cannot be
// drawn (wall thickness below 1e-10, a shutter other than 0 or 1).
std::vector<SymbolPart> OpeningSymbol(bool fixedWindow, const OpeningRecord& r, bool hasWall, const WallFrame& w,
                                      int mode, int quadrant, P2 insertion);

// ---- Grid axes ---------------------------------------------------------------
// The positions of at most `count` axes from `first`, each next one the
// span after it: no more than 50 axes, and no axis beyond the last span
// given (axis n + 1 needs the n-th span).
std::vector<double> AxisPositions(double first, int count, const std::vector<double>& spans);

}  // namespace elk

// ---- The command objects ---------------------------------------------------
// What every element command keeps: four presets, the current one's number
// and the working copy of its values.
template <class Preset>
class ELK_PresetComClass : public CAD_DrawComClass {
 public:
  // Copies preset n (1 to 4); 0 for another number.
  int GetPreset(int n, Preset* out) const {
    if (n < 1 || n > 4) return 0;
    *out = m_presets[n - 1];
    return 1;
  }
  // Stores a whole preset; 0 for a number outside 1 to 4.
  int SetPreset(int n, const Preset& in) {
    if (n < 1 || n > 4) return 0;
    m_presets[n - 1] = in;
    return 1;
  }
  // 5000 restarts the placement, 5001 to 5004 choose a preset, any other
  // item reloads the current one; the box shows the values.
  int ShortCut(int id) override {
    if (id == 5000)
      Init();
    else
      Choose(id);
    CLI_IndicateDrawParamItem();
    return 1;
  }

 protected:
  // Preset n (or the current one for another item) made current and loaded.
  void Choose(int item) {
    if (item >= 5001 && item <= 5004) m_preset = static_cast<short>(item - 5000);
    m_cur = m_presets[m_preset - 1];
  }
  Preset m_cur{};
  short m_preset = 1;
  Preset m_presets[4]{};
};
struct ELK_GirderPreset {
  double width, offset, depth, bottom;
};
class ELK_GirderComClass : public ELK_PresetComClass<ELK_GirderPreset> {
 public:
  ELK_GirderComClass();
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonDown(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
  void SetParam(double* v) override;
  int ParamList(char** labels) override;
  int GetParam(double* v) override;
  int StartCommand(char* param) override;
  int State() const { return m_state; }

 private:
  void Rubber();
  void Create();
  elk::P2 m_start, m_end;
  double m_shift = 0;
  int32_t m_state = 0;
};

struct ELK_ColumnPreset {
  double sizeX, sizeY, offX, offY, height, bottom;
};
class ELK_ColumnComClass : public ELK_PresetComClass<ELK_ColumnPreset> {
 public:
  ELK_ColumnComClass();
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonDown(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
  void SetParam(double* v) override;
  int ParamList(char** labels) override;
  int GetParam(double* v) override;
  int UseAngle() override { return 1; }
  void SetAngle(double a) override { m_angle = a; }
  int StartCommand(char* param) override;

 private:
  void Rubber();
  int Create();
  elk::P2 m_ref;
  double m_sx = 0, m_sy = 0, m_angle = 0;
  int32_t m_state = 0;
};

struct ELK_PlanePreset {
  double height, bottom;
};
// The ceiling and the site: two values each, the same box and menu.
class ELK_PlaneComClass : public ELK_PresetComClass<ELK_PlanePreset> {
 public:
  int RButtonDown(double x, double y) override;
  void SetParam(double* v) override;
  int ParamList(char** labels) override;
  int GetParam(double* v) override;

 protected:
  // The settings file's presets of the section over the built-in ones.
  void LoadPresets(const char* section);
  virtual const char* const* MenuLabels() const = 0;
};

class ELK_CeilingComClass : public ELK_PlaneComClass {
 public:
  ELK_CeilingComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int StartCommand(char* param) override;

 private:
  const char* const* MenuLabels() const override;
};

class ELK_SiteComClass : public ELK_PlaneComClass {
 public:
  static constexpr int kMaxPoints = 500;
  ELK_SiteComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Term() override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
  int BackSpace(double x, double y) override;
  int StartCommand(char* param) override;
  int Count() const { return m_count; }

 private:
  const char* const* MenuLabels() const override;
  double* m_x = nullptr;
  double* m_y = nullptr;
  int32_t m_count = 0;
};

// The single-swing opening and the fixed window share every operation but
// the parameters and the symbol.
class ELK_OpeningComClass : public ELK_PresetComClass<elk::OpeningRecord> {
 public:
  explicit ELK_OpeningComClass(bool fixedWindow);
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonDown(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int ShortCut(int id) override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
  void SetParam(double* v) override;
  int ParamList(char** labels) override;
  int GetParam(double* v) override;
  int StartCommand(char* param) override;
  int Mode() const { return m_mode; }
  int Quadrant() const { return m_quadrant; }
  LONG WallPrim() const { return m_wallPrim; }
  elk::P2 Insertion() const { return m_ins; }

 private:
  bool FindWallAt(double x, double y);
  void Snap(elk::P2 cursor);
  void DrawSymbol();
  void Create();
  int Msg(int single, int fixed) const { return m_fixed ? fixed : single; }
  void LoadWorking();

  bool m_fixed;
  elk::P2 m_ins, m_press, m_refPoint, m_foot, m_perpA, m_perpB;
  double m_total = 0;
  double m_offset = 0, m_lastOffset = 0;
  short m_lastPreset = 1;
  // m_cur: the current settings, what the last choice or typed values left
  elk::OpeningRecord m_work;
  elk::WallFrame m_wall;
  elk::P2 m_segA, m_segB;
  elk::P2 m_corners[4];
  int32_t m_quadrant = 0;
  short m_mode = 1, m_lastMode = 1;
  LONG m_wallPrim = -1, m_prevWallPrim = -1;
  int32_t m_state = 0;
  elk::P2 m_last;
  bool m_fits = false;
};

extern ELK_GirderComClass ELK_Girder;
extern ELK_ColumnComClass ELK_Column;
extern ELK_CeilingComClass ELK_Ceiling;
extern ELK_SiteComClass ELK_Site;
extern ELK_OpeningComClass ELK_SingleSwing;
extern ELK_OpeningComClass ELK_FixWindow;

int ELK_CreateGridAxes();
int ELK_PresentLayers();
int ELK_ShowSiteAndSaveAs();

// The plug-in's module and its settings file "Elemkit.ini" beside it ("" when
// it cannot be read).
HMODULE ELK_ModuleHandle();
std::string ELK_ElemkitIni();
// The text of a key of the settings file (256 characters; the default
// without the file).
std::string ELK_ReadSetting(const char* section, const char* key, const char* def);
// The command ids the pop-up gave the commands and operations, in the
// order girder, column, ceiling, site, single swing, fixed window, grid
// axes, presentation, site and save as (0 before load).
unsigned ELK_CommandId(int k);
