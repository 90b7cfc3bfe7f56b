// The plug-in's dialogs over the framework's dialog class: the IFC read and
// write options (the kinds of elements as a check list), the error list of
// a faulty read or write, and the VRML heights of one object.
#pragma once

#include "platform/mfc/afxdlg.h"
#include "platform/base/wintypes.h"

// The kinds of the option lists, in list order.
struct ELK_KindEntry {
  const char* text;
  int kind;
};
extern const ELK_KindEntry ELK_KindList[11];

// What both option dialogs share: the two choices "全ての部材" and
// "指定した部材" (radio buttons allId and allId + 1) and the kind list.
class ELK_KindOptionsDialog : public CDialog {
 public:
  ELK_KindOptionsDialog(UINT templateId, int allId, int listId);
  void OnOK() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  void DoDataExchange(CDataExchange* dx) override;
  int ELK_KindSelected(int kind) const { return m_kindChoice == 0 || (kind >= 0 && kind < 14 && m_checks[kind] >= 1); }

  CCheckListBox m_list;
  int m_kindChoice = 0;
  int m_index[20] = {};
  int m_checks[14] = {};

 protected:
  // The entries appended, the list enabled as the choice says.
  void FillList();

 private:
  int m_allId, m_listId;
};

class ELK_IfcReadOptionsDialog : public ELK_KindOptionsDialog {
 public:
  ELK_IfcReadOptionsDialog();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_logWindow = 0, m_projectChoice = 0;
  int m_profileAxis = 0;
};

class ELK_IfcWriteOptionsDialog : public ELK_KindOptionsDialog {
 public:
  ELK_IfcWriteOptionsDialog();
  BOOL OnInitDialog() override;

  int m_openingZ = 0;
};

class ELK_IfcErrorDialog : public CDialog {
 public:
  ELK_IfcErrorDialog();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  CString m_text;
  int m_variant = 0;
};

class ELK_VrmlAttrDialog : public CDialog {
 public:
  explicit ELK_VrmlAttrDialog(LONG object);
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  LONG m_object;
  int m_ints[5] = {};
  double m_specular = 0;
  CString m_typeName;
  int m_a = 0, m_b = 0, m_c = 0;
};

extern ELK_IfcReadOptionsDialog* ELK_ReadDialog();
extern ELK_IfcWriteOptionsDialog* ELK_WriteDialog();
