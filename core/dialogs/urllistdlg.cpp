#include "core/dialogs/urllistdlg.h"
#include "core/api/hooks.h"
#include "core/api/state.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "core/classlib/app.h"
#include "core/classlib/window.h"
#include "core/commands/urllist.h"
#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialog.h"
#include "platform/windows.h"

namespace {

const char kRootSection[] = "Root:1";
const char kLinkMark[] = ",URL:";
const char kNewFolderName[] = "新しいﾌｫﾙﾀﾞ";
const char kCaption[] = "URLﾘｽﾄの編集";
// A sections' limit far above any list a person keeps: a file that names
// sections without end cannot make the editor grow without end.
constexpr size_t kMaxEntries = 100000;

// Every "key=value" line of a section, in file order, read whole.
std::vector<std::string> SectionValues(const std::string& section, const std::string& file) {
  std::vector<char> buf(4096);
  for (;;) {
    DWORD n = GetPrivateProfileSectionA(section.c_str(), buf.data(), DWORD(buf.size()), file.c_str());
    if (n + 2 < buf.size() || buf.size() >= (1u << 26)) break;
    buf.resize(buf.size() * 4);
  }
  std::vector<std::string> values;
  // '=' is never the second byte of a double-byte character.
  for (const char* p = buf.data(); *p; p += std::strlen(p) + 1) {
    const char* eq = std::strchr(p, '=');
    if (!eq || !eq[1]) continue;
    values.emplace_back(eq + 1);
  }
  return values;
}

bool HasControl(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// Whether a name can be written without changing the file's shape: a line
// break would start new keys or sections, a "]" would end a folder's
// section name early and a "[" would make it unreadable to a strict reader,
// and ",URL:" would make a folder read as a link or move a link's address.
bool NameIsSafe(const std::string& name, bool folder) {
  if (HasControl(name) || name.find(kLinkMark) != std::string::npos) return false;
  if (folder && (sjis::FindChar(name.c_str(), '[') || sjis::FindChar(name.c_str(), ']'))) return false;
  return true;
}

std::string ItemText(HWND tree, HTREEITEM item) {
  std::vector<char> buf(4096);
  TVITEMA it{};
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = buf.data();
  it.cchTextMax = int(buf.size());
  TreeView_GetItem(tree, &it);
  return buf.data();
}

}  // namespace

INT_PTR CUrlListEditDlg::DoModal(HWND parent, const std::string& from, const std::string& to) {
  m_from = from;
  m_to = to;
  const char* name = MAKEINTRESOURCEA(kTemplate);
  HINSTANCE module = App.Instance(RT_DIALOG, name);
  if (!module) return -1;
  return DialogBoxParamA(module, name, parent, Proc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CUrlListEditDlg::Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(h, GWLP_USERDATA, l);
    auto* self = reinterpret_cast<CUrlListEditDlg*>(l);
    self->m_hwnd = h;
    self->m_tree = GetDlgItem(h, kTree);
    return self->OnInitDialog();
  }
  auto* self = reinterpret_cast<CUrlListEditDlg*>(GetWindowLongPtrA(h, GWLP_USERDATA));
  if (!self) return FALSE;
  auto result = [h](LRESULT r) {
    SetWindowLongA(h, DWL_MSGRESULT, static_cast<LONG>(r));
    return TRUE;
  };
  switch (msg) {
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case IDOK: self->OnOK(); return TRUE;
        case IDCANCEL: self->OnCancel(); return TRUE;
        case kNewFolder: self->OnNewFolder(); return TRUE;
        case kRename: self->OnRename(); return TRUE;
        case kDelete: self->OnDelete(); return TRUE;
        default: return FALSE;
      }
    case WM_APP:  // the label edit opens again on the item
      self->EditLabel(reinterpret_cast<HTREEITEM>(l));
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      if (hdr->idFrom != UINT_PTR(kTree)) return FALSE;
      switch (int(hdr->code)) {
        case TVN_SELCHANGEDA: self->OnSelChanged(); return TRUE;
        case TVN_BEGINLABELEDITA: return result(FALSE);  // always allowed
        case TVN_ENDLABELEDITA: return result(self->OnEndLabelEdit(reinterpret_cast<NMTVDISPINFOA*>(l)));
        case TVN_BEGINDRAGA: self->OnBeginDrag(reinterpret_cast<NMTREEVIEWA*>(l)); return TRUE;
        default: return FALSE;
      }
    }
    case WM_MOUSEMOVE:
      if (self->m_dragging) {
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ClientToScreen(h, &p);
        self->OnMouseMove(p);
      }
      return FALSE;
    case WM_LBUTTONUP:
      if (self->m_dragging) self->OnLButtonUp();
      return FALSE;
    case WM_CAPTURECHANGED:
      if (self->m_dragging && reinterpret_cast<HWND>(l) != h) self->EndDrag();
      return FALSE;
    default: return FALSE;
  }
}

HTREEITEM CUrlListEditDlg::InsertItem(HTREEITEM parent, const std::string& text, HTREEITEM after) {
  TVINSERTSTRUCTA is{};
  is.hParent = parent;
  is.hInsertAfter = after;
  is.item.mask = TVIF_TEXT;
  is.item.pszText = const_cast<char*>(text.c_str());
  return TreeView_InsertItem(m_tree, &is);
}

BOOL CUrlListEditDlg::OnInitDialog() {
  m_entries.clear();
  m_highest = 1;
  m_root = InsertItem(TVI_ROOT, "Root", TVI_LAST);
  UrlListEntry root;
  root.name = "Root";
  root.section = kRootSection;
  root.number = 1;
  root.kind = 1;
  root.item = m_root;
  m_entries.push_back(root);
  // Each section is read once: a folder that names itself, directly or
  // through others, or two references to one section, add no entries again.
  // Entries are read in order, so the folder that first names a section is
  // the one its entries go under.
  std::set<std::string> seen{kRootSection};
  ReadSection(kRootSection, m_root);
  for (size_t i = 1; i < m_entries.size() && m_entries.size() < kMaxEntries; ++i)
    if (m_entries[i].kind == 1 && seen.insert(m_entries[i].section).second)
      ReadSection(m_entries[i].section, m_entries[i].item);
  if (m_root) {
    TreeView_SelectItem(m_tree, m_root);
    TreeView_Expand(m_tree, m_root, TVE_EXPAND);
  }
  ShowEntry(TreeView_GetSelection(m_tree));
  return TRUE;
}

// By value: the entries it adds may move the one the section came from.
void CUrlListEditDlg::ReadSection(std::string section, HTREEITEM parent) {
  for (const std::string& value : SectionValues(section, m_from)) {
    if (m_entries.size() >= kMaxEntries) return;
    UrlListEntry e;
    const size_t mark = value.find(kLinkMark);
    if (mark != std::string::npos) {
      e.name = e.section = value.substr(0, mark);
      e.address = value.substr(mark + std::strlen(kLinkMark));
      e.kind = 2;
    } else {
      e.section = value;
      e.name = value.substr(0, value.find(':'));
      const size_t colon = value.find(':');
      e.number = colon == std::string::npos ? 0 : std::atoi(value.c_str() + colon + 1);
      if (e.number > m_highest) m_highest = e.number;
      e.kind = 1;
    }
    e.item = InsertItem(parent, e.name, TVI_LAST);
    m_entries.push_back(e);
  }
}

int CUrlListEditDlg::FindEntryByItem(HTREEITEM item) const {
  if (!item) return -1;
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].item == item) return int(i);
  return -1;
}

void CUrlListEditDlg::ShowEntry(HTREEITEM item) {
  const int i = FindEntryByItem(item);
  SetDlgItemTextA(m_hwnd, kName, i < 0 ? "" : m_entries[size_t(i)].name.c_str());
  SetDlgItemTextA(m_hwnd, kAddress, i < 0 ? "" : m_entries[size_t(i)].address.c_str());
}

void CUrlListEditDlg::OnSelChanged() {
  HTREEITEM sel = TreeView_GetSelection(m_tree);
  ShowEntry(sel);
  const BOOL editable = sel && sel != m_root;
  EnableWindow(GetDlgItem(m_hwnd, kRename), editable);
  EnableWindow(GetDlgItem(m_hwnd, kDelete), editable);
}

void CUrlListEditDlg::OnNewFolder() {
  int count = 0;
  const size_t length = std::strlen(kNewFolderName);
  for (const UrlListEntry& e : m_entries)
    if (e.section.compare(0, length, kNewFolderName) == 0) ++count;
  char name[64];
  if (count == 0)
    std::snprintf(name, sizeof name, "%s", kNewFolderName);
  else
    std::snprintf(name, sizeof name, "%s (%d)", kNewFolderName, count + 1);
  HTREEITEM item = InsertItem(m_root, name, TVI_LAST);
  if (!item) return;
  TreeView_SelectItem(m_tree, item);
  EditLabel(item);
}

void CUrlListEditDlg::OnRename() {
  HTREEITEM sel = TreeView_GetSelection(m_tree);
  if (!sel || sel == m_root) return;
  EditLabel(sel);
}

// The label edit opened by the dialog alone: the tree takes no click as a
// rename, so the style is on only while the dialog asks for one.
void CUrlListEditDlg::EditLabel(HTREEITEM item) {
  SetWindowLongA(m_tree, GWL_STYLE, GetWindowLongA(m_tree, GWL_STYLE) | TVS_EDITLABELS);
  TreeView_EditLabel(m_tree, item);
}

bool CUrlListEditDlg::SiblingNamed(HTREEITEM item, const std::string& name) const {
  HTREEITEM parent = TreeView_GetParent(m_tree, item);
  if (!parent) return false;
  for (HTREEITEM c = TreeView_GetChild(m_tree, parent); c; c = TreeView_GetNextSibling(m_tree, c))
    if (c != item && ItemText(m_tree, c) == name) return true;
  return false;
}

LRESULT CUrlListEditDlg::OnEndLabelEdit(NMTVDISPINFOA* di) {
  HTREEITEM item = di->item.hItem;
  const int at = FindEntryByItem(item);
  if (!di->item.pszText) {
    // Cancelled: a folder made here without a name yet goes again.
    SetWindowLongA(m_tree, GWL_STYLE, GetWindowLongA(m_tree, GWL_STYLE) & ~TVS_EDITLABELS);
    if (at < 0) {
      TreeView_DeleteItem(m_tree, item);
      OnSelChanged();
    }
    return FALSE;
  }
  const std::string text = di->item.pszText;
  const bool folder = at < 0 || m_entries[size_t(at)].kind == 1;
  const char* refusal = nullptr;
  if (text.empty())
    refusal = "ﾌｫﾙﾀﾞ名を入力して下さい。";
  else if (!NameIsSafe(text, folder))
    refusal = folder ? "ﾌｫﾙﾀﾞ名に改行、[、] や \",URL:\" は使えません。" : "名前に改行や \",URL:\" は使えません。";
  else if ((at < 0 || text != m_entries[size_t(at)].name) && SiblingNamed(item, text))
    // Two entries of one name below one folder would read back as one.
    refusal = "入力されたﾌｫﾙﾀﾞ名は既に存在します。違うﾌｫﾙﾀﾞ名を入力して下さい。";
  if (refusal) {
    MessageBoxA(m_hwnd, refusal, kCaption, MB_OK);
    PostMessageA(m_hwnd, WM_APP, 0, reinterpret_cast<LPARAM>(item));
    return FALSE;
  }
  if (at >= 0) {
    UrlListEntry& e = m_entries[size_t(at)];
    e.name = text;
    if (e.kind == 1) {
      // A folder read without a number gets one, so that two of them
      // renamed alike do not share a section.
      if (e.number <= 0) e.number = ++m_highest;
      char section[32];
      std::snprintf(section, sizeof section, ":%d", e.number);
      e.section = text + section;
    } else {
      e.section = text;
    }
  } else {
    UrlListEntry e;
    e.name = text;
    e.number = ++m_highest;
    e.section = text + ":" + std::to_string(e.number);
    e.kind = 1;
    e.item = item;
    m_entries.push_back(e);
  }
  SetWindowLongA(m_tree, GWL_STYLE, GetWindowLongA(m_tree, GWL_STYLE) & ~TVS_EDITLABELS);
  ShowEntry(item);
  return TRUE;
}

void CUrlListEditDlg::OnDelete() {
  HTREEITEM sel = TreeView_GetSelection(m_tree);
  const int at = FindEntryByItem(sel);
  if (!sel || sel == m_root || at < 0) return;
  const UrlListEntry& e = m_entries[size_t(at)];
  std::string question = e.kind == 1 ? "ﾌｫﾙﾀﾞ '" + e.name + "' とﾌｫﾙﾀﾞ内の全てのﾌｧｲﾙを削除してもよろしいですか？"
                                     : "'" + e.name + "' を削除してもよろしいですか？";
  if (MessageBoxA(m_hwnd, question.c_str(), kCaption, MB_YESNO) != IDYES) return;
  // Their entries stay in the list: saving walks the tree.
  TreeView_DeleteItem(m_tree, sel);
  OnSelChanged();
}

void CUrlListEditDlg::OnBeginDrag(NMTREEVIEWA* nm) {
  HTREEITEM item = nm->itemNew.hItem;
  if (!item || item == m_root || FindEntryByItem(item) < 0) return;
  m_dragItem = item;
  m_dropTarget = nullptr;
  m_dragging = true;
  SetCapture(m_hwnd);
}

void CUrlListEditDlg::OnMouseMove(POINT screen) {
  HTREEITEM target = DropTargetAt(screen);
  // The highlight changes only when the target does: each change repaints the tree.
  if (target == m_dropTarget) return;
  m_dropTarget = target;
  TreeView_SelectDropTarget(m_tree, target);
}

// The folder a drop at the screen point would go into, or null.
HTREEITEM CUrlListEditDlg::DropTargetAt(POINT screen) const {
  TVHITTESTINFO hi{};
  hi.pt = screen;
  ScreenToClient(m_tree, &hi.pt);
  HTREEITEM over = TreeView_HitTest(m_tree, &hi);
  if (!over || !(hi.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT))) return nullptr;
  RECT r{};
  TreeView_GetItemRect(m_tree, over, &r, FALSE);
  // The upper third of a row is no target: it lies between two rows.
  if (hi.pt.y < r.top + (r.bottom - r.top) / 3) return nullptr;
  const int at = FindEntryByItem(over);
  return at >= 0 && m_entries[size_t(at)].kind == 1 ? over : nullptr;
}

void CUrlListEditDlg::EndDrag() {
  m_dragging = false;
  if (GetCapture() == m_hwnd) ReleaseCapture();
  TreeView_SelectDropTarget(m_tree, nullptr);
}

// Moves the item and everything below it under the new parent, sorted
// among its new siblings; the entries follow their items.
HTREEITEM CUrlListEditDlg::MoveTree(HTREEITEM item, HTREEITEM to) {
  HTREEITEM copy = InsertItem(to, ItemText(m_tree, item), TVI_SORT);
  if (!copy) return nullptr;
  for (UrlListEntry& e : m_entries)
    if (e.item == item) e.item = copy;
  std::vector<HTREEITEM> children;
  for (HTREEITEM c = TreeView_GetChild(m_tree, item); c; c = TreeView_GetNextSibling(m_tree, c)) children.push_back(c);
  for (HTREEITEM c : children) MoveTree(c, copy);
  TreeView_DeleteItem(m_tree, item);
  return copy;
}

void CUrlListEditDlg::OnLButtonUp() {
  HTREEITEM target = m_dropTarget, dragged = m_dragItem;
  EndDrag();
  if (!target || !dragged) return;
  const int at = FindEntryByItem(dragged);
  if (at < 0) return;
  const std::string name = m_entries[size_t(at)].name;
  for (HTREEITEM c = TreeView_GetChild(m_tree, target); c; c = TreeView_GetNextSibling(m_tree, c))
    if (ItemText(m_tree, c) == name) {
      const std::string text = "このﾌｫﾙﾀﾞには既に '" + name + "' が存在するため、移動できません。";
      MessageBoxA(m_hwnd, text.c_str(), kCaption, MB_OK);
      return;
    }
  bool below = false;
  for (HTREEITEM p = target; p; p = TreeView_GetParent(m_tree, p)) below = below || p == dragged;
  const int targetAt = FindEntryByItem(target);
  if (below || targetAt < 0 || m_entries[size_t(targetAt)].kind != 1 || TreeView_GetParent(m_tree, dragged) == target) {
    MessageBeep(MB_OK);
    return;
  }
  HTREEITEM moved = MoveTree(dragged, target);
  if (moved) {
    TreeView_Expand(m_tree, target, TVE_EXPAND);
    TreeView_SelectItem(m_tree, moved);
  }
}

void CUrlListEditDlg::WriteFolder(const UrlListEntry& folder, const ItemIndex& byItem,
                                  std::vector<SectionKeys>& sections,
                                  std::unordered_map<std::string, size_t>& sectionAt) const {
  int counter = 1;
  size_t at = 0;  // the folder's section, placed with its first key
  for (HTREEITEM c = TreeView_GetChild(m_tree, folder.item); c; c = TreeView_GetNextSibling(m_tree, c)) {
    const auto found = std::lower_bound(byItem.begin(), byItem.end(), std::make_pair(c, size_t(0)));
    if (found == byItem.end() || found->first != c) continue;
    if (counter == 1) {
      // A section takes its place in the file with its first key, as the
      // profile functions would place it.
      const auto placed = sectionAt.emplace(folder.section, sections.size());
      if (placed.second) sections.push_back(SectionKeys{&folder.section, {}});
      at = placed.first->second;
    }
    sections[at].keys.emplace_back(counter++, found->second);
    const UrlListEntry& e = m_entries[found->second];
    if (e.kind == 1) WriteFolder(e, byItem, sections, sectionAt);
  }
}

std::string CUrlListEditDlg::Serialise() const {
  // Entries by tree item and sections by name, looked up once per key and
  // once per folder; the keys are gathered section by section first, so
  // that the text is written once, into a buffer of its size.
  ItemIndex byItem;
  byItem.reserve(m_entries.size());
  for (size_t i = 0; i < m_entries.size(); ++i) byItem.emplace_back(m_entries[i].item, i);
  // Read in order, the items mostly come sorted already; an item held
  // twice finds its first entry.
  if (!std::is_sorted(byItem.begin(), byItem.end())) std::sort(byItem.begin(), byItem.end());
  std::vector<SectionKeys> sections;
  std::unordered_map<std::string, size_t> sectionAt;
  if (!m_entries.empty()) WriteFolder(m_entries.front(), byItem, sections, sectionAt);
  const size_t markLength = std::strlen(kLinkMark);
  size_t size = 0;
  for (const SectionKeys& s : sections) {
    size += s.name->size() + 4;
    for (const auto& k : s.keys) {
      const UrlListEntry& e = m_entries[k.second];
      size += 11 + 1 + 2 + (e.kind == 1 ? e.section.size() : e.name.size() + markLength + e.address.size());
    }
  }
  std::string out;
  out.reserve(size);
  char number[16];
  for (const SectionKeys& s : sections) {
    out += '[';
    out += *s.name;
    out += "]\r\n";
    for (const auto& k : s.keys) {
      const UrlListEntry& e = m_entries[k.second];
      out.append(number, size_t(std::to_chars(number, number + sizeof number, k.first).ptr - number));
      out += '=';
      if (e.kind == 1) {
        out += e.section;
      } else {
        out += e.name;
        out += kLinkMark;
        out += e.address;
      }
      out += "\r\n";
    }
  }
  return out;
}

void CUrlListEditDlg::OnOK() {
  if (HWND edit = TreeView_GetEditControl(m_tree)) {
    (void)edit;
    SetFocus(GetDlgItem(m_hwnd, IDOK));  // ends the edit with the typed text
    return;
  }
  // The whole list goes to a temporary file that replaces the old one only
  // when complete: a failed write keeps the old list.
  if (!kernel::WriteFileAtomic(winpath::LinuxOf(m_to.c_str()), Serialise())) {
    const std::string text = "\"" + m_to + "\" に書き込めませんでした。(" + std::strerror(errno) + ")";
    MessageBoxA(m_hwnd, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(m_hwnd, IDOK);
}

void CUrlListEditDlg::OnCancel() {
  if (TreeView_GetEditControl(m_tree)) {
    TreeView_EndEditLabelNow(m_tree, TRUE);
    SetFocus(GetDlgItem(m_hwnd, IDOK));
    return;
  }
  if (m_dragging) {
    EndDrag();
    return;
  }
  EndDialog(m_hwnd, IDCANCEL);
}

int DLG_EditUrlList() {
  CUrlListEditDlg dlg;
  // Owned by the main window: it stays above the frame, which waits for it.
  C_WINDOW* main = APP_LibMainWindow();
  return dlg.DoModal(main ? main->Hwnd() : nullptr, URL_ListPath(), URL_UserListPath()) == IDOK ? 1 : 0;
}

int URL_EditAddressList() { return DLG_EditUrlList(); }
