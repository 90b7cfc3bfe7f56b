#include "core/commands/editdispatch.h"

#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/state.h"
#include "core/commands/arraycopy.h"
#include "core/commands/chamfer.h"
#include "core/commands/decompose.h"
#include "core/commands/dtp.h"
#include "core/commands/extend.h"
#include "core/commands/findreplace.h"
#include "core/commands/framework.h"
#include "core/commands/keepattr.h"
#include "core/commands/layerchange.h"
#include "core/commands/mirror.h"
#include "core/commands/move.h"
#include "core/commands/partdelete.h"
#include "core/commands/paste.h"
#include "core/commands/rectcut.h"
#include "core/commands/refmove.h"
#include "core/commands/rounding.h"
#include "core/commands/selection.h"
#include "core/commands/stretch.h"
#include "core/commands/trace.h"
#include "core/commands/trim.h"
#include "core/commands/urllist.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/clipboard.h"

CAD_CutComClass CutCom;
CAD_CopyComClass CopyCom;
CAD_DeleteComClass DeleteCom;
CAD_SelectAllComClass SelectAllCom;
CAD_ResetSelectComClass ResetSelectCom;
CAD_ApplyLStyleComClass ApplyLStyleCom;
CAD_ApplyFontComClass ApplyFontCom;
CAD_ApplyColorComClass ApplyColorCom;
CAD_ApplyPatternComClass ApplyPatternCom;
CAD_HideMyselfOnComClass HideMyselfOnCom;
CAD_HideMyselfOffComClass HideMyselfOffCom;
CAD_HidePartnerOnComClass HidePartnerOnCom;
CAD_HidePartnerOffComClass HidePartnerOffCom;

int CAD_CutComClass::Exec() {
  if (CLI_Copy() != 0) return 0;  // nothing is deleted that was not copied
  int r = CLI_Delete();
  CLI_SetUndo();
  return r > 0 ? r : 0;
}

int CAD_CopyComClass::Exec() {
  int r = CLI_Copy();
  CLI_SetUndo();
  return r == 0 ? 1 : 0;
}

int CAD_DeleteComClass::Exec() {
  CLI_CommandInit();
  int r = CLI_Delete();
  CLI_SetUndo();
  return r > 0 ? r : 0;
}

int CAD_SelectAllComClass::Exec() {
  CLI_CommandInit();
  int r = CLI_SelectAll();
  CLI_SetUndo();
  CLI_CancelCommand(0);
  return r >= 0 ? 1 : 0;
}

int CAD_ResetSelectComClass::Exec() {
  CLI_CommandInit();
  // Every kind of selection goes, the objects' too.
  int r = CLI_ResetSelect();
  CLI_SetUndo();
  CLI_CancelCommand(0);
  return r > 0 ? 1 : 0;
}

namespace {
int Changed() {
  CLI_SetUndo();
  return 1;
}
}  // namespace

int CAD_ApplyLStyleComClass::Exec() { return CLI_ChangeLStyle(CLI_GetCurLStyle()), Changed(); }
int CAD_ApplyFontComClass::Exec() { return CLI_ChangeFont(CurFile ? CurFile->m_fonts.GetCur() : 0), Changed(); }
int CAD_ApplyColorComClass::Exec() { return CLI_ChangeColor(CLI_GetCurColor()), Changed(); }
int CAD_ApplyPatternComClass::Exec() {
  return CLI_ChangePattern(CurFile ? CurFile->m_patterns.GetCur() : 0), Changed();
}
int CAD_HideMyselfOnComClass::Exec() { return CLI_ChangeHideMyself(1), Changed(); }
int CAD_HideMyselfOffComClass::Exec() { return CLI_ChangeHideMyself(0), Changed(); }
int CAD_HidePartnerOnComClass::Exec() { return CLI_ChangeHidePartner(1), Changed(); }
int CAD_HidePartnerOffComClass::Exec() { return CLI_ChangeHidePartner(0), Changed(); }

// ---- The dispatcher ------------------------------------------------------------

namespace {

struct Entry {
  int id;
  CAD_DrawComClass* command;  // null: its command comes later and the id answers not done
  int32_t state;              // 0: the state stays as it is
  bool atOnce, giveBack;
};

const Entry kEntries[] = {
    {151, &RefMoveCom, 1, false, false},
    {213, &CutCom, 4, true, true},
    {214, &CopyCom, 4, true, true},
    {215, &RectCutCom, 4, false, false},
    {216, &RectCopyCom, 4, false, false},
    {217, &PasteCom, 4, false, false},
    {218, &LinkPasteCom, 4, false, false},
    {219, &DeleteCom, 4, true, true},
    {220, &MoveRotateCom, 4, false, false},
    {221, &ScaleRotateCom, 4, false, false},
    {222, &ArrayCopyCom, 4, false, false},
    {223, &TrimCom, 4, false, false},
    {224, &ExtendCom, 4, false, false},
    {226, &ChamferCom, 4, false, false},
    {227, &RoundCom, 4, false, false},
    {228, &TraceCom, 4, false, false},
    {229, &PartDeleteCom, 4, false, false},
    {231, &DtpTextCom, 4, false, false},
    {232, &MirrorCom, 4, false, false},
    {233, &StretchCom, 4, false, false},
    {234, &DtpTextCom, 4, false, false},
    {237, &ElemLayerCom, 4, false, false},
    {240, &DecomposeCom, 0, false, false},
    {241, &KeepAttrCopyCom, 4, true, false},
    {242, &KeepAttrMoveCom, 4, true, false},
    {106, &DtpImageCom, 4, false, false},
    {707, &HideMyselfOnCom, 4, true, true},
    {708, &HideMyselfOffCom, 4, true, true},
    {709, &HidePartnerOnCom, 4, true, true},
    {710, &HidePartnerOffCom, 4, true, true},
    {1105, &ApplyLStyleCom, 4, true, true},
    {1106, &ApplyFontCom, 4, true, true},
    {1107, &ApplyColorCom, 4, true, true},
    {1108, &ApplyPatternCom, 4, true, true},
    {1301, &SelPointCom, 3, false, false},
    {1302, &SelPrimCom, 3, false, false},
    {1303, &SelObjectCom, 3, false, false},
    {1304, &SelGroupCom, 3, false, false},
    {1305, &SelPointRectCom, 2, false, false},
    {1306, &SelPrimRectCom, 2, false, false},
    {1307, &SelObjectRectCom, 2, false, false},
    {1308, &SelGroupRectCom, 2, false, false},
    {1312, &SelectAllCom, 4, true, false},
    {1313, &ResetSelectCom, 4, true, false},
    {1315, &SelPolygonCom, 5, false, false},
    {1316, &SelPolygonCom, 5, false, false},
    {1317, &SelPolygonCom, 5, false, false},
    {1318, &SelPolygonCom, 5, false, false},
};

}  // namespace

namespace {

// 239: a bitmap on the clipboard is pasted as a picture, else an enhanced
// metafile; with neither nothing happens.
int PastePicture(int) {
  CFrameWnd* frame = APP_GetMainFrameWindow();
  if (!OpenClipboard(frame ? frame->m_hWnd : nullptr)) return 1;
  // The paste opens the clipboard again itself: it is closed first. A
  // metafile picture is what the paste writes, also where no enhanced
  // metafile is made of it.
  const bool bitmap = IsClipboardFormatAvailable(CF_BITMAP);
  const bool metafile = IsClipboardFormatAvailable(CF_ENHMETAFILE) || IsClipboardFormatAvailable(CF_METAFILEPICT);
  CloseClipboard();
  if (bitmap)
    DTP_PasteBitmap();
  else if (metafile)
    DTP_PasteMetafile();
  return 1;
}

// The ids that run a handler and make no command current. A row is there
// when its handler is: `present` tells, run does the work and answers 1.
struct HandlerRow {
  int id;
  bool (*present)();
  int (*run)(int id);
};
const HandlerRow kHandlers[] = {
    {235, [] { return IMG_OutputImage != nullptr; }, [](int id) { return IMG_OutputImage(id), 1; }},
    {238, [] { return true; }, [](int id) { return EDT_FindReplace(id), 1; }},
    {239, [] { return DTP_PasteBitmap != nullptr && DTP_PasteMetafile != nullptr; }, PastePicture},
    {613, [] { return URL_EditAddressList != nullptr; }, [](int) { return URL_EditAddressList(), 1; }},
};

const HandlerRow* HandlerOf(int id) {
  for (const HandlerRow& r : kHandlers)
    if (r.id == id) return r.present() ? &r : nullptr;
  return nullptr;
}

bool InternetItem(int id) { return id >= 1801 && id <= 2000; }

const Entry* EntryOf(int id) {
  const Entry* e = nullptr;
  for (const Entry& x : kEntries)
    if (x.id == id) e = &x;
  return e;
}

}  // namespace

int EDT_IsEditCommandBuilt(int id) {
  if (HandlerOf(id) || InternetItem(id)) return 1;
  // Re-placing an element keeping its attributes needs an element command
  // that takes them.
  if ((id == 241 || id == 242) && !EDT_KeepTargetsRegistered()) return 0;
  const Entry* e = EntryOf(id);
  return e && e->command ? 1 : 0;
}

int EDT_DispatchEditCommand(int id) {
  if (const HandlerRow* h = HandlerOf(id)) return h->run(id);
  if (InternetItem(id)) return EDT_OpenInternetItem(id);
  const Entry* e = EntryOf(id);
  if (!e || !e->command) return 0;
  // The insertions ask for their text or picture before they start.
  if ((id == 231 || id == 234 || id == 106) && !DTP_PrepareCommand(id)) return 0;
  CAD_DrawComClass* previous = CommandState.Command;
  const int32_t previousState = CAD_CommandState;
  CommandState.Command = e->command;
  // A one-step command that gives the running one back works on the
  // selection as it stands: the running command's Init (which may clear the
  // selection) comes after it, when it is given back.
  if (previous && previous != e->command && !(e->atOnce && e->giveBack)) {
    previous->Init();
    previous->EndCommand();
    API_RepaintWithCommand(previous);
  }
  // The new command's state, set after the old one's end, which may set a
  // cursor state of its own.
  if (e->state) CAD_CommandState = e->state;
  e->command->Id(static_cast<unsigned>(id));
  // One run at once repaints what its run changed.
  if (e->atOnce)
    e->command->Init();
  else
    DRW_InitShown(e->command);
  DRW_FillParamBox(e->command);
  if (e->atOnce) DRW_ExecCommand(e->command);
  if (e->giveBack) {
    CAD_CommandState = previousState;
    CommandState.Command = previous;
    if (previous) {
      DRW_InitShown(previous);
      CLI_IndicateDrawParamItem();
    } else {
      DRW_ClearParamBox();
    }
  }
  return 1;
}
