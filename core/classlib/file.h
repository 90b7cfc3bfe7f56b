// The class library's file object: one file handle with an ok flag,
// positioning, raw transfer, a few operations on files by name, and the
// tagged record file in which the containers are stored.
//
// Record file: records laid back to back, each a 12-byte header (kind 16 bits,
// id 16 bits, size 32 bits, count 32 bits, little-endian) and its body:
//   kind 1 section  size = bytes of the whole section, header included; count 1
//   kind 2 block    size = bytes of the block; count 1; the block follows
//   kind 3 array    size = element length; count = elements; a 4-byte
//                   parameter, then count x size bytes
//   kind 4 list     the same as an array, in list order
//
// Every header that a load or a search by id meets is checked against the
// file's size before anything is read or changed; a damaged record (unknown
// or wrong kind, negative or overflowing size or count, element size 0, a body
// past the end of the file, a short read) fails its load and clears the ok
// flag, so that Close reports the damage: a truncated file never reads as
// whole. A record that is simply not there fails only its own load.
//
// Positions are 32-bit. Note the two Seek forms: Seek(long) moves by an
// offset, Seek(int) finds a record by id.
#pragma once

#include <cstdint>
#include <string>

#include "core/classlib/recordformat.h"

#include "platform/base/wintypes.h"
#include "platform/kernel/files.h"
#include "platform/user/commdlg.h"

class C_DIM;
class C_DIMEXT;
class C_LIST;
class C_BUFFER;
class C_WINDOW;

struct CLIB_RecordHeader {
  int16_t kind;  // 1 section, 2 block, 3 array, 4 list
  int16_t id;    // the low 16 bits of the writer's id
  int32_t size;
  int32_t count;
};

class C_FILE {
 public:
  // Keeps or drops one element: non-zero keeps it. On saving it gets a
  // private copy that it may change; on loading the element in the container.
  typedef int (*Filter)(char* element);

  C_FILE();

  // mode 0: existing file, read; 1 and 4096: create or truncate, write;
  // 2: open or create, read and write. Sets the ok flag even when the open
  // fails; returns the handle (INVALID_HANDLE_VALUE on failure).
  HANDLE OpenFile(char const* path, unsigned int mode);
  HANDLE Create(char const* path);
  HANDLE OpenWrite(char const* path);
  HANDLE OpenReadWrite(char const* path);
  HANDLE OpenRead(char const* path);
  // 0 when no file is open or closing fails (the handle is kept); otherwise
  // the ok flag.
  int Close();

  // Each returns the new absolute position, or -1 (no file, clear flag, or
  // failure; the first five then clear the flag).
  LONG Pointer();
  LONG Head();
  LONG Last();
  LONG HSeek(LONG position);
  LONG LSeek(LONG offset);  // from the end
  LONG Seek(long offset);   // from the current position

  // Bytes read (fewer at the end of the file) or written; 0 when no file is
  // open, the flag is clear or the call fails. A write that fails or stops
  // short clears the flag.
  LONG Read(char* buffer, LONG n);
  LONG Write(const char* data, LONG n);

  // The last-write time (UTC) of a file, seconds even; 0 and all zeros when
  // it cannot be had.
  int GetTime(char const* path, unsigned int* year, unsigned int* month, unsigned int* day, unsigned int* hour,
              unsigned int* minute, unsigned int* second);
  int Delete(char const* path);
  int Exist(char const* path);  // a folder counts
  int Parse(char const* path);  // the parsed form stays in m_parse

  // Sections: HeaderWrite writes a placeholder header and returns the
  // position after it; FooterWrite writes the header and returns the end.
  // 0 when the header could not be written.
  LONG HeaderWrite(int id);
  LONG FooterWrite();
  // Finds the record with this id: the one at the current position when it
  // matches, else the first in the file. Returns the position after its
  // header (the header is then in m_last), 0 when there is none.
  LONG Seek(int id);

  // Every Save and Load returns 1 or 0. Id 0 in a Load takes the record at
  // the current position.
  int Save(const char* data, LONG size, int id);
  int Load(char* buffer, LONG bufferSize, int id);
  int Save(C_BUFFER* buffer, int id);
  int Load(C_BUFFER* buffer, int id);
  int Save(C_DIM* dim, int id, Filter filter = nullptr);
  int Load(C_DIM* dim, int id, Filter filter = nullptr);
  int Save(C_DIMEXT* dim, int id, Filter filter = nullptr);
  int Load(C_DIMEXT* dim, int id, Filter filter = nullptr);
  int Save(C_LIST* list, int id, Filter filter = nullptr);
  int Load(C_LIST* list, int id, Filter filter = nullptr);

  // The open and save dialogs. Folder and name carry over from one dialog
  // to the next: after a choice the path is the full path, the folder the
  // path up to its last backslash and the proposed file the bare name. A
  // cancelled or failed dialog changes none of them. custom: 1 centres the
  // dialog over the main window, 4 on the screen (with a hook in the flags).
  int OpenDialog(C_WINDOW* owner, unsigned int custom);
  int SaveDialog(C_WINDOW* owner, unsigned int custom);
  // Entries ended by their separator, the text's last character, as in
  // "ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|"; index 1-based. Null: no filter.
  void FileFilter(char const* filter, int index);
  void File(char const* name);
  void Directory(char const* folder);
  char* Directory();
  void FileName(char const* path);
  char* FileName();
  char const* FileTitle();
  // At most 80 characters are kept.
  void OpenTitle(char const* title);
  void SaveTitle(char const* title);
  void OpenFlags(DWORD flags);
  DWORD OpenFlags();
  void SaveFlags(DWORD flags);
  DWORD SaveFlags();
  // The common dialogs' extended error of the last dialog (0: cancelled).
  DWORD DialogError();
  // Centres the dialog on its initialisation as the custom value asks.
  static UINT_PTR HookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Fields, in their order.
  HANDLE m_hFile;  // null when no file is open
  int m_ok;
  OFSTRUCT m_parse;
  // The file dialogs' state.
  DWORD m_saveFlags;
  DWORD m_openFlags;
  char m_path[256];
  char m_folder[256];
  char m_file[256];
  char m_fileTitle[256];
  char m_filter[256];
  char m_saveTitle[81];
  char m_openTitle[81];
  // The open section.
  LONG m_sectionStart;
  int m_sectionId;
  CLIB_RecordHeader m_last;
  // The dialogs' structure, pointing into the fields above.
  OPENFILENAMEA m_ofn;

 private:
  void InitDialogs();
  int Dialog(bool save, C_WINDOW* owner, unsigned int custom);
  bool Ready() const;
  LONG Move(int64_t distance, DWORD method, bool clearOnFailure);
  int64_t FileSize();
  // Marks the file damaged (clears the flag) and returns 0.
  int Damaged();
  // Reads the header at the current position into h: 1 read and sound,
  // 0 nothing there (end of file), -1 damaged (flag cleared).
  int ReadHeader(CLIB_RecordHeader& h);
  // The header for a Load of the given body layout (2 block, 3 array or
  // list); false when the record is missing or damaged.
  bool TakeHeader(int id, int layout, CLIB_RecordHeader& h);
  bool WriteHeader(const CLIB_RecordHeader& h, const uint32_t* para);
  bool ReadAll(char* p, int64_t n);
  bool WriteAll(const char* p, int64_t n);
  int64_t ReadUpTo(char* p, int64_t n);
  // Common body of the array and list saves: `at(i)` gives element i (null
  // when the container has no storage for it); `run`, when not null, holds
  // all elements back to back.
  template <class At>
  int SaveElements(int16_t kind, int id, unsigned int length, LONG count, uint32_t para, Filter filter, At at,
                   const char* run);
  // Header and parameter of an array or list load, checked against the
  // container's element length; false leaves the container as it was.
  bool BeginLoad(int id, unsigned int length, CLIB_RecordHeader& h);
  template <class Sink>
  int LoadElements(const CLIB_RecordHeader& h, Filter filter, Sink& sink);
  bool ReadPara();
  void FixCount(LONG start, const CLIB_RecordHeader& h, uint32_t para, LONG written, bool& ok);
};

extern C_FILE File;

// Why the file system keeps a person from reading the file (a Windows-style
// path), in the words of the program's boxes: a bad name, missing, no
// permission, a folder, empty; "" when nothing stands in the way.
std::string C_FileSystemProblem(const char* path);
