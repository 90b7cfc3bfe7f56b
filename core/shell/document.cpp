// The project document and its child frame, and the shell control's three
// document operations: a new project, and the document's archive stored and
// loaded as the packed compound project (stream "Contents").
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/windows.h"
#include "core/classlib/input.h"
#include "core/classlib/registry.h"
#include "core/classlib/window.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/packed.h"
#include "core/database/projectfile.h"
#include "core/database/quietproject.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/pluginloader.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/viewctl.h"
#include "platform/kernel/paths.h"
#include "platform/mfc/archive.h"
#include "platform/ole/storage.h"

// Set while a clipboard picture is pasted or dropped files are placed: a new
// document then gets no project.
int32_t APP_SuppressNewProject = 0;

namespace {

struct WaitCursor {
  WaitCursor() { Mouse.Wait(); }
  ~WaitCursor() { Mouse.Arrow(); }
};

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  std::snprintf(date, sizeof date, "%04d/%02d/%02d", (local.tm_year + 1900) % 10000, (local.tm_mon + 1) % 100,
                local.tm_mday % 100);
  return date;
}

void DeleteQuiet(const std::string& windowsPath) {
  std::string lf = winpath::LinuxOf(windowsPath.c_str());
  if (!lf.empty()) std::remove(lf.c_str());
}

}  // namespace

// ---- The default plan of a new project ----------------------------------------

void APP_CreateDefaultPlan() {
  CAD_FileData* f = CurFile;
  if (!f) return;
  CLI_PlanStruct plan{};
  std::strcpy(plan.Name, "デフォルト図面");
  const std::string today = Today();
  std::memcpy(plan.Date, today.c_str(), std::min(today.size(), sizeof plan.Date - 1));
  const short planId = CLI_InsertPlan(&plan, -1);
  if (planId < 0) return;
  f->SetTkmdMode(1);
  CLI_LayerStruct layer{};
  std::strcpy(layer.Name, "デフォルトレイヤ");
  layer.Mode = 1;
  CLI_InsertLayer(planId, &layer, 0);  // the new project's windows are set up after it
}

// ---- New project --------------------------------------------------------------

int CAD_ShellControl::NewProject(long* fileId, long* windowId, int showDialog) {
  // 1.
  if (fileId) *fileId = 0;
  if (windowId) *windowId = 0;
  LONG file = FileWindowList.InsertFile();
  if (file <= 0) return 0;
  LONG window = FileWindowList.InsertWindow(file);
  if (window <= 0 || FileWindowList.SetCurFile(file) != 0 || !CurFile) return 0;
  CAD_FileData* f = CurFile;
  // 2.
  CAD_ProjectInfo info;
  f->GetInfo(&info);
  std::memset(info.Name, 0, sizeof info.Name);
  std::memset(info.Date, 0, sizeof info.Date);
  std::memset(info.Comment, 0, sizeof info.Comment);
  std::strcpy(info.Name, "noname");
  std::string today = Today();
  std::memcpy(info.Date, today.c_str(), sizeof info.Date - 1);
  f->SetInfo(&info);
  // 3.
  int paper = CustmData.GetPaperSize();
  if (paper < 0 || paper > 11) paper = 6;
  QPR_SetDrawing(static_cast<int16_t>(paper), CAD_PaperSizes[paper][1], CAD_PaperSizes[paper][0],
                 CustmData.GetPaperOrient(), CustmData.GetScale(CustmData.GetLayerScale()));
  // 4. The project dialog, when one is there to ask.
  if (showDialog && APP_ProjectDialog) {
    int ok = APP_ProjectDialog(window);
    FileWindowList.SetCurFile(file);
    if (!ok) {
      FileWindowList.DeleteWindow(window);
      FileWindowList.DeleteFile(file);
      return 0;
    }
  }
  // 5.
  if (FileWindowList.SetCurWindow(window) == 0) {
    if (f->CountPlan() == 0) APP_CreateDefaultPlan();
    f->SetCurLayerIdx(0);
    f->InsertObject(0);
  }
  // 6.
  f->SetFileName("");
  // 7. The palette table from the registry.
  int16_t palette[255] = {};
  if (Registry.Create(const_cast<char*>("Setting")) == 0) {
    Registry.GetBinary("PaletteTable", palette, sizeof palette);
    Registry.Close();
  }
  f->SetPaletteTable(palette);
  // 8.
  CAD_RegisterElementTypes();
  f->SetEditFlag(0);
  FileWindowList.SetCurFile(file);
  FileWindowList.SetCurWindow(window);
  CLI_SetCurPlan(static_cast<short>(0));
  APP_CheckDiskSpace(0);
  CLI_SetCurObject(0);
  f->SetEditFlag(0);  // the sentinel object is no edit of the user's
  // 9.
  APP_CallCustmHook("TKMD_CustmLoad");
  // 10.
  APP_ReopenLayerBox();
  // 11.
  if (fileId) *fileId = file;
  if (windowId) *windowId = window;
  return 1;
}

// ---- The document's archive ------------------------------------------------------

int CAD_ShellControl::SaveDocumentArchive(CTkmdDoc* doc, CArchive* ar) {
  if (!doc || !ar) return 0;
  WaitCursor wait;
  if (doc->IsEmbeddedDoc()) {
    CTkmdView* view = nullptr;
    for (CView* v : doc->Views())
      if ((view = dynamic_cast<CTkmdView*>(v))) break;
    if (!view || CLI_SetCurProject(static_cast<LONG>(view->m_windowId)) != 0 || !CurFile) return 0;
    char temp[MAX_PATH] = {};
    if (!CLI_GetTempFileName(temp)) return 0;
    DeleteQuiet(temp);
    std::string kmd = PKD_WithExtension(temp, ".KMD");
    CAD_ProjectInfo info;
    CurFile->GetInfo(&info);
    std::string today = Today();
    std::memset(info.Date, 0, sizeof info.Date);
    std::memcpy(info.Date, today.c_str(), sizeof info.Date - 1);
    CurFile->SetInfo(&info);
    CurFile->SetCondense(1);
    if (CurFile->SaveProjectFile(kmd.c_str()) != 0) return 0;
    CurFile->SaveSetFile(PKD_WithExtension(kmd.c_str(), ".SET").c_str());
    CurFile->SavePathFile(PKD_WithExtension(kmd.c_str(), ".PTH").c_str());
    int packed = PKD_CompressKMC(kmd.c_str(), ar);
    for (const char* e : {".KMD", ".SET", ".PTH"}) DeleteQuiet(PKD_WithExtension(kmd.c_str(), e));
    return packed == 0 ? 1 : 0;
  }
  FileWindowList.SetCurFile(doc->m_fileId);
  APP_CallCustmHook("TKMD_CustmSave");
  FileWindowList.SetCurFile(doc->m_fileId);
  // The files of the project path are what is packed; a pack that failed
  // is a failed store (the old file stays).
  return PKD_CompressKMC(doc->GetProjectPath(), ar) == 0 ? 1 : 0;
}

int CAD_ShellControl::LoadDocumentArchive(CTkmdDoc* doc, CArchive* ar) {
  if (!doc || !ar) return 0;
  WaitCursor wait;
  // 1.
  FileWindowList.SetCurFile(doc->m_fileId);
  APP_CallCustmHook("TKMD_CustmLoad");
  FileWindowList.SetCurFile(doc->m_fileId);
  CAD_FileData* f = FileWindowList.FindFile(doc->m_fileId);
  char unpacked[MAX_PATH] = {};
  if (f && *f->FileName()) {
    // 2. A ".KMC" opened by the open command: unpacked, read by the caller.
    if (PKD_ExpandKMC(f->FileName(), ar, unpacked, 1, sizeof unpacked) != 0) return 0;
    doc->SetProjectPath(unpacked);
    return 1;
  }
  // 3. An embedded object.
  bool read = false;
  if (PKD_ExpandKMC("TEMP.KMC", ar, unpacked, 1, sizeof unpacked) == 0 && f)
    read = f->LoadProjectFile(unpacked, 1) == 0;
  if (read) {
    f->LoadSetFile(PKD_WithExtension(unpacked, ".SET").c_str());
    f->LoadPathFile(PKD_WithExtension(unpacked, ".PTH").c_str());
  } else if (C_WINDOW* w = APP_LibMainWindow()) {
    w->ExclamationO(APP_CannotReadText(*unpacked ? unpacked : "TEMP.KMC", CAD_FileProblem()).c_str(), nullptr);
  }
  if (*unpacked) {
    for (const char* e : {".KMD", ".SET", ".PTH"}) DeleteQuiet(PKD_WithExtension(unpacked, e));
    std::string folder = unpacked;
    size_t slash = folder.rfind('\\');
    if (slash != std::string::npos) folder.resize(slash);
    RemoveDirectoryA(folder.c_str());
    doc->SetProjectPath(folder.c_str());
  }
  // 4.
  CTkmdView* view = nullptr;
  for (CView* v : doc->Views())
    if ((view = dynamic_cast<CTkmdView*>(v))) break;
  if (!view) return 0;
  CLI_SetCurProject(static_cast<LONG>(view->m_windowId));
  if (CurWindow && f) {
    CurWindow->UpdatePlanLayers(1);
    CurWindow->UpdateLayers(1);
    f->SetEditFlag(0);
    LONG plan = f->GetInfoCurPlan();
    CLI_SetCurPlan(static_cast<short>(plan >= 1 ? plan : 0));
  }
  return read ? 1 : 0;
}

// ---- The document ----------------------------------------------------------------

int CTkmdDoc::IsEmbeddedDoc() {
  if (m_embeddedByContainer) m_embedded = 1;
  return m_embedded;
}

BOOL CTkmdDoc::OnNewDocument() {
  // 1.
  if (!CDocument::OnNewDocument()) return FALSE;
  // 2.
  if (IsEmbeddedDoc()) APP_NewDocBuildsProject = 1;
  // 3, 4.
  if (m_fileId > 0 || APP_SuppressNewProject) return TRUE;
  if (!APP_NewDocBuildsProject) return TRUE;
  // 5.
  APP_NewDocBuildsProject = 0;
  long file = 0, window = 0;
  if (!ShellControl.NewProject(&file, &window, IsEmbeddedDoc() ? 0 : 1)) return FALSE;
  // 6.
  m_fileId = file;
  for (CView* v : Views())
    if (CTkmdView* view = dynamic_cast<CTkmdView*>(v)) BindView(view, window, !IsEmbeddedDoc());
  // 7.
  CLI_SetCurProject(static_cast<LONG>(window));
  char name[64] = {};
  CLI_GetProjectName(name);
  SetTitle(name);
  return TRUE;
}

BOOL CTkmdDoc::OnOpenDocument(const char* path) {
  m_archiveFailed = false;
  std::unique_ptr<ole::Storage> storage = path ? ole::OpenStorageFile(path) : nullptr;
  std::unique_ptr<ole::Stream> stream = storage ? storage->OpenStream(kKmcStream) : nullptr;
  if (!stream) return FALSE;
  COleStreamFile file(stream.get());
  try {
    CArchive ar(&file, CArchive::load, 4096);
    Serialize(ar);
  } catch (const CArchiveException&) {
    m_archiveFailed = true;
  }
  // The open is as good as its archive: a failure is reported as one.
  return m_archiveFailed ? FALSE : TRUE;
}

BOOL CTkmdDoc::OnSaveDocument(const char* path) {
  if (!path || !*path) return FALSE;
  // A file named as a project file holds a project file, never a compound
  // file that no reader of that kind would take.
  std::string ext = PKD_Extension(path);
  if (ext == ".KMD" || ext == ".KMT" || ext == ".KMP") {
    CAD_FileData* f = m_fileId > 0 ? FileWindowList.FindFile(m_fileId) : nullptr;
    if (!f || FileWindowList.SetCurFile(m_fileId) != 0 || QPR_SaveProject(path) != 0) return FALSE;
    f->SetFileName(path);
    f->SetEditFlag(0);
    SetModifiedFlag(FALSE);
    return TRUE;
  }
  m_archiveFailed = false;
  std::unique_ptr<ole::Storage> storage = ole::CreateStorageFile(path);
  std::unique_ptr<ole::Stream> stream = storage ? storage->CreateStream(kKmcStream) : nullptr;
  if (!stream) return FALSE;
  COleStreamFile file(stream.get());
  try {
    CArchive ar(&file, CArchive::store, 4096);
    Serialize(ar);
    if (!m_archiveFailed) ar.Close();
  } catch (const CArchiveException&) {
    m_archiveFailed = true;
  }
  if (m_archiveFailed || !stream->Close()) return FALSE;  // dropped: the old file stays whole
  stream.reset();
  if (!storage->Commit()) return FALSE;
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CTkmdDoc::Serialize(CArchive& ar) {
  int ok = ar.IsStoring() ? ShellControl.SaveDocumentArchive(this, &ar) : ShellControl.LoadDocumentArchive(this, &ar);
  if (!ok) {
    m_archiveFailed = true;
    return;  // where the project's data ends is unknown: no items follow
  }
  // The embedded items follow the project (oleitems.cpp).
  SerializeItemsWithReport(ar);
}

BOOL CTkmdDoc::DoFileSave() {
  if (APP_GetViewDocument() == this) return APP_SaveProject(103) == 0 ? TRUE : FALSE;
  // A document of its own child frame: its project under its name (asked
  // for when it has none).
  if (m_fileId <= 0 || !FileWindowList.FindFile(m_fileId)) return FALSE;
  return APP_SaveOneProject(m_fileId) == 0 ? TRUE : FALSE;
}

BOOL CTkmdDoc::SaveModified() {
  if (IsEmbeddedDoc()) return COleServerDoc::SaveModified();
  if (m_fileId <= 0 || !FileWindowList.FindFile(m_fileId)) return CDocument::SaveModified();
  if (!IsProjectModified()) return TRUE;
  switch (APP_AskSaveProject(m_fileId)) {
    case IDCANCEL: return FALSE;
    case IDYES: return APP_SaveOneProject(m_fileId) == 0 ? TRUE : FALSE;
    default: return TRUE;
  }
}

void CTkmdDoc::OnIdle() { m_bLastVisible = TRUE; }

void CTkmdDoc::DeleteContents() {
  if (m_fileId > 0 && FileWindowList.CountFileWindow(m_fileId) == 0) FileWindowList.DeleteFile(m_fileId);
  m_fileId = 0;
}

BOOL CTkmdDoc::IsProjectModified() const {
  CAD_FileData* f = m_fileId > 0 ? FileWindowList.FindFile(m_fileId) : nullptr;
  return IsModified() || (f && f->GetEditFlag());
}

void CTkmdDoc::BindView(CTkmdView* view, long windowId, bool post) {
  CAD_FileData* f = FileWindowList.FindFile(m_fileId);
  if (!f || !view) return;
  if (windowId > 0 && FileWindowList.FindWindow(windowId)) {
    view->m_windowId = windowId;
  } else if (view->m_windowId <= 0 || !FileWindowList.FindWindow(view->m_windowId)) {
    view->m_windowId = FileWindowList.InsertWindow(m_fileId);
  }
  if (view->m_windowId <= 0 || FileWindowList.SetCurWindow(view->m_windowId) != 0 || !CurWindow) return;
  FileWindowList.SetCurFile(m_fileId);
  CAD_WindowData* w = CurWindow;
  w->UpdateLayers(f, 1);
  // The plans' layer entries too: setting a plan later reads the window's own.
  w->UpdatePlanLayers(1);
  CAD_PlanRec plan{};
  int16_t planId = f->GetPlan(&plan, 0) >= 0 ? plan.Id : 1;
  if (w->GetCurPlan() <= 0) w->SetCurPlan(planId);
  w->SetStatus(0.0, 0.0, 1.0);
  RECT r;
  if (view->m_hWnd && GetClientRect(view->m_hWnd, &r)) w->SetDrawSize(r.right - r.left, r.bottom - r.top);
  if (post && APP_WmCreate && view->m_hWnd) view->PostMessage(APP_WmCreate, 0, 0);
}

// ---- Child frame -------------------------------------------------------------------

BOOL CChildFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  if (APP_IsSingleDocument()) cs.style &= ~WS_SYSMENU;
  return CMDIChildWnd::PreCreateWindow(cs);
}

int CChildFrame::OnCreate(LPCREATESTRUCTA cs) {
  if (CMDIChildWnd::OnCreate(cs) == -1) return -1;
  LONG style = GetWindowLongA(m_hWnd, GWL_STYLE);
  SetWindowLongA(m_hWnd, GWL_STYLE, (style & ~(WS_SYSMENU | WS_MAXIMIZEBOX)) | WS_MAXIMIZE);
  return 0;
}

void CChildFrame::OnClose() {
  // The first MDI child from the top with an active view is asked; the last
  // window of a project closes the project (which closes its windows).
  CTkmdView* view = dynamic_cast<CTkmdView*>(GetActiveView());
  if (view && !ViewControl.QueryClose(view)) return;  // the project close was cancelled
  if (m_hWnd) CMDIChildWnd::OnClose();
}

void CChildFrame::OnUpdateFrameTitle(BOOL addToTitle) {
  if (CMDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(addToTitle);
  CDocument* doc = GetActiveDocument();
  if (!(m_frameStyle & FWS_ADDTOTITLE) || !addToTitle || !doc) return;
  // A document shown in one frame keeps the caption it has.
  if (m_nWindow <= 0) return;
  CTkmdView* view = dynamic_cast<CTkmdView*>(GetActiveView());
  SetWindowText(view ? view->m_hostObjectName : doc->GetTitle().c_str());
}
