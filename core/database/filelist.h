// The open projects and the drawing windows, each numbered, and the current
// project, window, reference project and drawing device that every exported
// function, command and paint pass acts on.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/wintypes.h"

class CAD_FileData;
class CAD_WindowData;
class C_GDI;

// The current records (null when none).
extern CAD_FileData* CurFile;
extern CAD_WindowData* CurWindow;
extern CAD_FileData* CurReferFile;
extern C_GDI* CurGdi;

class CAD_FileWindowList {
 public:
  CAD_FileWindowList();
  ~CAD_FileWindowList();
  CAD_FileWindowList(const CAD_FileWindowList&) = delete;
  CAD_FileWindowList& operator=(const CAD_FileWindowList&) = delete;

  LONG InsertFile();
  LONG DeleteFile(LONG fileId);
  LONG SetCurFile(LONG fileId);
  LONG GetCurFile() const { return m_curFileId; }
  LONG GetFileId(LONG index);
  LONG CountFile() const { return static_cast<LONG>(m_files.size()); }
  LONG InsertWindow(LONG fileId);
  LONG DeleteWindow(LONG windowId);
  LONG SetCurWindow(LONG windowId);
  LONG GetCurWindow() const { return m_curWindowId; }
  LONG GetWindowFileId(LONG index);
  LONG GetWindowId(LONG index);
  LONG CountWindow() const { return static_cast<LONG>(m_windows.size()); }
  LONG CountFileWindow(LONG fileId);
  void SetCurGdi(C_GDI* gdi);
  LONG GetFileNameByName(const char* name, char* path);

  // The records by id (null when absent); no current record changes.
  CAD_FileData* FindFile(LONG fileId);
  CAD_WindowData* FindWindow(LONG windowId);

  // Removes every window and project (the core library's unload).
  void Clear();

  LONG m_curFileId = 0;
  LONG m_fileIdCounter = 0;
  LONG m_curWindowId = 0;
  LONG m_windowIdCounter = 0;  // the largest window id given

 private:
  std::vector<std::unique_ptr<CAD_FileData>> m_files;
  std::vector<std::unique_ptr<CAD_WindowData>> m_windows;
};

// The one list of the system.
extern CAD_FileWindowList FileWindowList;
