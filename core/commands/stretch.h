// Stretch (id 233): the user collects what is to move by element picks or
// rectangles, presses the finish button and gives the offset, typed or as
// two clicks. Elements lying wholly in a rectangle move, lines reaching
// into it are stretched at the end inside; the move itself is that of the
// selected points of the project.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/commands/cmdsteps.h"
#include "platform/base/wintypes.h"

struct CAD_StretchEntry {
  char Source;  // 2 the element moves whole (or is context), 3 a line whose one end moves
  char Kind;
  LONG Prim;
  LONG Element;
  int32_t Moves;  // 1 takes part in the move, 0 context for the preview
  LONG Pick;
  double V[7];
  double Mx, My;  // the moving end of a source-3 line
};

class CAD_StretchComClass : public DRW_StepComClass {
 public:
  static constexpr int kEntries = 20000;

  CAD_StretchComClass();
  int Init() override;
  int Cancel() override { return Init(); }
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int ShortCut(int item) override;
  int Term() override;
  int Tab(double x, double y) override;
  void SetParam(double* values) override;
  int GetParam(double* values) override { return DRW_StepComClass::GetParam(values), 2; }

  double m_dx = 0, m_dy = 0;
  int m_phase = 0;     // 0 collecting, 1 waiting for the offset
  int m_mode = 2;      // 1 element picks, 2 rectangles; kept from run to run
  int m_corners = 0;
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  LONG m_pick = 0;
  int m_count = 0;
  CAD_StretchEntry* m_entries = nullptr;  // in command memory
  int m_offsetMode = 1;  // 0 typed offset, 1 two clicks, 2 base point given
  double m_bx = 0, m_by = 0;

 private:
  void ShowMode();
  int PickElement(double x, double y);
  int PickRect();
  void AfterPick(int before);
  // Appends an entry; false when the list is full.
  bool Add(char source, char kind, LONG prim, LONG element, bool moves, const double* v, double mx = 0,
           double my = 0);
  // The listed entry of the same prim, element, kind and source, or -1.
  int Find(char source, char kind, LONG prim, LONG element) const;
  // A duplicate flagged for the current pick, else a new entry.
  bool Enter(char source, char kind, LONG prim, LONG element, bool moves, const double* v, double mx = 0,
             double my = 0);
  bool AnyOfPick() const;
  void Mark();
  void SelectPoints();
  void Preview();
  void Move();

  // The entries by key and by prim, for duplicates and for the connected
  // lines of the preview.
  std::unordered_map<uint64_t, std::vector<int>> m_index;
  std::unordered_map<LONG, std::vector<int>> m_byPrim;
};

extern CAD_StretchComClass StretchCom;
