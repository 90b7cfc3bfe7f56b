#include "core/elements/fitdlgs.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/numtext.h"
#include "core/dialogs/pickvaluedlg.h"
#include "platform/user/dialog.h"

namespace {

constexpr int kFirstRow = 101;
constexpr int kOk = 1, kCancel = 2;

const ELM_PresetRows* g_rows = nullptr;

std::string Joined(const std::vector<double>& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::string(strd(v[i], 0));
  return out;
}

std::vector<double> Numbers(const char* text) {
  std::vector<double> out;
  const char* p = text;
  while (*p) {
    out.push_back(std::atof(p));
    const char* comma = std::strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
  return out;
}

template <int N>
struct Rows {
  static C_DIALOGBOX box;
  static C_PUSHBUTTON ok, cancel;
  static INT_PTR Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return box.DefWndProc(h, m, unsigned(w), long(l)); }
  static int Open(unsigned, unsigned, long) {
    for (int n = 1; g_rows && n <= 4; ++n) SetDlgItemTextA(box.Hwnd(), kFirstRow + n - 1, Joined(g_rows->get(n)).c_str());
    return 1;
  }
  static int Ok(unsigned, unsigned, long) {
    for (int n = 1; g_rows && n <= 4; ++n) {
      char text[256] = {};
      GetDlgItemTextA(box.Hwnd(), kFirstRow + n - 1, text, sizeof text);
      std::vector<double> typed = Numbers(text), old = g_rows->get(n);
      // A row typed short keeps the values it does not give.
      for (size_t i = 0; i < typed.size() && i < old.size(); ++i) old[i] = typed[i];
      g_rows->set(n, old);
    }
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

#define ELM_ROWS(N, name)                                                              \
  template <>                                                                          \
  C_DIALOGBOX Rows<N>::box(1450 + N, Rows<N>::Proc, name);                             \
  template <>                                                                          \
  C_PUSHBUTTON Rows<N>::ok(&Rows<N>::box, kOk);                                        \
  template <>                                                                          \
  C_PUSHBUTTON Rows<N>::cancel(&Rows<N>::box, kCancel);                                \
  C_EVENT g_rowsOpen##N(&Rows<N>::box, Rows<N>::Open, unsigned(CLIB_EV_CREATE));       \
  C_EVENT g_rowsOk##N(&Rows<N>::ok, Rows<N>::Ok, unsigned(CLIB_EV_CLICKED));           \
  C_EVENT g_rowsCancel##N(&Rows<N>::cancel, Rows<N>::Cancel, unsigned(CLIB_EV_CLICKED));

ELM_ROWS(0, "ATTR_OPEN_PLANE")
ELM_ROWS(1, "ATTR_FIT_KATA_PLANE")
ELM_ROWS(2, "ATTR_FIT_RYOU_PLANE")
ELM_ROWS(3, "ATTR_FIT_HIKI_PLANE")
ELM_ROWS(4, "ATTR_FIT_ORI_PLANE")
ELM_ROWS(5, "ATTR_FIT_FIX_PLANE")
ELM_ROWS(6, "ATTR_FIT_REV_PLANE")
ELM_ROWS(7, "ATTR_FIT_OPEN_SECT")
ELM_ROWS(8, "ATTR_GIRD_SECT")

C_DIALOGBOX* const kBoxes[] = {&Rows<0>::box, &Rows<1>::box, &Rows<2>::box, &Rows<3>::box, &Rows<4>::box,
                               &Rows<5>::box, &Rows<6>::box, &Rows<7>::box, &Rows<8>::box};

}  // namespace

int ELM_RunPresetRowsDialog(const char* name, const ELM_PresetRows& rows) {
  for (C_DIALOGBOX* box : kBoxes) {
    if (std::strcmp(box->TemplateName(), name) != 0) continue;
    g_rows = &rows;
    APP_DialogResult = 0;
    box->Create();
    g_rows = nullptr;
    return APP_DialogResult;
  }
  return 0;
}
