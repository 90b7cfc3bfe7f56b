// Hatched and filled areas: five command objects, each serving one
// hatching id and its filling twin (told apart by Id). Three draw a new
// closed figure with its hatching or fill (rectangle 401/411, circle
// 402/412, polygon 403/413); one gives a picked closed prim a hatching or
// a fill (404/414); one takes them away again (405/415). A picked prim is
// rewritten as a whole: its closed outline is copied into a new prim that
// comes to the front, the old one is deleted in the same undo step.
#pragma once

#include <cstdint>

#include "core/commands/areafill.h"
#include "core/commands/polygons.h"
#include "platform/base/wintypes.h"

// The item data of the system bar's colour box selection, -2 for its
// gradation entry; -1 while nothing is selected there.
int APP_ColourBoxSelData();
// The settings of the gradation dialog: kind, pattern, outline switch,
// colour 1, colour 2, outline colour and an angle (always 0).
void CLI_GetGradationInfo(char* kind, char* pattern, char* outline, short* colour1, short* colour2,
                          short* outlineColour, double* angle);

// Ids 401 to 405 hatch, 411 to 415 fill.
inline bool DRW_IsFillId(unsigned id) { return id >= 411 && id <= 415; }
// The current prim gets its hatching (hatching ids: the current pattern,
// hatching lines when it is above 0) or its fill (fill ids: the gradation
// of the gradation dialog when the colour box offers it, else the current
// colour as back colour).
void DRW_FinishHatchOrFill(unsigned id);
// The picked prim's closed outline copied into a new prim with its object,
// layer and attributes (the old one deleted in the open undo step): the
// copy's id, -1 when the prim is not closed by itself (negative when it
// could not be copied). more: drawing data followed the outline.
LONG DRW_CopyClosedOutline(LONG prim, int* more);

class CAD_HatchRectComClass : public DRW_StepComClass, public DRW_DiagonalRectInput {
 public:
  CAD_HatchRectComClass() : DRW_DiagonalRectInput(this) {}

 protected:
  DWORD Message(int which) const override { return (DRW_IsFillId(Id()) ? 1840 : 1790) + which; }
  void InsertFigure(const double* xs, const double* ys) override;
};

// Tab and Return take the typed figure.
class CAD_HatchCircleComClass : public DRW_StepComClass, public DRW_CircleFigure {
 public:
  CAD_HatchCircleComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

 private:
  DWORD Message(int which) const { return (DRW_IsFillId(Id()) ? 1850 : 1800) + which; }
  void ShowFigure() override;
  void MakeFigure() override;
};

class CAD_HatchPolygonComClass : public DRW_StepComClass, public DRW_PolygonInput {
 public:
  CAD_HatchPolygonComClass() : DRW_PolygonInput(this) {}

 protected:
  DWORD Message(int which) const override { return (DRW_IsFillId(Id()) ? 1860 : 1810) + which; }
  const char* Caption() const override { return DRW_IsFillId(Id()) ? "塗りつぶし(多角形)" : "ﾊｯﾁﾝｸﾞ(多角形)"; }
  void InsertFigure(int n, const double* xs, const double* ys) override;
};

class CAD_HatchFigureComClass : public DRW_PrimPickInput {
 public:
  int LButtonUp(double x, double y) override;

 protected:
  DWORD StartPrompt() const override { return DRW_IsFillId(Id()) ? 1870 : 1820; }
};

class CAD_HatchRemoveComClass : public DRW_PrimPickInput {
 public:
  int LButtonUp(double x, double y) override;

 protected:
  DWORD StartPrompt() const override { return DRW_IsFillId(Id()) ? 1880 : 1830; }
};

extern CAD_HatchRectComClass HatchRectCom;
extern CAD_HatchCircleComClass HatchCircleCom;
extern CAD_HatchPolygonComClass HatchPolygonCom;
extern CAD_HatchFigureComClass HatchFigureCom;
extern CAD_HatchRemoveComClass HatchRemoveCom;
