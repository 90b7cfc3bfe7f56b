// The least forms of the element dialogs: each size dialog shows the four
// presets of the command that opened it and writes them back on OK; the
// grid dialog takes the spans and mark sides, the single-axis dialog the
// mark and its side. Each sets the dialog result flag.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/numtext.h"
#include "core/dialogs/pickvaluedlg.h"
#include "core/elements/axes.h"
#include "core/elements/axisdata.h"
#include "core/elements/elemcom.h"
#include "core/elements/sizedlgs.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/user/dialog.h"

namespace {

constexpr int kOk = 1, kCancel = 2;

std::string Text(HWND dialog, int id) {
  char buffer[512] = {};
  GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
  return buffer;
}

std::vector<double> Numbers(const std::string& text) {
  std::vector<double> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (piece.find_first_not_of(" ") != std::string::npos) out.push_back(std::atof(piece.c_str()));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

std::string Joined(const std::vector<double>& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::string(strd(v[i], 0));
  return out;
}

// One dialog object of a template, its routine and its three handlers.
template <int N>
struct Dialog {
  static C_DIALOGBOX box;
  static C_PUSHBUTTON ok, cancel;
  static int (*open)(HWND), (*accept)(HWND);
  static INT_PTR Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return box.DefWndProc(h, m, unsigned(w), long(l)); }
  static int Open(unsigned, unsigned, long) { return open(box.Hwnd()); }
  static int Ok(unsigned, unsigned, long) {
    if (!accept(box.Hwnd())) return 1;
    APP_DialogResult = 1;
    box.Close();
    return 1;
  }
  static int Cancel(unsigned, unsigned, long) {
    APP_DialogResult = 0;
    box.Close();
    return 1;
  }
};

bool Plan() { return CLI_GetBildDrawMode() == 1; }

int OpenBundle(HWND h) {
  std::vector<double> xs(AxisData.CountX()), ys(Plan() ? AxisData.CountY() : AxisData.CountFL());
  AxisData.GetX(xs.data());
  Plan() ? AxisData.GetY(ys.data()) : AxisData.GetFL(ys.data());
  SetDlgItemTextA(h, 101, Joined(xs).c_str());
  SetDlgItemTextA(h, 102, Joined(ys).c_str());
  const int xSide = AxisData.GetXMarkPos(), ySide = Plan() ? AxisData.GetYMarkPos() : AxisData.GetFLMarkPos();
  SetDlgItemTextA(h, 103, crt_format("%d", xSide ? xSide : 1).c_str());
  SetDlgItemTextA(h, 104, crt_format("%d", ySide ? ySide : 1).c_str());
  return 1;
}

// The spans of a direction and a default mark for every axis that has none.
void Store(const std::vector<double>& spans, void (CAD_AxisData::*clear)(), void (CAD_AxisData::*add)(double),
           int (CAD_AxisData::*marks)() const, char* (CAD_AxisData::*addMark)(const char*), const char* prefix) {
  (AxisData.*clear)();
  for (double v : spans) (AxisData.*add)(v);
  for (int m = (AxisData.*marks)(); m <= static_cast<int>(spans.size()); ++m)
    (AxisData.*addMark)(crt_format("%s%d", prefix, m + 1).c_str());
}

int AcceptBundle(HWND h) {
  const std::vector<double> xs = Numbers(Text(h, 101)), ys = Numbers(Text(h, 102));
  Store(xs, &CAD_AxisData::ClearX, &CAD_AxisData::AddX, &CAD_AxisData::CountXMark, &CAD_AxisData::AddXMark, "X");
  AxisData.SetXMarkPos(std::atoi(Text(h, 103).c_str()));
  if (Plan()) {
    Store(ys, &CAD_AxisData::ClearY, &CAD_AxisData::AddY, &CAD_AxisData::CountYMark, &CAD_AxisData::AddYMark, "Y");
    AxisData.SetYMarkPos(std::atoi(Text(h, 104).c_str()));
  } else {
    Store(ys, &CAD_AxisData::ClearFL, &CAD_AxisData::AddFL, &CAD_AxisData::CountFLMark, &CAD_AxisData::AddFLMark,
          "FL");
    AxisData.SetFLMarkPos(std::atoi(Text(h, 104).c_str()));
  }
  return 1;
}

int OpenMark(HWND h) {
  SetDlgItemTextA(h, 101, AxisData.GetLastMark());
  const int side = AxisData.GetIndvMarkPos();
  SetDlgItemTextA(h, 102, crt_format("%d", side ? side : 1).c_str());
  return 1;
}

int AcceptMark(HWND h) {
  std::string mark = Text(h, 101);
  mark.resize(sjis::CutLength(mark.c_str(), 5));  // typed marks are at most 5 bytes
  int n = 0;
  AxisData.CountIndvMark(&n);
  std::vector<char*> known(n > 0 ? n : 1, nullptr);
  if (n > 0) AxisData.GetIndvMarks(known.data());
  bool isNew = true;
  for (int i = 0; i < n; ++i) isNew = isNew && std::strcmp(known[i], mark.c_str()) != 0;
  if (isNew) AxisData.AddIndvMark(mark.c_str());
  AxisData.SetLastMark(mark.c_str());
  AxisData.SetIndvMarkPos(std::atoi(Text(h, 102).c_str()));
  return 1;
}

#define ELM_DIALOG(N, name, openFn, acceptFn)                                             \
  template <>                                                                               \
  C_DIALOGBOX Dialog<N>::box(1400 + N, Dialog<N>::Proc, name);                             \
  template <>                                                                               \
  C_PUSHBUTTON Dialog<N>::ok(&Dialog<N>::box, kOk);                                        \
  template <>                                                                               \
  C_PUSHBUTTON Dialog<N>::cancel(&Dialog<N>::box, kCancel);                                \
  template <>                                                                               \
  int (*Dialog<N>::open)(HWND) = openFn;                                                    \
  template <>                                                                               \
  int (*Dialog<N>::accept)(HWND) = acceptFn;                                                \
  C_EVENT g_open##N(&Dialog<N>::box, Dialog<N>::Open, unsigned(CLIB_EV_CREATE));            \
  C_EVENT g_ok##N(&Dialog<N>::ok, Dialog<N>::Ok, unsigned(CLIB_EV_CLICKED));                \
  C_EVENT g_cancel##N(&Dialog<N>::cancel, Dialog<N>::Cancel, unsigned(CLIB_EV_CLICKED));

ELM_DIALOG(7, "AXIS_BUNDLE", OpenBundle, AcceptBundle)
ELM_DIALOG(8, "AXIS_INDV_MARK_EDIT", OpenMark, AcceptMark)

// A close by the title bar counts as Cancel.
int Run(C_DIALOGBOX& box) {
  APP_DialogResult = 0;
  box.Create();
  return APP_DialogResult;
}

}  // namespace

// The size dialogs proper (sizedlgs.cpp) on the command's presets.
void ELM_RunSizeDialog(ELM_ElementComClass* command, int instance) {
  ELM_RunSizeDialogOn(command->DialogTemplate(), instance,
                      {[command](int n, CAD_ElemPresetRec* r) { return command->GetPreset(n, r); },
                       [command](int n, CAD_ElemPresetRec r) { return command->SetPreset(n, r); }});
}

int ELM_RunAxisBundleDialog() { return Run(Dialog<7>::box); }
int ELM_RunAxisMarkDialog() { return Run(Dialog<8>::box); }
