// The selection commands: points, prims, objects and groups chosen by a
// click or drag (1301 to 1304), by a rectangle of two clicks (1305 to 1308)
// or by a polygon of up to 999 points (1315 to 1318, one object). The keys
// at the moment of the selection give the mode: none replaces, Ctrl adds,
// Shift removes, both toggle; F5 steps to the next of several equally near
// candidates.
#pragma once

#include <cstdint>

#include "core/api/drawcom.h"
#include "platform/base/wintypes.h"

enum EDT_SelectKind : int { SEL_POINT = 0, SEL_PRIM = 1, SEL_OBJECT = 2, SEL_GROUP = 3 };

// 1 replace, 2 add (Ctrl), 3 remove (Shift), 4 toggle (both).
char EDT_SelectModeFromKeys();
// The selection services of a kind: 0 nothing changed, 1 changed, 2 several
// equally near, -1 without a project.
LONG EDT_SelectPoint(int kind, double x, double y, char mode);
LONG EDT_SelectRect(int kind, double x1, double y1, double x2, double y2, char mode);

// The selection shortcut menu of every selection command (its right
// button): with nothing selected the prim and object selections, else the
// edit commands enabled in the main menu that can work on the selection.
void EDT_SelectionMenu();
// An item of that menu, chosen through ShortCut: 1 when it was one.
int EDT_SelectionMenuItem(int item);

// The dialogs a double click opens, entered by the dialogs when they are
// made: the object attribute dialog for an object (group 0) or a group, and
// the element information of the one selected prim. Unset, nothing opens.
extern int (*EDT_ObjectAttrDialog)(LONG id, int group);
extern int (*EDT_PrimInfoDialog)();

// What the four click-or-drag classes share; each is this body for its
// kind.
class EDT_SelClickCommand : public CAD_DrawComClass {
 public:
  explicit EDT_SelClickCommand(int kind) : m_kind(kind) {}
  int Init() override;
  int LButtonDown(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonDClick(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int RButtonDown(double, double) override;
  int ShortCut(int item) override;
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }

  int m_kind;
  double m_px = 0, m_py = 0;   // press point
  int32_t m_sx = 0, m_sy = 0;  // press position on the screen
  int32_t m_drag = 0;
  double m_lastX = 0, m_lastY = 0;  // the last point pick, for F5
};

// What the four rectangle classes share.
class EDT_SelRectCommand : public CAD_DrawComClass {
 public:
  explicit EDT_SelRectCommand(int kind) : m_kind(kind) {}
  int Init() override;
  int Cancel() override { return Init(); }
  int BackSpace(double, double) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override;
  int ShortCut(int item) override { return EDT_SelectionMenuItem(item); }
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }

  int m_kind;
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  int32_t m_count = 0;
};

class CAD_SelPolygonComClass : public CAD_DrawComClass {
 public:
  static constexpr int kMaxPoints = 999;
  static constexpr int kSlots = 1000;  // the closing point may take the last
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Term() override;
  int RButtonDown(double, double) override;
  int ShortCut(int item) override { return EDT_SelectionMenuItem(item); }
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  int Kind() const { return static_cast<int>(Id()) - 1315; }

  double* m_xs = nullptr;
  double* m_ys = nullptr;
  int32_t m_count = 0;

 private:
  void Select();
};

// Selects by the polygon the kind's elements inside it; the number met.
LONG EDT_SelectByPolygon(int kind, LONG n, double* xs, double* ys);

// One class per id: points, prims, objects, groups by click or drag (1301
// to 1304) and by rectangle (1305 to 1308). The points class has no double
// click.
class CAD_SelPointComClass : public EDT_SelClickCommand {
 public:
  CAD_SelPointComClass() : EDT_SelClickCommand(SEL_POINT) {}
};
class CAD_SelPrimComClass : public EDT_SelClickCommand {
 public:
  CAD_SelPrimComClass() : EDT_SelClickCommand(SEL_PRIM) {}
};
class CAD_SelObjectComClass : public EDT_SelClickCommand {
 public:
  CAD_SelObjectComClass() : EDT_SelClickCommand(SEL_OBJECT) {}
};
class CAD_SelGroupComClass : public EDT_SelClickCommand {
 public:
  CAD_SelGroupComClass() : EDT_SelClickCommand(SEL_GROUP) {}
};
class CAD_SelPointRectComClass : public EDT_SelRectCommand {
 public:
  CAD_SelPointRectComClass() : EDT_SelRectCommand(SEL_POINT) {}
};
class CAD_SelPrimRectComClass : public EDT_SelRectCommand {
 public:
  CAD_SelPrimRectComClass() : EDT_SelRectCommand(SEL_PRIM) {}
};
class CAD_SelObjectRectComClass : public EDT_SelRectCommand {
 public:
  CAD_SelObjectRectComClass() : EDT_SelRectCommand(SEL_OBJECT) {}
};
class CAD_SelGroupRectComClass : public EDT_SelRectCommand {
 public:
  CAD_SelGroupRectComClass() : EDT_SelRectCommand(SEL_GROUP) {}
};

extern CAD_SelPointComClass SelPointCom;
extern CAD_SelPrimComClass SelPrimCom;
extern CAD_SelObjectComClass SelObjectCom;
extern CAD_SelGroupComClass SelGroupCom;
extern CAD_SelPointRectComClass SelPointRectCom;
extern CAD_SelPrimRectComClass SelPrimRectCom;
extern CAD_SelObjectRectComClass SelObjectRectCom;
extern CAD_SelGroupRectComClass SelGroupRectCom;
extern CAD_SelPolygonComClass SelPolygonCom;
