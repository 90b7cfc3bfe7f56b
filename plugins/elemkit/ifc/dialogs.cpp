/*
 * Runs the modal dialogs for the IFC read and write options, the IFC messages and an object's VRML
 * attribute. Four functions at the end open them and are put into hook pointers when the module
 * loads, so callers reach the dialogs through those pointers. The option dialogs are single
 * objects that outlive each call; their members are copied into the caller's structure only after
 * OK. The kind table ties the rows of the check list to the kind numbers used as array indices.
 */
#include "plugins/elemkit/ifc/dialogs.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/api/objects.h"
#include "core/api/windows.h"
#include "core/classlib/numtext.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "plugins/elemkit/commands.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/ifc/export.h"
#include "plugins/elemkit/ifc/import.h"
#include "plugins/elemkit/vrml.h"

// The numbers index the check arrays, whatever the order of the rows. Kinds 3, 4 and 13 have no
// row, so OnOK never sets their checks.
const ELK_KindEntry ELK_KindList[11] = {{"通り芯", 8}, {"柱", 0},   {"壁", 1}, {"梁", 5},    {"開口", 9},  {"ドア", 10},
                                        {"窓", 11},    {"屋根", 6}, {"床", 2}, {"敷地", 12}, {"仕上げ", 7}};

namespace {

// The templates lie in the plug-in's module.
HINSTANCE Module() { return ELK_ModuleHandle(); }

}  // namespace

ELK_KindOptionsDialog::ELK_KindOptionsDialog(UINT templateId, int allId, int listId)
    : CDialog(templateId), m_allId(allId), m_listId(listId) {
  SetTemplateModule(Module());
}

void ELK_KindOptionsDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, m_listId, m_list);
  // The exchanged value is the button's place in its group: 0 for all kinds, 1 for the chosen
  // ones.
  DDX_Radio(dx, m_allId, m_kindChoice);
}

// Needs the list control to be attached and the kind choice to be set, so it is called after the
// base class's OnInitDialog. The row number goes under the entry's kind, which is how OnOK finds
// the row again.
void ELK_KindOptionsDialog::FillList() {
  for (const ELK_KindEntry& e : ELK_KindList) m_index[e.kind] = m_list.AddString(e.text);
  m_list.EnableWindow(m_kindChoice != 0);
}

BOOL ELK_KindOptionsDialog::OnCommand(WPARAM wp, LPARAM) {
  // The second button's id must follow the first one's directly. Other notifications are left
  // unhandled.
  if (HIWORD(wp) != BN_CLICKED || (LOWORD(wp) != m_allId && LOWORD(wp) != m_allId + 1)) return FALSE;
  m_list.EnableWindow(LOWORD(wp) != m_allId);
  return TRUE;
}

void ELK_KindOptionsDialog::OnOK() {
  // A failed exchange keeps the dialog open. The checks are copied here because the list control
  // is gone once the dialog has closed.
  if (!UpdateData(TRUE)) return;
  for (const ELK_KindEntry& e : ELK_KindList)
    if (e.kind < 14) m_checks[e.kind] = m_list.GetCheck(m_index[e.kind]);
  EndDialog(IDOK);
}

ELK_IfcReadOptionsDialog::ELK_IfcReadOptionsDialog() : ELK_KindOptionsDialog(131, 1006, 1008) {}

void ELK_IfcReadOptionsDialog::DoDataExchange(CDataExchange* dx) {
  ELK_KindOptionsDialog::DoDataExchange(dx);
  DDX_Radio(dx, 1011, m_projectChoice);
  DDX_Check(dx, 1012, m_logWindow);
}

BOOL ELK_IfcReadOptionsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The dialog object is reused, so the choices are set back each time it opens. This comes after
  // the base class's exchange, hence the second UpdateData below.
  m_kindChoice = m_profileAxis = m_projectChoice = 0;
  FillList();
  m_logWindow = 0;
  if (CLI_ActiveWindow() == -1) ::EnableWindow(::GetDlgItem(m_hWnd, 1013), FALSE);
  UpdateData(FALSE);
  return TRUE;
}

ELK_IfcWriteOptionsDialog::ELK_IfcWriteOptionsDialog() : ELK_KindOptionsDialog(132, 1013, 1015) {}

BOOL ELK_IfcWriteOptionsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_kindChoice = m_openingZ = 0;
  // Without a settings file both choices stay 0, the same as the defaults for missing keys.
  const std::string settings = ELK_SettingsFile("Elemkit");
  if (!settings.empty()) {
    m_kindChoice = static_cast<int>(GetPrivateProfileIntA("読み込み", "WriteObject", 0, settings.c_str()));
    m_openingZ = static_cast<int>(GetPrivateProfileIntA("読み込み", "ObjOpenDef", 0, settings.c_str()));
  }
  FillList();
  UpdateData(FALSE);
  return TRUE;
}

ELK_IfcErrorDialog::ELK_IfcErrorDialog() : CDialog(129) { SetTemplateModule(Module()); }

void ELK_IfcErrorDialog::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, 1002, m_text); }

BOOL ELK_IfcErrorDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_variant == 1) {
    ::SetWindowTextA(m_hWnd, "実装していない記述があります");
    ::EnableWindow(::GetDlgItem(m_hWnd, 2), FALSE);
  }
  return TRUE;
}

ELK_VrmlAttrDialog::ELK_VrmlAttrDialog(LONG object) : CDialog(130), m_object(object) { SetTemplateModule(Module()); }

void ELK_VrmlAttrDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1004, m_typeName);
  DDX_Text(dx, 1005, m_a);
  DDX_Text(dx, 1003, m_b);
  DDX_Text(dx, 1006, m_c);
}

BOOL ELK_VrmlAttrDialog::OnInitDialog() {
  // The members are filled before the base class's OnInitDialog, whose exchange then shows them;
  // no second UpdateData is needed.
  char name[260] = {};
  if (CLI_SetCurObject(m_object) == 0) CLI_GetObjectTypeName(CLI_GetCurObjectType(), name);
  m_typeName = name;
  int count = 0;
  CLI_ObjectTypeAttrTag* attrs = nullptr;
  if (CLI_GetObjectUserAttr(m_object, &count, &attrs) == 0 && attrs)
    for (int k = 0; k < count; ++k)
      if (std::strcmp(attrs[k].Name, elk::kVrmlAttr) == 0) {
        double a = 0, b = 0, c = 0;
        ELK_ParseVrmlText(attrs[k].Value, &a, &b, &c, m_ints, &m_specular);
        // The conversion drops the fraction: 2700.9 becomes 2700.
        m_a = static_cast<int>(a), m_b = static_cast<int>(b), m_c = static_cast<int>(c);
      }
  CDialog::OnInitDialog();
  return TRUE;
}

void ELK_VrmlAttrDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  char mid[80];
  // The five integers and the specular value have no control in this dialog. They are written back
  // as they were read, so that changing the three shown numbers does not lose them. The order is
  // the three numbers, the five integers, then the specular value, with blanks between.
  std::snprintf(mid, sizeof mid, "%d %d %d %d %d", m_ints[0], m_ints[1], m_ints[2], m_ints[3], m_ints[4]);
  std::string text = std::string(strd(m_a, 2)) + " ";
  text += std::string(strd(m_b, 2)) + " ";
  text += std::string(strd(m_c, 2)) + " " + mid + " ";
  text += strd(m_specular, 2);
  ELK_WriteVrmlText(m_object, text);
  EndDialog(IDOK);
}

ELK_IfcReadOptionsDialog* ELK_ReadDialog() {
  static ELK_IfcReadOptionsDialog d;
  return &d;
}
ELK_IfcWriteOptionsDialog* ELK_WriteDialog() {
  static ELK_IfcWriteOptionsDialog d;
  return &d;
}

namespace {

// On cancel the caller's options stay untouched. The checks are copied even when all kinds are
// chosen, so the flag decides whether they matter.
int AskRead(ELK_IfcReadOptions* o) {
  ELK_IfcReadOptionsDialog* d = ELK_ReadDialog();
  if (d->DoModal() != IDOK) return IDCANCEL;
  o->allKinds = d->m_kindChoice == 0;
  for (int k = 0; k < 14; ++k) o->checked[k] = d->m_checks[k];
  o->logWindow = d->m_logWindow;
  o->project = d->m_projectChoice;
  o->profileAxis = d->m_profileAxis;
  return IDOK;
}

int AskWrite(ELK_IfcOptions* o) {
  ELK_IfcWriteOptionsDialog* d = ELK_WriteDialog();
  if (d->DoModal() != IDOK) return IDCANCEL;
  o->allKinds = d->m_kindChoice == 0;
  for (int k = 0; k < 14; ++k) o->checked[k] = d->m_checks[k];
  o->openingZRotation = d->m_openingZ;
  return IDOK;
}

int ShowErrors(const std::vector<std::string>& messages) {
  ELK_IfcErrorDialog d;
  d.m_variant = 0;
  std::string text;
  for (const std::string& m : messages) text += m + " \r\n";
  d.m_text = text.c_str();
  return static_cast<int>(d.DoModal());
}

int ShowVrml(LONG object) {
  ELK_VrmlAttrDialog d(object);
  return static_cast<int>(d.DoModal());
}

// The comma expression exists for its assignments, which run while the module's static objects are
// built; the constant itself is not used.
[[maybe_unused]] const bool g_hooked = (ELK_AskReadOptions = AskRead, ELK_AskWriteOptions = AskWrite,
                                        ELK_ShowIfcErrors = ShowErrors, ELK_ShowVrmlAttrDialog = ShowVrml, true);

}  // namespace
