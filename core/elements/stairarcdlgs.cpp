// The least forms of the stair and arc element size dialogs: each shows
// the four presets of the command that opened it, one comma-separated row
// a preset, writes them back on OK and sets the dialog result flag.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/numtext.h"
#include "core/dialogs/pickvaluedlg.h"
#include "core/elements/arcelems.h"
#include "core/elements/stairs.h"
#include "platform/user/dialog.h"

namespace {

// Control 101 holds the row of the first preset and 104 that of the last; Open and Accept count up
// from here.
constexpr int kFirstRow = 101, kOk = 1, kCancel = 2;

std::string Row(const std::vector<double>& v) {
  std::string out;
  // A comma goes before each value but the first, so Read can split the row again at its commas.
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::string(strd(v[i], 2));
  return out;
}

// The numbers of a row; a row with fewer keeps the rest of the old values.
void Read(HWND h, int id, std::vector<double>* v) {
  // The buffer starts zeroed, so a read that fails gives an empty text and the old values stay as
  // they are.
  char buffer[512] = {};
  GetDlgItemTextA(h, id, buffer, sizeof buffer);
  const std::string text = buffer;
  size_t start = 0, i = 0;
  while (start < text.size() && i < v->size()) {
    size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // A blank piece keeps its old value but still uses up its place: "5,,7" read over 1, 2, 3
    // gives 5, 2, 7. Text that is no number becomes 0, as atof returns it.
    if (piece.find_first_not_of(" ") != std::string::npos) (*v)[i] = std::atof(piece.c_str());
    ++i;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

// RunStair or RunArc sets its pointer before the dialog opens and clears it afterwards; Open and
// Accept tell the kind of element by which one is not null.
CAD_StairComClass* g_stair = nullptr;
CAD_ArcElemComClass* g_arc = nullptr;

int StairCounts() { return g_stair == &StairStraightCom ? 2 : 4; }
int StairLengths() { return g_stair == &StairStraightCom ? 4 : 9; }

// Joins counts and lengths into one row, counts first: the straight stair gives 2 + 4 values, the
// others 4 + 9. Accept splits the row again at StairCounts(), so both must keep this order.
std::vector<double> StairPreset(int index) {
  short c[4] = {};
  double l[9] = {};
  g_stair->GetPreset(index, c, l);
  std::vector<double> v;
  for (int i = 0; i < StairCounts(); ++i) v.push_back(c[i]);
  for (int i = 0; i < StairLengths(); ++i) v.push_back(l[i]);
  return v;
}

int Open(HWND h) {
  for (int p = 0; p < 4; ++p) {
    std::string text;
    if (g_stair) text = Row(StairPreset(p));
    CAD_ElemPresetRec rec{};
    // Arc presets are numbered from 1 and stair presets from 0, hence p + 1.
    if (g_arc && g_arc->GetPreset(p + 1, &rec)) text = Row({rec.Values[0], rec.Values[1], rec.Values[2]});
    SetDlgItemTextA(h, kFirstRow + p, text.c_str());
  }
  return 1;
}

int Accept(HWND h) {
  for (int p = 0; p < 4; ++p) {
    if (g_stair) {
      // Starting from the stored preset lets values missing from the typed row go back unchanged.
      std::vector<double> v = StairPreset(p);
      Read(h, kFirstRow + p, &v);
      short c[4] = {};
      double l[9] = {};
      for (int i = 0; i < StairCounts(); ++i) c[i] = static_cast<short>(v[static_cast<size_t>(i)]);
      for (int i = 0; i < StairLengths(); ++i) l[i] = v[static_cast<size_t>(StairCounts() + i)];
      g_stair->SetPreset(p, c, l);
    }
    CAD_ElemPresetRec rec{};
    if (g_arc && g_arc->GetPreset(p + 1, &rec)) {
      std::vector<double> v = {rec.Values[0], rec.Values[1], rec.Values[2]};
      Read(h, kFirstRow + p, &v);
      // The third arc value is forced to 0 or 1, so a typed 5 is stored as 1.
      rec.Values[0] = v[0], rec.Values[1] = v[1], rec.Values[2] = v[2] != 0 ? 1 : 0;
      g_arc->SetPreset(p + 1, rec);
    }
  }
  return 1;
}

template <int N>
struct Dialog {
  // The window procedure and the handlers are plain functions without an object argument, so N
  // gives each dialog its own static controls and its own functions to reach them.
  static C_DIALOGBOX box;
  static C_PUSHBUTTON ok, cancel;
  static INT_PTR Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return box.DefWndProc(h, m, unsigned(w), long(l)); }
  static int Opened(unsigned, unsigned, long) { return Open(box.Hwnd()); }
  static int Ok(unsigned, unsigned, long) {
    Accept(box.Hwnd());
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

// The order inside the macro matters: these static objects are built in the order of their
// definitions, so the box exists before its buttons, and the buttons before the events that refer
// to them.
#define ELM_STAIRARC_DIALOG(N, name)                                                        \
  template <>                                                                               \
  C_DIALOGBOX Dialog<N>::box(1460 + N, Dialog<N>::Proc, name);                             \
  template <>                                                                               \
  C_PUSHBUTTON Dialog<N>::ok(&Dialog<N>::box, kOk);                                        \
  template <>                                                                               \
  C_PUSHBUTTON Dialog<N>::cancel(&Dialog<N>::box, kCancel);                                \
  C_EVENT g_open##N(&Dialog<N>::box, Dialog<N>::Opened, unsigned(CLIB_EV_CREATE));          \
  C_EVENT g_ok##N(&Dialog<N>::ok, Dialog<N>::Ok, unsigned(CLIB_EV_CLICKED));                \
  C_EVENT g_cancel##N(&Dialog<N>::cancel, Dialog<N>::Cancel, unsigned(CLIB_EV_CLICKED));

ELM_STAIRARC_DIALOG(0, "ATTR_KAIDAN1_PLANE")
ELM_STAIRARC_DIALOG(1, "ATTR_KAIDAN2_PLANE")
ELM_STAIRARC_DIALOG(2, "ATTR_KAIDAN3_PLANE")
ELM_STAIRARC_DIALOG(3, "ATTR_RWALL_PLANE")

C_DIALOGBOX* const kBoxes[] = {&Dialog<0>::box, &Dialog<1>::box, &Dialog<2>::box, &Dialog<3>::box};

// A close by the title bar counts as Cancel.
void Run(const char* name) {
  // The flag is cleared first, so it stays 0 unless Ok runs; a name that matches no box opens
  // nothing and leaves it 0 too.
  APP_DialogResult = 0;
  for (C_DIALOGBOX* box : kBoxes)
    if (std::strcmp(box->TemplateName(), name) == 0) {
      box->Create();
      return;
    }
}

void RunStair(CAD_StairComClass* command, const char* dialog) {
  // The pointer must stay set until the dialog has closed, so this relies on Create returning only
  // then.
  g_stair = command;
  Run(dialog);
  g_stair = nullptr;
}

void RunArc(CAD_ArcElemComClass* store, const char* dialog) {
  g_arc = store;
  Run(dialog);
  g_arc = nullptr;
}

// The least forms serve until the element dialogs set hooks of their own.
struct Install {
  Install() {
    ELM_SetStairDialogHook(RunStair);
    ELM_SetArcDialogHook(RunArc);
  }
} g_install;

}  // namespace
