/*
 * Holds three modal dialogs of the measuring commands: the result of a measurement, the options of
 * a count and the counts per layer. Each is a form built at first use, with handlers that fill it
 * when it is created and close it on a button. Texts and radio groups are bound to variables of
 * this file, which Update brings to the screen and Input reads back, while the type combo and the
 * layer list are driven by window messages. Results are read from the command objects themselves;
 * the count's options leave through MSR_SetCountOptions, with g_accepted telling OK from Cancel.
 */
#include "core/dialogs/surveydlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/text.h"
#include "core/commands/measure.h"
#include "core/commands/measurearea.h"
#include "core/commands/measurecount.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/database/custmdata.h"
#include "core/geometry/sge_split.h"
#include "core/api/state.h"
#include "platform/windows.h"

namespace {

INT_PTR ResultProc(HWND h, UINT m, WPARAM w, LPARAM l);

// The text controls are bound to these buffers, so Fill has to write them before the dialog's
// Update.
char g_label1[64], g_result1[128], g_label2[64], g_colon2[8], g_result2[128];
// The dialog's controls, made at its first use.
struct ResultForm {
  C_DIALOGBOX dialog{893, ResultProc, "SURVEY_RES"};
  C_TEXT label1Text{&dialog, 1039, g_label1};
  C_TEXT result1Text{&dialog, 1042, g_result1};
  C_TEXT label2Text{&dialog, 1041, g_label2};
  C_TEXT colon2Text{&dialog, 1045, g_colon2};
  C_TEXT result2Text{&dialog, 1043, g_result2};
  C_PUSHBUTTON resultOk{&dialog, 2};
};
void BindResultForm(ResultForm& c);
CLIB_FirstUse<ResultForm, BindResultForm> ResultBox;
INT_PTR ResultProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return ResultBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

// A number as the results show it.
std::string Number(double v) {
  // The text is copied into a string at once, so two calls can stand in one expression, as for the
  // X and Y distances. A null result becomes an empty text.
  const char* t = SGE_RoundOff2_02(v, CustmData.GetRoundSurvey());
  return t ? t : "";
}

template <size_t N>
void Put(char (&out)[N], const std::string& text) {
  // The array's own size limits the write, so a longer text is cut and still terminated; passing
  // it through "%s" keeps a percent sign in it from being read as a format.
  std::snprintf(out, N, "%s", text.c_str());
}

// The texts by the command's id; false when the second line is hidden.
bool Fill() {
  // The buffers outlive the dialog, so without this a line left unset would show the previous
  // measurement.
  g_label1[0] = g_result1[0] = g_label2[0] = g_result2[0] = 0;
  Put(g_colon2, "：");
  CAD_DrawComClass* c = CommandState.Command;
  const unsigned id = c ? c->Id() : 0;
  // The id alone is not enough: the comparison of addresses makes sure that the running command is
  // the very object whose members are read below.
  if (id == 603 && c == &SurveyDistanceCom) {
    const CAD_SurveyDistanceComClass& d = SurveyDistanceCom;
    Put(g_label1, "２点間の長さ");
    Put(g_result1, Number(d.m_length) + "㎜");
    Put(g_label2, "X距離, Y距離");
    // In state 0 the second line keeps its label but has no value. Otherwise the points (100, 50)
    // and (400, 450) give 300 and 400, whichever was picked first.
    if (d.m_state != 0)
      Put(g_result2, Number(std::fabs(d.m_x2 - d.m_x1)) + ", " + Number(std::fabs(d.m_y2 - d.m_y1)) + " ㎜");
    return true;
  }
  if (id == 604 && c == &SurveyPrimLengthCom) {
    Put(g_label1, "ﾌﾟﾘﾐﾃｨﾌﾞの延べ長さ");
    // The infinite length is a marker value, compared as such and never formatted as a number.
    if (SurveyPrimLengthCom.m_length == CAD_SurveyPrimLengthComClass::kInfinite)
      Put(g_result1, "［無限線］");
    else
      Put(g_result1, Number(SurveyPrimLengthCom.m_length) + "㎜");
    return false;
  }
  if (id == 605 && c == &SurveyAngleCom) {
    Put(g_label1, "角度１");
    Put(g_result1, Number(SurveyAngleCom.m_angle) + "°");
    Put(g_label2, "角度２");
    // The other side of the same angle: 90 is shown together with 270.
    Put(g_result2, Number(360.0 - SurveyAngleCom.m_angle) + "°");
    return true;
  }
  if (id == 606 && c == &SurveyAreaCom) {
    Put(g_label1, "面積");
    // Converts square millimetres to square metres: 2500000 is shown as 2.5, subject to the
    // rounding setting.
    Put(g_result1, Number(SurveyAreaCom.m_area / 1000000.0) + "㎡");
    return false;
  }
  if (id == 607 && c == &SurveyRadiusCom) {
    // With two axes both lines are used; any other kind shows m_first alone as the radius.
    if (SurveyRadiusCom.m_kind == CAD_SurveyRadiusComClass::kAxes) {
      Put(g_label1, "長径");
      Put(g_result1, Number(SurveyRadiusCom.m_first) + "㎜");
      Put(g_label2, "短径");
      Put(g_result2, Number(SurveyRadiusCom.m_second) + "㎜");
      return true;
    }
    Put(g_label1, "半径");
    Put(g_result1, Number(SurveyRadiusCom.m_first) + "㎜");
    return false;
  }
  // No known measuring command is running: the texts stay empty and the second line is hidden.
  return false;
}

}  // namespace

int MSR_SurveyResultInit(unsigned int, unsigned int, long) {
  const bool second = Fill();
  ResultBox().dialog.Center();
  ResultBox().dialog.Update();
  // The label, colon and value of the second line are switched together, and shown explicitly as
  // well as hidden, so the state follows the result at hand.
  for (int id : {1041, 1045, 1043}) ShowWindow(GetDlgItem(ResultBox().dialog.Hwnd(), id), second ? SW_SHOW : SW_HIDE);
  return 1;
}

namespace {

int ResultOk(unsigned, unsigned, long) {
  CLI_CommandInit();
  ResultBox().dialog.Close();
  return 1;
}

void BindResultForm(ResultForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, MSR_SurveyResultInit, unsigned(CLIB_EV_CREATE)},
      {&c.resultOk, ResultOk, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// The measuring commands find the dialog through their hook.
struct Hook {
  // Runs during static initialisation, so the commands can reach the dialog without a set-up call.
  Hook() { MSR_ShowSurveyResult = MSR_ShowSurveyResultDialog; }
} g_hook;

// ---- The count's options ---------------------------------------------------------

INT_PTR CountProc(HWND h, UINT m, WPARAM w, LPARAM l);

// This combo is no control of the form, so the dialog's Input and Update pass it by; CountOpen
// fills it and CountOk reads it with messages.
constexpr int kTypeCombo = 101;
// The values are those given to the radio buttons below, and they persist, so the next opening
// starts from the last ones read. The method is read at each change, the range only at OK.
int g_method = 1;  // 1 a type by name, 2 a clicked object
int g_range = 1;   // 1 the whole drawing, 2 a rectangle
int g_accepted = 0;
// The dialog's controls, made at its first use.
struct CountForm {
  C_DIALOGBOX dialog{895, CountProc, "SURVEY_COUNT"};
  C_GROUP methodGroup{&dialog, 102, &g_method, nullptr};
  C_RADIOBUTTON byName{&dialog, &methodGroup, 1060, 1};
  C_RADIOBUTTON byPick{&dialog, &methodGroup, 1061, 2};
  C_GROUP rangeGroup{&dialog, 103, &g_range, nullptr};
  C_RADIOBUTTON whole{&dialog, &rangeGroup, 1058, 1};
  C_RADIOBUTTON inside{&dialog, &rangeGroup, 1059, 2};
  C_PUSHBUTTON countOk{&dialog, 1};
  C_PUSHBUTTON countCancel{&dialog, 2};
};
void BindCountForm(CountForm& c);
CLIB_FirstUse<CountForm, BindCountForm> CountBox;
INT_PTR CountProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return CountBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

// A type's name after its prefix (empty without one).
std::string AfterPrefix(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : "";
}

void EnableTypes() { EnableWindow(GetDlgItem(CountBox().dialog.Hwnd(), kTypeCombo), g_method == 1); }

int CountOpen(unsigned, unsigned, long) {
  HWND combo = GetDlgItem(CountBox().dialog.Hwnd(), kTypeCombo);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  CLI_StartObjectType();
  short id = 0;
  char name[256];
  while (CLI_GetObjectType(&id, name) == 0) {
    const LRESULT i = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AfterPrefix(name).c_str()));
    // The id is stored at the index the combo returned, not at a running count, because a sorted
    // combo may insert the name anywhere. A negative index is an error and gets no data.
    if (i >= 0) SendMessageA(combo, CB_SETITEMDATA, WPARAM(i), LPARAM(id));
  }
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  CountBox().dialog.Center();
  CountBox().dialog.Update();
  EnableTypes();
  return 1;
}

int CountMethodChanged(unsigned, unsigned, long) {
  // The group is read into g_method first, since EnableTypes decides by that variable.
  CountBox().methodGroup.Input();
  EnableTypes();
  return 1;
}

int CountOk(unsigned, unsigned, long) {
  CountBox().dialog.Input();
  std::string type;
  if (g_method == 1) {
    HWND combo = GetDlgItem(CountBox().dialog.Hwnd(), kTypeCombo);
    const LRESULT i = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    char chosen[256] = {};
    // CB_GETLBTEXT takes no buffer size, so the length is asked for first: 255 bytes still fit
    // with the terminator, 256 do not. With a longer name or no selection `chosen` stays empty.
    if (i >= 0 && SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof chosen))
      SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(chosen));
    // The list shows names without their prefix, so it is put back in front here.
    type = std::string("TKMD:") + chosen;
  }
  // The pointer is good only while this handler runs, because the string ends with it.
  MSR_SetCountOptions(const_cast<char*>(type.c_str()), g_range);
  // Set before the close, which lets MSR_AskCountOptions go on and read it.
  g_accepted = 1;
  CountBox().dialog.Close();
  return 1;
}

int CountCancel(unsigned, unsigned, long) {
  g_accepted = 0;
  CountBox().dialog.Close();
  return 1;
}

void BindCountForm(CountForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, CountOpen, unsigned(CLIB_EV_CREATE)},
      {&c.methodGroup, CountMethodChanged, unsigned(CLIB_EV_CHANGED)},
      {&c.countOk, CountOk, unsigned(CLIB_EV_CLICKED)},
      {&c.countCancel, CountCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ---- The counts per layer ---------------------------------------------------------

INT_PTR CountResultProc(HWND h, UINT m, WPARAM w, LPARAM l);
char g_typeName[256];
// The dialog's controls, made at its first use.
struct CountResultForm {
  C_DIALOGBOX dialog{896, CountResultProc, "SURVEY_COUNT_RES"};
  C_TEXT typeText{&dialog, 1059, g_typeName};
  C_PUSHBUTTON countResultOk{&dialog, 2};
};
void BindCountResultForm(CountResultForm& c);
CLIB_FirstUse<CountResultForm, BindCountResultForm> CountResultBox;
INT_PTR CountResultProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return CountResultBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

int CountResultOpen(unsigned, unsigned, long) {
  char name[256] = {};
  // The buffer starts zeroed, so if no name is written the text shown is empty.
  CLI_GetObjectTypeName(SurveyCountCom.m_type, name);
  Put(g_typeName, AfterPrefix(name));
  HWND list = GetDlgItem(CountResultBox().dialog.Hwnd(), 1053);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  const short plan = CLI_GetCurPlan();
  const LONG layers = CLI_CountLayer(plan);
  for (LONG pos = 0; pos < layers; ++pos) {
    CLI_LayerStruct l{};
    if (CLI_GetLayer(plan, &l, pos) < 0) continue;
    // The counts are indexed by the layer's idx, not by its position in the plan, so the two must
    // not be exchanged.
    const LONG idx = CLI_GetLayerIdx(plan, pos);
    std::string line(256, '\0');
    // A layer in mode 5 gets the hidden mark in place of a number, whatever was counted on it.
    if (CLI_GetLayerMode(plan, pos) == 5) {
      // The string starts as 256 zero bytes and is cut to the length snprintf reports. Names are
      // padded to 30 columns; a longer one pushes the number to the right.
      line.resize(std::snprintf(&line[0], line.size(), "%-30s [非表示]", l.Name));
    } else {
      const std::vector<int32_t>& counts = SurveyCountCom.m_counts;
      // An idx outside the counts shows 0: with three counts, idx 5 is not looked up.
      const int n = idx >= 0 && static_cast<size_t>(idx) < counts.size() ? counts[idx] : 0;
      line.resize(std::snprintf(&line[0], line.size(), "%-30s %d", l.Name, n));
    }
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  // A layer name may run to 60 bytes: the list scrolls sideways to its count.
  if (HDC dc = GetDC(list)) {
    // A DC fresh from GetDC has the system font, so the list's own font is selected to measure the
    // widths it really draws.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    int widest = 0;
    const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char text[512] = "";
      // An entry that would not fit the buffer is left out of the measuring, though it stays in
      // the list.
      if (SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0) >= LRESULT(sizeof text)) continue;
      SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
      SIZE size{0, 0};
      GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
      widest = std::max(widest, int(size.cx));
    }
    // The DC gets its former font back before it is released.
    if (old) SelectObject(dc, old);
    ReleaseDC(list, dc);
    // A list box does not work out its scroll width from its strings, so it is told here, with 4
    // pixels to spare: a widest line of 300 gives 304.
    SendMessageA(list, LB_SETHORIZONTALEXTENT, WPARAM(widest + 4), 0);
  }
  CountResultBox().dialog.Center();
  CountResultBox().dialog.Update();
  return 1;
}

int CountResultOk(unsigned, unsigned, long) {
  CountResultBox().dialog.Close();
  return 1;
}

void BindCountResultForm(CountResultForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, CountResultOpen, unsigned(CLIB_EV_CREATE)},
      {&c.countResultOk, CountResultOk, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

void MSR_ShowSurveyResultDialog() { ResultBox().dialog.Create(); }
C_DIALOGBOX& SurveyResultDialog() { return ResultBox().dialog; }
int MSR_AskCountOptions() {
  g_accepted = 0;  // a close by the title bar is a Cancel
  // The dialog is modal, so Create returns only after it has closed and g_accepted is final by
  // then.
  CountBox().dialog.Create();
  return g_accepted;
}
void MSR_ShowCountResultDialog() { CountResultBox().dialog.Create(); }
C_DIALOGBOX& CountOptionsDialog() { return CountBox().dialog; }
