/*
 * Runs five one-shot commands on the current selection, each as a single Exec call with no clicks
 * of its own. EDT_DispatchObjectCommand makes the chosen command current, winds down the one
 * before it and then executes the new one. Making and releasing objects copies the selection into
 * vectors, changes prim by prim and leaves through Finish, while grouping and hiding pass the work
 * to CurFile. The dispatcher remembers the earlier command before the switch, because the
 * show/hide toggle has to put it back.
 */
#include "core/commands/objectcmds.h"

#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/api/state.h"
#include "core/commands/framework.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"

CAD_MakeObjectComClass MakeObjectCom;
CAD_ReleaseObjectComClass ReleaseObjectCom;
CAD_MakeGroupComClass MakeGroupCom;
CAD_ReleaseGroupComClass ReleaseGroupCom;
CAD_ShowHideComClass ShowHideCom;

namespace {

// The selected prims (or objects) as they stand: re-inserting one changes
// the list under the walk.
std::vector<LONG> SelectedPrims() {
  std::vector<LONG> out;
  CLI_StartSelectPrim();
  // 0 counts as a prim here, so a negative answer ends the walk; the object walk ends at 0 as
  // well.
  for (LONG p; (p = CLI_GetSelectPrim()) >= 0;) out.push_back(p);
  return out;
}
std::vector<LONG> SelectedObjects() {
  std::vector<LONG> out;
  CLI_StartSelectObject();
  for (LONG o; (o = CLI_GetSelectObject()) > 0;) out.push_back(o);
  return out;
}
std::vector<LONG> PrimsOf(LONG object) {
  std::vector<LONG> out;
  if (CLI_StartObjectPrim(object) != 0) return out;
  for (LONG p; (p = CLI_GetObjectPrim()) >= 0;) out.push_back(p);
  return out;
}

// The end of 701 and 702: the selection cleared, the command ended, the
// note shown; painted when something moved or nothing had been selected.
int Finish(bool moved, DWORD note) {
  const int reset = CLI_ResetSelect();
  CLI_CancelCommand(0);
  if (note) CLI_OutputMessage(note);
  return moved || reset == 0 ? 1 : 0;
}

}  // namespace

int CAD_MakeObjectComClass::Exec() {
  CLI_CommandInit();
  bool moved = false;
  DWORD note = 0;
  const std::vector<LONG> prims = SelectedPrims();
  if (prims.empty()) {
    note = 1130;
  } else {
    const short type = CLI_GetObjectTypeId(const_cast<char*>("TKMD:一般"));
    // Without the type nothing is inserted, and the -1 fails the test below, so the prims stay
    // where they are.
    const LONG object = type > 0 ? CLI_InsertObject(type) : -1;
    if (object > 0 && CLI_SetCurObject(object) == 0) {
      const short name = CLI_GetSystemAttTypeId(type, const_cast<char*>("TKMD:オブジェクト名"));
      if (name > 0) CLI_SetSystemAttribute(name, const_cast<char*>("noname:"), 1, 0, 1);
      // A refused prim does not stop the loop: answers of 0, -2 and 0 put two prims into the
      // object, show 1136 and still count as moved.
      for (LONG p : prims) {
        const LONG r = CLI_ChangePrimObject(p);
        if (r == -2) note = 1136;  // an origin or linked prim stays as it is
        if (r >= 0) moved = true;
      }
    }
  }
  return Finish(moved, note);
}

int CAD_ReleaseObjectComClass::Exec() {
  CLI_CommandInit();
  bool moved = false;
  DWORD note = 0;
  const std::vector<LONG> objects = SelectedObjects();
  if (objects.empty()) note = 1131;
  for (LONG object : objects) {
    // Prims go to whichever object is current, so 0 is set again before each object's prims are
    // let go.
    CLI_SetCurObject(0);
    bool kept = false;
    for (LONG p : PrimsOf(object)) {
      const LONG r = CLI_ChangePrimObject(p);
      if (r == -2) kept = true;
      if (r >= 0) moved = true;
    }
    // One prim answering -2 keeps the object, though the prims that could leave have already left
    // it.
    if (kept)
      note = 1137;
    else
      CLI_DeleteObject(object);
  }
  return Finish(moved, note);
}

int CAD_MakeGroupComClass::Exec() {
  // Without a file the answer is -1, which shows no message.
  const LONG r = CurFile ? CurFile->SetGroup() : -1;
  CLI_CancelCommand(0);
  if (r == 1) CLI_OutputMessage(1132);
  return 1;
}

int CAD_ReleaseGroupComClass::Exec() {
  if (CurFile) CurFile->ResetSelectedGroups();
  CLI_CancelCommand(0);
  return 1;
}

int CAD_ShowHideComClass::Exec() {
  CLI_CommandInit();
  if (!CurFile) return 0;
  const bool nothing = !CLI_CountSelectPrim() && !CLI_CountSelectObject() && !CLI_CountSelectGroup();
  // Showing needs both an empty selection and IsHideSelect; otherwise HideSelection is called,
  // even with nothing selected.
  if (CurFile->IsHideSelect() && nothing)
    CurFile->ShowHiddenPrims();
  else
    CurFile->HideSelection();
  return 1;
}

int EDT_DispatchObjectCommand(int id) {
  CAD_DrawComClass* command = nullptr;
  switch (id) {
    case 701: command = &MakeObjectCom; break;
    case 702: command = &ReleaseObjectCom; break;
    case 703: command = &MakeGroupCom; break;
    case 704: command = &ReleaseGroupCom; break;
    case 711: command = &ShowHideCom; break;
    default: return 0;
  }
  CAD_DrawComClass* previous = CommandState.Command;
  const int32_t previousState = CAD_CommandState;
  CommandState.Command = command;
  CAD_CommandState = 4;
  // The new command is already current while the previous one is reset, ended and repainted.
  if (previous) {
    previous->Init();
    previous->EndCommand();
    API_RepaintWithCommand(previous);
  }
  command->Init();
  command->Id(static_cast<unsigned>(id));
  DRW_FillParamBox(command);
  DRW_ExecCommand(command);
  if (id == 711) {
    // The toggle gives the command that ran before back.
    CAD_CommandState = previousState;
    // The previous command may be null, and then no command is current after the toggle.
    CommandState.Command = previous;
    if (previous) DRW_InitShown(previous);
  }
  return 1;
}
