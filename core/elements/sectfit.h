// Fittings in section (elevation): one command object serves the opening
// (509), the hinged door (511), the FIX window (516), the sliding window
// (513), the grille (518) and the louvre (519). The symbol of the current
// width and height is placed at a picked point by one of nine base
// positions, shifted sideways by an offset when one is set, and inserted as
// an element object. The same object redraws a stored section fitting
// (id 773) and re-creates one for the copy and move that keep attributes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/commands/cmdsteps.h"
#include "core/elements/keepattr.h"
#include "platform/base/wintypes.h"

// A preset or the current values of a section fitting (the 22-byte record).
#pragma pack(push, 2)
struct CAD_FitSectPresetRec {
  int16_t Type = 0;  // 0 to 3
  int16_t Side = 0;  // hinged door: 0 one leaf, 1 two
  double Width = 0;
  double Height = 0;
  int16_t Count = 0;  // grille and louvre: divisions (1 to 1000)
};
#pragma pack(pop)
static_assert(sizeof(CAD_FitSectPresetRec) == 22, "section fitting record");

// One piece of a section symbol in drawing coordinates.
struct ELM_SectPiece {
  enum Kind { Outline, Line, Knob, Arched } kind = Line;
  int style = -1;      // -1 the current line style
  bool open = false;   // an outline without its side from the last point back to the first
  double p[10] = {};   // outline: 4 points; line: 2; knob: centre, r; arched: 4 points, centre, r
};

// The symbol of the kind (its command id) at the point: the centre from the
// base position, the quadrant's mirrors. None for a type outside 0 to 3, a
// grille or louvre of type 3, or a kind without a section symbol.
std::vector<ELM_SectPiece> ELM_FitSectSymbol(int kind, double x, double y, const CAD_FitSectPresetRec& rec, int base,
                                             int quadrant);
// The name of a base position ("中央" ... "右上"); "中央" for another value.
const char* ELM_SectBaseName(int base);

class CAD_FitSectComClass : public DRW_StepComClass {
 public:
  CAD_FitSectComClass();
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
  int EndCommand() override;

  int GetPreset(int n, CAD_FitSectPresetRec* out);
  int SetPreset(int n, CAD_FitSectPresetRec preset);
  std::string PresetLabel(int n);
  LONG PlaceFitting();
  LONG DrawFitting(int mode, double x, double y, CAD_FitSectPresetRec rec);
  void RefreshPreview() { LButtonUpMove(m_lastX, m_lastY); }

  // The redraw of a stored fitting.
  void EnterRedrawMode(short command);
  void SetRedrawPlacement(int command, double* sizes, double* point, short base, short type, short side, int quadrant);
  void DrawPreviewAtBase() { DrawFitting(0, m_point[0], m_point[1], m_rec); }

  // The copy and move that keep attributes; sizes are width, height, offset
  // and division count.
  void SetShapeMode(int mode) { m_keep.mode = mode; }
  void SetShapeObject(LONG object) { m_keep.source = object; }
  void SetShapeValues(int copyKind, double* sizes, void* unused, short type);
  void SetShapeAttributes(int n, const CLI_ObjectTypeAttrTag* sys, int m, const CLI_ObjectTypeAttrTag* user) {
    m_keep.SetAttributes(n, sys, m, user);
  }
  const ELM_KeepRun& Keep() const { return m_keep; }
  // Forgets the types and sides taken from the presets.
  void ForgetCurrent();

  double m_W = 0, m_H = 0, m_offset = 0;
  int m_count = 0, m_base = 1, m_quadrant = 0, m_preset = 1;
  double m_point[2] = {0, 0}, m_fixed[2] = {0, 0};
  CAD_FitSectPresetRec m_rec;
  bool m_redrawFlag = false;
  int m_realId = 0;

 private:
  int Kind() const;       // the command id of the kind, 0 for none
  int KindIndex() const;  // 0 to 5, -1 for none
  void LoadKind();
  void StoreCurrent();
  void Prompt();
  double m_lastX = 0, m_lastY = 0;
  int16_t m_curType[6] = {}, m_curSide[6] = {};
  bool m_haveCurrent[6] = {};
  ELM_KeepRun m_keep;
};

extern CAD_FitSectComClass FitSectCom;
