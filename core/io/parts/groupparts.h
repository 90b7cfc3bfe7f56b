// Group-part registration (161): the selection, copied into the copy
// buffer, is pasted into a parts file as one new group "Group_Parts" at the
// point pressed, its system object carrying the parts attributes typed into
// "LIBRARY_REGIST"; the parts file is then saved, and with it the shared
// "Parts.Set" when it is a parts file.
#pragma once

#include "core/api/drawcom.h"
#include "platform/base/wintypes.h"

class CAD_GroupPartsComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int BackSpace(double, double) override { return 0; }
  int LButtonDown(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int RButtonDown(double, double) override {
    Init();
    return 0;
  }
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  void SetParam(double* values) override { m_angle = values[0]; }
  int ParamList(char** labels) override;
  int GetParam(double* values) override {
    values[0] = m_angle;
    return 1;
  }
  int UseAngle() override { return 1; }
  void SetAngle(double degrees) override { m_angle = degrees; }
  int StartCommand(char* text) override;

  // The new group's id, or -1 (no draw layer that can be made current).
  LONG RegisterGroup();
  // The project in the view saved to its path; 0, or -1 (said).
  int SaveGroupPartsFile();

  double m_angle = 0;
  double m_scaleX = 1, m_scaleY = 1;
  double m_pressX = 0, m_pressY = 0;
  double m_anchorX = 0, m_anchorY = 0;
};

extern CAD_GroupPartsComClass GroupPartsCom;

// The parts attributes last typed into "LIBRARY_REGIST" given to the
// group's system object.
int PARTS_SetGroupPartAttr(LONG groupId);
// "LIBRARY_REGIST" over the owner; 1 when accepted (its texts then go to
// the next group part), 0 when cancelled or closed by its frame.
int PARTS_RunRegistDialog(HWND owner);
// Command 161 started: the selection copied, the command made current.
int PARTS_StartGroupParts(int id);
