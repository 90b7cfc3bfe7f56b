// The file is a record file of the class library: the 256-byte header
// (tag 1), then the system line styles (2), fonts (3), hatch patterns (5)
// and their format lines (6), each as an array of stored records.
#include "core/shell/defparams.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/classlib/containers.h"
#include "core/classlib/file.h"
#include "core/commands/params.h"
#include "core/database/styletables.h"
#include "core/database/cmdlog.h"
#include "core/api/messages.h"
#include "core/database/cmdlog.h"
#include "core/shell/folders.h"
#include "core/shell/globals.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"

namespace {

enum : int { kHeader = 1, kLStyles = 2, kFonts = 3, kPatterns = 5, kPatForms = 6, kParamSets = 10 };

// The commands' parameter sets as an array record of their stored form;
// records that are damaged are left out.
void LoadParamSets(C_DIM& staged) {
  std::vector<DRW_ParamSet> sets;
  for (LONG i = 0; i < staged.Count(); ++i) {
    DRW_ParamSet set{};
    if (const char* p = staged.Ptr(i); p && DRW_DecodeParamSet(p, staged.Length(), &set)) sets.push_back(set);
  }
  DRW_ParamSets() = std::move(sets);
}

void SaveParamSets(C_DIM& staged) {
  staged.Init(kParamSetRecordSize, 50000);
  for (const DRW_ParamSet& set : DRW_ParamSets())
    if (char* p = staged.Add()) DRW_EncodeParamSet(set, p);
}

std::string PathOf(const char* name) { return APP_UserPluginFolder() + "\\" + name; }

bool Flush(const std::string& linuxPath) {
  int fd = open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace

int APP_LoadDefaultParams(const char* fileName) {
  std::string path = PathOf(fileName);
  int result = 0;
  HANDLE h = File.OpenRead(path.c_str());
  if (h && h != INVALID_HANDLE_VALUE) {
    char header[256];
    File.Load(header, sizeof header, kHeader);
    // Each table only when its record is there and whole; the staging array
    // takes the stored record size from the table first.
    C_DIM staged;
    SystemLStyleTable.SaveStoredDim(&staged);
    if (File.Load(&staged, kLStyles)) SystemLStyleTable.LoadStoredDim(&staged);
    staged.Term();
    SystemFontTable.SaveStoredDim(&staged);
    if (File.Load(&staged, kFonts)) SystemFontTable.LoadStoredDim(&staged);
    staged.Term();
    SystemPatternTable.SaveStoredDim(&staged);
    if (File.Load(&staged, kPatterns)) SystemPatternTable.LoadStoredDim(&staged);
    staged.Term();
    SystemPatternTable.SaveFormsStoredDim(&staged);
    if (File.Load(&staged, kPatForms)) SystemPatternTable.LoadFormsStoredDim(&staged);
    staged.Term();
    staged.Init(kParamSetRecordSize, 50000);
    if (File.Load(&staged, kParamSets) && staged.Length() == static_cast<unsigned>(kParamSetRecordSize))
      LoadParamSets(staged);
    staged.Term();
    if (!File.Close()) result = -1;
  }
  APP_WriteLog(0, "Tkmd.sysをﾛｰﾄﾞしました");
  return result;
}

int APP_SaveDefaultParams(const char* fileName) {
  std::string path = PathOf(fileName);
  std::string linux = winpath::LinuxOf(path.c_str());
  kernel::MakeFolders(winpath::LinuxOf(APP_UserPluginFolder().c_str()));
  // Written beside the old file and renamed over it once whole and flushed.
  std::string temp = path + ".new";
  std::string linuxTemp = winpath::LinuxOf(temp.c_str());
  int result = -1;
  HANDLE h = File.Create(temp.c_str());
  if (h && h != INVALID_HANDLE_VALUE) {
    char header[256] = {};
    bool ok = File.Save(header, sizeof header, kHeader) == 1;
    C_DIM staged;
    SystemLStyleTable.SaveStoredDim(&staged);
    ok = File.Save(&staged, kLStyles) == 1 && ok;
    staged.Term();
    SystemFontTable.SaveStoredDim(&staged);
    ok = File.Save(&staged, kFonts) == 1 && ok;
    staged.Term();
    SystemPatternTable.SaveStoredDim(&staged);
    ok = File.Save(&staged, kPatterns) == 1 && ok;
    staged.Term();
    SystemPatternTable.SaveFormsStoredDim(&staged);
    ok = File.Save(&staged, kPatForms) == 1 && ok;
    staged.Term();
    SaveParamSets(staged);
    ok = File.Save(&staged, kParamSets) == 1 && ok;
    staged.Term();
    ok = File.Close() && ok;
    if (ok && Flush(linuxTemp) && std::rename(linuxTemp.c_str(), linux.c_str()) == 0) result = 0;
  }
  if (result != 0) std::remove(linuxTemp.c_str());
  APP_WriteLog(0, "Tkmd.sysを保存しました");
  return result;
}
