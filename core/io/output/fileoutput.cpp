// The file output and its copy routines: one state for the whole output
// (which file is being handled, which disk is being written, what the
// source set's volume file says), the output dialog "FILEMOVE_MSG", the
// overwrite question "FILEMOVE_MBOX", the volume file and the copy across
// input and output disks.
#include "core/io/output/fileoutput.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include "core/api/frame.h"
#include "core/api/info.h"
#include "core/api/state.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/input.h"
#include "core/classlib/window.h"
#include "core/database/packed.h"
#include "core/database/quietproject.h"
#include "core/io/filedialog.h"
#include "core/io/lists/filehelpers.h"
#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/save.h"
#include "platform/kernel/files.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "platform/user/progress.h"

int FILE_OutputResult = -1;
CAD_ProjectInfo FILE_OutputProjectInfo{};

namespace {

// Copies move up to kChunk at a time while the disk has room for it, and
// pieces of kPiece as it fills, so that a disk is used to within a piece; a
// disk change falls between two reads.
constexpr size_t kChunk = 1 << 20, kPiece = 2048;

enum {
  kSourceFolder = 101,
  kDestFolder = 102,
  kKindLabel = 111,
  kNameLabel = 112,
  kActionLabel = 113,
  kProgress = 200,
  kOutput = 11,
  kCancel = 21,
};
// Bits of the copied mask.
enum { kMainBit = 1, kSetBit = 2, kBmpBit = 4, kPthBit = 8 };
enum { kYes = 1, kNo = 2, kYesToAll = 21 };

std::string Upper(std::string s) {
  if (!s.empty()) sjis::ToUpper(&s[0]);
  return s;
}
// Name and extension of a path; its folder with the trailing backslash.
std::string NameOf(const std::string& path) {
  const char* slash = sjis::FindLastChar(path.c_str(), '\\');
  return slash ? std::string(slash + 1) : path;
}
std::string FolderOf(const std::string& path) {
  const char* slash = sjis::FindLastChar(path.c_str(), '\\');
  return slash ? path.substr(0, static_cast<size_t>(slash - path.c_str()) + 1) : std::string();
}
std::string Format(const char* format, const std::string& s) {
  std::vector<char> buf(std::strlen(format) + s.size() + 1);
  std::snprintf(buf.data(), buf.size(), format, s.c_str());
  return buf.data();
}
std::string Format(const char* format, int n) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, n);
  return buf;
}

// The destination folder's names (upper case), read when the output
// starts and after every disk change: a name that is not there needs no
// search of the folder for another spelling, which would make an output of
// many files quadratic.
struct DestNames {
  std::string folder, linux;  // Windows text ending in "\", its Linux path
  std::set<std::string> upper;
  bool valid = false;

  void Load(const std::string& windowsFolder) {
    folder = windowsFolder;
    linux = winpath::LinuxOf(windowsFolder.c_str());
    upper.clear();
    valid = false;
    DIR* d = linux.empty() ? nullptr : opendir(linux.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) upper.insert(Upper(enc::Utf8ToCp932(e->d_name)));
    closedir(d);
    valid = true;
  }
  // The upper-cased name when the path lies in the folder, else "".
  std::string Inside(const std::string& path) const {
    if (!valid || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return std::string();
    const std::string rest = path.substr(folder.size());
    return sjis::FindChar(rest.c_str(), '\\') ? std::string() : Upper(rest);
  }
  std::string Linux(const std::string& path) const {
    const std::string up = Inside(path);
    if (!up.empty() && !upper.count(up)) return linux + "/" + enc::Cp932ToUtf8(path.substr(folder.size()));
    return winpath::LinuxOf(path.c_str());
  }
  void Note(const std::string& linuxPath, bool present) {
    if (!valid || linuxPath.compare(0, linux.size() + 1, linux + "/") != 0) return;
    const std::string up = Upper(enc::Utf8ToCp932(linuxPath.substr(linux.size() + 1)));
    if (present)
      upper.insert(up);
    else
      upper.erase(up);
  }
};
DestNames g_names;

// Whether the path names an entry of that kind (S_IFREG, S_IFDIR).
bool IsA(const std::string& path, mode_t kind) {
  const std::string inside = g_names.Inside(path);
  if (!inside.empty() && !g_names.upper.count(inside)) return false;
  struct stat st {};
  const std::string l = g_names.Linux(path);
  return !l.empty() && stat(l.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}
bool Exists(const std::string& path) { return IsA(path, S_IFREG); }
bool IsFolder(const std::string& path) { return IsA(path, S_IFDIR); }
// A read-only file is made writable before it is overwritten or goes.
void MakeWritable(const std::string& linux) {
  struct stat st {};
  if (stat(linux.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) chmod(linux.c_str(), st.st_mode | S_IWUSR);
}
void RemoveFile(const std::string& path) {
  if (!IsA(path, S_IFREG)) return;
  const std::string l = g_names.Linux(path);
  MakeWritable(l);
  unlink(l.c_str());
  g_names.Note(l, false);
}

// A destination being written: a temporary file beside it, put in its
// place when closed (an empty one is removed with the destination).
// The external files finished but not yet in place: put there together
// (CommitPending) before the output asks for another disk and when the
// externals are done.
kernel::CommitBatch g_pending;

struct OutFile {
  int fd = -1;
  std::string target, temp;  // Linux paths
  unsigned long long written = 0;
  bool batched = false;  // kept files join g_pending

  bool Open(const std::string& windowsPath) {
    Close(false);
    target = g_names.Linux(windowsPath);
    if (target.empty()) return false;
    temp = kernel::TempBeside(target);
    if (temp.empty()) return false;
    fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      unlink(temp.c_str());
      return false;
    }
    written = 0;
    return true;
  }
  bool Write(const char* data, size_t n) {
    while (n > 0) {
      const ssize_t w = ::write(fd, data, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      data += w, n -= static_cast<size_t>(w), written += static_cast<unsigned long long>(w);
    }
    return true;
  }
  // keep: put the file in place (when it holds anything); else drop it.
  bool Close(bool keep) {
    if (fd < 0) return true;
    ::close(fd);
    fd = -1;
    if (!keep) {
      unlink(temp.c_str());
      return true;
    }
    if (written == 0) {
      unlink(temp.c_str());
      unlink(target.c_str());
      g_names.Note(target, false);
      return true;
    }
    if (batched) {
      g_pending.Add(temp, target);
      return true;
    }
    const bool done = kernel::CommitTemp(temp, target);
    g_names.Note(target, done);
    return done;
  }
  ~OutFile() { Close(false); }
};

struct OutputState {
  std::vector<char> buffer;  // the copies' buffer, made once an output
  std::string source, dest;  // the file read and the file written (Windows texts)
  std::string destFolder;    // ends in "\"
  std::string kindLabel, nameLabel, actionLabel;
  std::string fileName, fileNameUpper, mainFileName;
  std::string sourceVolume, destVolume;
  std::string stamp;
  int disk = 1;
  // What the source's volume file says (upper case).
  std::string volProject, volContinued, volStamp;
  int sourceNumber = 0;
  int mask = 0;
  int externals = 0;
  int answer = kYes;
  std::string askExisting, askNew;
  std::string mainDest;
  bool busy = false;
  std::vector<std::string> pathList;
  uint32_t sector = 0;          // the sector size the free-space query last reported
  unsigned long long room = 0;  // free bytes it reported, less what was written since
  std::string sourceFolderText, destFolderText;
};
OutputState S;

INT_PTR OutputProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The output dialog and its buttons, and the volume box, made at their first
// use with their bindings.
struct MsgForm {
  C_DIALOGBOX msg{51, OutputProc, "FILEMOVE_MSG"};
  C_PUSHBUTTON output{&msg, kOutput}, cancel{&msg, kCancel};
};
void BindMsgForm(MsgForm& c);
CLIB_FirstUse<MsgForm, BindMsgForm> MsgBox;

// false (after the message naming the file): a pending file could not be
// put in place.
bool CommitPending() {
  if (g_pending.Empty()) return true;
  std::string failed;
  const bool done = g_pending.Commit(&failed);
  // The folder read again: what the batch put in place, or some of it.
  g_names.Load(g_names.folder);
  if (!done) {
    const size_t slash = failed.find_last_of('/');
    const std::string name = Upper(enc::Utf8ToCp932(slash == std::string::npos ? failed : failed.substr(slash + 1)));
    MsgBox().msg.ExclamationO(Format("出力先ファイル %s が作成できません。", name).c_str());
  }
  return done;
}

INT_PTR BoxProc(HWND h, UINT m, WPARAM w, LPARAM l);
struct VolumeForm {
  C_DIALOGBOX box{52, BoxProc, "FILEMOVE_MBOX"};
};
void BindVolumeForm(VolumeForm& c);
CLIB_FirstUse<VolumeForm, BindVolumeForm> VolumeBox;

// The plain boxes of the output dialog, owned by the window with the focus.
int PlainBox(const std::string& text, const char* caption, UINT type) {
  HWND owner = GetFocus();
  if (!owner) owner = MsgBox().msg.Hwnd();
  return MessageBoxA(owner, text.c_str(), caption, type);
}

// The labels shown; a run of many small files repaints them a few times a
// second, not once a file.
void Repaint(bool always = true) {
  HWND h = MsgBox().msg.Hwnd();
  if (!h) return;
  static std::chrono::steady_clock::time_point last;
  const auto now = std::chrono::steady_clock::now();
  if (!always && now - last < std::chrono::milliseconds(100)) return;
  last = now;
  SetDlgItemTextA(h, kKindLabel, S.kindLabel.c_str());
  SetDlgItemTextA(h, kNameLabel, S.nameLabel.c_str());
  SetDlgItemTextA(h, kActionLabel, S.actionLabel.c_str());
  UpdateWindow(h);
}

double g_scale = 0;
void SetProgressRange(unsigned long long total) {
  SendDlgItemMessageA(MsgBox().msg.Hwnd(), kProgress, PBM_SETRANGE32, 0, 10000);
  SendDlgItemMessageA(MsgBox().msg.Hwnd(), kProgress, PBM_SETPOS, 0, 0);
  g_scale = total ? 10000.0 / static_cast<double>(total) : 0;
}
void SetProgressPos(unsigned long long done) {
  SendDlgItemMessageA(MsgBox().msg.Hwnd(), kProgress, PBM_SETPOS, static_cast<WPARAM>(done * g_scale), 0);
}

// ----- the overwrite question -----

INT_PTR BoxProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == VolumeBox().box.Hwnd() && HIWORD(w) == BN_CLICKED) {
    const int id = LOWORD(w);
    if (id == kYes || id == kYesToAll || id == kNo) {
      S.answer = id;
      if (id != kNo) Mouse.Wait();
      VolumeBox().box.Close();
      return TRUE;
    }
  }
  return VolumeBox().box.DefWndProc(h, m, unsigned(w), long(l));
}
int BoxOpen(unsigned, unsigned, long) {
  HWND h = VolumeBox().box.Hwnd();
  SetDlgItemTextA(h, 101, FILE_ShortFileName(S.askExisting.c_str()).c_str());
  SetDlgItemTextA(h, 102, FILE_SizeDateText(S.askExisting.c_str()).c_str());
  SetDlgItemTextA(h, 111, FILE_ShortFileName(S.askNew.c_str()).c_str());
  SetDlgItemTextA(h, 112, FILE_SizeDateText(S.askNew.c_str()).c_str());
  return 1;
}
void BindVolumeForm(VolumeForm& c) { const C_EVENT onOpen(&c.box, BoxOpen, unsigned(CLIB_EV_CREATE)); }

void RunBox(const std::string& existing, const std::string& fresh) {
  S.askExisting = existing;
  S.askNew = fresh;
  HWND h = MsgBox().msg.Hwnd();
  if (h) EnableWindow(h, FALSE);
  VolumeBox().box.Create(&MsgBox().msg);
  if (h) {
    EnableWindow(h, TRUE);
    SetActiveWindow(h);
  }
}

// The confirmation before a destination that exists is written: false
// when the user said no (the output stops).
bool ConfirmOverwrite(const std::string& dest, const std::string& source) {
  if (!Exists(dest)) return true;
  if (S.answer != kYesToAll) RunBox(dest, source);
  if (S.answer == kNo) return false;
  MakeWritable(g_names.Linux(dest));
  return true;
}

// ----- the volume file -----

std::string WithVolumeExtension(const std::string& path) { return PKD_WithExtension(path.c_str(), ".KMV"); }

// Writes the destination's volume file; false, after the message, when it
// cannot be written: a split set without it could not be read back.
bool WriteVolumeFile(int continued) {
  const std::string text = FILE_VolumeText(S.mainFileName.c_str(), FILE_OutputProjectInfo, S.fileNameUpper.c_str(),
                                           S.stamp.c_str(), continued ? S.disk : 0);
  OutFile f;
  const bool ok = f.Open(S.destVolume) && f.Write(text.data(), text.size()) && f.Close(true);
  if (!ok) {
    f.Close(false);
    MsgBox().msg.ExclamationO(Format("ボリューム情報ファイル %s が作成できません。", NameOf(S.destVolume)).c_str());
  }
  return ok;
}

// strict: a missing volume file is the wrong disk.
bool ReadVolumeFile(int strict) {
  S.volProject.clear();
  S.volContinued.clear();
  S.volStamp.clear();
  S.sourceNumber = 0;
  if (!Exists(S.sourceVolume)) {
    if (strict) {
      MsgBox().msg.ExclamationO("フロッピーが違います。");
      return false;
    }
    S.sourceNumber = 1;
    return true;
  }
  std::string text;
  if (!FILE_ReadWholeFile(S.sourceVolume.c_str(), &text)) {
    MsgBox().msg.ExclamationO("ボリューム情報ファイルが読み込めません。");
    return false;
  }
  const std::vector<std::string> lines = FILE_SplitVolumeText(text);
  auto line = [&](size_t n) { return n - 1 < lines.size() ? lines[n - 1] : std::string(); };
  S.volProject = Upper(line(1));
  S.volContinued = Upper(line(5));
  S.volStamp = Upper(line(6));
  S.sourceNumber = std::atoi(line(7).substr(0, 3).c_str());
  return true;
}

// The next disk of a split source: false when the user declined.
bool AskNextInputDisk() {
  // The disk may go out of its drive: what waits is put in place first.
  if (!CommitPending()) return false;
  const std::string project = S.volProject, stamp = S.volStamp, continued = S.volContinued;
  const int n = S.sourceNumber;
  for (;;) {
    if (MsgBox().msg.QuestionYN(Format("%d 枚目の入力ディスクをセットして下さい。", n + 1).c_str()) != IDYES) {
      S.volProject = project, S.volStamp = stamp, S.volContinued = continued, S.sourceNumber = n;
      return false;
    }
    if (ReadVolumeFile(1)) {
      // The file that goes on must be there too: a later disk of the set
      // that does not hold it is no continuation.
      if (S.volProject == project && S.volStamp == stamp && (S.sourceNumber == n + 1 || S.sourceNumber == 0) &&
          Exists(FolderOf(S.sourceVolume) + continued))
        return true;
      MsgBox().msg.ExclamationO("フロッピーが違います。");
    }
    S.volProject = project, S.volStamp = stamp, S.volContinued = continued, S.sourceNumber = n;
  }
}

// The file goes on on the next input disk.
bool ContinuesOnNextDisk() {
  return S.sourceNumber != 0 && !S.volContinued.empty() && S.fileNameUpper == S.volContinued;
}

// ----- room on the output disk -----

// Before size bytes go into out (at path): the disk may be full, then the
// file is closed on it, its volume file written and the next disk asked
// for, where the file starts anew. false: stop.
bool EnsureDiskRoom(const std::string& path, size_t size, OutFile& out) {
  // Nothing to write (a file's end) needs no room: the disk is asked only
  // before bytes go to it, once the sector size is known.
  if (size == 0 && S.sector != 0) return true;
  bool changed = false;
  for (;;) {
    // Another disk may be in the drive now.
    if (changed) g_names.Load(g_names.folder);
    uint32_t spc = 0, bps = 0, freeBytes = 0;
    if (!FILE_GetDiskFreeSpace(path.c_str(), &spc, &bps, &freeBytes)) {
      if (!CommitPending()) return false;
      if (MsgBox().msg.QuestionYN("ディスクにアクセスできません。\n 処理を続けますか？") != IDYES) return false;
      MsgBox().msg.ExclamationO("ディスクを交換して下さい。");
      continue;
    }
    S.sector = bps;
    S.room = freeBytes;
    const bool room = size == 0 || static_cast<unsigned long long>(freeBytes) >= size + bps;
    if (!room && !changed) {
      if (!out.Close(true) || !CommitPending()) return false;
      // Without its volume file the set could not be read back.
      if (!WriteVolumeFile(1)) {
        RemoveFile(path);
        return false;
      }
      if (MsgBox().msg.ExclamationOC(
              Format("ディスクがいっぱいになりました。\n %d 枚目をセットして下さい。", S.disk + 1).c_str()) != IDOK)
        return false;
      changed = true;
      continue;
    }
    if (!room) {
      if (Exists(path)) {
        if (S.answer != kYesToAll) RunBox(path, S.source);
        if (S.answer != kNo) {
          if (Exists(S.destVolume)) RemoveFile(S.destVolume);
          RemoveFile(path);
          continue;
        }
        if (MsgBox().msg.ExclamationOC(Format("%d 枚目をセットして下さい。", S.disk + 1).c_str()) != IDOK) return false;
        continue;
      }
      if (MsgBox().msg.ExclamationOC(
              Format("ディスクがいっぱいになりました。\n %d 枚目をセットして下さい。", S.disk + 1).c_str()) != IDOK)
        return false;
      continue;
    }
    if (!changed) return true;
    if (Exists(path) && S.answer != kYesToAll) {
      RunBox(path, S.source);
      if (S.answer == kNo) {
        if (MsgBox().msg.ExclamationOC(Format("%d 枚目をセットして下さい。", S.disk + 1).c_str()) != IDOK) return false;
        continue;
      }
    }
    if (out.Open(path)) {
      ++S.disk;
      return true;
    }
    if (MsgBox().msg.QuestionYN(
            Format("出力先ファイル %s が作成できません。\n 処理を続けますか？", S.fileNameUpper).c_str()) != IDYES)
      return false;
    MsgBox().msg.ExclamationO("ディスクを交換して下さい。");
  }
}

// ----- the copies -----

// The source opened for reading, asking for the next input disk when it is
// the continued file of a split set. -1 stop, 0 skipped, else the fd.
// The file at path, else (an external file moved beside the path file)
// its name in altFolder; a file, not a folder. -1 when neither opens.
int OpenForReading(const std::string& path, const std::string& altFolder) {
  for (const std::string& p : {path, altFolder.empty() ? std::string() : altFolder + NameOf(path)}) {
    const std::string l = p.empty() ? std::string() : winpath::LinuxOf(p.c_str());
    const int fd = l.empty() ? -1 : ::open(l.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    ::close(fd);
  }
  return -1;
}

int OpenSource(const std::string& path, bool first, const std::string& altFolder = std::string()) {
  for (;;) {
    const int fd = OpenForReading(path, altFolder);
    if (fd >= 0) return fd;
    if (first) {
      MsgBox().msg.ExclamationO(Format("入力先ファイル %s がオープンできません。", S.fileName).c_str());
      return -1;
    }
    if (!ContinuesOnNextDisk()) return 0;
    if (!AskNextInputDisk()) return -1;
  }
}

// Copies the data of fd (and of its continuation on later input disks)
// into out through the room check. false: stop (out dropped).
bool CopyData(int fd, OutFile& out, const std::string& sourcePath, const std::string& altFolder, bool progress) {
  // Thousands of small externals: one buffer for all, not one zeroed each.
  std::vector<char>& buf = S.buffer;
  if (buf.size() < kChunk) buf.resize(kChunk);
  for (;;) {
    struct stat st {};
    fstat(fd, &st);
    if (progress) SetProgressRange(static_cast<unsigned long long>(st.st_size));
    unsigned long long done = 0;
    for (;;) {
      // As much as the disk last had room for, in whole pieces.
      const unsigned long long spare = S.room > S.sector + kPiece ? S.room - S.sector : kPiece;
      const size_t want = static_cast<size_t>(std::min<unsigned long long>(kChunk, spare / kPiece * kPiece));
      const ssize_t n = ::read(fd, buf.data(), want);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(fd);
        out.Close(false);
        MsgBox().msg.ExclamationO(Format("入力先ファイル %s が読み込めません。", S.fileName).c_str());
        return false;
      }
      if (!EnsureDiskRoom(S.dest, static_cast<size_t>(n), out)) {
        ::close(fd);
        out.Close(false);
        return false;
      }
      if (n == 0) break;
      if (!out.Write(buf.data(), static_cast<size_t>(n))) {
        ::close(fd);
        out.Close(false);
        MsgBox().msg.ExclamationO(Format("出力先ファイル %s が作成できません。", S.fileNameUpper).c_str());
        return false;
      }
      done += static_cast<unsigned long long>(n);
      S.room = S.room > static_cast<unsigned long long>(n) ? S.room - static_cast<unsigned long long>(n) : 0;
      if (progress) SetProgressPos(done);
    }
    ::close(fd);
    if (!ContinuesOnNextDisk()) return true;
    if (!AskNextInputDisk()) {
      out.Close(false);
      return false;
    }
    fd = OpenForReading(sourcePath, altFolder);
    if (fd < 0) {
      // Opened a moment ago, gone now: no endless retry.
      out.Close(false);
      MsgBox().msg.ExclamationO(Format("入力先ファイル %s がオープンできません。", S.fileName).c_str());
      return false;
    }
  }
}

bool ContainsPartsSet(const std::string& path) { return Upper(path).find("PARTS.SET") != std::string::npos; }

// Copies S.source to S.dest; *bit becomes 0 when the file was skipped
// (missing). false: stop the output.
bool CopyOutputFile(bool first, int* bit) {
  const int fd = OpenSource(S.source, first);
  if (fd < 0) return false;
  if (fd == 0) {
    *bit = 0;
    return true;
  }
  const bool partsSet = ContainsPartsSet(S.dest);
  if (!partsSet && !ConfirmOverwrite(S.dest, S.source)) {
    ::close(fd);
    return false;
  }
  if (first && Exists(S.destVolume)) RemoveFile(S.destVolume);
  // An existing "Parts.Set" is merged into, from a temporary copy.
  std::string setAside;
  if (partsSet && Exists(S.dest)) {
    char temp[MAX_PATH] = {};
    if (!CLI_GetTempFileName(temp)) {
      ::close(fd);
      MsgBox().msg.ExclamationO(Format("出力先ファイル %s が作成できません。", S.fileNameUpper).c_str());
      return false;
    }
    setAside = S.dest;
    S.dest = temp;
  }
  auto putBack = [&] {
    if (setAside.empty()) return;
    RemoveFile(S.dest);
    S.dest = setAside;
  };
  OutFile out;
  if (!out.Open(S.dest)) {
    ::close(fd);
    MsgBox().msg.ExclamationO(Format("出力先ファイル %s が作成できません。", S.fileNameUpper).c_str());
    putBack();
    return false;
  }
  if (!CopyData(fd, out, S.source, std::string(), true)) {
    putBack();
    return false;
  }
  if (!out.Close(true)) {
    MsgBox().msg.ExclamationO(Format("出力先ファイル %s が作成できません。", S.fileNameUpper).c_str());
    putBack();
    return false;
  }
  if (!setAside.empty()) {
    std::string why;
    const bool merged = FILE_MergePartsSettings(S.mainDest.c_str(), setAside.c_str(), S.dest.c_str(), &why) != 0;
    putBack();
    if (!merged) {
      if (!why.empty()) MsgBox().msg.ExclamationO(why.c_str());
      return false;
    }
  }
  return true;
}

// S.dest asked about when it exists, then opened for writing; false (the
// source fd closed) when the user said no or it cannot be made.
bool OpenDestination(int fd, const std::string& source, OutFile& out) {
  if (!ConfirmOverwrite(S.dest, source)) {
    ::close(fd);
    return false;
  }
  if (!out.Open(S.dest)) {
    ::close(fd);
    MsgBox().msg.ExclamationO(Format("出力先ファイル %s が作成できません。", S.fileNameUpper).c_str());
    return false;
  }
  return true;
}

// The path file, its paths rewritten into the destination folder and
// gathered for the external files' copy.
bool CopyPathFile(int* bit) {
  S.pathList.clear();
  const int fd = OpenSource(S.source, false);
  if (fd < 0) return false;
  if (fd == 0) {
    *bit = 0;
    return true;
  }
  OutFile out;
  if (!OpenDestination(fd, S.source, out)) return false;
  int cur = fd;
  std::string gathered;
  std::set<std::string> names;
  auto flush = [&]() {
    if (gathered.empty()) return true;
    if (!EnsureDiskRoom(S.dest, gathered.size(), out)) return false;
    if (!out.Write(gathered.data(), gathered.size())) return false;
    gathered.clear();
    return true;
  };
  for (;;) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(cur, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(cur);
    if (n < 0) {
      out.Close(false);
      MsgBox().msg.ExclamationO(Format("入力先ファイル %s が読み込めません。", S.fileName).c_str());
      return false;
    }
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const char* open = sjis::FindChar(line.c_str(), '[');
      if (!open) continue;  // not a path line
      const size_t cut = static_cast<size_t>(open - line.c_str()) + 1;
      const std::string prefix = line.substr(0, cut);
      std::string path = line.substr(cut);
      const char* close = sjis::FindLastChar(path.c_str(), ']');
      if (close) path.resize(static_cast<size_t>(close - path.c_str()));
      const std::string fresh = Upper(S.destFolder + NameOf(path));
      const std::string out1 = prefix + fresh + "]\r\n";
      // A file named twice is copied once (by name: the copies share a
      // folder). The path keeps its spelling, so that it opens without a
      // search of its folder for another.
      const std::string up = Upper(path);
      if (up != fresh && names.insert(NameOf(up)).second) S.pathList.push_back(path);
      // Lines go out a sector at a time when the disk reports one.
      const size_t limit = S.sector ? S.sector : kChunk;
      if (!gathered.empty() && gathered.size() + out1.size() > limit && !flush()) {
        out.Close(false);
        return false;
      }
      gathered += out1;
    }
    if (!flush()) {
      out.Close(false);
      return false;
    }
    if (!ContinuesOnNextDisk()) break;
    if (!AskNextInputDisk()) {
      out.Close(false);
      return false;
    }
    cur = OpenForReading(S.source, std::string());
    if (cur < 0) {
      out.Close(false);
      MsgBox().msg.ExclamationO(Format("入力先ファイル %s がオープンできません。", S.fileName).c_str());
      return false;
    }
  }
  if (!out.Close(true)) {
    MsgBox().msg.ExclamationO(Format("出力先ファイル %s が作成できません。", S.fileNameUpper).c_str());
    return false;
  }
  return true;
}

bool CopyExternalFilesInBatch(const std::string& pathFileSource) {
  const std::string besidePathFile = FolderOf(pathFileSource);
  for (const std::string& path : S.pathList) {
    S.kindLabel = "外部ファイル";
    S.fileName = NameOf(path);
    S.fileNameUpper = Upper(S.fileName);
    S.nameLabel = S.fileName + "  を";
    S.source = path;
    S.dest = S.destFolder + S.fileNameUpper;
    ++S.externals;
    Repaint(false);
    const int fd = OpenSource(path, false, besidePathFile);
    if (fd < 0) return false;
    if (fd == 0) continue;
    OutFile out;
    out.batched = true;
    if (!OpenDestination(fd, path, out)) return false;
    if (!CopyData(fd, out, path, besidePathFile, false)) return false;
    if (!out.Close(true)) {
      MsgBox().msg.ExclamationO(Format("出力先ファイル %s が作成できません。", S.fileNameUpper).c_str());
      return false;
    }
  }
  return true;
}

// The externals are many small files: they go in place together, also
// when the output stops on one of them (those before it are whole).
bool CopyExternalFiles(const std::string& pathFileSource) {
  const bool copied = CopyExternalFilesInBatch(pathFileSource);
  return CommitPending() && copied;
}

// After a failure on the first disk: what this output wrote goes.
void RemovePartialOutput(const std::string& chosenExt) {
  if (S.mask) RemoveFile(S.mainDest);
  if (chosenExt == ".KMD") {
    const std::pair<int, const char*> companions[] = {{kSetBit, ".SET"}, {kBmpBit, ".BMP"}, {kPthBit, ".PTH"}};
    for (const auto& c : companions)
      if (S.mask & c.first) RemoveFile(PKD_WithExtension(S.mainDest.c_str(), c.second));
  }
  for (int i = 0; i + 1 < S.externals && static_cast<size_t>(i) < S.pathList.size(); ++i)
    RemoveFile(S.destFolder + Upper(NameOf(S.pathList[static_cast<size_t>(i)])));
}

// ----- the dialog -----

std::string ItemText(HWND h, int id) {
  const int n = GetWindowTextLengthA(GetDlgItem(h, id));
  std::string s(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  GetDlgItemTextA(h, id, &s[0], static_cast<int>(s.size()));
  s.resize(std::strlen(s.c_str()));
  return s;
}

// Creates every level of the folder; false when the last cannot be made.
bool MakeFolders(const std::string& folder) {
  for (const char* p = folder.c_str(); *p; p = sjis::Next(p)) {
    if (*p != '\\') continue;
    const std::string prefix = folder.substr(0, static_cast<size_t>(p - folder.c_str()) + 1);
    if (prefix.size() <= 3 || IsFolder(prefix)) continue;
    CreateDirectoryA(prefix.c_str(), nullptr);
  }
  return IsFolder(folder);
}

std::string StampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", (t.tm_year + 1900) % 10000, (t.tm_mon + 1) % 100,
                t.tm_mday % 100, t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
  return buf;
}

int InitOutput(unsigned, unsigned, long) {
  const std::string source = FileDialogs.GetFileName();
  S = OutputState();
  S.source = source;
  S.sourceFolderText = FolderOf(source);
  S.fileName = NameOf(source);
  S.mainFileName = S.fileName;
  if (OutputFolderBuffer.Ptr() && OutputFolderBuffer.Size())
    S.destFolderText =
        FolderOf(std::string(OutputFolderBuffer.Ptr(), strnlen(OutputFolderBuffer.Ptr(), OutputFolderBuffer.Size())));
  // What the volume file records: the project's own lines, else those of
  // the set it comes from.
  std::string arg = source;
  if (!arg.empty() && CLI_InfoLoad(&arg[0]) == 0) {
    CLI_InfoGetProjectName(FILE_OutputProjectInfo.Name);
    CLI_InfoGetProjectComment(FILE_OutputProjectInfo.Comment);
    CLI_InfoGetProjectDate(FILE_OutputProjectInfo.Date);
  } else {
    FILE_VolumeFilePath = WithVolumeExtension(source);
    FILE_VolumeNumber = -1;
    if (FILE_ReadVolumeProjectInfo()) FILE_OutputProjectInfo = FILE_VolumeProjectInfo;
  }
  HWND h = MsgBox().msg.Hwnd();
  SetDlgItemTextA(h, kSourceFolder, S.sourceFolderText.c_str());
  SetDlgItemTextA(h, kDestFolder, S.destFolderText.c_str());
  Repaint();
  FILE_OutputResult = -1;
  return 1;
}

int CancelOutput(unsigned, unsigned, long) {
  MsgBox().msg.Close();
  return 1;
}

struct Companion {
  const char* ext;
  const char* label;
  int bit;
};

void OutputFiles() {
  HWND h = MsgBox().msg.Hwnd();
  std::string folder = ItemText(h, kDestFolder);
  if (folder.empty()) {
    PlainBox("出力先フォルダ名が指定されていません。", "Error", MB_OK);
    return;
  }
  const char* last = sjis::FindLastChar(folder.c_str(), '\\');
  if (!last || last[1]) folder += '\\';
  if (!IsFolder(folder)) {
    if (PlainBox(Format("出力先フォルダが存在しません。\n%sを作成しますか？", folder), "Message", MB_OKCANCEL) != IDOK)
      return;
    if (!MakeFolders(folder)) {
      PlainBox("出力先フォルダの作成に失敗しました。", "Error", MB_OK);
      return;
    }
  }
  // Never into the source's own folder, whatever the spelling.
  if (FILE_SameFolder(folder.c_str(), S.sourceFolderText.c_str())) {
    MsgBox().msg.ExclamationO("同一ディレクトリへの出力です。", "");
    return;
  }
  S.destFolder = folder;
  S.destFolderText = folder;
  const std::string chosen = FileDialogs.GetFileName();
  const std::string ext = Upper(PKD_Extension(chosen.c_str()));
  S.source = chosen;
  S.fileName = NameOf(chosen);
  S.fileNameUpper = Upper(S.fileName);
  S.dest = folder + S.fileName;
  if (OutputFolderBuffer.Ptr() && OutputFolderBuffer.Size())
    sjis::CopyBounded(OutputFolderBuffer.Ptr(), OutputFolderBuffer.Size(), S.dest.c_str());
  S.busy = true;
  S.stamp = StampNow();
  S.sourceVolume = WithVolumeExtension(chosen);
  S.destVolume = WithVolumeExtension(S.dest);
  S.disk = 1, S.mask = 0, S.externals = 0, S.answer = kYes;
  g_names.Load(folder);
  auto end = [&] {
    S.busy = false;
    g_names.valid = false;
  };
  if (!ReadVolumeFile(0)) return end();
  while (S.sourceNumber != 1) {
    if (MsgBox().msg.QuestionYN("1枚目の入力ディスクをセットして下さい。") != IDYES) return end();
    if (!ReadVolumeFile(0)) return end();
  }
  Mouse.Wait();
  const bool project = ext == ".KMD" || ext == ".KMD2" || ext == ".KMC" || ext == ".KMP";
  S.kindLabel = ext == ".KMD" || ext == ".KMD2" ? "プロジェクトファイル"
                : ext == ".KMP"                 ? "部品ファイル"
                : ext == ".DXF"                 ? "ＤＸＦファイル"
                : ext == ".OPD"                 ? "OmniKMD連携ファイル"
                                                : "";
  S.nameLabel = S.fileName + "  を";
  S.actionLabel = "複写先ディレクトリへ出力中....";
  Repaint();
  S.mainDest = S.dest;
  const std::string mainSource = S.source, mainDestPath = S.dest, mainName = S.fileName;
  auto companion = [&](const char* e, const char* label) {
    S.source = PKD_WithExtension(mainSource.c_str(), e);
    S.dest = PKD_WithExtension(mainDestPath.c_str(), e);
    S.fileName = PKD_WithExtension(mainName.c_str(), e);
    S.fileNameUpper = Upper(S.fileName);
    S.nameLabel = S.fileName + "  を";
    if (label) S.kindLabel = label;
    Repaint();
  };
  int bit = kMainBit;
  bool ok = CopyOutputFile(true, &bit);
  if (ok) S.mask |= bit;
  if (ok && project) {
    // The setting file; a part's goes into (or comes from) "Parts.Set".
    companion(".SET", ext == ".KMP" ? "部品の設定ファイル" : "プロジェクト固有の設定ファイル");
    if (ext == ".KMP") {
      char parts[MAX_PATH] = {};
      if (!Exists(S.source)) {
        QPR_PartsSettingPath(parts, sizeof parts);
        S.source = parts;
        S.fileName = "PARTS.SET";
        S.fileNameUpper = S.fileName;
        S.nameLabel = S.fileName + "  を";
        Repaint();
      } else {
        QPR_PartsSettingPath(parts, sizeof parts, true);
        S.dest = parts;
      }
    }
    bit = kSetBit;
    ok = CopyOutputFile(false, &bit);
    if (ok) S.mask |= bit;
    if (ok) {
      companion(".BMP", "プロジェクトのビットマップファイル");
      bit = kBmpBit;
      ok = CopyOutputFile(false, &bit);
      if (ok) S.mask |= bit;
    }
    std::string pathFile;
    if (ok) {
      companion(".PTH", "外部ファイル取り込み情報ファイル");
      pathFile = S.source;
      bit = kPthBit;
      ok = CopyPathFile(&bit);
      if (ok) S.mask |= bit;
    }
    if (ok) ok = CopyExternalFiles(pathFile);
  } else if (ok && (ext == ".DXF" || ext == ".OPD")) {
    companion(".KML", nullptr);
    bit = kSetBit;
    ok = CopyOutputFile(false, &bit);
    if (ok) S.mask |= bit;
  }
  if (ok && S.disk > 1) ok = WriteVolumeFile(0);
  if (ok) FILE_OutputResult = 0;
  Mouse.Arrow();
  if (FILE_OutputResult != 0 && S.disk == 1) {
    RemovePartialOutput(ext);
    FILE_OutputResult = 2;
  }
  end();
  MsgBox().msg.Close();
}

int OutputButton(unsigned, unsigned, long) {
  OutputFiles();
  return 1;
}

INT_PTR OutputProc(HWND h, UINT m, WPARAM w, LPARAM l) { return MsgBox().msg.DefWndProc(h, m, unsigned(w), long(l)); }
void BindMsgForm(MsgForm& c) {
  const C_EVENT bindings[] = {
      {&c.msg, InitOutput, unsigned(CLIB_EV_CREATE)},
      {&c.output, OutputButton, unsigned(CLIB_EV_CLICKED)},
      {&c.cancel, CancelOutput, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

int FILE_RunOutputDialog(C_WINDOW* owner) {
  FILE_OutputResult = -1;
  if (owner)
    MsgBox().msg.Create(owner);
  else
    MsgBox().msg.Create();
  return FILE_OutputResult;
}

std::string FILE_ShortFileName(const char* path) {
  const std::string name = NameOf(path ? path : "");
  if (name.size() <= 40) return name;
  const char* dot = sjis::FindLastChar(name.c_str(), '.');
  const std::string stem = dot ? name.substr(0, static_cast<size_t>(dot - name.c_str())) : name;
  return "...\\" + stem.substr(0, sjis::CutLength(stem.c_str(), 36));
}

std::string FILE_SizeDateText(const char* path) {
  struct stat st {};
  const std::string l = path ? winpath::LinuxOf(path) : std::string();
  if (l.empty() || stat(l.c_str(), &st) != 0) return std::string();
  std::tm t{};
  const std::time_t when = st.st_mtime;
  localtime_r(&when, &t);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%lld バイト %02d/%02d/%02d %02d:%02d:%02d", static_cast<long long>(st.st_size),
                t.tm_year % 100, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

bool FILE_SameFolder(const char* a, const char* b) {
  if (!a || !b) return false;
  struct stat sa {
  }, sb{};
  const std::string la = winpath::LinuxOf(a), lb = winpath::LinuxOf(b);
  if (la.empty() || lb.empty() || stat(la.c_str(), &sa) != 0 || stat(lb.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string FILE_VolumeText(const char* mainFile, const CAD_ProjectInfo& info, const char* continued, const char* stamp,
                            int number) {
  const bool project = Upper(mainFile ? mainFile : "").find(".KMD") != std::string::npos;
  auto field = [](const char* s, size_t n) { return std::string(s, strnlen(s, n)); };
  std::string comment = field(info.Comment, sizeof info.Comment);
  if (comment.empty()) comment = "\t";
  std::string t;
  t += std::string(mainFile ? mainFile : "") + "\r\n";
  t += (project ? field(info.Name, sizeof info.Name) : std::string("none")) + "\r\n";
  t += (project ? comment : std::string("none")) + "\r\n";
  t += (project ? field(info.Date, sizeof info.Date) : std::string("none")) + "\r\n";
  t += std::string(continued ? continued : "") + "\r\n";
  t += std::string(stamp ? stamp : "") + "\r\n";
  t += std::to_string(number) + "\r\n";
  return t;
}
