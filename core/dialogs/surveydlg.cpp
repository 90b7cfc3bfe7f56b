#include "core/dialogs/surveydlg.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/api/command.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/text.h"
#include "core/commands/measure.h"
#include "core/commands/measurearea.h"
#include "core/database/custmdata.h"
#include "core/geometry/sge_split.h"
#include "core/shell/globals.h"
#include "platform/windows.h"

namespace {

INT_PTR ResultProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_result(893, ResultProc, "SURVEY_RES");
INT_PTR ResultProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_result.DefWndProc(h, m, unsigned(w), long(l)); }

char g_label1[64], g_result1[128], g_label2[64], g_colon2[8], g_result2[128];
C_TEXT g_label1Text(&g_result, 1039, g_label1);
C_TEXT g_result1Text(&g_result, 1042, g_result1);
C_TEXT g_label2Text(&g_result, 1041, g_label2);
C_TEXT g_colon2Text(&g_result, 1045, g_colon2);
C_TEXT g_result2Text(&g_result, 1043, g_result2);
C_PUSHBUTTON g_resultOk(&g_result, 2);

// A number as the results show it.
std::string Number(double v) {
  const char* t = SGE_RoundOff2_02(v, CustmData.GetRoundSurvey());
  return t ? t : "";
}

template <size_t N>
void Put(char (&out)[N], const std::string& text) {
  std::snprintf(out, N, "%s", text.c_str());
}

// The texts by the command's id; false when the second line is hidden.
bool Fill() {
  g_label1[0] = g_result1[0] = g_label2[0] = g_result2[0] = 0;
  Put(g_colon2, "：");
  CAD_DrawComClass* c = CommandState.Command;
  const unsigned id = c ? c->Id() : 0;
  if (id == 603 && c == &SurveyDistanceCom) {
    const CAD_SurveyDistanceComClass& d = SurveyDistanceCom;
    Put(g_label1, "２点間の長さ");
    Put(g_result1, Number(d.m_length) + "㎜");
    Put(g_label2, "X距離, Y距離");
    if (d.m_state != 0)
      Put(g_result2, Number(std::fabs(d.m_x2 - d.m_x1)) + ", " + Number(std::fabs(d.m_y2 - d.m_y1)) + " ㎜");
    return true;
  }
  if (id == 604 && c == &SurveyPrimLengthCom) {
    Put(g_label1, "ﾌﾟﾘﾐﾃｨﾌﾞの延べ長さ");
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
    Put(g_result2, Number(360.0 - SurveyAngleCom.m_angle) + "°");
    return true;
  }
  if (id == 606 && c == &SurveyAreaCom) {
    Put(g_label1, "面積");
    Put(g_result1, Number(SurveyAreaCom.m_area / 1000000.0) + "㎡");
    return false;
  }
  if (id == 607 && c == &SurveyRadiusCom) {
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
  return false;
}

int ResultOpen(unsigned, unsigned, long) {
  const bool second = Fill();
  g_result.Center();
  g_result.Update();
  for (int id : {1041, 1045, 1043}) ShowWindow(GetDlgItem(g_result.Hwnd(), id), second ? SW_SHOW : SW_HIDE);
  return 1;
}

int ResultOk(unsigned, unsigned, long) {
  CLI_CommandInit();
  g_result.Close();
  return 1;
}

C_EVENT g_onResultOpen(&g_result, ResultOpen, unsigned(CLIB_EV_CREATE));
C_EVENT g_onResultOk(&g_resultOk, ResultOk, unsigned(CLIB_EV_CLICKED));

// The measuring commands find the dialog through their hook.
struct Hook {
  Hook() { MSR_ShowSurveyResult = MSR_ShowSurveyResultDialog; }
} g_hook;

}  // namespace

void MSR_ShowSurveyResultDialog() { g_result.Create(); }
C_DIALOGBOX& SurveyResultDialog() { return g_result; }
