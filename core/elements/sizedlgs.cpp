/*
 * Runs the modal forms that edit the four size presets of walls, columns, girders and slabs, built
 * from one table row per form. A caller names a template and passes a getter and setter; the form
 * loads the presets into its own copies, edits those, and writes them back only when OK passes its
 * checks. Library callbacks receive just a dialog number, so a shared table leads from it back to
 * the object. The wall form ignores the accessors it is given and looks up the running command at
 * each step instead.
 */
#include "core/elements/sizedlgs.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/api/drawcom.h"
#include "core/api/state.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/text.h"
#include "core/commands/hooks.h"
#include "core/commands/trace.h"
#include "core/elements/elemcom.h"
#include "platform/base/crtfmt.h"
#include "platform/user/dialog.h"

namespace {

constexpr long kNumberCheck = 0x800;
constexpr int kOk = 1, kCancel = 2, kFactory = 1200;
constexpr const char* kPositive = "には０以上の実数値を入力して下さい";

// Field j of preset p (both from 0).
constexpr int kFieldIds[4][4] = {
    {1017, 1018, 1020, 1021}, {1022, 1023, 1024, 1025}, {1026, 1027, 1028, 1029}, {1030, 1031, 1032, 1033}};

// A value the form insists on: the column it sits in and the message, whose %s takes the shared
// sentence.
struct Check {
  int field;  // -1 ends the list
  const char* format;
};

struct Form {
  const char* templateName;
  int fields;
  Check checks[2];
  // One text per preset, whole numbers in column order, parsed when the factory button is pressed.
  const char* factory[4];
};

const Form kWall = {"ATTR_WALL_PLANE", 2, {{0, "壁厚%s"}, {-1, nullptr}}, {"100,60", "120,60", "150,60", "180,60"}};
// Replaces the wall row's texts while command 544 runs, as that command shares the wall template.
const char* const kPartitionFactory[4] = {"65,0", "75,0", "90,0", "100,0"};
// Laid out by hand, a form to a row.
// clang-format off
const Form kForms[] = {
    kWall,
    {"ATTR_SCOL_PLANE", 4, {{0, "Ｘ方向寸法%s"}, {1, "Ｙ方向寸法%s"}},
     {"500,500,60,60", "600,600,60,60", "700,700,60,60", "800,800,60,60"}},
    {"ATTR_SCOL_PLANE", 4, {{0, "Ｘ方向寸法%s"}, {1, "Ｙ方向寸法%s"}},
     {"500,500,60,60", "600,600,60,60", "700,700,60,60", "800,800,60,60"}},
    {"ATTR_CCOL_PLANE", 3, {{0, "直径%s"}, {-1, nullptr}}, {"500,60,60", "600,60,60", "700,60,60", "800,60,60"}},
    {"ATTR_COL_SECT", 2, {{0, "柱巾%s"}, {-1, nullptr}}, {"500,60", "600,60", "700,60", "800,60"}},
    {"ATTR_GIRD_PLANE", 2, {{0, "梁巾%s"}, {-1, nullptr}}, {"300,60", "300,60", "350,60", "400,60"}},
    {"ATTR_GIRD_SECT", 4, {{0, "梁厚%s"}, {1, "梁高%s"}},
     {"300,500,60,0", "300,600,60,0", "350,700,60,0", "400,700,60,0"}},
    {"ATTR_SLAB_PLANE", 1, {{0, "床厚%s"}, {-1, nullptr}}, {"120", "150", "180", "200"}},
    {"ATTR_SLAB_SECT", 2, {{0, "床厚%s"}, {-1, nullptr}}, {"120,0", "150,0", "180,0", "200,0"}},
};
// clang-format on
constexpr int kCount = sizeof kForms / sizeof kForms[0];
// A dialog's number is this plus its row in kForms, so row 4 gets 1454. The callbacks subtract it
// again to find the object.
constexpr unsigned kFirstNumber = 1450;

int CurrentId() { return CommandState.Command ? int(CommandState.Command->Id()) : 0; }

// The wall dialog's command by the current id; null for any other.
ELM_ElementComClass* WallCommand() {
  const int id = CurrentId();
  if (id != 505 && id != 506 && id != 544) return nullptr;
  return dynamic_cast<ELM_ElementComClass*>(CommandState.Command);
}

class SizeDialog;
// Filled by the constructors and not owning. The window procedures and callbacks reach their
// objects through it.
SizeDialog* g_dialogs[kCount] = {};

class SizeDialog {
 public:
  // The box comes first because every control and event is given its address. Each text field is
  // bound to a slot in m_copies, and columns beyond the form's field count stay null.
  SizeDialog(int index, DLGPROC proc)
      : m_form(kForms[index]), m_box(kFirstNumber + unsigned(index), proc, m_form.templateName) {
    g_dialogs[index] = this;
    for (int p = 0; p < 4; ++p)
      for (int j = 0; j < m_form.fields; ++j)
        m_fields[p][j] = std::make_unique<C_TEXT>(&m_box, kFieldIds[p][j], &m_copies[p].Values[j], 8, kNumberCheck);
    m_ok = std::make_unique<C_PUSHBUTTON>(&m_box, kOk);
    m_cancel = std::make_unique<C_PUSHBUTTON>(&m_box, kCancel);
    m_factory = std::make_unique<C_PUSHBUTTON>(&m_box, kFactory);
    m_events.push_back(std::make_unique<C_EVENT>(&m_box, Load, unsigned(CLIB_EV_CREATE)));
    m_events.push_back(std::make_unique<C_EVENT>(&m_box, MayClose, unsigned(CLIB_EV_CLOSE)));
    m_events.push_back(std::make_unique<C_EVENT>(m_ok.get(), Accept, unsigned(CLIB_EV_CLICKED)));
    m_events.push_back(std::make_unique<C_EVENT>(m_cancel.get(), Cancel, unsigned(CLIB_EV_CLICKED)));
    m_events.push_back(std::make_unique<C_EVENT>(m_factory.get(), Factory, unsigned(CLIB_EV_CLICKED)));
  }

  C_DIALOGBOX& Box() { return m_box; }
  const Form& GetForm() const { return m_form; }
  bool IsWall() const { return std::strcmp(m_form.templateName, "ATTR_WALL_PLANE") == 0; }

  // The presets of this opening; the wall dialog's are chosen at each step.
  ELM_PresetAccess access;

  // The result is read straight after Create, so this relies on Create returning only once the
  // dialog has closed. The accessors are dropped then, as they may refer to things that live only
  // for this call.
  bool Run(const ELM_PresetAccess& presets) {
    access = presets;
    APP_DialogResult = 0;
    m_box.Create();
    access = {};
    return APP_DialogResult == 1;
  }

 private:
  // A number below the first wraps round to a huge unsigned value, so the single comparison
  // rejects both ends: 1449 fails just as 1459 does.
  static SizeDialog* Of(unsigned number) {
    const unsigned i = number - kFirstNumber;
    return i < unsigned(kCount) ? g_dialogs[i] : nullptr;
  }

  // Empty accessors come back when no wall command is running; callers test them before use.
  ELM_PresetAccess Presets() {
    if (!IsWall()) return access;
    ELM_ElementComClass* c = WallCommand();
    if (!c) return {};
    return {[c](int n, CAD_ElemPresetRec* r) { return c->GetPreset(n, r); },
            [c](int n, CAD_ElemPresetRec r) { return c->SetPreset(n, r); }};
  }

  // Presets count from 1 and the copies from 0. Without a getter the copies keep what they last
  // held. Update runs last, after the copies are filled.
  static int Load(unsigned number, unsigned, long) {
    SizeDialog* d = Of(number);
    if (!d) return 1;
    ELM_PresetAccess presets = d->Presets();
    if (presets.get)
      for (int n = 1; n <= 4; ++n) presets.get(n, &d->m_copies[n - 1]);
    if (d->IsWall() && CurrentId() == 506) {
      // The bent wall has no offset: its column is hidden, its values kept.
      ShowWindow(GetDlgItem(d->m_box.Hwnd(), 1005), SW_HIDE);
      for (int p = 0; p < 4; ++p) d->m_fields[p][1]->Visible(0);
    }
    d->m_box.Center();
    d->m_box.Update();
    return 1;
  }

  static int MayClose(unsigned, unsigned, long) { return 1; }

  static int Accept(unsigned number, unsigned, long) {
    SizeDialog* d = Of(number);
    if (!d) return 1;
    // A field the library refused keeps its focus and its message: no
    // check runs on the value the copy kept.
    if (!d->m_box.Input()) return 1;
    // The first value of 0.01 or less stops everything: its message appears, its field gets the
    // focus and the dialog stays open. Nothing has been stored by then, so presets are never half
    // written by a failed check.
    for (int p = 0; p < 4; ++p)
      for (const Check& c : d->m_form.checks) {
        if (c.field < 0) break;
        if (d->m_copies[p].Values[c.field] > 0.01) continue;
        d->m_box.ExclamationO(crt_format(c.format, kPositive).c_str());
        d->m_fields[p][c.field]->SetFocus();
        return 1;
      }
    ELM_PresetAccess presets = d->Presets();
    if (presets.set)
      for (int n = 1; n <= 4; ++n) presets.set(n, d->m_copies[n - 1]);
    APP_DialogResult = 1;
    d->m_box.Close();
    return 1;
  }

  // Edits reached only the copies, so leaving the presets alone is enough to discard them.
  static int Cancel(unsigned number, unsigned, long) {
    SizeDialog* d = Of(number);
    if (!d) return 1;
    APP_DialogResult = 0;
    d->m_box.Close();
    return 1;
  }

  // Fills the copies and the screen only; the presets change when OK is pressed afterwards.
  static int Factory(unsigned number, unsigned, long) {
    SizeDialog* d = Of(number);
    if (!d) return 1;
    const char* const* texts = d->m_form.factory;
    if (d->IsWall()) {
      const int id = CurrentId();
      if (id == 544)
        texts = kPartitionFactory;
      else if (id != 505 && id != 506)
        return 1;
    }
    for (int p = 0; p < 4; ++p) {
      int v[4] = {};
      // The count returned limits the copying: "500,60" yields 2, so columns 0 and 1 are set and
      // the rest of the record is untouched.
      const int got = std::sscanf(texts[p], "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]);
      for (int j = 0; j < got; ++j) d->m_copies[p].Values[j] = v[j];
    }
    d->m_box.Update();
    return 1;
  }

  const Form& m_form;
  // Declared ahead of the controls and events, so it is destroyed after them; they were built with
  // its address. m_form stands before it because its template name is used to construct the box.
  C_DIALOGBOX m_box;
  CAD_ElemPresetRec m_copies[4];
  std::unique_ptr<C_TEXT> m_fields[4][4];
  std::unique_ptr<C_PUSHBUTTON> m_ok, m_cancel, m_factory;
  std::vector<std::unique_ptr<C_EVENT>> m_events;
};

// A dialog procedure carries no object pointer, so each row gets its own instantiation with the
// index fixed in it.
template <int N>
INT_PTR Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return g_dialogs[N]->Box().DefWndProc(h, m, unsigned(w), long(l));
}

// Built when one is first asked for: at namespace scope their fields and
// bindings were made at every program's start.
void BuildDialogs() {
  // Each index must match both its Proc argument and the row in kForms.
  static SizeDialog wall(0, Proc<0>), squarePlane(1, Proc<1>), squareBulk(2, Proc<2>), round(3, Proc<3>),
      columnSection(4, Proc<4>), girderPlane(5, Proc<5>), girderSection(6, Proc<6>), slabPlane(7, Proc<7>),
      slabSection(8, Proc<8>);
}

// Instance picks among rows sharing a template: "ATTR_SCOL_PLANE" with 0 gives row 1, with 1 row
// 2, and with 2 null.
SizeDialog* Find(const char* templateName, int instance) {
  BuildDialogs();
  for (SizeDialog* d : g_dialogs) {
    if (!d || std::strcmp(d->GetForm().templateName, templateName) != 0) continue;
    if (instance-- > 0) continue;
    return d;
  }
  return nullptr;
}

}  // namespace

// True means the dialog was found and run, even if it was cancelled; APP_DialogResult tells OK
// from Cancel.
bool ELM_RunSizeDialogOn(const char* templateName, int instance, const ELM_PresetAccess& presets) {
  SizeDialog* d = Find(templateName, instance);
  if (!d) return false;
  d->Run(presets);
  return true;
}

void ELM_RunSlabPlaneDialog() {
  ELM_RunSizeDialogOn("ATTR_SLAB_PLANE", 0,
                      {[](int n, CAD_ElemPresetRec* r) { return TraceCom.GetPreset(n, r); },
                       [](int n, CAD_ElemPresetRec r) { return TraceCom.SetPreset(n, r); }});
}

// The box belongs to a static dialog, so the caller must not delete it.
C_DIALOGBOX* ELM_SizeDialog(const char* templateName, int instance) {
  SizeDialog* d = Find(templateName, instance);
  return d ? &d->Box() : nullptr;
}

namespace {

// The trace command's settings item opens the slab-plane dialog through this.
[[maybe_unused]] const bool g_slabHooked = (CMD_Hooks().runSlabPlaneDialog = ELM_RunSlabPlaneDialog, true);

}  // namespace
