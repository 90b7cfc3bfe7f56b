#include "core/elements/fitdlgs.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/api/drawcom.h"
#include "core/api/state.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/label.h"
#include "core/classlib/text.h"
#include "core/elements/fittings.h"
#include "core/elements/sectfit.h"
#include "platform/base/crtfmt.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"

namespace {

constexpr long kNumberCheck = 0x800, kShortCheck = 0x100;
constexpr int kOk = 1, kCancel = 2, kFactory = 1200;
constexpr const char* kPositive = "には０以上の実数値を入力して下さい";
constexpr const char* kCount = "には１以上1000以下の整数値を入力して下さい";

int CurrentId() { return CommandState.Command ? int(CommandState.Command->Id()) : 0; }

// ---- Plan fittings ------------------------------------------------------------

enum Field { W, W2, F, P, K, S, R };
enum Style { Opening, TwoWidths, OneWidth };

struct FieldAt {
  Field field;
  int firstId;  // preset n uses firstId + n - 1
};

struct PlanForm {
  const char* templateName;
  std::vector<int> ids;  // the command ids it serves
  Style style;
  std::vector<FieldAt> fields;
  std::vector<const char*> entries;  // the list's texts, index 0 first
  std::vector<Field> factoryOrder;
  const char* factory[4];
};

// Made at the first dialog asked for: their lists are vectors, which at
// namespace scope were built at every program's start.
constexpr int kPlanCount = 7;
const PlanForm* PlanForms() {
  static const PlanForm forms[] = {
      {"ATTR_OPEN_PLANE", {509}, Opening, {{W, 1129}, {S, 1133}}, {}, {W, S}, {"800,0", "900,0", "1000,0", "1200,0"}},
      {"ATTR_FIT_KATA_PLANE",
       {511},
       TwoWidths,
       {{W, 1038}, {W2, 1042}, {F, 1050}, {P, 1046}, {K, 1074}, {S, 1054}},
       {"単線表示", "壁厚の1/2", "表示なし"},
       {W, W2, F, P, K, S},
       {"800,0,30,10,0,0", "1000,0,30,10,0,0", "800,800,30,10,0,0", "800,400,30,10,0,0"}},
      {"ATTR_FIT_RYOU_PLANE",
       {512},
       TwoWidths,
       {{W, 1038}, {W2, 1042}, {F, 1050}, {P, 1046}, {S, 1054}},
       {},
       {W, W2, F, P, S},
       {"800,0,30,10,0", "800,800,30,10,0", "900,900,30,10,0", "800,400,30,10,0"}},
      {"ATTR_FIT_HIKI_PLANE",
       {513},
       OneWidth,
       {{K, 1066}, {W, 1070}, {F, 1050}, {P, 1046}, {R, 1062}, {S, 1054}},
       {"片引き", "２本引き", "３本引き", "４本引き"},
       {K, W, F, P, R, S},
       {"0,800,30,10,1,0", "1,1600,30,10,1,0", "2,2400,30,10,1,0", "3,3200,30,10,1,0"}},
      {"ATTR_FIT_ORI_PLANE",
       {514},
       OneWidth,
       {{K, 1066}, {W, 1070}, {F, 1050}, {P, 1046}, {S, 1054}},
       {"２枚折戸", "４枚折戸"},
       {K, W, F, P, R, S},
       {"0,800,30,10,1,0", "0,1000,30,10,1,0", "1,1000,30,10,1,0", "1,1500,30,10,1,0"}},
      {"ATTR_FIT_FIX_PLANE",
       {516, 559},
       OneWidth,
       {{W, 1070}, {F, 1050}, {P, 1046}, {S, 1054}},
       {},
       {W, F, P, S},
       {"600,30,10,0", "800,30,10,0", "1000,30,10,0", "2000,30,10,0"}},
      {"ATTR_FIT_REV_PLANE",
       {517},
       OneWidth,
       {{W, 1070}, {F, 1050}, {P, 1046}, {S, 1054}},
       {},
       {W, F, P, S},
       {"600,30,10,0", "800,30,10,0", "1000,30,10,0", "2000,30,10,0"}},
  };
  static_assert(sizeof forms / sizeof forms[0] == kPlanCount);
  return forms;
}
constexpr unsigned kPlanNumber = 1470;

double* DoubleOf(ELM_FitPlaneRec& r, Field f) {
  switch (f) {
    case W: return &r.Width;
    case W2: return &r.Width2;
    case F: return &r.Frame;
    case P: return &r.Projection;
    default: return nullptr;
  }
}
int16_t* ShortOf(ELM_FitPlaneRec& r, Field f) {
  switch (f) {
    case K: return &r.Kind;
    case S: return &r.Shutter;
    case R: return &r.Repeat;
    default: return nullptr;
  }
}

class PlanDialog;
PlanDialog* g_plans[kPlanCount] = {};

class PlanDialog {
 public:
  PlanDialog(int index, DLGPROC proc)
      : m_form(PlanForms()[index]), m_box(kPlanNumber + unsigned(index), proc, m_form.templateName) {
    g_plans[index] = this;
    for (int p = 0; p < 4; ++p)
      for (const FieldAt& f : m_form.fields) {
        if (double* d = DoubleOf(m_copies[p], f.field))
          m_texts.push_back(std::make_unique<C_TEXT>(&m_box, f.firstId + p, d, 8, kNumberCheck));
        else if (f.field == R)
          m_texts.push_back(std::make_unique<C_TEXT>(&m_box, f.firstId + p, &m_copies[p].Repeat, 4, kShortCheck));
      }
    m_buttons.push_back(std::make_unique<C_PUSHBUTTON>(&m_box, kOk));
    m_buttons.push_back(std::make_unique<C_PUSHBUTTON>(&m_box, kCancel));
    m_buttons.push_back(std::make_unique<C_PUSHBUTTON>(&m_box, kFactory));
    m_events.push_back(std::make_unique<C_EVENT>(&m_box, Load, unsigned(CLIB_EV_CREATE)));
    m_events.push_back(std::make_unique<C_EVENT>(&m_box, MayClose, unsigned(CLIB_EV_CLOSE)));
    m_events.push_back(std::make_unique<C_EVENT>(m_buttons[0].get(), Accept, unsigned(CLIB_EV_CLICKED)));
    m_events.push_back(std::make_unique<C_EVENT>(m_buttons[1].get(), Cancel, unsigned(CLIB_EV_CLICKED)));
    m_events.push_back(std::make_unique<C_EVENT>(m_buttons[2].get(), Factory, unsigned(CLIB_EV_CLICKED)));
  }

  C_DIALOGBOX& Box() { return m_box; }
  const PlanForm& Form() const { return m_form; }
  bool Serves(int id) const {
    for (int i : m_form.ids)
      if (i == id) return true;
    return false;
  }
  bool Run(const ELM_FitPlaneAccess& presets) {
    m_access = presets;
    APP_DialogResult = 0;
    m_box.Create();
    m_access = {};
    return APP_DialogResult == 1;
  }
  // The shutter box clicked: its flag toggles with it.
  void Toggle(int id) {
    const int first = FirstId(S);
    const int p = id - first;
    if (first < 0 || p < 0 || p > 3) return;
    m_copies[p].Shutter = m_copies[p].Shutter == 1 ? 0 : 1;
    ShowShutter(p);
  }
  int FirstId(Field f) const {
    for (const FieldAt& a : m_form.fields)
      if (a.field == f) return a.firstId;
    return -1;
  }

 private:
  bool IsFix() const { return std::strcmp(m_form.templateName, "ATTR_FIT_FIX_PLANE") == 0; }
  // The fixed window reads and writes only for its two commands.
  bool Engaged() const { return !IsFix() || CurrentId() == 516 || CurrentId() == 559; }

  static PlanDialog* Of(unsigned number) {
    const unsigned i = number - kPlanNumber;
    return i < unsigned(kPlanCount) ? g_plans[i] : nullptr;
  }

  void ShowShutter(int p) {
    const int first = FirstId(S);
    HWND box = GetDlgItem(m_box.Hwnd(), first + p);
    if (!box) return;
    SendMessageA(box, BM_SETCHECK, m_copies[p].Shutter == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    SetWindowTextA(box, m_copies[p].Shutter == 1 ? "ｼｬｯﾀｰ有" : "ｼｬｯﾀｰ無");
  }

  void ShowLists() {
    const int first = FirstId(K);
    for (int p = 0; p < 4 && first >= 0; ++p)
      SendDlgItemMessageA(m_box.Hwnd(), first + p, CB_SETCURSEL, WPARAM(m_copies[p].Kind), 0);
  }

  static int Load(unsigned number, unsigned, long) {
    PlanDialog* d = Of(number);
    if (!d) return 1;
    HWND dlg = d->m_box.Hwnd();
    if (d->IsFix()) {
      if (CurrentId() == 516) d->m_box.Title(const_cast<char*>("建具寸法設定(FIX窓)"));
      if (CurrentId() == 559) d->m_box.Title(const_cast<char*>("建具寸法設定(円弧FIX窓)"));
    }
    if (d->Engaged() && d->m_access.get)
      for (int n = 1; n <= 4; ++n) d->m_access.get(n, &d->m_copies[n - 1]);
    const int list = d->FirstId(K);
    for (int p = 0; p < 4 && list >= 0; ++p)
      for (size_t i = 0; i < d->m_form.entries.size(); ++i)
        SendDlgItemMessageA(dlg, list + p, CB_INSERTSTRING, WPARAM(i), LPARAM(d->m_form.entries[i]));
    d->ShowLists();
    for (int p = 0; p < 4; ++p) d->ShowShutter(p);
    d->m_box.Center();
    d->m_box.Update();
    return 1;
  }

  static int MayClose(unsigned, unsigned, long) { return 1; }

  // The first failing check: its message and focus; true when all pass.
  bool Checks() {
    auto fail = [this](const char* format, const char* tail, int id) {
      m_box.ExclamationO(crt_format(format, tail).c_str());
      SetFocus(GetDlgItem(m_box.Hwnd(), id));
      return false;
    };
    const int w = FirstId(W), w2 = FirstId(W2), f = FirstId(F), pr = FirstId(P), r = FirstId(R);
    if (m_form.style == Opening) {
      for (int p = 0; p < 4; ++p)
        if (m_copies[p].Width <= 0.01) return fail("開口巾%s", kPositive, w + p);
      return true;
    }
    if (m_form.style == TwoWidths) {
      for (int p = 0; p < 4; ++p)
        if (m_copies[p].Width <= 0.01 && m_copies[p].Width2 <= 0.01)
          return fail("開口幅１又は開口幅２%s", kPositive, w + p);
      for (int p = 0; p < 4; ++p) {
        const ELM_FitPlaneRec& c = m_copies[p];
        if (c.Width <= -0.01) return fail("開口幅１%s", kPositive, w + p);
        if (c.Width2 <= -0.01) return fail("開口幅２%s", kPositive, w2 + p);
        if (c.Frame <= -0.01) return fail("枠厚%s", kPositive, f + p);
        if (c.Projection <= -0.01) return fail("枠出%s", kPositive, pr + p);
      }
      return true;
    }
    for (int p = 0; p < 4; ++p) {
      const ELM_FitPlaneRec& c = m_copies[p];
      if (c.Width <= 0.01) return fail("開口幅%s", kPositive, w + p);
      if (c.Frame <= -0.01) return fail("枠厚%s", kPositive, f + p);
      if (c.Projection <= -0.01) return fail("枠出%s", kPositive, pr + p);
      if (r >= 0 && (c.Repeat < 1 || c.Repeat > 1000)) return fail("繰り返し%s", kCount, r + p);
    }
    return true;
  }

  static int Accept(unsigned number, unsigned, long) {
    PlanDialog* d = Of(number);
    if (!d) return 1;
    // A field the library refused keeps the focus: nothing is checked on
    // the value the copy kept.
    if (!d->m_box.Input()) return 1;
    const int list = d->FirstId(K);
    for (int p = 0; p < 4 && list >= 0; ++p) {
      const int i = int(SendDlgItemMessageA(d->m_box.Hwnd(), list + p, CB_GETCURSEL, 0, 0));
      if (i >= 0) d->m_copies[p].Kind = int16_t(i);
    }
    if (!d->Checks()) return 1;
    if (d->Engaged() && d->m_access.set)
      for (int n = 1; n <= 4; ++n) d->m_access.set(n, d->m_copies[n - 1]);
    APP_DialogResult = 1;
    d->m_box.Close();
    return 1;
  }

  static int Cancel(unsigned number, unsigned, long) {
    PlanDialog* d = Of(number);
    if (!d) return 1;
    APP_DialogResult = 0;
    d->m_box.Close();
    return 1;
  }

  static int Factory(unsigned number, unsigned, long) {
    PlanDialog* d = Of(number);
    if (!d) return 1;
    for (int p = 0; p < 4; ++p) {
      int v[6] = {};
      const int got = std::sscanf(d->m_form.factory[p], "%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
      for (int j = 0; j < got && j < int(d->m_form.factoryOrder.size()); ++j) {
        const Field f = d->m_form.factoryOrder[size_t(j)];
        if (double* x = DoubleOf(d->m_copies[p], f)) *x = v[j];
        if (int16_t* s = ShortOf(d->m_copies[p], f)) *s = int16_t(v[j]);
      }
    }
    d->ShowLists();
    for (int p = 0; p < 4; ++p) d->ShowShutter(p);
    d->m_box.Update();
    return 1;
  }

  const PlanForm& m_form;
  C_DIALOGBOX m_box;
  ELM_FitPlaneRec m_copies[4];
  ELM_FitPlaneAccess m_access;
  std::vector<std::unique_ptr<C_TEXT>> m_texts;
  std::vector<std::unique_ptr<C_PUSHBUTTON>> m_buttons;
  std::vector<std::unique_ptr<C_EVENT>> m_events;
};

template <int N>
INT_PTR PlanProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  PlanDialog* d = g_plans[N];
  if (m == WM_COMMAND && h == d->Box().Hwnd() && HIWORD(w) == BN_CLICKED) {
    const int first = d->FirstId(S);
    if (first >= 0 && int(LOWORD(w)) >= first && int(LOWORD(w)) < first + 4) d->Toggle(LOWORD(w));
  }
  return d->Box().DefWndProc(h, m, unsigned(w), long(l));
}

// Built when one is first asked for: at namespace scope their fields and
// bindings were made at every program's start.
void BuildPlans() {
  static PlanDialog opening(0, PlanProc<0>), hinged(1, PlanProc<1>), swing(2, PlanProc<2>), sliding(3, PlanProc<3>),
      folding(4, PlanProc<4>), fixed(5, PlanProc<5>), revolving(6, PlanProc<6>);
}

PlanDialog* PlanFor(int id) {
  BuildPlans();
  for (PlanDialog* d : g_plans)
    if (d && d->Serves(id)) return d;
  return nullptr;
}

// ---- Section fittings -----------------------------------------------------------

struct Seg {
  unsigned char x1, y1, x2, y2;
};
struct SectKind {
  int id;
  const char* name;
  int types;
  bool twoSided, divisions;
  const char* format;
  std::vector<int> order;  // 0 type, 1 flag, 2 width, 3 height, 4 divisions
  const char* factory[4];
  std::vector<std::pair<int, int>> labels;
};

// Made at the first kind asked for (see PlanForms).
const SectKind* KindOf(int id) {
  // Laid out by hand, a kind to a row.
  // clang-format off
  static const SectKind kinds[] = {
      {509, "開口", 2, false, false, "%d,%d,%d", {0, 2, 3}, {"0,800,1800", "0,900,2000", "1,800,1900", "1,1000,2000"},
       {{10, 93}, {40, 93}}},
      {511, "片側開き", 4, true, false, "%d,%d,%d,%d", {0, 1, 2, 3},
       {"0,0,800,1800", "1,0,800,1800", "2,1,1600,1800", "3,1,1600,1800"}, {{10, 93}, {25, 93}, {40, 93}, {55, 93}}},
      {513, "引違い", 4, false, false, "%d,%d,%d", {0, 2, 3}, {"0,1200,1200", "1,1800,1800", "2,2400,2000", "3,3200,2000"},
       {{8, 93}, {26, 93}, {48, 93}, {78, 93}}},
      {516, "ＦＩＸ窓", 3, false, false, "%d,%d,%d", {0, 2, 3}, {"0,600,600", "1,800,400", "2,600,1800", "2,600,1800"},
       {{10, 93}, {35, 93}, {60, 93}}},
      {518, "面格子", 3, false, true, "%d,%d,%d,%d", {0, 2, 3, 4},
       {"0,800,800,8", "0,1400,1400,14", "1,1400,1400,14", "2,1400,1400,9"}, {{10, 93}, {35, 93}, {60, 93}}},
      {519, "ガラリ", 3, false, true, "%d,%d,%d,%d", {0, 2, 3, 4},
       {"0,600,600,12", "0,1200,1200,24", "1,800,400,16", "2,600,1800,12"}, {{10, 93}, {35, 93}, {60, 93}}},
  };
  // clang-format on
  for (const SectKind& k : kinds)
    if (k.id == id) return &k;
  return nullptr;
}

// The sketches: segments in a 97 x 97 square, the baseline at y = 80.
struct Sketch {
  std::vector<Seg> s;
  void Line(int x1, int y1, int x2, int y2) {
    s.push_back({(unsigned char)x1, (unsigned char)y1, (unsigned char)x2, (unsigned char)y2});
  }
  void Rect(int x1, int y1, int x2, int y2) {
    Line(x1, y1, x2, y1), Line(x2, y1, x2, y2), Line(x2, y2, x1, y2), Line(x1, y2, x1, y1);
  }
  // An open frame: three sides, `missing` 0 bottom, 1 right.
  void Open(int x1, int y1, int x2, int y2, int missing) {
    Line(x1, y1, x2, y1);
    Line(x1, y1, x1, y2);
    if (missing == 0)
      Line(x2, y1, x2, y2);
    else
      Line(x1, y2, x2, y2);
  }
};

std::vector<std::vector<Seg>> Sketches(int id) {
  std::vector<Sketch> t;
  auto add = [&t]() -> Sketch& { return t.emplace_back(), t.back(); };
  switch (id) {
    case 509: {
      Sketch& a = add();
      a.Line(0, 10, 0, 80), a.Line(0, 80, 20, 80), a.Line(20, 80, 20, 10), a.Line(20, 10, 0, 10);
      Sketch& b = add();
      b.Line(30, 30, 30, 80), b.Line(30, 80, 50, 80), b.Line(50, 80, 50, 30);
      break;
    }
    case 511:
      for (int k = 0; k < 4; ++k) {
        const int x1 = 10 + 15 * k - 6, x2 = x1 + 12;
        Sketch& d = add();
        d.Rect(x1, 20, x2, 80);                                                                          // the frame
        d.Line(x1 + 2, 80, x1 + 2, 22), d.Line(x1 + 2, 22, x2 - 2, 22), d.Line(x2 - 2, 22, x2 - 2, 80);  // the leaf
        if (k == 1) d.Rect(x1 + 4, 26, x2 - 4, 76);
        if (k == 2 || k == 3) d.Rect(x1 + 4, 26, x2 - 4, 48);
        if (k == 3) d.Rect(x1 + 4, 54, x2 - 4, 76);
      }
      break;
    case 513: {
      Sketch& a = add();  // low frame, two sashes
      a.Rect(1, 45, 15, 80), a.Rect(2, 46, 8, 79), a.Rect(8, 46, 14, 79);
      Sketch& b = add();  // full height, two sashes in two panes each
      b.Rect(19, 20, 33, 80), b.Rect(20, 21, 26, 79), b.Rect(26, 21, 32, 79);
      b.Line(20, 50, 26, 50), b.Line(26, 50, 32, 50);
      b.Line(21, 30, 24, 27), b.Line(27, 30, 30, 27), b.Line(21, 60, 24, 57), b.Line(27, 60, 30, 57);  // glass
      b.Line(18, 80, 34, 80);                                                                          // the sill
      Sketch& c = add();                                                                               // three sashes
      c.Rect(38, 20, 58, 80), c.Rect(39, 21, 45, 79), c.Rect(45, 21, 51, 79), c.Rect(51, 21, 57, 79);
      Sketch& d = add();  // four sashes
      d.Rect(63, 20, 93, 80);
      for (int k = 0; k < 4; ++k) d.Rect(64 + 7 * k, 21, 71 + 7 * k, 79);
      d.Line(62, 80, 94, 80);
      break;
    }
    case 516:
    case 519:
      for (int k = 0; k < 3; ++k) {
        const int x1 = 10 + 25 * k - 10, x2 = x1 + 20;
        Sketch& f = add();
        f.Rect(x1, 20, x2, 80);
        if (k == 0) f.Rect(x1 + 3, 23, x2 - 3, 77);
        if (k == 1) f.Open(x1 + 3, 23, x2 - 3, 80, 0);
        if (k == 2) f.Open(x1 + 3, 23, x2, 77, 1);
        if (id == 519)
          for (int y = 26; y <= 66; y += 8) f.Line(x1 + 3, y, x2 - 3, y);
      }
      break;
    case 518: {
      for (int k = 0; k < 2; ++k) {
        const int x1 = 10 + 25 * k - 10, x2 = x1 + 20, y1 = 25, y2 = 80;
        Sketch& g = add();
        g.Rect(x1, y1, x2, y2);
        // Six bars (two lines each) and two ties drawn as two lines, broken
        // at the bars.
        const int bars[6] = {3, 6, 9, 12, 15, 18};
        for (int b : bars) {
          if (k == 0) g.Line(x1 + b - 1, y1, x1 + b - 1, y2), g.Line(x1 + b, y1, x1 + b, y2);
          if (k == 1) g.Line(x1, y1 + 3 * b - 1, x2, y1 + 3 * b - 1), g.Line(x1, y1 + 3 * b, x2, y1 + 3 * b);
        }
        for (int tie : {0, 1})
          for (int edge : {0, 1}) {
            int prev = 0;
            for (int piece = 0; piece <= 6; ++piece) {
              const int next = piece < 6 ? bars[piece] - 1 : 20;
              if (k == 0) {
                const int y = y1 + 18 + 20 * tie + edge;
                g.Line(x1 + prev, y, x1 + next, y);
              } else {
                const int x = x1 + 6 + 8 * tie + edge;
                const int a = prev * 55 / 20, b = next * 55 / 20;
                g.Line(x, y1 + a, x, y1 + b);
              }
              prev = piece < 6 ? bars[piece] : 20;
            }
          }
      }
      Sketch& l = add();  // a double frame with a diagonal lattice
      l.Rect(50, 25, 70, 80), l.Rect(52, 27, 68, 78);
      for (int k = 0; k < 4; ++k) {
        l.Line(52, 27 + 12 * k, 52 + 16, 27 + 12 * k + 16 > 78 ? 78 : 27 + 12 * k + 16);
        l.Line(68, 27 + 12 * k, 68 - 16, 27 + 12 * k + 16 > 78 ? 78 : 27 + 12 * k + 16);
        l.Line(52, 39 + 12 * k > 78 ? 78 : 39 + 12 * k, 60, 47 + 12 * k > 78 ? 78 : 47 + 12 * k);
        l.Line(68, 39 + 12 * k > 78 ? 78 : 39 + 12 * k, 60, 47 + 12 * k > 78 ? 78 : 47 + 12 * k);
      }
      break;
    }
    default: break;
  }
  std::vector<std::vector<Seg>> out;
  for (const Sketch& s : t) out.push_back(s.s);
  return out;
}

INT_PTR SectProc(HWND h, UINT m, WPARAM w, LPARAM l);
ELM_FitSectRec g_sectCopies[4];
std::unique_ptr<C_TEXT> g_sectTexts[4][3];
// The twelve fields, made between the dialog and its buttons.
struct SectTexts {
  explicit SectTexts(C_DIALOGBOX* dialog) {
    for (int p = 0; p < 4; ++p) {
      g_sectTexts[p][0] = std::make_unique<C_TEXT>(dialog, 1070 + p, &g_sectCopies[p].Width, 8, kNumberCheck);
      g_sectTexts[p][1] = std::make_unique<C_TEXT>(dialog, 1142 + p, &g_sectCopies[p].Height, 8, kNumberCheck);
      g_sectTexts[p][2] = std::make_unique<C_TEXT>(dialog, 1054 + p, &g_sectCopies[p].Divisions, 4, kShortCheck);
    }
  }
};
// The dialog's controls, made at its first use.
struct SectForm {
  C_DIALOGBOX dialog{1480, SectProc, "ATTR_FIT_OPEN_SECT"};
  SectTexts texts{&dialog};
  C_PUSHBUTTON sectOk{&dialog, kOk};
  C_PUSHBUTTON sectCancel{&dialog, kCancel};
  C_PUSHBUTTON sectFactory{&dialog, kFactory};
  C_PICTURE sectPicture{&dialog, 1146};
};
void BindSectForm(SectForm& c);
CLIB_FirstUse<SectForm, BindSectForm> SectBox;
ELM_FitSectAccess g_sectAccess;

void SectSwitches(HWND dlg, const SectKind& k) {
  for (int p = 0; p < 4 && k.twoSided; ++p) {
    HWND b = GetDlgItem(dlg, 1152 + p);
    SendMessageA(b, BM_SETCHECK, g_sectCopies[p].TwoSided == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    SetWindowTextA(b, g_sectCopies[p].TwoSided == 1 ? "両側開き" : "片側開き");
  }
}

void SectLists(HWND dlg) {
  for (int p = 0; p < 4; ++p) SendDlgItemMessageA(dlg, 1066 + p, CB_SETCURSEL, WPARAM(g_sectCopies[p].Type), 0);
}

int SectLoad(unsigned, unsigned, long) {
  HWND dlg = SectBox().dialog.Hwnd();
  const SectKind* k = KindOf(CurrentId());
  if (!k) return 1;
  if (g_sectAccess.get)
    for (int n = 1; n <= 4; ++n) g_sectAccess.get(n, &g_sectCopies[n - 1]);
  SectBox().dialog.Title(const_cast<char*>(crt_format("建具属性設定（%s）", k->name).c_str()));
  static const char* const kDigits[4] = {"１", "２", "３", "４"};
  static const char* const kTypes[4] = {"タイプ１", "タイプ２", "タイプ３", "タイプ４"};
  for (int p = 0; p < 4; ++p) {
    SetDlgItemTextA(dlg, 1147 + p, crt_format("%s%s", k->name, kDigits[p]).c_str());
    for (int i = 0; i < k->types; ++i)
      SendDlgItemMessageA(dlg, 1066 + p, CB_INSERTSTRING, WPARAM(i), LPARAM(kTypes[i]));
  }
  SectLists(dlg);
  if (!k->divisions) {
    ShowWindow(GetDlgItem(dlg, 1151), SW_HIDE);
    for (int p = 0; p < 4; ++p) g_sectTexts[p][2]->Visible(0);
  }
  if (k->twoSided)
    SectSwitches(dlg, *k);
  else
    for (int p = 0; p < 4; ++p) ShowWindow(GetDlgItem(dlg, 1152 + p), SW_HIDE);
  SectBox().dialog.Center();
  SectBox().dialog.Update();
  return 1;
}

int SectAccept(unsigned, unsigned, long) {
  HWND dlg = SectBox().dialog.Hwnd();
  const SectKind* k = KindOf(CurrentId());
  if (!k || !SectBox().dialog.Input()) return 1;
  for (int p = 0; p < 4; ++p) {
    const int i = int(SendDlgItemMessageA(dlg, 1066 + p, CB_GETCURSEL, 0, 0));
    if (i >= 0) g_sectCopies[p].Type = int16_t(i);
  }
  auto fail = [dlg](const char* format, const char* tail, int id) {
    SectBox().dialog.ExclamationO(crt_format(format, tail).c_str());
    SetFocus(GetDlgItem(dlg, id));
    return 1;
  };
  for (int p = 0; p < 4; ++p) {
    if (g_sectCopies[p].Width <= 0.01) return fail("開口巾%s", kPositive, 1070 + p);
    if (g_sectCopies[p].Height <= 0.01) return fail("開口高さ%s", kPositive, 1142 + p);
  }
  for (int p = 0; p < 4 && k->divisions; ++p)
    if (g_sectCopies[p].Divisions < 1 || g_sectCopies[p].Divisions > 1000) return fail("分割数%s", kCount, 1054 + p);
  if (g_sectAccess.set)
    for (int n = 1; n <= 4; ++n) g_sectAccess.set(n, g_sectCopies[n - 1]);
  APP_DialogResult = 1;
  SectBox().dialog.Close();
  return 1;
}

int SectCancel(unsigned, unsigned, long) {
  APP_DialogResult = 0;
  SectBox().dialog.Close();
  return 1;
}

int SectFactory(unsigned, unsigned, long) {
  const SectKind* k = KindOf(CurrentId());
  if (!k) return 1;
  for (int p = 0; p < 4; ++p) {
    int v[4] = {};
    const int got = std::sscanf(k->factory[p], k->format, &v[0], &v[1], &v[2], &v[3]);
    ELM_FitSectRec& c = g_sectCopies[p];
    c.TwoSided = 0, c.Divisions = 0;
    for (int j = 0; j < got && j < int(k->order.size()); ++j) {
      switch (k->order[size_t(j)]) {
        case 0: c.Type = int16_t(v[j]); break;
        case 1: c.TwoSided = int16_t(v[j]); break;
        case 2: c.Width = v[j]; break;
        case 3: c.Height = v[j]; break;
        case 4: c.Divisions = int16_t(v[j]); break;
      }
    }
  }
  SectLists(SectBox().dialog.Hwnd());
  SectSwitches(SectBox().dialog.Hwnd(), *k);
  SectBox().dialog.Update();
  return 1;
}

int SectPaint(unsigned, unsigned, long) {
  RECT r{};
  GetClientRect(SectBox().sectPicture.Hwnd(), &r);
  HDC dc = SectBox().sectPicture.BeginPaint();
  if (dc) ELM_PaintFitSectPreview(CurrentId(), dc, r.right - r.left, r.bottom - r.top);
  SectBox().sectPicture.EndPaint();
  return 1;
}

int MayCloseSect(unsigned, unsigned, long) { return 1; }

INT_PTR SectProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == SectBox().dialog.Hwnd() && HIWORD(w) == BN_CLICKED) {
    const int p = int(LOWORD(w)) - 1152;
    const SectKind* k = KindOf(CurrentId());
    if (k && k->twoSided && p >= 0 && p < 4) {
      g_sectCopies[p].TwoSided = g_sectCopies[p].TwoSided == 1 ? 0 : 1;
      SectSwitches(h, *k);
    }
  }
  return SectBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

void BindSectForm(SectForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, SectLoad, unsigned(CLIB_EV_CREATE)},          {&c.dialog, MayCloseSect, unsigned(CLIB_EV_CLOSE)},
      {&c.sectOk, SectAccept, unsigned(CLIB_EV_CLICKED)},       {&c.sectCancel, SectCancel, unsigned(CLIB_EV_CLICKED)},
      {&c.sectFactory, SectFactory, unsigned(CLIB_EV_CLICKED)}, {&c.sectPicture, SectPaint, unsigned(CLIB_EV_PAINT)},
  };
  (void)bindings;
}

}  // namespace

bool ELM_RunFitPlaneDialog(int commandId, const ELM_FitPlaneAccess& presets) {
  PlanDialog* d = PlanFor(commandId);
  if (!d) return false;
  d->Run(presets);
  return true;
}

bool ELM_RunFitSectDialog(const ELM_FitSectAccess& presets) {
  if (!KindOf(CurrentId())) return false;
  g_sectAccess = presets;
  APP_DialogResult = 0;
  SectBox().dialog.Create();
  g_sectAccess = {};
  return true;
}

bool ELM_PaintFitSectPreview(int commandId, HDC dc, int width, int height) {
  const SectKind* k = KindOf(commandId);
  if (!k || !dc || width <= 0 || height <= 0) return false;
  const unsigned W = unsigned(width), H = unsigned(height);
  auto px = [W](unsigned u) { return int(W * u / 97); };
  auto py = [H](unsigned v) { return int(H * v / 97); };
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  for (const std::vector<Seg>& type : Sketches(commandId))
    for (const Seg& s : type) {
      MoveToEx(dc, px(s.x1), py(s.y1), nullptr);
      LineTo(dc, px(s.x2), py(s.y2));
    }
  if (commandId == 509) {
    // The arched head over the second opening: the upper half circle.
    const int cx = px(40), cy = py(30), r = int(W * 10 / 97);
    Arc(dc, cx - r, cy - r, cx + r, cy + r, px(50), py(30), px(30), py(30));
  }
  LOGFONTA lf{};
  lf.lfHeight = 12;
  std::strcpy(lf.lfFaceName, "ＭＳ Ｐゴシック");
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  const UINT oldAlign = SetTextAlign(dc, TA_CENTER | TA_BOTTOM);
  static const char* const kTypes[4] = {"タイプ１", "タイプ２", "タイプ３", "タイプ４"};
  for (int t = 0; t < k->types; ++t)
    TextOutA(dc, px(unsigned(k->labels[size_t(t)].first)), py(unsigned(k->labels[size_t(t)].second)), kTypes[t],
             int(std::strlen(kTypes[t])));
  SetTextAlign(dc, oldAlign);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldPen);
  return true;
}

C_DIALOGBOX* ELM_FitPlaneDialog(int commandId) {
  PlanDialog* d = PlanFor(commandId);
  return d ? &d->Box() : nullptr;
}
C_DIALOGBOX& ELM_FitSectDialog() { return SectBox().dialog; }

// The sketch segment counts, for the tests.
int ELM_FitSectSketchSegments(int commandId, int type) {
  std::vector<std::vector<Seg>> s = Sketches(commandId);
  return type >= 0 && type < int(s.size()) ? int(s[size_t(type)].size()) : -1;
}

ELM_FitPlaneRec ELM_FitPlaneFrom(const CAD_FitPlanePresetRec& r) {
  ELM_FitPlaneRec o;
  o.Width = r.Width1, o.Width2 = r.Width2, o.Frame = r.Frame, o.Projection = r.Protrusion;
  o.Kind = r.Subtype, o.Shutter = r.Shutter, o.Repeat = r.Repeat;
  return o;
}
CAD_FitPlanePresetRec ELM_FitPlaneTo(const ELM_FitPlaneRec& r) {
  CAD_FitPlanePresetRec o;
  o.Width1 = r.Width, o.Width2 = r.Width2, o.Frame = r.Frame, o.Protrusion = r.Projection;
  o.Subtype = r.Kind, o.Shutter = r.Shutter, o.Repeat = r.Repeat;
  return o;
}
ELM_FitSectRec ELM_FitSectFrom(const CAD_FitSectPresetRec& r) {
  ELM_FitSectRec o;
  o.Type = r.Type, o.TwoSided = r.Side, o.Width = r.Width, o.Height = r.Height, o.Divisions = r.Count;
  return o;
}
CAD_FitSectPresetRec ELM_FitSectTo(const ELM_FitSectRec& r) {
  CAD_FitSectPresetRec o;
  o.Type = r.Type, o.Side = r.TwoSided, o.Width = r.Width, o.Height = r.Height, o.Count = r.Divisions;
  return o;
}
