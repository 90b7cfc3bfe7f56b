// The settings of the project file dialogs that the rest of the system sets
// before a dialog runs: the initial folder, the open and save filter
// indices, the path of the present open or save, and the file types that
// plug-ins registered with their readers and writers.
//
// A file type's name and pattern are cut to their fields (31 and 11 bytes,
// on a character boundary). An extension finds the first type registered
// whose upper-cased pattern holds the upper-cased extension anywhere: ".IFC"
// finds "*.ifc", one pattern serves several extensions ("*.dxf;*.dwg"), and
// a shorter extension finds a pattern that holds it (".IF" finds "*.ifc").
//
// The filter builders start from the system's own types (by the shell type)
// and add each registered type that qualifies as "name(pattern)|pattern|",
// in registration order: the open and net-open filters the types with a
// reader, the save and net-save filters those with a writer, the project
// filter those registered with a non-zero flag, the reference filter none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/classlib/containers.h"
#include "platform/base/wintypes.h"
#include "platform/user/window.h"

// A reader takes (path, project id, window id, mode) and a writer (path, 0);
// both answer 0 on success.
using CAD_FileReader = int (*)(char* path, LONG fileId, LONG windowId, int mode);
using CAD_FileWriter = int (*)(char* path, int);

struct CAD_FileTypeStruct {
  int32_t Flag;
  char Name[32];
  char Pattern[12];
  char PatternUpper[12];
  CAD_FileReader Reader;
  CAD_FileWriter Writer;
};

class FileDialogSettings {
 public:
  // The folder the project dialogs open in (empty: the settings' project
  // folder).
  void SetInitialFolder(const char* folder);
  const char* GetInitialFolder() const { return m_initialFolder.c_str(); }

  // Appends a type in call order (no test for one registered before).
  void RegisterFileType(const char* name, const char* pattern, CAD_FileReader reader, CAD_FileWriter writer, int flag);
  void AddFileType(const char* name, const char* pattern, CAD_FileReader reader, CAD_FileWriter writer, int flag) {
    RegisterFileType(name, pattern, reader, writer, flag);
  }
  // The reader or writer of the first type that has one and whose pattern
  // holds the extension (given with its point); null when none.
  CAD_FileReader FindReader(const char* ext) const;
  CAD_FileWriter FindWriter(const char* ext) const;
  int CountFileTypes() const { return static_cast<int>(m_types.size()); }
  const CAD_FileTypeStruct* GetFileType(int i) const;
  void ClearFileTypes() { m_types.clear(); }

  // The path of the present open or save (what a reader or writer is called for).
  void SetFileName(const char* path);
  const char* GetFileName() const { return m_fileName.c_str(); }

  // The filter of the next open dialog: the text with every occurrence of
  // its last character made a terminator ("a|*.a|" gives "a", "*.a"), and
  // its index; null clears both.
  void SetFilter(const char* filter, int index);
  // The filter as pairs of texts ending with an empty one (for
  // OPENFILENAMEA), "" when none; and its index.
  const char* GetFilter() const { return m_filter.empty() ? "\0" : m_filter.data(); }
  int GetFilterIndex() const { return m_filterIndex; }
  // The filter text of the last SetFilter, with its separators.
  const char* GetFilterText() const { return m_filterText.c_str(); }

  // The filters of the system's dialogs (see above): the texts, and the
  // setters that make them the next dialog's filter (the open with the
  // remembered open index, the save with the save index, the others 1).
  std::string OpenFilterText() const;
  std::string SaveFilterText() const;
  void SetOpenFilter();
  void SetSaveFilter();
  void SetProjectFilter();
  void SetReferenceFilter();
  // The open filter text of the lists (the older shell's has no templates),
  // and the net dialogs' filters, into out (cut to size on a character).
  void GetOpenFilterText(char* out, size_t size) const;
  void BuildNetFilter(char* out, size_t size) const;
  void BuildNetSaveFilter(char* out, size_t size) const;

  // The newer shell's project dialogs over the filter set last: the
  // explorer-style open and save with the panel "IDD_CUSTM_FILE" below
  // the list, which previews the selected project (its 200 x 120
  // thumbnail ".BMP", else the picture "FILE_NOT2"; its name, comment and
  // plans with their layers, read without opening it). Non-zero when a
  // file was chosen: GetFileName then holds it and the folder field its
  // folder, the filter index is remembered. The open upper-cases the
  // extension and sets FDLG_ArchiveTypeChosen for the archive type; the
  // save completes a missing extension from the chosen type and leaves the
  // archive options in FDLG_ArchiveOutput and FDLG_AttachViewer (offered
  // only when a compression program is set). Both lay the panel out below
  // the dialog's file list and move the dialog's buttons and fields below
  // the panel. The open hides the name box; its OK needs a selection for
  // commands 102, 151 and 152 and reads "開く" on a folder, "削除" (108) or
  // "実行" for the others; for the commands that open a project the dialog's
  // tool bar gets a list button (enabled while the folder shown holds
  // projects or templates of the chosen type) that runs the thumbnail list,
  // whose choice is the dialog's, and loses its new-folder button. The save gives the typed name the extension of
  // each type chosen while it runs and keeps itself open on a folder
  // chosen without a name ("ﾌｧｲﾙ名が入力されていません").
  // Without a title the dialog is named after the command that runs it (151
  // "参照するプロジェクトの指定", 152 "取り込むプロジェクトの指定", any other
  // "プロジェクトを開く").
  int OpenProjectDialog(HWND owner, const char* title = nullptr);
  // The newer shell's file output (107, "ファイル入出力"), saved-drawing print
  // (135, "保存図面印刷") and delete (108, "プロジェクトを削除") over the filter
  // set last, in the open dialog with the panel (the list button for 107
  // and 135, OK reading "実行" or "削除"); the work happens when OK is
  // pressed and the dialog closes after it in every case. The output asks
  // for the folder ("出力先フォルダ") and runs "FILEMOVE_MSG"; the print
  // prints through the shell; the delete asks, then deletes every name of
  // the name box ("a" "b" ..., the last too) with its companions, stopping
  // at the first that stays ("%s の削除に失敗しました。"). The dialog's result.
  int FileOutputDialog(HWND owner);
  int SavedPrintDialog(HWND owner);
  int DeleteProjectDialog(HWND owner);
  // The older shell's file dialogs, in the old style over the templates
  // "FILEOPEN", "FILESAVEAS" and "FILEDELETE" (string resources 90-92).
  //
  // The choice of the output folder for the file chosen in the input and
  // output list ("ファイル出力先の指定"; the name is that list entry's in a
  // read-only box, only the folder is chosen), then "FILEMOVE_MSG". The
  // source's own folder (any spelling) and a disk that cannot be read keep
  // the choice open, and so does an output that did nothing or stopped on
  // the first disk. 1 when an output ran to its end, 0 when cancelled.
  int OutputFolderDialog(HWND owner);
  // The save under a new name ("プロジェクトを別名で保存"): the dialog opens on
  // the filter entry of the present file's extension (the last when none
  // has it); a name typed without extension becomes a ".KMC". 1 with the
  // chosen path in the file name and its folder in the folder field.
  int SaveAsDialog(HWND owner);
  // The listing of the folder field (the project folder when empty) for
  // the filter's present entry: ProjectNameList gets the names (extensions
  // upper-cased), FDLG_ListFilterIndex the entry and FDLG_ListFolder the
  // folder; the process's current folder stays. Always 0.
  int OpenFileDialog(HWND owner);
  // The lists' folder change ("ディレクトリの変更"). folderOnly: OK before
  // moving to another folder (a double click in the folder list, another
  // type or drive) keeps the folder and returns 0. Otherwise OK takes the
  // shown folder's files of the chosen type into ProjectNameList and
  // returns 1 with the folder in the folder field (also when it holds
  // none). Cancel returns 0 and goes back to FDLG_ListFolder. The delete
  // list's runs in the mode of the last ChangeFolderDialog.
  int ChangeFolderDialog(HWND owner, int folderOnly);
  int ChangeDeleteFolderDialog(HWND owner);
  int SaveProjectAsDialog(HWND owner);

  // The folder of the next dialog under the names the rest of the system uses.
  void SetFolder(const char* folder) {
    if (folder) SetInitialFolder(folder);
  }
  const char* GetFolder() const { return m_initialFolder.c_str(); }
  // Before a project list opens the number of names it offers; after it
  // closed the index chosen, negative for none.
  int GetListChoice() const { return m_listChoice; }
  void SetListChoice(int choice) { m_listChoice = choice; }
  // 1 when the file exists (or was deleted), else 0.
  int FileExists(const char* path) const;
  int DeleteFile(const char* path);
  // The buffers of a save under a new name and of printing: the name and
  // comment typed, the name kept (and shown while printing), the date,
  // comment and file name kept, so that a failed save puts them back.
  char* GetProjectNameBuffer() { return m_projectName; }
  char* GetCommentBuffer() { return m_newComment; }
  char* TitleBuffer() { return m_keptName; }
  char* GetProjectDateBuffer() { return m_keptDate; }
  char* GetSavedCommentBuffer() { return m_keptComment; }
  char* GetSavedFileNameBuffer() { return m_keptFileName; }
  // Prints the window (its project made current, its name kept in
  // TitleBuffer) on one page of the printer in tenths of a millimetre, its
  // drawing layer's paper from the page's top left corner, with the
  // embedded items of the view window's view, its references and the print
  // information. Always 1.
  int PrintWindow(LONG printWindowId, LONG viewWindowId);

  LONG LoadFilterIndex = 1;
  LONG SaveFilterIndex = 1;
  // Set while files dropped on the main window are opened: an unknown file
  // type is then passed over without a message.
  int32_t QuietOpen = 0;

 private:
  const CAD_FileTypeStruct* Find(const char* ext, bool reader) const;
  void StartInProjectFolder();
  // Whole paths, however long the Linux path behind them.
  std::string m_initialFolder;
  std::string m_fileName;
  std::vector<char> m_filter;
  std::string m_filterText;
  int m_filterIndex = 0;
  std::vector<CAD_FileTypeStruct> m_types;
  int m_listChoice = 0;
  char m_projectName[61] = {};
  char m_newComment[101] = {};
  char m_keptName[61] = {};
  char m_keptDate[11] = {};
  char m_keptComment[101] = {};
  char m_keptFileName[1024] = {};
};

extern FileDialogSettings FileDialogs;
// The project and template files of the folder the open dialog shows (kept
// while it runs, emptied when it closes); -1 while a file dialog is open or
// after a cancel, 0 when it ended with a chosen file; the extension the
// save-as gives a typed name without one (the chosen type's).
extern std::vector<std::string> ProjectNameList;
extern int FileDialogResult;
extern char FDLG_DefaultExtension[16];
// The destination (folder and file name) a file output writes to, filled by
// the dialog that asks for the output folder; the filter index the last
// old-shell listing or folder change ended on, and the folder it showed,
// with a trailing backslash (whole, however long the path).
extern C_BUFFER OutputFolderBuffer;
extern int FDLG_ListFilterIndex;
extern std::string FDLG_ListFolder;

// The message filter of the thread's dialog boxes (code MSGF_DIALOGBOX):
// F1 and the caption's help button give the help (a plug-in's
// "TKMD_CustmHelp" first, else the shell's context help) and are taken;
// the key-ups of F1 and Delete are taken; so are the right button's press
// and release while command 102, 107, 108, 135, 151 or 152 runs (no
// context menus in the file dialogs). 1 when the message was taken.
int FDLG_FilterMessage(int code, const MSG* message);
LRESULT CALLBACK FDLG_MsgFilterProc(int code, WPARAM wParam, LPARAM lParam);

struct CAD_ProjectInfo;
// The line of a project in the project lists: the name cut to 60 bytes and
// blanks up to column 61, the comment cut to 30 bytes and blanks up to
// column 92; a double-byte character cut in half at either column's last
// kept byte becomes a blank. out holds at least 93 bytes.
void FILE_FormatProjectLine(const CAD_ProjectInfo& info, char* out);
// The folder label under the project lists: the folder (a Windows path)
// with leading folders of its folder part replaced by "\..." while that
// part is longer than 59 characters; a drive's root keeps its backslash.
void FILE_GetShortFolderLabel(const char* folder, char* out, size_t size);
