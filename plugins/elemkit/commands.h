// The element input commands of the plug-in (girders, square columns,
// ceilings, sites, single-swing openings and fixed windows), one global
// command object each, started from the pop-up "ｴﾚﾒﾝﾄｷｯﾄ(&K)" through the
// core's plug-in command table; the grid-axis and presentation operations;
// and the geometry each command computes, kept apart so that it can be
// checked without a view.
#pragma once

#include <string>
#include <vector>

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
struct ELK_GirderPreset {
  double width, offset, depth, bottom;
};
class ELK_GirderComClass : public CAD_DrawComClass {
 public:
  ELK_GirderComClass();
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
  int GetPreset(int n, ELK_GirderPreset* out) const;
  int SetPreset(int n, const ELK_GirderPreset& in);
  int State() const { return m_state; }

 private:
  void Rubber();
  void Create();
  elk::P2 m_start, m_end;
  double m_shift = 0;
  ELK_GirderPreset m_cur{};
  short m_preset = 1;
  int32_t m_state = 0;
  ELK_GirderPreset m_presets[4];
};

struct ELK_ColumnPreset {
  double sizeX, sizeY, offX, offY, height, bottom;
};
class ELK_ColumnComClass : public CAD_DrawComClass {
 public:
  ELK_ColumnComClass();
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
  int UseAngle() override { return 1; }
  void SetAngle(double a) override { m_angle = a; }
  int StartCommand(char* param) override;
  int GetPreset(int n, ELK_ColumnPreset* out) const;
  int SetPreset(int n, const ELK_ColumnPreset& in);

 private:
  void Rubber();
  int Create();
  elk::P2 m_ref;
  ELK_ColumnPreset m_cur{};
  double m_sx = 0, m_sy = 0, m_angle = 0;
  short m_preset = 1;
  int32_t m_state = 0;
  ELK_ColumnPreset m_presets[4];
};

struct ELK_PlanePreset {
  double height, bottom;
};
class ELK_CeilingComClass : public CAD_DrawComClass {
 public:
  ELK_CeilingComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int ShortCut(int id) override;
  void SetParam(double* v) override;
  int ParamList(char** labels) override;
  int GetParam(double* v) override;
  int StartCommand(char* param) override;
  int GetPreset(int n, ELK_PlanePreset* out) const;
  int SetPreset(int n, const ELK_PlanePreset& in);

 private:
  ELK_PlanePreset m_cur{};
  short m_preset = 1;
  ELK_PlanePreset m_presets[4];
};

class ELK_SiteComClass : public CAD_DrawComClass {
 public:
  static constexpr int kMaxPoints = 500;
  ELK_SiteComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int ShortCut(int id) override;
  int Term() override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
  int BackSpace(double x, double y) override;
  void SetParam(double* v) override;
  int ParamList(char** labels) override;
  int GetParam(double* v) override;
  int StartCommand(char* param) override;
  int GetPreset(int n, ELK_PlanePreset* out) const;
  int SetPreset(int n, const ELK_PlanePreset& in);
  int Count() const { return m_count; }

 private:
  double* m_x = nullptr;
  double* m_y = nullptr;
  int32_t m_count = 0;
  ELK_PlanePreset m_cur{};
  short m_preset = 1;
  ELK_PlanePreset m_presets[4];
};

// The single-swing opening and the fixed window share every operation but
// the parameters and the symbol.
class ELK_OpeningComClass : public CAD_DrawComClass {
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
  int GetPreset(int n, elk::OpeningRecord* out) const;
  int SetPreset(int n, const elk::OpeningRecord& in);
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
  short m_preset = 1, m_lastPreset = 1;
  elk::OpeningRecord m_presets[5];  // four presets and the current settings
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
