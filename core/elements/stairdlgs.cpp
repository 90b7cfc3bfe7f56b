/*
 * Runs the stair and arc size dialogs on working copies of four presets, which go back through the
 * caller's callbacks only when OK passes its checks. Three stair dialogs, each driven by its row
 * of a table, are built together at the first request; the arc dialog is one form whose texts
 * follow the current command's id. In both, the callbacks must be stored before the box is
 * created, because the create event loads the copies through them. The stair picture is drawn from
 * line segments and labels in a small design grid. A static object installs both runners as hooks
 * at start-up.
 */
#include "core/elements/stairdlgs.h"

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
#include "core/elements/arcelems.h"
#include "core/elements/stairs.h"
#include "platform/base/crtfmt.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"

namespace {

constexpr long kNumberCheck = 0x800, kShortCheck = 0x100;
constexpr int kOk = 1, kCancel = 2;

// Gives 0 when no command is current, an id that no arc kind covers.
int CurrentId() { return CommandState.Command ? int(CommandState.Command->Id()) : 0; }

// ---- Stairs ---------------------------------------------------------------------

struct Length {
  int id;     // preset 1's control; rows add 100
  int index;  // into the lengths
};
// The position is in units of the form's design grid, not pixels; ELM_PaintStairSchematic scales
// it to the picture.
struct Label {
  const char* text;
  int x, y, align;  // align: 34 bottom-centre, 33 bottom-left, 36 bottom-right
};
struct StairForm {
  // The id that selects the form, and also the one Schematic draws by.
  int command;
  const char* templateName;
  // How many counts and lengths a preset of this kind has. The factory rows are split by these
  // numbers, and the last count is the frame choice.
  int counts, lengths;
  std::vector<int> countIds;  // text fields of counts 0, 1 (turning) or 0 (straight)
  bool thirdList;             // 段数３ list 1003 (count 2)
  std::vector<Length> shown;
  std::vector<int> checkedCounts;
  // One row a preset, the counts first and then the lengths: 4 + 9 numbers for the turning kinds,
  // 2 + 4 for the straight one.
  const char* factory[4];
  // The grid size that is stretched over the whole picture. Both are divisors in the painting, so
  // they must not be 0.
  int gridX, gridY;
  std::vector<Label> labels;
};

// The position of a row is the index given to its StairDialog and to StairProc, so the rows and
// BuildStairs must keep the same order. Lengths without an entry in the shown list, such as 3 and
// 7 of command 541, have no field: OK returns them as loaded, unless the factory button has
// replaced them.
const StairForm kStairs[] = {
    {541,
     "ATTR_KAIDAN1_PLANE",
     4,
     9,
     {1001, 1002},
     true,
     {{1004, 0}, {1005, 1}, {1006, 2}, {1007, 4}, {1008, 5}, {1009, 6}, {1010, 8}},
     {0, 1, 2},
     {"10,10,0,1,1500,3000,200,3000,1500,3000,1200,1200,200", "10,10,1,1,1500,3000,200,1500,1500,3000,1400,1400,200",
      "13,5,2,1,1200,3500,200,1200,3500,1200,1200,1200,200", "10,10,3,1,1500,3000,200,1500,1500,3000,1200,1200,200"},
     97,
     97,
     {{"Ｐ１", 10, 11, 34},
      {"段数１長", 35, 11, 34},
      {"Ｐ２", 55, 36, 33},
      {"(Ｐ３)", 60, 11, 34},
      {"Ｐ４", 15, 93, 34},
      {"段数２長", 40, 93, 34},
      {"Ｐ５", 75, 35, 33},
      {"(Ｐ６)", 75, 65, 33},
      {"Ｐ７", 12, 40, 36},
      {"段数１", 35, 30, 34},
      {"段数２", 40, 65, 34},
      {"段数３", 60, 58, 34}}},
    {542,
     "ATTR_KAIDAN2_PLANE",
     4,
     9,
     {1001, 1002},
     true,
     {{1004, 0}, {1005, 1}, {1006, 2}, {1007, 4}, {1008, 5}, {1009, 8}},
     {0, 1, 2},
     {"10,10,0,1,1500,3000,200,3000,1500,3000,1200,1200,200", "10,10,1,1,1500,3000,200,1500,1500,3000,1400,1400,200",
      "13,5,2,1,1200,3500,200,1200,3500,1200,1200,1200,200", "10,10,3,1,1500,3000,200,1500,1500,3000,1200,1200,200"},
     90,
     90,
     {{"Ｐ１", 10, 11, 34},
      {"段数１長", 35, 11, 34},
      {"Ｐ２", 55, 36, 33},
      {"Ｐ４", 15, 88, 34},
      {"段数２長", 40, 88, 34},
      {"Ｐ７", 12, 40, 36},
      {"段数１", 35, 30, 34},
      {"段数２", 40, 62, 34},
      {"段数３", 63, 58, 34}}},
    {543,
     "ATTR_KAIDAN3_PLANE",
     2,
     4,
     {1001},
     false,
     {{1002, 0}, {1003, 1}},
     {0},
     {"15,1,1000,4000,1000,1200", "10,1,1000,3000,1000,1200", "20,1,1000,5000,1000,1200", "5,1,1000,1500,1000,1200"},
     90,
     52,
     {{"Ｐ１", 10, 11, 34},
      {"段数長", 35, 11, 34},
      {"(Ｐ２)", 60, 11, 34},
      {"(Ｐ３)", 75, 35, 33},
      {"段数", 35, 35, 34}}},
};
// Must equal the number of rows in kStairs; it sizes g_stairs and bounds the lookup in
// StairDialog::Of.
constexpr int kStairCount = 3;

struct Seg {
  // A signed char reaches 127, enough for grid coordinates that go up to 97 here.
  signed char x1, y1, x2, y2;
};

// The schematic of each kind in its design grid.
std::vector<Seg> Schematic(int command) {
  std::vector<Seg> s;
  // The casts are needed because brace initialisation refuses to narrow an int to a signed char.
  auto line = [&s](int a, int b, int c, int d) {
    s.push_back({(signed char)a, (signed char)b, (signed char)c, (signed char)d});
  };
  switch (command) {
    case 541:  // two flights side by side, the landing on the right
      line(15, 15, 90, 15), line(90, 15, 90, 85), line(90, 85, 15, 85), line(15, 85, 15, 15);
      line(15, 50, 70, 50);                                               // the well
      // Ten treads at x 20, 25 and so on to 65, one step short of the landing's edge at 70. They
      // stop at y 48 and the second flight starts at 52, which leaves the gap around the well line
      // at 50.
      for (int i = 0; i < 10; ++i) line(20 + 5 * i, 15, 20 + 5 * i, 48);  // flight 1
      for (int i = 0; i < 10; ++i) line(20 + 5 * i, 52, 20 + 5 * i, 85);  // flight 2
      line(70, 15, 70, 85);                                               // the landing's edge
      // A dimension line with its ticks: those at x 20 and 70 stand over the first tread and the
      // landing's edge, those at 15 and 90 over the outer walls.
      line(15, 5, 90, 5), line(15, 3, 15, 7), line(20, 3, 20, 7), line(70, 3, 70, 7), line(90, 3, 90, 7);
      line(15, 95, 70, 95), line(15, 93, 15, 97), line(20, 93, 20, 97), line(70, 93, 70, 97);
      line(95, 15, 95, 85), line(93, 15, 97, 15), line(93, 50, 97, 50), line(93, 85, 97, 85);
      break;
    case 542:  // the landing rounded
      // The right side stays open at x 65, where ELM_PaintStairSchematic adds the half circle and
      // its chord.
      line(65, 15, 15, 15), line(15, 15, 15, 80), line(15, 80, 65, 80);
      line(15, 47, 65, 47);
      for (int i = 0; i < 10; ++i) line(18 + 5 * i, 15, 18 + 5 * i, 45);
      for (int i = 0; i < 10; ++i) line(18 + 5 * i, 49, 18 + 5 * i, 80);
      line(15, 5, 65, 5), line(15, 3, 15, 7), line(18, 3, 18, 7), line(65, 3, 65, 7);
      line(15, 86, 65, 86), line(15, 84, 15, 88), line(18, 84, 18, 88), line(65, 84, 65, 88);
      break;
    case 543:  // one flight
      line(10, 18, 80, 18), line(80, 18, 80, 45), line(80, 45, 10, 45), line(10, 45, 10, 18);
      // The last of the ten treads falls on x 20 + 6 * 9 = 74, which the dimension tick at 74
      // below has to match.
      for (int i = 0; i < 10; ++i) line(20 + 6 * i, 18, 20 + 6 * i, 45);
      line(10, 5, 80, 5), line(10, 3, 10, 7), line(20, 3, 20, 7), line(74, 3, 74, 7), line(80, 3, 80, 7);
      break;
    default: break;
  }
  return s;
}

const StairForm* StairOf(int command) {
  for (const StairForm& s : kStairs)
    if (s.command == command) return &s;
  return nullptr;
}

class StairDialog;
// Filled by the constructors. The callbacks are static functions, so they find their dialog object
// through this table.
StairDialog* g_stairs[kStairCount] = {};
// The box numbers run from 1490 to 1492 in table order; Of subtracts this base to get back the
// index.
constexpr unsigned kStairNumber = 1490;

class StairDialog {
 public:
  // Builds the controls of all four presets from the form's table row, adding 100 to the control
  // ids for each further preset: the length with id 1004 is control 1204 for the third one. Each
  // text field is given the address of its element in m_counts or m_lengths, so the object must
  // not move once it is built.
  StairDialog(int index, DLGPROC proc)
      : m_form(kStairs[index]),
        m_box(kStairNumber + unsigned(index), proc, m_form.templateName),
        m_picture(&m_box, 100) {
    // StairProc uses this entry without a null test, so it has to be set before the box gets its
    // first message.
    g_stairs[index] = this;
    for (int p = 0; p < 4; ++p) {
      for (size_t c = 0; c < m_form.countIds.size(); ++c)
        m_texts.push_back(
            std::make_unique<C_TEXT>(&m_box, m_form.countIds[c] + 100 * p, &m_counts[p][c], 3, kShortCheck));
      for (const Length& l : m_form.shown)
        m_texts.push_back(std::make_unique<C_TEXT>(&m_box, l.id + 100 * p, &m_lengths[p][l.index], 16, kNumberCheck));
    }
    // The events below pick the buttons by position: 0 is OK, 1 is Cancel, 2 is the factory
    // button.
    m_buttons.push_back(std::make_unique<C_PUSHBUTTON>(&m_box, kOk));
    m_buttons.push_back(std::make_unique<C_PUSHBUTTON>(&m_box, kCancel));
    m_buttons.push_back(std::make_unique<C_PUSHBUTTON>(&m_box, 1400));
    m_events.push_back(std::make_unique<C_EVENT>(&m_box, Load, unsigned(CLIB_EV_CREATE)));
    m_events.push_back(std::make_unique<C_EVENT>(&m_box, MayClose, unsigned(CLIB_EV_CLOSE)));
    m_events.push_back(std::make_unique<C_EVENT>(m_buttons[0].get(), Accept, unsigned(CLIB_EV_CLICKED)));
    m_events.push_back(std::make_unique<C_EVENT>(m_buttons[1].get(), Cancel, unsigned(CLIB_EV_CLICKED)));
    m_events.push_back(std::make_unique<C_EVENT>(m_buttons[2].get(), Factory, unsigned(CLIB_EV_CLICKED)));
    m_events.push_back(std::make_unique<C_EVENT>(&m_picture, Paint, unsigned(CLIB_EV_PAINT)));
  }
  C_DIALOGBOX& Box() { return m_box; }
  const StairForm& Form() const { return m_form; }
  // The result flag is cleared first, so closing the box without OK returns false. The access is
  // dropped after Create because its callbacks may hold a pointer to the caller's command; this
  // relies on Create returning only when the dialog has closed.
  bool Run(const ELM_StairAccess& presets) {
    m_access = presets;
    APP_DialogResult = 0;
    m_box.Create();
    m_access = {};
    return APP_DialogResult == 1;
  }

 private:
  static StairDialog* Of(unsigned number) {
    // The unsigned subtraction wraps for a number below the base, so the one comparison refuses
    // numbers on both sides of the range. Number 1491 gives index 1.
    const unsigned i = number - kStairNumber;
    return i < unsigned(kStairCount) ? g_stairs[i] : nullptr;
  }
  // Index 3 for the turning kinds and 1 for the straight one.
  int FrameCount() const { return m_form.counts - 1; }  // ４方枠 is the last count
  // Selects the list entries that match the copies. The landing list shows the count as its
  // position, while the frame list has value 1 at position 0 and value 2 at position 1; a frame
  // value other than 2 shows as the first entry.
  void ShowLists() {
    HWND dlg = m_box.Hwnd();
    for (int p = 0; p < 4; ++p) {
      if (m_form.thirdList) SendDlgItemMessageA(dlg, 1003 + 100 * p, CB_SETCURSEL, WPARAM(m_counts[p][2]), 0);
      SendDlgItemMessageA(dlg, 1011 + 100 * p, CB_SETCURSEL, WPARAM(m_counts[p][FrameCount()] == 2 ? 1 : 0), 0);
    }
  }
  void ReadLists() {
    HWND dlg = m_box.Hwnd();
    for (int p = 0; p < 4; ++p) {
      if (m_form.thirdList) {
        const int i = int(SendDlgItemMessageA(dlg, 1003 + 100 * p, CB_GETCURSEL, 0, 0));
        // With nothing selected the list answers -1, and the count stays as it was loaded.
        if (i >= 0) m_counts[p][2] = short(i);
      }
      const int f = int(SendDlgItemMessageA(dlg, 1011 + 100 * p, CB_GETCURSEL, 0, 0));
      // The frame value is the item data that Load attached, 1 or 2, and not the position in the
      // list.
      if (f >= 0)
        m_counts[p][FrameCount()] = short(SendDlgItemMessageA(dlg, 1011 + 100 * p, CB_GETITEMDATA, WPARAM(f), 0));
    }
  }

  // Runs on the create event. The copies are fetched first, then the lists are filled, and only
  // then can ShowLists select in them; Update comes after the copies have their final values.
  static int Load(unsigned number, unsigned, long) {
    StairDialog* d = Of(number);
    if (!d) return 1;
    HWND dlg = d->m_box.Hwnd();
    if (d->m_access.get)
      for (int i = 0; i < 4; ++i) d->m_access.get(i, d->m_counts[i], d->m_lengths[i]);
    for (int p = 0; p < 4; ++p) {
      if (d->m_form.thirdList)
        for (const char* t : {"0", "1", "2", "3"}) SendDlgItemMessageA(dlg, 1003 + 100 * p, CB_ADDSTRING, 0, LPARAM(t));
      const int a = int(SendDlgItemMessageA(dlg, 1011 + 100 * p, CB_ADDSTRING, 0, LPARAM("あり")));
      // The data goes to the position that CB_ADDSTRING returned, so text and value stay together
      // wherever the list puts the entry.
      SendDlgItemMessageA(dlg, 1011 + 100 * p, CB_SETITEMDATA, WPARAM(a), 1);
      const int n = int(SendDlgItemMessageA(dlg, 1011 + 100 * p, CB_ADDSTRING, 0, LPARAM("なし")));
      SendDlgItemMessageA(dlg, 1011 + 100 * p, CB_SETITEMDATA, WPARAM(n), 2);
    }
    d->ShowLists();
    d->m_box.Center();
    d->m_box.Update();
    return 1;
  }
  // Closing by the title bar changes neither the presets nor the result flag, which keeps the 0
  // set by Run.
  static int MayClose(unsigned, unsigned, long) { return 1; }

  // Takes the fields and lists into the copies, checks all four presets and only then stores the
  // first one, so a refused value leaves every stored preset as it was and the dialog open. Load
  // fetches the copies afresh at the next opening, so refused values do not carry over.
  static int Accept(unsigned number, unsigned, long) {
    StairDialog* d = Of(number);
    if (!d) return 1;
    if (!d->m_box.Input()) return 1;
    d->ReadLists();
    // The comma operator shows the message and then returns 1 at once, so only the first bad value
    // is reported. Zero passes; the frame count is not in the checked list, as it comes from a
    // list box.
    for (int p = 0; p < 4; ++p)
      for (int c : d->m_form.checkedCounts)
        if (d->m_counts[p][c] < 0) return d->m_box.ExclamationO("段数に負の値は設定できません。"), 1;
    // Only lengths that have a field are checked, since the user could not correct a hidden one.
    for (int p = 0; p < 4; ++p)
      for (const Length& l : d->m_form.shown)
        if (d->m_lengths[p][l.index] < 0) return d->m_box.ExclamationO("寸法に負の値は設定できません。"), 1;
    if (d->m_access.set)
      for (int i = 0; i < 4; ++i) d->m_access.set(i, d->m_counts[i], d->m_lengths[i]);
    APP_DialogResult = 1;
    d->m_box.Close();
    return 1;
  }
  static int Cancel(unsigned number, unsigned, long) {
    StairDialog* d = Of(number);
    if (!d) return 1;
    APP_DialogResult = 0;
    d->m_box.Close();
    return 1;
  }
  // Replaces the working copies alone; the presets change only if OK follows, and Cancel still
  // drops the factory values.
  static int Factory(unsigned number, unsigned, long) {
    StairDialog* d = Of(number);
    if (!d) return 1;
    for (int p = 0; p < 4; ++p) {
      int v[13] = {};
      const int got = std::sscanf(d->m_form.factory[p], "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2],
                                  &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12]);
      // Splits the row at the number of counts. For "15,1,1000,4000,1000,1200" sscanf reads 6
      // numbers: 15 and 1 go to the two counts, and 1000, 4000, 1000, 1200 to lengths 0 to 3.
      for (int j = 0; j < got; ++j) {
        if (j < d->m_form.counts)
          d->m_counts[p][j] = short(v[j]);
        else if (j - d->m_form.counts < d->m_form.lengths)
          d->m_lengths[p][j - d->m_form.counts] = v[j];
      }
    }
    d->ShowLists();
    d->m_box.Update();
    return 1;
  }
  static int Paint(unsigned number, unsigned, long) {
    StairDialog* d = Of(number);
    if (!d) return 1;
    RECT r{};
    GetClientRect(d->m_picture.Hwnd(), &r);
    HDC dc = d->m_picture.BeginPaint();
    // A client rectangle starts at 0,0, so right and bottom are the width and height of the
    // picture.
    if (dc) ELM_PaintStairSchematic(d->m_form.command, dc, r.right, r.bottom);
    d->m_picture.EndPaint();
    return 1;
  }

  // Refers to a row of the static table. It has to be declared before m_box, whose initialiser
  // reads the template name through it.
  const StairForm& m_form;
  C_DIALOGBOX m_box;
  C_PICTURE m_picture;
  // Indexed by preset and then by count or length. These are the working copies to which the text
  // fields are bound.
  short m_counts[4][4] = {};
  double m_lengths[4][9] = {};
  // Empty except while Run is active, so Load and Accept test the callbacks before calling them.
  ELM_StairAccess m_access;
  std::vector<std::unique_ptr<C_TEXT>> m_texts;
  std::vector<std::unique_ptr<C_PUSHBUTTON>> m_buttons;
  std::vector<std::unique_ptr<C_EVENT>> m_events;
};

// A dialog procedure gets no object pointer, so the template argument carries the index of the
// dialog.
template <int N>
INT_PTR StairProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return g_stairs[N]->Box().DefWndProc(h, m, unsigned(w), long(l));
}
// Built when one is first asked for: at namespace scope their fields and
// bindings were made at every program's start.
void BuildStairs() { static StairDialog turning(0, StairProc<0>), rounded(1, StairProc<1>), straight(2, StairProc<2>); }

// An id outside the table still builds the three dialogs and then gives null. The static objects
// in BuildStairs are made once, however often this is called.
StairDialog* StairDialogOf(int command) {
  BuildStairs();
  for (StairDialog* d : g_stairs)
    if (d && d->Form().command == command) return d;
  return nullptr;
}

// ---- Arc elements -------------------------------------------------------------------

struct ArcKind {
  // The first of three consecutive command ids that share the row: 550, 551 and 552 all find the
  // first one.
  int first;
  const char* caption;
  const char* head;
  const char* row;
  // Thickness, offset and list position of the type (0 or 1) for each of the four presets.
  const char* factory[4];
};
const ArcKind kArcKinds[] = {
    {550, "梁寸法設定", "梁巾", "梁", {"300,60,0", "300,60,1", "350,60,1", "400,60,0"}},
    {553, "壁寸法設定", "壁厚", "壁", {"120,60,0", "120,0,0", "150,60,1", "180,60,0"}},
    {556, "間仕切壁寸法設定", "壁厚", "壁", {"65,60,0", "75,0,1", "95,0,1", "100,0,0"}},
    {560, "床寸法設定", "床厚", "床", {"120,0,0", "150,0,1", "180,0,1", "200,0,0"}},
};
// The four id ranges do not overlap, so the order of the rows has no effect. Id 559 lies between
// two ranges and gives null, as does any id outside them.
const ArcKind* ArcKindOf(int id) {
  for (const ArcKind& k : kArcKinds)
    if (id >= k.first && id <= k.first + 2) return &k;
  return nullptr;
}

// The control ids are not evenly spaced, so they are listed here and not computed from the preset
// number.
constexpr int kThickness[4] = {1017, 1022, 1026, 1030}, kOffset[4] = {1018, 1023, 1027, 1031};
INT_PTR ArcProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The working copies of the arc dialog. The text fields write values 0 and 1 and the lists value
// 2; whatever else a record holds returns to the store as it was loaded.
CAD_ElemPresetRec g_arcCopies[4];
// The eight fields, made between the dialog and its buttons.
struct ArcFields {
  std::vector<std::unique_ptr<C_TEXT>> texts;
  explicit ArcFields(C_DIALOGBOX* dialog) {
    for (int p = 0; p < 4; ++p) {
      texts.push_back(std::make_unique<C_TEXT>(dialog, kThickness[p], &g_arcCopies[p].Values[0], 8, kNumberCheck));
      texts.push_back(std::make_unique<C_TEXT>(dialog, kOffset[p], &g_arcCopies[p].Values[1], 8, kNumberCheck));
    }
  }
};
// The dialog's controls, made at its first use.
struct ArcForm {
  // Members are built in the order of declaration, and the fields and buttons below take the
  // address of this dialog, so it has to stay first.
  C_DIALOGBOX dialog{1495, ArcProc, "ATTR_RWALL_PLANE"};
  ArcFields fields{&dialog};
  C_PUSHBUTTON arcOk{&dialog, kOk};
  C_PUSHBUTTON arcCancel{&dialog, kCancel};
  C_PUSHBUTTON arcFactory{&dialog, 1200};
};
// Declared ahead because ArcBox needs it as a template argument, while its body needs the handlers
// further down.
void BindArcForm(ArcForm& c);
CLIB_FirstUse<ArcForm, BindArcForm> ArcBox;
// Set only while ELM_RunArcSizeDialog is running; the handlers test its callbacks before use.
ELM_PresetAccess g_arcAccess;

void ArcLists() {
  for (int p = 0; p < 4; ++p)
    SendDlgItemMessageA(ArcBox().dialog.Hwnd(), 1066 + p, CB_SETCURSEL, WPARAM(int(g_arcCopies[p].Values[2])), 0);
}

// When the current command is no arc command, the title and labels stay as in the template and the
// copies are not fetched. The access counts presets from 1, the copies from 0.
int ArcLoad(unsigned, unsigned, long) {
  HWND dlg = ArcBox().dialog.Hwnd();
  const ArcKind* k = ArcKindOf(CurrentId());
  if (k) {
    ArcBox().dialog.Title(const_cast<char*>(k->caption));
    SetDlgItemTextA(dlg, 1004, k->head);
    static const char* const kDigits[4] = {"１", "２", "３", "４"};
    for (int p = 0; p < 4; ++p) SetDlgItemTextA(dlg, 1000 + p, crt_format("%s%s", k->row, kDigits[p]).c_str());
    if (g_arcAccess.get)
      for (int n = 1; n <= 4; ++n) g_arcAccess.get(n, &g_arcCopies[n - 1]);
  }
  // CB_INSERTSTRING puts the text at the given position without sorting, so the position equals
  // the stored type, which ArcLists and ArcAccept rely on.
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 2; ++i)
      SendDlgItemMessageA(dlg, 1066 + p, CB_INSERTSTRING, WPARAM(i),
                          LPARAM(crt_format("%s", i == 0 ? "タイプ１" : "タイプ２").c_str()));
  ArcLists();
  ArcBox().dialog.Center();
  ArcBox().dialog.Update();
  return 1;
}

// Checks the four thicknesses before anything is stored. A value of 0.01 or less is refused, with
// the focus moved to its field and the dialog left open; the offset is not checked, so it may be
// negative.
int ArcAccept(unsigned, unsigned, long) {
  HWND dlg = ArcBox().dialog.Hwnd();
  if (!ArcBox().dialog.Input()) return 1;
  for (int p = 0; p < 4; ++p)
    if (g_arcCopies[p].Values[0] <= 0.01) {
      ArcBox().dialog.ExclamationO(crt_format("厚み%s", "には０以上の実数値を入力して下さい").c_str());
      SetFocus(GetDlgItem(dlg, kThickness[p]));
      return 1;
    }
  for (int p = 0; p < 4; ++p) {
    const int i = int(SendDlgItemMessageA(dlg, 1066 + p, CB_GETCURSEL, 0, 0));
    // Without a selection the type keeps its loaded value.
    if (i >= 0) g_arcCopies[p].Values[2] = i;
  }
  // The same test of the kind as in ArcLoad: without a known kind nothing was loaded, so the
  // copies must not be written either.
  if (g_arcAccess.set && ArcKindOf(CurrentId()))
    for (int n = 1; n <= 4; ++n) g_arcAccess.set(n, g_arcCopies[n - 1]);
  APP_DialogResult = 1;
  ArcBox().dialog.Close();
  return 1;
}

int ArcCancel(unsigned, unsigned, long) {
  APP_DialogResult = 0;
  ArcBox().dialog.Close();
  return 1;
}

// The factory row depends on the running command: for id 554, "120,60,0" gives preset 1 a
// thickness of 120, an offset of 60 and type 0. Only the copies change until OK.
int ArcFactory(unsigned, unsigned, long) {
  const ArcKind* k = ArcKindOf(CurrentId());
  if (!k) return 1;
  for (int p = 0; p < 4; ++p) {
    int v[3] = {};
    const int got = std::sscanf(k->factory[p], "%d,%d,%d", &v[0], &v[1], &v[2]);
    for (int j = 0; j < got; ++j) g_arcCopies[p].Values[j] = v[j];
  }
  ArcLists();
  ArcBox().dialog.Update();
  return 1;
}

int ArcMayClose(unsigned, unsigned, long) { return 1; }
INT_PTR ArcProc(HWND h, UINT m, WPARAM w, LPARAM l) { return ArcBox().dialog.DefWndProc(h, m, unsigned(w), long(l)); }

void BindArcForm(ArcForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, ArcLoad, unsigned(CLIB_EV_CREATE)},         {&c.dialog, ArcMayClose, unsigned(CLIB_EV_CLOSE)},
      {&c.arcOk, ArcAccept, unsigned(CLIB_EV_CLICKED)},       {&c.arcCancel, ArcCancel, unsigned(CLIB_EV_CLICKED)},
      {&c.arcFactory, ArcFactory, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

// True says that a dialog exists for the id and was shown, not that it was accepted; the outcome
// is in APP_DialogResult.
bool ELM_RunStairDialog(int commandId, const ELM_StairAccess& presets) {
  StairDialog* d = StairDialogOf(commandId);
  if (!d) return false;
  d->Run(presets);
  return true;
}

int ELM_StairSchematicSegments(int commandId) { return StairOf(commandId) ? int(Schematic(commandId).size()) : -1; }

bool ELM_PaintStairSchematic(int commandId, HDC dc, int width, int height) {
  const StairForm* form = StairOf(commandId);
  if (!form || !dc || width <= 0 || height <= 0) return false;
  // Multiplying before dividing keeps the integer arithmetic from losing small coordinates: a
  // picture 194 wide on a grid of 97 puts u = 15 at 194 * 15 / 97 = 30.
  auto px = [&](int u) { return width * u / form->gridX; };
  auto py = [&](int v) { return height * v / form->gridY; };
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  for (const Seg& s : Schematic(commandId)) {
    MoveToEx(dc, px(s.x1), py(s.y1), nullptr);
    LineTo(dc, px(s.x2), py(s.y2));
  }
  if (commandId == 542) {
    // The rounded landing: a half circle on the right and its chord.
    const int cx = px(65), cy = py(47), rx = px(20), ry = py(33);
    // GDI draws an arc counterclockwise from the first radial point to the second. From the bottom
    // to the top this gives the right half of the ellipse; swapping the two points would give the
    // left half.
    Arc(dc, cx - rx, cy - ry, cx + rx, cy + ry, cx, cy + ry, cx, cy - ry);
    MoveToEx(dc, cx, cy - ry, nullptr);
    LineTo(dc, cx, cy + ry);
  }
  LOGFONTA lf{};
  lf.lfHeight = 12;
  std::strcpy(lf.lfFaceName, "ＭＳ 明朝");
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  for (const Label& l : form->labels) {
    const UINT align = TA_BOTTOM | (l.align == 33 ? TA_LEFT : l.align == 36 ? TA_RIGHT : TA_CENTER);
    const UINT old = SetTextAlign(dc, align);
    // TextOutA counts bytes and not characters, so strlen is the right length for these multi-byte
    // labels.
    TextOutA(dc, px(l.x), py(l.y), l.text, int(std::strlen(l.text)));
    SetTextAlign(dc, old);
  }
  // The font has to be out of the device context before it is deleted. The pen is a stock object
  // and is only swapped back.
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldPen);
  return true;
}

// The kind comes from the current command's id, so that command must be running when this is
// called. The access is cleared once Create returns, because it may hold a pointer to the caller's
// store.
bool ELM_RunArcSizeDialog(const ELM_PresetAccess& presets) {
  g_arcAccess = presets;
  APP_DialogResult = 0;
  ArcBox().dialog.Create();
  g_arcAccess = {};
  return APP_DialogResult == 1;
}

C_DIALOGBOX* ELM_StairDialog(int commandId) {
  StairDialog* d = StairDialogOf(commandId);
  return d ? &d->Box() : nullptr;
}
C_DIALOGBOX& ELM_ArcSizeDialog() { return ArcBox().dialog; }

// The stair and arc commands open their size dialogs through hooks; these
// dialogs take them at load.
namespace {

// The dialog name is ignored, as the command's id selects the form. The callbacks hold the bare
// command pointer, which is enough because they are dropped when the dialog ends.
void RunStairOf(CAD_StairComClass* command, const char*) {
  if (!command) return;
  ELM_StairAccess access;
  access.get = [command](int index, short* counts, double* lengths) { command->GetPreset(index, counts, lengths); };
  access.set = [command](int index, const short* counts, const double* lengths) {
    command->SetPreset(index, counts, lengths);
  };
  ELM_RunStairDialog(int(command->Id()), access);
}

void RunArcOf(CAD_ArcElemComClass* store, const char*) {
  if (!store) return;
  ELM_PresetAccess access;
  access.get = [store](int n, CAD_ElemPresetRec* rec) { return store->GetPreset(n, rec); };
  access.set = [store](int n, CAD_ElemPresetRec rec) { return store->SetPreset(n, rec); };
  ELM_RunArcSizeDialog(access);
}

// The static object below sets both hooks while the program starts, before a command can ask for a
// dialog.
struct InstallHooks {
  InstallHooks() {
    ELM_SetStairDialogHook(RunStairOf);
    ELM_SetArcDialogHook(RunArcOf);
  }
} g_installHooks;

}  // namespace
