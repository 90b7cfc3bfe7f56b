// The framework's dialog class with its data exchange: modal dialogs from
// a template of a given module, OnInitDialog, OnOK and OnCancel, UpdateData
// through DoDataExchange and the DDX_ helpers (a text that is no integer is
// refused with the framework's message and keeps the dialog open), the check
// list box (an owner-drawn list box with a check box before each entry) and
// AfxMessageBox.
#pragma once

#include <map>
#include <string>

#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxwin.h"

class CDialog;

class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CDialog* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  // Ends the exchange as a failure with the focus on the control.
  [[noreturn]] void Fail(int id);
};

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_templateId(templateId), m_parent(parent) {}
  // Runs the dialog modally from the template module (the framework's
  // resource module unless one was set); IDOK, IDCANCEL, or -1 when the
  // template is not found.
  virtual INT_PTR DoModal();
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange*) {}
  // Controls to fields (save) or fields to controls; FALSE after a refusal.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  void EndDialog(INT_PTR result) { ::EndDialog(m_hWnd, result); }
  CWnd* GetDlgItem(int id);
  void SetTemplateModule(HINSTANCE module) { m_module = module; }
  UINT TemplateId() const { return m_templateId; }
  // WM_COMMAND other than OK and Cancel (a radio button's click ...).
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

 private:
  static INT_PTR CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  UINT m_templateId;
  CWnd* m_parent;
  HINSTANCE m_module = nullptr;
  std::map<int, CWnd*> m_items;
};

// A list box of template style LBS_OWNERDRAWFIXED | LBS_HASSTRINGS with a
// check box drawn before each entry; a click on the box toggles it.
class CCheckListBox : public CWnd {
 public:
  int AddString(const char* text);
  int GetCount() const;
  void SetCheck(int index, int check);
  int GetCheck(int index) const;
  void EnableWindow(BOOL enable) { ::EnableWindow(m_hWnd, enable); }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  // The parent hands its WM_DRAWITEM here.
  void DrawItem(const DRAWITEMSTRUCT* item);
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked button of the group that starts at id (-1 none).
void DDX_Radio(CDataExchange* dx, int id, int& value);

int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
