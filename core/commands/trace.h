// The trace (id 228) and its element modes, floor in plan (507), ceiling
// line (521) and finish line (522): lines, wide lines, circles and arcs
// picked one after another are offset by a distance to one side, joined at
// their corners, closed when the last meets the first (then turned
// counter-clockwise), and inserted by the finish button as one prim, in
// the element modes inside an element object with its attribute texts.
#pragma once

#include <cstdint>

#include "core/api/drawcom.h"
#include "core/commands/elempreset.h"
#include "platform/base/wintypes.h"

// One chain position: an element as picked or an offset piece of it.
struct CAD_TraceSegStruct {
  char Kind = 0;  // 2 line, 3 wide line, 4 circle, 5 arc
  int32_t Prim = -1;
  int32_t Element = -1;  // a wide line's even index
  double V[6] = {};      // x1 y1 x2 y2 width | cx cy r | cx cy r start end sweep
};

// One size preset of an element command; the floor presets use the first
// double, the thickness.

class CAD_TraceComClass : public CAD_DrawComClass {
 public:
  static constexpr int kMax = 100;

  struct Outline {
    CAD_TraceSegStruct Seg[kMax];
    double Cx[kMax] = {}, Cy[kMax] = {};  // corner[i] between piece i-1 and i; corner[0] the closing one
  };

  int Init() override;
  int Cancel() override { return Init(); }
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int ShortCut(int item) override;
  int Term() override;
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  void SetParam(double* values) override;
  int ParamList(char** labels) override;
  int GetParam(double* values) override;

  int SetPreset(int n, CAD_ElemPresetRec preset);
  int GetPreset(int n, CAD_ElemPresetRec* out);
  // The trace's block of a default-parameter set: the distance, the floor
  // sizes and presets, the finish and ceiling pairs.
  int SaveParams(char* buffer) override;
  int LoadParams(char* buffer, int length) override;

  // The geometry, on outline o (0 or 1) at distance d.
  bool OffsetFirst(int o, double d);
  bool JoinSegments(int o, int i, double d);
  int CheckConnection(const CAD_TraceSegStruct& a, const CAD_TraceSegStruct& b) const;
  int CloseOutline();
  int OrientOutline(Outline& out);
  void DrawOutline(const Outline& out, double d);
  void DrawOutlineRubber(const Outline& out, double d);

  // The parameters: the floor offset lives with the command, the rest in
  // the settings sections the parameter store keeps ("トレース", "床(平面)",
  // "仕上線", "仕上線(断面)", "天井線").
  double m_floorOffset = 0;
  static double& Value(const char* section, const char* key, size_t index);
  static double& Distance() { return Value("トレース", "distance", 0); }
  static double& FloorThickness() { return Value("床(平面)", "param", 0); }
  static double& PresetNumber() { return Value("床(平面)", "no", 0); }
  static double& Preset(int n);

  double m_offset = 0, m_thickness = 0;  // the working pair
  int32_t m_count = 0;
  CAD_TraceSegStruct m_picked[kMax];
  double m_pickX[kMax] = {}, m_pickY[kMax] = {};
  int m_side[kMax] = {};
  int m_kind[kMax] = {};
  Outline m_out[2];
  int m_closeResult = 0;

 private:
  int Message(int which) const;  // 0 prompt, 1 nothing usable, 3 not connected, 4 full, 6 side
  void WorkingPair();
  const char* FinishSection() const;
  bool Second() const { return m_thickness > 1e-10; }
  double Dist(int o) const { return o == 0 ? m_offset : m_offset + m_thickness; }
  void MarkPicked();
  void Rubber();
  bool Capture(char kind, LONG prim, LONG element, const double* v, CAD_TraceSegStruct* out);
  void Offset(CAD_TraceSegStruct& s, int side, double d) const;
  void Rebuild(int n);
  void Insert();
  const char* TypeName() const;

  // Corner helpers (piece i of outline o).
  void TrimLine(int o, int i, double px, double py);
  void TrimArc(int o, int i, double px, double py);
  void CutArcBetween(int o, int i, double px, double py, double qx, double qy);
  int ChooseLineCircle(const CAD_TraceSegStruct& line, const CAD_TraceSegStruct& circle, double kx, double ky,
                       double* x, double* y) const;
  int ChooseLineArc(const CAD_TraceSegStruct& line, const CAD_TraceSegStruct& arc, double lkx, double lky,
                    double akx, double aky, double* x, double* y, double* yx, double* yy, int* circleCode) const;
  int JoinCircleArc(int o, int h, int i, double d, double* x, double* y);
  bool ArcArc(int o, int h, int i, double d, bool closing);
  bool ContactPoint(int h, int i, double* x, double* y) const;
  void Corner(int o, int i, double x, double y, int kind = 1);
  void CloseOne(int o, double d);
  void FreeEnd(const CAD_TraceSegStruct& s, int pos, double cx, double cy, double* x, double* y) const;
  bool RoundCornerArc(const Outline& out, int h, int i, double d, double* arc) const;
  template <class Line, class Circle, class Arc>
  void Walk(const Outline& out, double d, Line line, Circle circle, Arc arc) const;
};

int ClassifyAngle(double k, double a, double b);
void NormalizeArc(double* arc);

extern CAD_TraceComClass TraceCom;
