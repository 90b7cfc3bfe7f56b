// The command object: every interactive command is one global object of a
// class derived from CAD_DrawComClass. The view turns mouse and keys into
// drawing coordinates (already snapped) and calls these operations; a
// non-zero answer from a press, release, double click, right button,
// Return or Exec means the drawing changed and is repainted. The defaults
// do nothing and answer 0 (StartCommand and EndCommand answer 1).
#pragma once

#include <cstdint>

class CAD_DrawComClass {
 public:
  CAD_DrawComClass() = default;
  CAD_DrawComClass(const CAD_DrawComClass& o) : m_id(o.m_id) {}
  CAD_DrawComClass& operator=(const CAD_DrawComClass& o) {
    m_id = o.m_id;
    return *this;
  }

  void Id(unsigned id) { m_id = id; }
  unsigned Id() const { return m_id; }
  // 1 when the virtual key is down at the moment of the call.
  static int Key(int virtualKey, int = 0);

  virtual int Init() { return 0; }
  virtual int Cancel() { return 0; }
  virtual int BackSpace(double, double) { return 0; }
  virtual int Exec() { return 0; }
  // A pick point handed to the next click (mouse-state word 2) passes on to
  // the release (word 3).
  virtual int LButtonDown(double x, double y);
  virtual int LButtonUp(double, double) { return 0; }
  virtual int LButtonDClick(double, double) { return 0; }
  virtual int LButtonUpMove(double, double) { return 0; }
  virtual int LButtonDownMove(double, double) { return 0; }
  virtual int RButtonDown(double, double) { return 0; }
  virtual int RButtonUp(double, double) { return 0; }
  virtual int ShortCut(int) { return 0; }
  virtual int Term() { return 0; }
  virtual int Tab(double, double) { return 0; }
  virtual int Return(double, double) { return 0; }
  virtual void SetParam(double*) {}
  virtual int ParamList(char**) { return 0; }
  virtual int ParamMask(int*) { return 0; }
  virtual int GetParam(double*) { return 0; }
  virtual int UseAngle() { return 0; }
  virtual void SetAngle(double) {}
  virtual int UseMirror() { return 0; }
  virtual void SetMirror(int*) {}
  virtual void GetMirror(int*) {}
  virtual int SaveParams(char*) { return 0; }
  virtual int LoadParams(char*, int) { return 0; }
  virtual int StartCommand(char*) { return 1; }
  virtual void InputAngle(double) {}
  virtual int EndCommand() { return 1; }

 protected:
  uint32_t m_id = 0;
};

// The mouse-state word: 0 nothing pending, 1 a picked point is pending, 2
// the press has taken it, 3 the release is to take it; the central
// execution clears it.
extern int32_t CAD_MouseState;

// The group dispatchers of the command subsystems: non-zero when the id
// started a command. Each knows its id range; ids whose commands are not
// built yet answer 0.
int DRW_DispatchDrawCommand(int id);     // general drawing and parts: 125, 154, 155 to 430
int MSR_DispatchMeasureCommand(int id);  // measuring: 602 to 610
// Whether the measuring dispatcher has a built command for the id.
int MSR_IsMeasureCommandBuilt(int id);
int EDT_DispatchEditCommand(int id);  // editing, import, hidden lines, selection
