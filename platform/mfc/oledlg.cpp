// The insert-object and paste-special dialogs (afxole.h): modal dialogs
// from templates in memory, so that a script answers them as it answers
// every other dialog.
#include <cstring>

#include "platform/mfc/afxole.h"

namespace {

// WS_CHILD and WS_VISIBLE are added here, so callers pass the control's own bits only; without
// WS_VISIBLE a control would exist but not show.
res::DialogControl Control(const char* cls, WORD id, DWORD style, short x, short y, short cx, short cy,
                           const char* text = "") {
  res::DialogControl c;
  c.className = cls;
  c.id = id;
  c.style = style | WS_CHILD | WS_VISIBLE;
  c.x = x, c.y = y, c.cx = cx, c.cy = cy;
  c.text = text;
  return c;
}

res::DialogTemplate Template(const char* caption, short cx, short cy) {
  res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.pointSize = 9;
  t.fontName = "ＭＳ Ｐゴシック";
  t.caption = caption;
  t.cx = cx, t.cy = cy;
  return t;
}

// Tries the parent's window first, then the application's main window. A modal dialog disables its
// owner, so a child such as a view is swapped for its top-level window. With no live window the
// result is null and the dialog has no owner.
HWND OwnerOf(CWnd* parent) {
  HWND h = parent ? parent->m_hWnd : nullptr;
  if (!h)
    if (CWinApp* app = AfxGetApp())
      if (app->m_pMainWnd) h = app->m_pMainWnd->m_hWnd;
  return h && IsWindow(h) ? GetAncestor(h, GA_ROOT) : nullptr;
}

std::string ItemText(HWND dlg, int id) {
  // Text beyond MAX_PATH - 1 = 259 bytes is cut. The buffer starts empty, so an id without a
  // control gives "".
  char text[MAX_PATH] = "";
  GetDlgItemTextA(dlg, id, text, sizeof text);
  return text;
}

// OK (its answers taken already) and Cancel end the dialog with their id.
BOOL EndOnButton(HWND dlg, int id) {
  // FALSE leaves every other command to the dialog manager's default handling.
  if (id != IDOK && id != IDCANCEL) return FALSE;
  EndDialog(dlg, id);
  return TRUE;
}

// ---- Insert object -------------------------------------------------------------

INT_PTR CALLBACK InsertProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // The dialog's extra bytes carry the COleInsertDialog from WM_INITDIALOG on. Messages sent
  // before that find null here, which is why the command branch tests d.
  auto* d = reinterpret_cast<COleInsertDialog*>(GetWindowLongPtrA(dlg, DWL_USER));
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(dlg, DWL_USER, lp);
    CheckDlgButton(dlg, COleInsertDialog::kInsertNew, BST_CHECKED);
    return TRUE;
  }
  if (msg != WM_COMMAND || !d) return FALSE;
  const int id = LOWORD(wp);
  if (id == IDOK) {
    // The link box counts only together with "from file". New + link ticked gives createNewItem;
    // from file gives linkToFile when ticked and insertFromFile when not.
    const bool fromFile = IsDlgButtonChecked(dlg, COleInsertDialog::kInsertFromFile) == BST_CHECKED;
    const bool link = IsDlgButtonChecked(dlg, COleInsertDialog::kInsertLink) == BST_CHECKED;
    d->m_selection = fromFile ? (link ? COleInsertDialog::linkToFile : COleInsertDialog::insertFromFile)
                              : COleInsertDialog::createNewItem;
    // Taken whichever button is chosen; CreateItem is where an empty path is refused.
    d->m_path = ItemText(dlg, COleInsertDialog::kInsertPath);
    HWND kinds = GetDlgItem(dlg, COleInsertDialog::kInsertKinds);
    const LRESULT at = kinds ? SendMessageA(kinds, LB_GETCURSEL, 0, 0) : LB_ERR;
    // Cleared first, so that a dialog shown a second time does not keep the kind picked before.
    d->m_kind.clear();
    if (at != LB_ERR) {
      char kind[256] = "";
      // LB_GETTEXT takes no buffer size, so the length is asked for first. The buffer holds 255
      // characters and the terminator; a name of 256 or more is not fetched and m_kind stays
      // empty.
      if (SendMessageA(kinds, LB_GETTEXTLEN, WPARAM(at), 0) < LRESULT(sizeof kind))
        SendMessageA(kinds, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(kind));
      d->m_kind = kind;
    }
  }
  // Comes after the answers are stored, since DoModal's caller reads them once the dialog ends.
  // Cancel skips the block above and leaves the earlier answers in place.
  return EndOnButton(dlg, id);
}

// ---- Paste special -------------------------------------------------------------

struct PasteRun {
  // Lives on the stack of COlePasteSpecialDialog::DoModal, which is enough because the modal call
  // returns only after the dialog is gone. The two pointers aim at that object's m_selection and
  // m_chosen.
  COlePasteSpecialDialog* dialog;
  UINT* selection;
  CLIPFORMAT* chosen;
};

INT_PTR CALLBACK PasteProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* run = reinterpret_cast<PasteRun*>(GetWindowLongPtrA(dlg, DWL_USER));
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(dlg, DWL_USER, lp);
    // The value read at the top predates the store, so run has to be set again before the list is
    // filled.
    run = reinterpret_cast<PasteRun*>(lp);
    HWND list = GetDlgItem(dlg, COlePasteSpecialDialog::kPasteList);
    // Rows are added in the order of m_offered and the list box has no LBS_SORT, so a row number
    // is also an index into m_offered. The IDOK branch depends on this.
    for (const auto& e : run->dialog->m_offered)
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
    if (!run->dialog->m_offered.empty()) SendMessageA(list, LB_SETCURSEL, 0, 0);
    // The link button starts checked only if PSF_SELECTPASTELINK is set without PSF_SELECTPASTE;
    // with both flags or neither, plain paste is checked.
    const bool link = !(run->dialog->m_dwFlags & PSF_SELECTPASTE) && (run->dialog->m_dwFlags & PSF_SELECTPASTELINK);
    CheckDlgButton(dlg, link ? COlePasteSpecialDialog::kPasteLink : COlePasteSpecialDialog::kPasteNormal, BST_CHECKED);
    return TRUE;
  }
  if (msg != WM_COMMAND || !run) return FALSE;
  const int id = LOWORD(wp);
  if (id == IDOK) {
    const LRESULT at = SendDlgItemMessageA(dlg, COlePasteSpecialDialog::kPasteList, LB_GETCURSEL, 0, 0);
    // Both results are zeroed before the row is looked at: OK with nothing selected still ends
    // with IDOK, but with selection 0 and format 0. The link button is honoured only for a
    // linkable entry; otherwise the entry's own kind is used, so a metafile with "link" checked
    // still gives pasteStatic.
    const auto& offered = run->dialog->m_offered;
    *run->selection = 0;
    *run->chosen = 0;
    if (at != LB_ERR && at >= 0 && size_t(at) < offered.size()) {
      const auto& e = offered[size_t(at)];
      const bool link = IsDlgButtonChecked(dlg, COlePasteSpecialDialog::kPasteLink) == BST_CHECKED;
      *run->selection = link && e.linkable ? COlePasteSpecialDialog::pasteLink : e.kind;
      *run->chosen = e.format;
    }
  }
  return EndOnButton(dlg, id);
}

}  // namespace

INT_PTR COleInsertDialog::DoModal() {
  res::DialogTemplate t = Template("オブジェクトの挿入", 260, 120);
  // The order matters: a label's mnemonic moves the focus to the next control that can take it, so
  // each label stands right before its list or edit. WS_GROUP on the first radio button only puts
  // both in one group, where checking one clears the other.
  t.controls = {
      Control("button", kInsertNew, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 10, 80, 12, "新規作成(&N)"),
      Control("button", kInsertFromFile, BS_AUTORADIOBUTTON, 8, 26, 80, 12, "ファイルから(&F)"),
      Control("static", 0xFFFF, SS_LEFT, 96, 8, 100, 10, "オブジェクトの種類(&T):"),
      // No server registers a kind of object here: the list stays empty.
      Control("listbox", kInsertKinds, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 96, 20, 100, 50),
      Control("static", 0xFFFF, SS_LEFT, 8, 78, 60, 10, "ファイル(&L):"),
      Control("edit", kInsertPath, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 90, 188, 12),
      Control("button", kInsertLink, BS_AUTOCHECKBOX | WS_TABSTOP, 8, 104, 80, 12, "リンク(&K)"),
      Control("button", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 204, 8, 50, 14, "OK"),
      Control("button", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 204, 26, 50, 14, "キャンセル"),
  };
  INT_PTR r = DialogBoxIndirectParamA(nullptr, &t, OwnerOf(m_pParent), InsertProc, reinterpret_cast<LPARAM>(this));
  // A dialog that could not be created returns 0 or -1; both become IDCANCEL, so callers have two
  // cases to handle.
  return r == IDOK ? IDOK : IDCANCEL;
}

// Uses the answers InsertProc stored, so it belongs after a DoModal that returned IDOK. Both file
// choices run the same load and differ only in the object type.
BOOL COleInsertDialog::CreateItem(COleClientItem* item) {
  if (!item) return FALSE;
  switch (m_selection) {
    case insertFromFile: return !m_path.empty() && item->CreateFromFile(m_path.c_str(), OT_EMBEDDED);
    case linkToFile: return !m_path.empty() && item->CreateFromFile(m_path.c_str(), OT_LINK);
    default: return FALSE;  // a new object of a kind: its server would make it
  }
}

void COlePasteSpecialDialog::AddFormat(CLIPFORMAT format, const char* name, Selection kind, BOOL linkable) {
  // RegisterClipboardFormatA returns 0 when it fails, so such a format is dropped here. For a
  // format added twice the first entry wins, name and linkable flag included.
  if (format == 0) return;
  for (const Entry& e : m_formats)
    if (e.format == format) return;
  m_formats.push_back({format, name ? name : "", kind, linkable});
}

// Has to run before DoModal, which filters m_formats. Of these entries only the file name can be
// linked, and it is also the one format CreateItem accepts. The order here is the order of the
// list's rows.
void COlePasteSpecialDialog::AddStandardFormats(BOOL enableLink) {
  AddFormat(static_cast<CLIPFORMAT>(RegisterClipboardFormatA(kAfxFileNameFormat)), "ファイル", pasteNormal, enableLink);
  AddFormat(CF_METAFILEPICT, "ピクチャ (メタファイル)", pasteStatic, FALSE);
  AddFormat(CF_ENHMETAFILE, "ピクチャ (拡張メタファイル)", pasteStatic, FALSE);
  AddFormat(CF_DIB, "デバイス非依存ビットマップ", pasteStatic, FALSE);
  AddFormat(CF_BITMAP, "ビットマップ", pasteStatic, FALSE);
}

INT_PTR COlePasteSpecialDialog::DoModal() {
  m_selection = 0;
  m_chosen = 0;
  COleDataObject* data = m_pData;
  if (!data) {
    // Attached to the member and not to a local, because CreateItem reads the same data object
    // after the dialog has closed.
    if (!m_clipboard.AttachClipboard()) return IDCANCEL;
    data = &m_clipboard;
  }
  m_offered.clear();
  // Keeps the order of m_formats but closes the gaps: if only the first and fourth formats are
  // available, row 1 is the fourth.
  for (const Entry& e : m_formats)
    if (data->IsDataAvailable(e.format)) m_offered.push_back(e);
  res::DialogTemplate t = Template("形式を選択して貼り付け", 260, 110);
  t.controls = {
      Control("button", kPasteNormal, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 20, 80, 12, "貼り付け(&P)"),
      Control("button", kPasteLink, BS_AUTORADIOBUTTON, 8, 36, 80, 12, "リンク貼り付け(&L)"),
      Control("static", 0xFFFF, SS_LEFT, 96, 8, 100, 10, "貼り付ける形式(&A):"),
      Control("listbox", kPasteList, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 96, 20, 100, 80),
      Control("button", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 204, 8, 50, 14, "OK"),
      Control("button", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 204, 26, 50, 14, "キャンセル"),
  };
  PasteRun run{this, &m_selection, &m_chosen};
  INT_PTR r = DialogBoxIndirectParamA(nullptr, &t, OwnerOf(m_pParent), PasteProc, reinterpret_cast<LPARAM>(&run));
  if (r != IDOK) {
    m_selection = 0;
    m_chosen = 0;
    return IDCANCEL;
  }
  return IDOK;
}

BOOL COlePasteSpecialDialog::CreateItem(COleClientItem* item) {
  COleDataObject* data = m_pData ? m_pData : &m_clipboard;
  // Registering a name again yields the same number, so it can be compared with the format chosen
  // in the dialog. The picture formats end here with FALSE.
  if (!item || m_chosen != static_cast<CLIPFORMAT>(RegisterClipboardFormatA(kAfxFileNameFormat))) return FALSE;
  if (m_selection == pasteLink) return item->CreateLinkFromData(data);
  if (m_selection == pasteNormal) return item->CreateFromData(data);
  return FALSE;
}
