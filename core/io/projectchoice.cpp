/*
 * Runs the two dialogs that pick a plan and layers out of another project, and hands the pick to
 * the loading commands. RunDialog fills the shared g_run, opens the box and reads the outcome from
 * g_run once Create has returned; the event handlers in between work only on g_run and the
 * controls. Opening fills the plan box before the layer lists, since the lists depend on the
 * source plan. Ok collects the selected layers and, for an import, lets MapIntoCurrentProject find
 * or create their receivers. The CLI_Info calls read the other project, the plain CLI calls the
 * current one.
 */
#include "core/io/projectchoice.h"

#include <cstring>

#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/info.h"
#include "core/api/planlayer.h"
#include "core/api/shellsvc.h"
#include "core/api/state.h"
#include "core/classlib/app.h"
#include "core/classlib/button.h"
#include "core/classlib/combo.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/commands/hooks.h"
#include "core/database/custmdata.h"
#include "core/io/filedialog.h"
#include "platform/base/sjis.h"
#include "platform/user/msgbox.h"
#include "platform/windows.h"

namespace {

enum { kPlanBox = 101, kLayers = 102, kTargetPlan = 103, kSortCheck = 104, kSortedLayers = 105 };
// Bytes for a target plan name with its terminator: the edit field is limited to 60 and Ok reads
// into a buffer of 61.
constexpr size_t kNameRoom = 61;

// With no profile entry the default 0 applies, so the control plan and control layer stay out of
// the lists.
bool ShowControl() { return CustmData.GetProfileInt(CUSTM_SEC_OTHER, "ShowControlPlanLayer", 0) != 0; }

// What one run of either dialog works on.
struct Run {
  C_DIALOGBOX* dialog = nullptr;
  bool include = false;
  int16_t sourcePlan = 0;
  bool chosen = false;
  CAD_ProjectChoice* choice = nullptr;
};
// The handlers take no context argument, so the run they serve is kept here. It is valid only
// while RunDialog is inside Create; outside that, dialog and choice are null.
Run g_run;

HWND Dlg() { return g_run.dialog->Hwnd(); }
// Read from the check box at each call, so what is shown and what Ok collects follow the same
// state.
bool Sorted() { return IsDlgButtonChecked(Dlg(), kSortCheck) == BST_CHECKED; }
int VisibleList() { return Sorted() ? kSortedLayers : kLayers; }

// The other project's plans into the plan box (item data the plan id); the
// first plan is the one shown.
void FillPlans() {
  HWND h = Dlg();
  const bool control = ShowControl();
  for (LONG i = 0; i < CLI_InfoCountPlan(); ++i) {
    CLI_PlanStruct p{};
    if (CLI_InfoGetPlan(&p, i) != 0) continue;
    if (!control && std::strcmp(p.Name, kControlPlanName) == 0) continue;
    // A box position is not a plan index: with the second of three plans hidden, the third sits at
    // position 1 though its index is 2. The id therefore travels as item data, set at the position
    // the box returned.
    const LRESULT at = SendDlgItemMessageA(h, kPlanBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.Name));
    if (at >= 0) SendDlgItemMessageA(h, kPlanBox, CB_SETITEMDATA, static_cast<WPARAM>(at), CLI_InfoGetPlanId(i));
  }
  g_run.sourcePlan = CLI_InfoGetPlanId(0);
  const LRESULT n = SendDlgItemMessageA(h, kPlanBox, CB_GETCOUNT, 0, 0);
  // The first plan is looked up by its id, because skipped plans or the box's own ordering may
  // have moved it from position 0.
  for (LRESULT i = 0; i < n; ++i)
    if (SendDlgItemMessageA(h, kPlanBox, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == g_run.sourcePlan)
      SendDlgItemMessageA(h, kPlanBox, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

// The source plan's layers into both lists, all selected; the list the sort
// box asks for is the one shown. The import's target name becomes the
// source plan's name.
void FillLayers() {
  HWND h = Dlg();
  ShowWindow(GetDlgItem(h, kLayers), Sorted() ? SW_HIDE : SW_SHOW);
  ShowWindow(GetDlgItem(h, kSortedLayers), Sorted() ? SW_SHOW : SW_HIDE);
  // Both lists are emptied first, as this also runs on every plan change and sort click and would
  // otherwise add the layers again.
  for (int list : {kLayers, kSortedLayers}) SendDlgItemMessageA(h, list, LB_RESETCONTENT, 0, 0);
  const bool control = ShowControl();
  const int16_t plan = g_run.sourcePlan;
  for (LONG j = 0; j < CLI_InfoCountLayer(plan); ++j) {
    CLI_LayerStruct l{};
    if (CLI_InfoGetLayer(plan, &l, j) != 0) continue;
    if (!control && std::strcmp(l.Name, kControlLayerName) == 0) continue;
    for (int list : {kLayers, kSortedLayers}) {
      // The returned position is where the entry landed, which in an ordering list need not be the
      // end. Tying the layer index to it keeps name and index together in either list.
      const LRESULT at = SendDlgItemMessageA(h, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l.Name));
      if (at >= 0) SendDlgItemMessageA(h, list, LB_SETITEMDATA, static_cast<WPARAM>(at), CLI_InfoGetLayerIdx(plan, j));
    }
  }
  // Position -1 addresses every entry of a multiple-selection list. Both lists are set, so a
  // refill after a sort click starts from all layers selected again.
  for (int list : {kLayers, kSortedLayers}) SendDlgItemMessageA(h, list, LB_SETSEL, TRUE, -1);
  // The reference has no receiving plan, so there is no target name to set.
  if (!g_run.include) return;
  for (LONG i = 0; i < CLI_InfoCountPlan(); ++i) {
    CLI_PlanStruct p{};
    if (CLI_InfoGetPlanId(i) == plan && CLI_InfoGetPlan(&p, i) == 0) {
      SetDlgItemTextA(h, kTargetPlan, p.Name);
      break;
    }
  }
}

int Opening(unsigned, unsigned, long) {
  HWND h = Dlg();
  g_run.chosen = false;
  CheckDlgButton(h, kSortCheck, BST_UNCHECKED);
  FillPlans();
  if (g_run.include) {
    // Project 0 receives the import. It is made current here because the plain CLI calls below
    // list the plans of the current project as possible targets.
    CLI_SetCurProject(0);
    SendDlgItemMessageA(h, kTargetPlan, CB_LIMITTEXT, kNameRoom - 1, 0);
    const bool control = ShowControl();
    for (LONG i = 0; i < CLI_CountPlan(); ++i) {
      CLI_PlanStruct p{};
      if (CLI_GetPlan(&p, i) != 0) continue;
      if (!control && std::strcmp(p.Name, kControlPlanName) == 0) continue;
      SendDlgItemMessageA(h, kTargetPlan, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.Name));
    }
  }
  // Runs after the target box is filled and relies on the source plan FillPlans has set; it also
  // writes the suggested target name.
  FillLayers();
  g_run.dialog->Center();
  return 1;
}

int PlanChanged(unsigned, unsigned, long) {
  const LRESULT at = SendDlgItemMessageA(Dlg(), kPlanBox, CB_GETCURSEL, 0, 0);
  // With nothing selected in the box the source plan and its lists stay as they are.
  if (at < 0) return 1;
  g_run.sourcePlan =
      static_cast<int16_t>(SendDlgItemMessageA(Dlg(), kPlanBox, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  FillLayers();
  return 1;
}

int SortClicked(unsigned, unsigned, long) {
  FillLayers();
  return 1;
}

// The selected entries of the visible list, in its order.
void TakeSelected(CAD_ProjectChoice& c) {
  HWND h = Dlg();
  const int list = VisibleList();
  c.sourceLayers.clear();
  const LRESULT n = SendDlgItemMessageA(h, list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendDlgItemMessageA(h, list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
      c.sourceLayers.push_back(
          static_cast<LONG>(SendDlgItemMessageA(h, list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
}

void Failed(const char* text) {
  MessageBoxA(Dlg(), text, "", MB_OK | MB_ICONEXCLAMATION);
  // Clearing the flag before closing makes RunDialog report no choice and empty the source layers.
  g_run.chosen = false;
  g_run.dialog->Close();
}

// The receiving plan of the current project, found by name or appended
// (its other fields from the last plan, zero when there is none); then each
// chosen layer's receiving layer in it, by exact name or appended.
void MapIntoCurrentProject(CAD_ProjectChoice& c, const char* target) {
  CLI_SetCurProject(0);
  CLI_PlanStruct plan{};
  int16_t receiving = 0;
  bool made = false;
  for (LONG i = 0; i < CLI_CountPlan(); ++i) {
    if (CLI_GetPlan(&plan, i) != 0) continue;
    // The match is exact, so a name differing only in case counts as a new plan.
    if (std::strcmp(plan.Name, target) == 0) {
      receiving = CLI_GetPlanId(i);
      break;
    }
  }
  if (receiving == 0) {
    // After an unsuccessful search the struct still holds the last plan read, so only its name is
    // replaced.
    sjis::CopyBounded(plan.Name, sizeof plan.Name, target);
    receiving = CLI_InsertPlan(&plan, -1);
    made = true;
  }
  if (receiving <= 0) return Failed("レイヤの登録に失敗しました。");
  c.planId = receiving;
  // The -1 marks a layer without a receiver; the check at the end of each round relies on it.
  c.destinationLayers.assign(c.sourceLayers.size(), -1);
  for (size_t k = 0; k < c.sourceLayers.size(); ++k) {
    for (LONG j = 0; j < CLI_InfoCountLayer(g_run.sourcePlan); ++j) {
      // The chosen values are layer indices, not list positions, so the position is searched for
      // before the layer can be read.
      if (CLI_InfoGetLayerIdx(g_run.sourcePlan, j) != c.sourceLayers[k]) continue;
      CLI_LayerStruct source{};
      if (CLI_InfoGetLayer(g_run.sourcePlan, &source, j) != 0) continue;
      // Changes only the local copy, which counts only when the layer is appended: a layer matched
      // by name keeps its own mode. In a plan made just now mode 1 is kept.
      if (!made && source.Mode == 1) source.Mode = 2;
      LONG found = -1;
      for (LONG p = 0; p < CLI_CountLayer(receiving); ++p) {
        CLI_LayerStruct l{};
        if (CLI_GetLayer(receiving, &l, p) == 0 && std::strcmp(l.Name, source.Name) == 0) {
          found = CLI_GetLayerIdx(receiving, p);
          break;
        }
      }
      // Searching anew for each source layer means two of the same name share one receiver: the
      // first is appended, the second then finds it.
      if (found < 0) {
        const LONG id = CLI_InsertLayer(receiving, &source);
        found = id >= 0 ? CLI_GetLayerIdx(id) : -1;
        if (found < 0) return Failed("レイヤの登録に失敗しました。");
      }
      c.destinationLayers[k] = found;
    }
    // A chosen layer always has its receiving layer, or nothing is handed back.
    if (c.destinationLayers[k] < 0) return Failed("レイヤの登録に失敗しました。");
  }
  g_run.dialog->Close();
}

int Ok(unsigned, unsigned, long) {
  CAD_ProjectChoice& c = *g_run.choice;
  char target[kNameRoom] = {};
  if (g_run.include) {
    GetDlgItemTextA(Dlg(), kTargetPlan, target, sizeof target);
    if (target[0] == '\0') {
      MessageBoxA(Dlg(), "取込先の図面名を選択または入力してください。", "", MB_OK | MB_ICONEXCLAMATION);
      // Returning without closing leaves the dialog open, so a name can still be entered.
      return 1;
    }
    CLI_SetCurProject(0);
  }
  TakeSelected(c);
  // OK with no layer selected ends like Cancel.
  g_run.chosen = !c.sourceLayers.empty();
  if (!g_run.chosen) {
    g_run.dialog->Close();
    return 1;
  }
  if (!g_run.include) {
    c.planId = g_run.sourcePlan;
    g_run.dialog->Close();
    return 1;
  }
  MapIntoCurrentProject(c, target);
  return 1;
}

int Cancel(unsigned, unsigned, long) {
  g_run.chosen = false;
  g_run.dialog->Close();
  return 1;
}

// Declared ahead because the forms need the procedures to construct their boxes, while the
// procedures reach those boxes through the forms.
INT_PTR ReferProc(HWND h, UINT m, WPARAM w, LPARAM l);
INT_PTR IncludeProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialogs' controls, made at their first use.
struct ReferForm {
  C_DIALOGBOX box{1000, ReferProc, "SEL_REFER"};
  C_PUSHBUTTON ok{&box, IDOK}, cancel{&box, IDCANCEL}, sort{&box, kSortCheck};
  C_COMBO plan{&box, kPlanBox, 0};
};
struct IncludeForm {
  C_DIALOGBOX box{1001, IncludeProc, "SEL_INCLUDE"};
  C_PUSHBUTTON ok{&box, IDOK}, cancel{&box, IDCANCEL}, sort{&box, kSortCheck};
  C_COMBO plan{&box, kPlanBox, 0};
};
template <class Form>
void BindChoiceForm(Form& c) {
  // The array is gone when the function returns, so constructing each C_EVENT is what makes the
  // binding.
  const C_EVENT bindings[] = {
      {&c.box, Opening, unsigned(CLIB_EV_CREATE)},       {&c.ok, Ok, unsigned(CLIB_EV_CLICKED)},
      {&c.cancel, Cancel, unsigned(CLIB_EV_CLICKED)},    {&c.sort, SortClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.plan, PlanChanged, unsigned(CLIB_EV_CHANGED)},
  };
  (void)bindings;
}
CLIB_FirstUse<ReferForm, BindChoiceForm<ReferForm>> ReferBox;
CLIB_FirstUse<IncludeForm, BindChoiceForm<IncludeForm>> IncludeBox;
INT_PTR ReferProc(HWND h, UINT m, WPARAM w, LPARAM l) { return ReferBox().box.DefWndProc(h, m, unsigned(w), long(l)); }
INT_PTR IncludeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return IncludeBox().box.DefWndProc(h, m, unsigned(w), long(l));
}

bool RunDialog(C_DIALOGBOX& dialog, bool include, CAD_ProjectChoice& choice) {
  // The run must be complete before Create, since Opening already uses it. It is cleared
  // afterwards so that no pointer to the caller's choice remains.
  g_run = Run{};
  g_run.dialog = &dialog;
  g_run.include = include;
  g_run.choice = &choice;
  ProjectLayerChoice.Chosen = 0;
  dialog.Create(APP_LibMainWindow());
  const bool chosen = g_run.chosen;
  g_run = Run{};
  if (!chosen) choice.sourceLayers.clear();
  CAD_ProjectLayerChoice& out = ProjectLayerChoice;
  // After a cancelled run the other fields keep the values of an earlier choice; only Chosen tells
  // whether they apply.
  out.Chosen = chosen ? 1 : 0;
  if (chosen) {
    out.SourceLayers.assign(choice.sourceLayers.begin(), choice.sourceLayers.end());
    out.Count = static_cast<int32_t>(out.SourceLayers.size());
    out.PlanId = choice.planId;
    // The reference has no receiving layers: the import's last stay.
    if (include) out.TargetLayers.assign(choice.destinationLayers.begin(), choice.destinationLayers.end());
  }
  return chosen;
}

}  // namespace

CAD_ProjectLayerChoice ProjectLayerChoice;

bool FDLG_ChooseOtherProject(unsigned command, std::string& path) {
  // The path is written only after a confirmed dialog, so a cancelled one leaves the caller's text
  // alone.
  FileDialogs.SetFilter(
      "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)|*.kmd;*.kmd2;*.kmc|ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ(*.kmt)|*.kmt|部品ﾌｧｲﾙ(*.kmp)|*.kmp|", 1);
  if (!FileDialogs.OpenProjectDialog(
          App.Hwnd(), command == kCmdLoadRefer ? "参照するプロジェクトの指定" : "取り込むプロジェクトの指定"))
    return false;
  path = FileDialogs.GetFileName();
  return !path.empty();
}

bool FDLG_ChooseReferLayers(CAD_ProjectChoice& choice) { return RunDialog(ReferBox().box, false, choice); }
bool FDLG_ChooseIncludeLayers(CAD_ProjectChoice& choice) { return RunDialog(IncludeBox().box, true, choice); }

namespace {

// The loading of another project asks for its file and layers through these.
[[maybe_unused]] const bool g_hooked =
    (CMD_Hooks().chooseOtherProject = FDLG_ChooseOtherProject, CMD_Hooks().chooseReferLayers = FDLG_ChooseReferLayers,
     CMD_Hooks().chooseIncludeLayers = FDLG_ChooseIncludeLayers, true);

}  // namespace
