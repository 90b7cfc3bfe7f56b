// The arc elements: beams, walls, partitions and floors following a
// reference arc, entered by centre, start and sweep angle, by centre,
// start and end, or by three points, and with a "タイプ２" preset cut at
// one or two picked lines. One command object per input variant serves the
// four kinds; ArcElemStore keeps the sizes of all four.
#pragma once

#include <cstdint>
#include <string>

#include "core/commands/cmdsteps.h"
#include "core/commands/elempreset.h"
#include "platform/base/wintypes.h"

// The ring of an element: centre, radii, counter-clockwise start, end and
// sweep (radians) and its four corners.
struct ELM_ArcRing {
  double cx = 0, cy = 0, ro = 0, ri = 0, a0 = 0, a1 = 0, w = 0;
  double os[2] = {}, is[2] = {}, oe[2] = {}, ie[2] = {};
};

class CAD_ArcElemComClass : public DRW_StepComClass {
 public:
  // variant 0 the store, 1 angle, 2 two points, 3 three points
  explicit CAD_ArcElemComClass(int variant = 0);

  int LButtonDown(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int ShortCut(int item) override;
  int Term() override;
  void SetParam(double* values) override;
  int ParamMask(int* flags) override;
  int GetParam(double* values) override;
  int UseAngle() override { return 1; }
  void SetAngle(double degrees) override { m_angle = degrees; }
  // The default-parameter block of the four kinds: 520 bytes.
  int SaveParams(char* buffer) override;
  int LoadParams(char* buffer, int length) override;

  // The store's presets of its current kind, 1 to 4.
  int GetPreset(int preset, CAD_ElemPresetRec* out);
  int SetPreset(int preset, CAD_ElemPresetRec rec);
  // The store's current kind (1 beam, 2 wall, 3 partition, 4 floor).
  static int StoreKind();
  static void SetStoreKind(int kind);
  // The menu item text of preset n of the kind.
  static std::string PresetLabel(int kind, int n);

  // The side shift for the point held, from the reference arc.
  void SideShift(double x, double y);
  // The ring for a centre-line radius and start angle (degrees); false,
  // with the kind's message, when the radius does not exceed the thickness.
  bool RingGeometry(double rc, double startDeg, ELM_ArcRing* ring);
  // Mode 1 the plain band, 2 the outline cut by the current candidate.
  void CreateElement(int mode);

  // Working values (public for the tests and the benchmark).
  double m_cx = 0, m_cy = 0, m_r = 0, m_angle = 90, m_start = 0, m_end = 0;
  double m_t = 0, m_o = 0, m_s = 0;
  double m_p[3][2] = {};
  int m_cw = 0, m_kind = 1, m_lines = 0, m_pressStep = 1;
  struct Picked {
    LONG prim, element;
    double p[2], q[2];
  } m_line[2] = {};
  double m_cand[5][8] = {};
  int m_candCount = 0, m_candCur = 0, m_choosing = 0;
  int m_preset = 1;
  CAD_ElemPresetRec m_chosen{};

 protected:
  int B() const;
  int K() const;
  // The common start: prompt, kind, sizes.
  void Start();
  void RingRubber(const ELM_ArcRing& r);
  void RingMarkers(const ELM_ArcRing& r);
  void CandidateRubber();
  // The release after the press step: insert, or start picking lines.
  int Released();
  // A click at a line step.
  int PickLine(double x, double y);
  // The moves at the line steps.
  void LineStepMove();
  int LineStep() const { return m_pressStep + 2; }
  // A release while choosing inserts the shown piece, one at a line step
  // picks a line: true with the answer when the release was that.
  bool ReleaseTaken(double x, double y, int* answer);
  void WriteStore();
  int m_variant;
};

class CAD_ArcElemAngleComClass : public CAD_ArcElemComClass {
 public:
  CAD_ArcElemAngleComClass() : CAD_ArcElemComClass(1) {}
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
};

class CAD_ArcElemTwoPntComClass : public CAD_ArcElemComClass {
 public:
  CAD_ArcElemTwoPntComClass() : CAD_ArcElemComClass(2) {}
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
};

class CAD_ArcElemThreePntComClass : public CAD_ArcElemComClass {
 public:
  CAD_ArcElemThreePntComClass() : CAD_ArcElemComClass(3) {}
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  // The arc through the three points; false when there is none.
  bool ArcThrough(double x, double y);
};

// The size dialog of the arc elements, set by the dialogs at start-up;
// without one, 5005 only applies the current preset again.
typedef void (*ELM_ArcDialogHook)(CAD_ArcElemComClass* store, const char* dialog);
void ELM_SetArcDialogHook(ELM_ArcDialogHook hook);

extern CAD_ArcElemComClass ArcElemStore;
extern CAD_ArcElemAngleComClass ArcElemAngleCom;
extern CAD_ArcElemTwoPntComClass ArcElemTwoPntCom;
extern CAD_ArcElemThreePntComClass ArcElemThreePntCom;
