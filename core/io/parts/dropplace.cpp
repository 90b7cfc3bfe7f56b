/*
 * Turns a pending drop into a running placement. PARTS_StartDropPlace takes the drop's globals,
 * PARTS_ReadDroppedFile fills the shared copy buffer through a quiet project, and DropPlaceCom is
 * started if that succeeded. The command then works from the buffer, not the file, which is why
 * the file can be deleted before the first click. Mouse moves and clicks both go through
 * PlacementAt, one to draw the rubber shape and the other to paste. A file that gives no objects
 * or prims is offered to two insertion commands through the DTP_ globals instead.
 */
#include "core/io/parts/dropplace.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/copybuf.h"
#include "core/api/drawcom.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/api/state.h"
#include "core/api/viewcalls.h"
#include "core/classlib/mainwnd.h"
#include "core/classlib/window.h"
#include "core/commands/drawdispatch.h"
#include "core/commands/dtp.h"
#include "core/commands/framework.h"
#include "core/commands/hooks.h"
#include "core/commands/transform.h"
#include "core/database/copybuffer.h"
#include "core/database/quietproject.h"
#include "core/io/filedialog.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"

CAD_DropPlaceComClass DropPlaceCom;

namespace {

std::string UpperExtension(const std::string& path) {
  const char* slash = sjis::FindLastChar(path.c_str(), '\\');
  // Searched from the last backslash on, so a dot in a folder name is not taken: "C:\a.b\part"
  // gives "", "C:\a.b\part.kmp" gives ".KMP".
  const char* dot = sjis::FindLastChar(slash ? slash : path.c_str(), '.');
  std::string ext = dot ? dot : "";
  if (!ext.empty()) sjis::ToUpper(&ext[0]);
  return ext;
}

std::string FolderOf(const std::string& path) {
  const char* slash = sjis::FindLastChar(path.c_str(), '\\');
  return slash ? path.substr(0, static_cast<size_t>(slash - path.c_str())) : "";
}

// The drop's copy gone: every file of its name with any extension, then
// its folder, and only when the drop made that folder.
void DeleteDropFolder(const std::string& path) {
  const char* slash = sjis::FindLastChar(path.c_str(), '\\');
  if (!slash) return;
  const std::string folder = path.substr(0, static_cast<size_t>(slash - path.c_str()));
  // Nothing is deleted unless this succeeds, so a file dropped from a folder of the user's own
  // stays.
  if (!DRW_ForgetDropFolder(folder.c_str())) return;
  std::string stem = slash + 1;
  if (const char* dot = sjis::FindLastChar(stem.c_str(), '.')) stem.resize(static_cast<size_t>(dot - stem.c_str()));
  const std::string dir = winpath::LinuxOf(folder.c_str());
  if (dir.empty()) return;
  if (DIR* d = opendir(dir.c_str())) {
    std::vector<std::string> gone;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // The dot right after the stem is required: for "a.kmp" this takes "a.set" and "a.b.txt" but
      // leaves "ab.kmp".
      if (name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 && name[stem.size()] == '.')
        gone.push_back(dir + "/" + name);
    }
    closedir(d);
    // Unlinked after the listing is closed, since removing entries during readdir can disturb the
    // walk. The rmdir that follows fails on a folder that still holds anything, so files of
    // another stem survive with their folder.
    for (const std::string& g : gone) ::unlink(g.c_str());
  }
  ::rmdir(dir.c_str());
}

}  // namespace

int PARTS_ReadDroppedFile(const char* path, int partsId) {
  const std::string file = path ? path : "";
  CopyBuffer.Clear(0);
  CopyBuffer.Begin();
  CLI_MaskPaint(1);
  const std::string ext = UpperExtension(file);
  CAD_FileReader reader = ext.empty() ? nullptr : FileDialogs.FindReader(ext.c_str());
  bool read = false;
  if (ext == ".KMP" || reader) {
    const LONG before = CLI_GetCurWindow();
    // Stays -1 when no project is opened, and then nothing is closed below.
    LONG quiet = -1;
    if (ext == ".KMP") {
      quiet = QPR_OpenProjectQuiet(file.c_str());
      if (quiet > 0 && QPR_SetCurProject(quiet) == 0) {
        // A part dragged out of a library by its id; without one the file
        // is taken whole.
        CLI_ResetSelect();
        if (partsId > 0)
          CLI_SelectObject(partsId, 1);
        else
          CLI_SelectAll();
        // A copy that succeeds but brings neither an object nor a prim counts as not read, so the
        // file goes on to the insertion commands.
        read = CLI_Copy() >= 0 && (CLI_CountCopyObject() > 0 || CLI_CountCopyPrim() > 0);
      }
    } else {
      quiet = QPR_NewProjectQuiet();
      if (quiet > 0 && QPR_SetCurProject(quiet) == 0) {
        std::string p = file;
        // The quiet project is made current again after the reader, which may have left another
        // one current, before everything is selected.
        if (reader(&p[0], CLI_GetCurFile(), quiet, 3) == 0 && QPR_SetCurProject(quiet) == 0) {
          CLI_SelectAll();
          read = CLI_Copy() >= 0 && (CLI_CountCopyObject() > 0 || CLI_CountCopyPrim() > 0);
        }
      }
    }
    if (quiet > 0) QPR_CloseProjectQuiet(0, quiet);
    if (before > 0) CLI_SetCurProject(before);
  }
  CLI_MaskPaint(0);
  if (read) {
    DeleteDropFolder(file);
    return 1;
  }
  // A picture or a text for their insertion commands, which keep the copy.
  sjis::CopyBounded(DTP_DroppedPath, sizeof DTP_DroppedPath, file.c_str());
  DTP_DroppedFlag = 1;
  // The insertion commands delete a temporary copy when done: only a copy
  // in a folder the drop made is one.
  DTP_DroppedTemp = DRW_IsDropFolder(FolderOf(file).c_str()) ? 1 : 0;
  // 231 is tried only when 106 does not take the file. The flag is up just for these two calls,
  // with the path and the temporary mark set beforehand.
  const bool taken = EDT_DispatchEditCommand(106) || EDT_DispatchEditCommand(231);
  DTP_DroppedFlag = 0;
  // The file is not deleted here: the command that took it still needs it.
  if (taken) return 0;
  const std::string text = "ﾄﾞﾛｯﾌﾟされたﾌｧｲﾙは読み込めない形式のﾌｧｲﾙです。\n" + file;
  if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO(text.c_str(), nullptr);
  DeleteDropFolder(file);
  return 0;
}

int CAD_DropPlaceComClass::Init() {
  CAD_PartsPlaceComClass::Init();
  // The part is in the buffer already: the command places it.
  m_partName[0] = m_maker[0] = m_comment[0] = 0;
  // Set after the base Init so that its own start values do not replace these. A right click comes
  // back through here too, and the file is not read again.
  m_step = 1, m_picked = 1, m_mode = 0;
  CLI_ResetSelPointCursor();
  CLI_OutputMessage(1781);
  return 1;
}

int CAD_DropPlaceComClass::LButtonUpMove(double x, double y) {
  CAD_PartsPlaceComClass::LButtonUpMove(x, y);
  // The buffer's loose prims go with the objects.
  const EDT_Transform t = PlacementAt(x, y);
  for (LONG p : EDT_ReadBuffer().Prims) EDT_RubberCopyPrim(p, t);
  return 1;
}

// Every object of the buffer as a part recording where it came from, and
// every loose prim with it.
int CAD_DropPlaceComClass::LButtonUp(double x, double y) {
  // Without a press before it, as when Return calls this, the given point is used; otherwise the
  // point kept in m_clickX and m_clickY counts, not where the button was released.
  if (!m_pressed) m_clickX = x, m_clickY = y;
  m_pressed = 0;
  const short layer = CLI_GetDrawLayer();
  if (layer >= 0 && CLI_SetCurLayer(layer) != 0) return 1;
  CLI_SetUndo();
  const EDT_Transform t = PlacementAt(m_clickX, m_clickY);
  const EDT_BufferContents b = EDT_ReadBuffer();
  CLI_InitPasteObject();
  for (LONG source : b.Objects) {
    const LONG object = EDT_ReemitObjectPasted(source, 0, t);
    if (object < 0) continue;
    std::vector<LONG> prims;
    CLI_StartObjectPrim(object);
    // Listed before the part is made, because moving prims to another object while walking the
    // object's own list would upset the walk.
    for (LONG p; (p = CLI_GetObjectPrim()) >= 0;) prims.push_back(p);
    const LONG part = MakePartObject(object, m_scaleX);
    if (part < 0 || CLI_SetCurObject(part) != 0) continue;
    for (LONG p : prims)
      if (CLI_SetCurPrim(p) == 0) CLI_ChangePrimObject(p);
    CLI_SetCurObject(part);
    const short type = CLI_GetCurObjectType();
    const std::pair<const char*, const std::string*> texts[] = {
        {"TKMD:ライブラリパス名", nullptr}, {"TKMD:URL", &m_url}, {"TKMD:URLﾀｲﾄﾙ", &m_title}};
    for (const auto& a : texts) {
      const short n = CLI_GetSystemAttTypeId(type, const_cast<char*>(a.first));
      // The library path has no source here and is written empty; the URL and title come from the
      // drop. Attributes the type has no id for are skipped.
      std::string value = a.second ? *a.second : "";
      if (n > 0) CLI_SetSystemAttribute(n, &value[0], 1, 0, 0);
    }
  }
  for (LONG p : b.Prims) {
    CLI_SetCurObject(0);
    EDT_ReemitPrimPasted(p, 0, t);
  }
  CLI_TermPasteObject();
  CLI_OutputMessage(1781);
  m_anchorX = m_anchorY = 0;
  CLI_SetUndo();
  return 1;
}

int PARTS_StartDropPlace(int id) {
  const std::string file = DRW_DropTexts[0];
  const int partsId = DRW_DropPartsId;
  DropPlaceCom.m_url = DRW_DropTexts[1];
  DropPlaceCom.m_title = DRW_DropTexts[2];
  DropPlaceCom.m_file = file;
  // Cleared before the read, so the drop is used up even when the file is refused or another
  // command takes it.
  DRW_DropPending = 0;
  DRW_DropPartsId = 0;
  if (!PARTS_ReadDroppedFile(file.c_str(), partsId)) return 0;
  return DRW_StartCommand(&DropPlaceCom, id);
}

namespace {
// Sets the hook during static initialization; the comma expression only gives the constant a
// value.
[[maybe_unused]] const bool g_dropHooked = (CMD_Hooks().startDropPlace = PARTS_StartDropPlace, true);
}  // namespace
