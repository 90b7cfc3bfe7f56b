// The stairs in plan: turning stairs, turning stairs with a rounded
// landing, and straight stairs, each fitted between five points (the base,
// the width, the two ends of the run, the corner the first flight starts
// at) and written as one stair object with its frame, well and tread lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/commands/cmdsteps.h"

enum ELM_StairKind { kStairTurn = 0, kStairRound = 1, kStairStraight = 2 };

class CAD_StairComClass : public DRW_StepComClass {
 public:
  explicit CAD_StairComClass(ELM_StairKind kind);

  // Preset access by index 0 to 3 (an index outside is ignored): the counts
  // as shorts and the lengths, as many as the kind keeps (turning and
  // rounded 4 and 9, straight 2 and 4).
  void SetPreset(int index, const short* counts, const double* lengths);
  void GetPreset(int index, short* counts, double* lengths);
  int PresetNumber();

  int Init() override;
  int Cancel() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int ShortCut(int item) override;
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  void SetParam(double* values) override;
  int ParamList(char** labels) override;
  int ParamMask(int*) override { return 0; }
  int GetParam(double* values) override;
  int UseAngle() override { return 1; }
  void SetAngle(double degrees) override;
  // The parameter block: 506 bytes (straight 238).
  int SaveParams(char* buffer) override;
  int LoadParams(char* buffer, int length) override;
  void InputAngle(double radians) override;

  // The label of preset n (1 to 4) in the shortcut menu.
  std::string PresetLabel(int n);
  // The working value of a field by its label ("段数１", "Ｐ３", "角度").
  double Value(const char* label);
  // The segment capacity of the tread and landing lines.
  int Capacity() const { return m_kind == kStairStraight ? 1024 : 2200; }

  // The geometry, in drawing coordinates. The outline: five points (the
  // rounded stairs: four and the landing arc, centre, radius, start, end,
  // sweep, radians).
  void GetOutline(double* x, double* y, double* arc);
  void GetWell(double* x, double* y);
  int GetTreads(double* x1, double* y1, double* x2, double* y2);
  // The kept pieces of a segment inside the outline path.
  void Clip(double x1, double y1, double x2, double y2, std::vector<double>* pieces);

  int32_t m_count = 0;
  int m_side = 0, m_end = 0, m_axis = 0;
  int m_autoFit = 1;
  double m_ox = 0, m_oy = 0, m_a = 0, m_b = 0, m_a0 = 0, m_a1 = 0, m_b0 = 0, m_b1 = 0;

 private:
  double& W(int i);
  // The field indices of the working values by kind.
  int Index(const char* label) const;
  double& F(const char* label) { return W(Index(label)); }
  // Counts beyond the segment room brought down to it.
  void ClampCounts();
  // The values the settings file keeps into "param".
  void SyncParam();
  void FitFrame(double x, double y);
  void ShowPrompt();
  void ToDrawing(double a, double b, double* x, double* y) const;  // unturned
  void Turn(double* x, double* y) const;
  void BuildPath();
  void CreateElement();
  void Rubber();
  // The current preset into the working values, keeping the totals.
  void LoadPreset();

  ELM_StairKind m_kind;
  const char* m_section;
  double m_px[5] = {}, m_py[5] = {};
  double* m_x1 = nullptr;
  double* m_y1 = nullptr;
  double* m_x2 = nullptr;
  double* m_y2 = nullptr;
  double m_arc[6] = {};  // the landing arc before the turn
  std::vector<char> m_kinds;
  std::vector<double> m_coords;
};

class CAD_StairTurnComClass : public CAD_StairComClass {
 public:
  CAD_StairTurnComClass() : CAD_StairComClass(kStairTurn) {}
};
class CAD_StairTurnRComClass : public CAD_StairComClass {
 public:
  CAD_StairTurnRComClass() : CAD_StairComClass(kStairRound) {}
};
class CAD_StairStraightComClass : public CAD_StairComClass {
 public:
  CAD_StairStraightComClass() : CAD_StairComClass(kStairStraight) {}
};

// The size dialog of a stair command (its template name given), set by the
// dialogs at start-up; without one, 5005 only loads the preset again.
typedef void (*ELM_StairDialogHook)(CAD_StairComClass* command, const char* dialog);
void ELM_SetStairDialogHook(ELM_StairDialogHook hook);
// The labels of the working values of a kind, in their order.
const char* const* ELM_StairLabels(int kind);

extern CAD_StairTurnComClass StairTurnCom;
extern CAD_StairTurnRComClass StairTurnRCom;
extern CAD_StairStraightComClass StairStraightCom;
