#include "core/database/filelist.h"

#include <cstring>
#include <new>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

CAD_FileData* CurFile = nullptr;
CAD_WindowData* CurWindow = nullptr;
CAD_FileData* CurReferFile = nullptr;
C_GDI* CurGdi = nullptr;

CAD_FileWindowList FileWindowList;

CAD_FileWindowList::CAD_FileWindowList() {}

CAD_FileWindowList::~CAD_FileWindowList() { Clear(); }

void CAD_FileWindowList::Clear() {
  CurWindow = nullptr;
  CurFile = nullptr;
  CurReferFile = nullptr;
  m_curFileId = 0;
  m_curWindowId = 0;
  m_windows.clear();
  m_files.clear();
}

CAD_FileData* CAD_FileWindowList::FindFile(LONG fileId) {
  for (auto& f : m_files)
    if (f->GetFileId() == fileId) return f.get();
  return nullptr;
}

CAD_WindowData* CAD_FileWindowList::FindWindow(LONG windowId) {
  for (auto& w : m_windows)
    if (w->GetWindowId() == windowId) return w.get();
  return nullptr;
}

LONG CAD_FileWindowList::InsertFile() {
  // The counter is raised even when no record can be had.
  ++m_fileIdCounter;
  LONG id = m_fileIdCounter + 1;
  std::unique_ptr<CAD_FileData> f(new (std::nothrow) CAD_FileData());
  if (!f) return 0;
  f->Init();
  f->SetFileId(id);
  m_files.push_back(std::move(f));
  APP_WriteLog(1, "Insert File Data:ID=%ld", id);
  return id;
}

LONG CAD_FileWindowList::DeleteFile(LONG fileId) {
  for (size_t i = 0; i < m_files.size(); ++i) {
    if (m_files[i]->GetFileId() != fileId) continue;
    CAD_FileData* f = m_files[i].get();
    if (CurFile == f) {
      CurFile = nullptr;
      CurReferFile = nullptr;
      m_curFileId = 0;
    }
    f->Release();
    m_files.erase(m_files.begin() + static_cast<long>(i));
    APP_WriteLog(1, "Delete File Data:ID=%ld", fileId);
    return 0;
  }
  return -1;
}

LONG CAD_FileWindowList::SetCurFile(LONG fileId) {
  CurFile = nullptr;
  CurReferFile = nullptr;
  m_curFileId = 0;
  if (fileId == 0) return -1;
  CAD_FileData* f = FindFile(fileId);
  if (!f) return -1;
  CurFile = f;
  m_curFileId = fileId;
  f->RestoreCurRefer();
  return 0;
}

LONG CAD_FileWindowList::GetFileId(LONG index) {
  LONG id = (index >= 0 && index < CountFile()) ? m_files[static_cast<size_t>(index)]->GetFileId() : 0;
  if (m_curFileId) SetCurFile(m_curFileId);
  return id;
}

LONG CAD_FileWindowList::InsertWindow(LONG fileId) {
  LONG id = 0, view = 0;
  for (auto& w : m_windows) {
    if (w->GetWindowId() > id) id = w->GetWindowId();
    if (w->GetFileId() == fileId && w->GetWindowNo() > view) view = w->GetWindowNo();
  }
  // Ids are never given again, so that a handle kept after its window was
  // removed names no other window.
  if (m_windowIdCounter > id) id = m_windowIdCounter;
  m_windowIdCounter = ++id;
  ++view;
  std::unique_ptr<CAD_WindowData> w(new (std::nothrow) CAD_WindowData());
  if (!w) return 0;
  w->Init();
  w->m_windowNo = view;
  w->m_fileId = fileId;
  w->m_windowId = id;
  m_windows.push_back(std::move(w));
  APP_WriteLog(1, "Insert Window Data:ID=%ld", id);
  return id;
}

LONG CAD_FileWindowList::DeleteWindow(LONG windowId) {
  for (size_t i = 0; i < m_windows.size(); ++i) {
    if (m_windows[i]->GetWindowId() != windowId) continue;
    if (CurWindow == m_windows[i].get()) {
      CurWindow = nullptr;
      m_curWindowId = 0;
    }
    m_windows[i]->Release();
    m_windows.erase(m_windows.begin() + static_cast<long>(i));
    APP_WriteLog(1, "Delete Window Data:ID=%ld", windowId);
    return 0;
  }
  return -1;
}

LONG CAD_FileWindowList::SetCurWindow(LONG windowId) {
  if (windowId == -1) return -1;
  CurWindow = nullptr;
  m_curWindowId = 0;
  if (windowId == 0) return -1;
  CAD_WindowData* w = FindWindow(windowId);
  if (!w) return -1;
  CurWindow = w;
  m_curWindowId = windowId;
  return 0;
}

LONG CAD_FileWindowList::GetWindowFileId(LONG index) {
  LONG id = (index >= 0 && index < CountWindow()) ? m_windows[static_cast<size_t>(index)]->GetFileId() : 0;
  if (m_curWindowId) SetCurWindow(m_curWindowId);
  return id;
}

LONG CAD_FileWindowList::GetWindowId(LONG index) {
  LONG id = (index >= 0 && index < CountWindow()) ? m_windows[static_cast<size_t>(index)]->GetWindowId() : 0;
  if (m_curWindowId) SetCurWindow(m_curWindowId);
  return id;
}

LONG CAD_FileWindowList::CountFileWindow(LONG fileId) {
  if (fileId == 0) return 0;
  LONG n = 0;
  for (auto& w : m_windows)
    if (w->GetFileId() == fileId) ++n;
  if (m_curWindowId) SetCurWindow(m_curWindowId);
  return n;
}

void CAD_FileWindowList::SetCurGdi(C_GDI* gdi) { CurGdi = gdi; }

LONG CAD_FileWindowList::GetFileNameByName(const char* name, char* path) {
  LONG rc = -1;
  for (auto& f : m_files) {
    CAD_ProjectInfo info;
    f->GetInfo(&info);
    if (name && std::strncmp(info.Name, name, sizeof info.Name) == 0 && std::strlen(name) < sizeof info.Name) {
      if (path) f->GetFileName(path);
      rc = 0;
      break;
    }
  }
  if (m_curFileId) SetCurFile(m_curFileId);
  return rc;
}
