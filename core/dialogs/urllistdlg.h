// The address-list editor "URLﾘｽﾄの編集" (template 175): the folders and
// links of "UrlList.ini" as a tree under "Root", where the user makes
// folders, renames, deletes and moves entries by dragging them onto a
// folder. OK writes the whole list again; Cancel leaves the file alone.
//
// The list is read whole, however long its values or its sections, and
// written to a temporary file that replaces the old one only once it is
// complete, so a failed write keeps the old list. A name that would break
// the file's lines or sections (a line break or other control character,
// "[" or "]" in a folder's name, ",URL:" anywhere) is refused and the
// editor opens again, as for an empty name.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/user/treeview.h"
#include "platform/user/window.h"

struct UrlListEntry {
  std::string name;     // the text shown: a folder's name or a link's title
  std::string section;  // a folder's section ("<name>:<number>"); a link's title
  std::string address;  // a link's address; empty for folders
  int number = 0;       // a folder's number; 0 for links
  int kind = 1;         // 1 folder, 2 link
  HTREEITEM item = nullptr;
};

class CUrlListEditDlg {
 public:
  static constexpr int kTemplate = 175;
  static constexpr int kTree = 1275, kName = 1276, kAddress = 1277, kNewFolder = 1278, kRename = 1279, kDelete = 1280;
  CUrlListEditDlg() = default;
  // Runs the dialog modally over the list file (a Windows path) read from
  // `from` and written to `to`; IDOK, IDCANCEL, or -1 when it cannot open.
  INT_PTR DoModal(HWND parent, const std::string& from, const std::string& to);
  // The whole list as it would be written now (for OK).
  std::string Serialise() const;

 private:
  static INT_PTR CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l);
  BOOL OnInitDialog();
  void ReadSection(std::string section, HTREEITEM parent);
  HTREEITEM InsertItem(HTREEITEM parent, const std::string& text, HTREEITEM after);
  int FindEntryByItem(HTREEITEM item) const;
  void OnSelChanged();
  void OnNewFolder();
  void OnRename();
  void OnDelete();
  LRESULT OnEndLabelEdit(NMTVDISPINFOA* di);
  // Another entry below the same folder already shows this name.
  bool SiblingNamed(HTREEITEM item, const std::string& name) const;
  void OnBeginDrag(NMTREEVIEWA* nm);
  void OnMouseMove(POINT screen);
  HTREEITEM DropTargetAt(POINT screen) const;
  void EditLabel(HTREEITEM item);
  void OnLButtonUp();
  void EndDrag();
  HTREEITEM MoveTree(HTREEITEM item, HTREEITEM to);
  void OnOK();
  void OnCancel();
  void ShowEntry(HTREEITEM item);
  // A section of the file: its name and its keys, each the number its
  // folder gives it and the entry it names.
  struct SectionKeys {
    const std::string* name;
    std::vector<std::pair<int, size_t>> keys;
  };
  // The entries' indices by tree item, sorted by item.
  using ItemIndex = std::vector<std::pair<HTREEITEM, size_t>>;
  void WriteFolder(const UrlListEntry& folder, const ItemIndex& byItem, std::vector<SectionKeys>& sections,
                   std::unordered_map<std::string, size_t>& sectionAt) const;

  HWND m_hwnd = nullptr, m_tree = nullptr;
  std::string m_from, m_to;
  std::vector<UrlListEntry> m_entries;
  int m_highest = 1;
  HTREEITEM m_root = nullptr;
  bool m_dragging = false;
  HTREEITEM m_dragItem = nullptr, m_dropTarget = nullptr;
};

// Command 613: edits the user's address list; 1 when it ended with OK.
int DLG_EditUrlList();
