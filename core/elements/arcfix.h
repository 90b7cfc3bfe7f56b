// The FIX window in arc walls (559): the window is laid along the arc
// wall's centre line by arc length, shown as a rubber band and inserted as
// "TKMD:円弧ＦＩＸ窓（平面）": a band covering the wall, two jambs, the glass
// arc and a shutter arc when it has one. The redraw of a stored window
// drives the same object.
#pragma once

#include <string>
#include <vector>

#include "core/commands/cmdsteps.h"
#include "core/elements/fittings.h"

// The window's pieces for the wall (centre, R, T, start and end angle), the
// point, the base position (1 centre, 2 left, 3 right) and the quadrant (0
// outside, 3 inside); in start and end the window's angles. None for a
// wall without thickness or a shutter other than 0 or 1.
std::vector<ELM_FitPiece> ELM_ArcFixSymbol(const ELM_FitHost& wall, double x, double y, const CAD_FitPlanePresetRec& rec,
                                           int base, int quadrant, double* start, double* end);

class CAD_FitArcComClass : public DRW_StepComClass {
 public:
  CAD_FitArcComClass();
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
  int ParamList(char** labels) override;
  int GetParam(double* values) override;
  void SetParam(double* values) override;

  int GetPreset(int n, CAD_FitPlanePresetRec* out);
  int SetPreset(int n, CAD_FitPlanePresetRec preset);
  std::string PresetLabel(int n);
  LONG PlaceFitting();
  LONG DrawFitting(int mode, double x, double y, CAD_FitPlanePresetRec rec);
  void RefreshPreview() { LButtonUpMove(m_lastX, m_lastY); }
  void SetRedrawPlacement(double* point, short base, short shutter);
  void SetQuadrant(int q) { m_quadrant = q; }

  double m_W = 0, m_t = 0, m_e = 0, m_offset = 0;
  int m_base = 1, m_quadrant = 0, m_preset = 1;
  double m_point[2] = {0, 0}, m_fixed[2] = {0, 0};
  CAD_FitPlanePresetRec m_rec;
  ELM_FitHost m_wall;
  int m_wallId = -1, m_prevWallId = -1;
  double m_start = 0, m_end = 0;

 private:
  void Load();
  void Store();
  bool Fits() const;
  double m_lastX = 0, m_lastY = 0;
};

extern CAD_FitArcComClass FitArcCom;
