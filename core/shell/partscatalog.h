// The parts catalogue: the index of the parts folder. Every parts file
// (".KMP") is put on one of four pages by the start of its project name
// (平面系 plan, 立面系 elevation, 製図記号 drafting symbols, anything else
// other), with the rest of the name (leading blanks removed) as its group
// name. The parts library dialogs rebuild it when they open, list a page,
// find a group's file; the registration of a new part keeps its name, maker
// and comment here and composes the group file's project name and path.
//
// A file whose information cannot be read goes on the other page under its
// own file name: a page is never decided from another file's information.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/classlib/containers.h"
#include "core/api/cmdrecords.h"
#include "core/database/records.h"

// A catalogue record (CAD_PartsGroupStruct): core/api/cmdrecords.h.

// The page index the parts library dialogs set.
enum CAD_PartsPage : int32_t { kPartsPagePlan = 1, kPartsPageElev = 2, kPartsPageOther = 3, kPartsPageSymbol = 4 };

class CAD_PartsCatalog {
 public:
  CAD_PartsCatalog();
  ~CAD_PartsCatalog();
  CAD_PartsCatalog(const CAD_PartsCatalog&) = delete;
  CAD_PartsCatalog& operator=(const CAD_PartsCatalog&) = delete;

  // Rebuilds the four lists from the parts folder; the result of reading
  // the last file's information (0 read, -1 failed; 0 with no file).
  int Scan();
  // The same over another folder (a Windows path).
  int ScanFolder(const char* folder);
  // Blocks 1 and 2 of the project file: 0 when the information was read
  // and the file closed, else -1 (info then zeroed).
  static int ReadProjectInfo(const char* path, CAD_ProjectInfo* info);

  void StartSymbolGroup() { m_pos[kSymbol] = 0; }
  void StartPlanGroup() { m_pos[kPlan] = 0; }
  void StartElevGroup() { m_pos[kElev] = 0; }
  void StartOtherGroup() { m_pos[kOther] = 0; }
  int GetNextSymbolGroup(CAD_PartsGroupStruct* out) { return Next(kSymbol, out); }
  int GetNextPlanGroup(CAD_PartsGroupStruct* out) { return Next(kPlan, out); }
  int GetNextElevGroup(CAD_PartsGroupStruct* out) { return Next(kElev, out); }
  int GetNextOtherGroup(CAD_PartsGroupStruct* out) { return Next(kOther, out); }
  // Into the entry the page's iteration returned last (nothing before the first).
  void UpdatePlanGroup(const CAD_PartsGroupStruct* in) { Update(kPlan, in); }
  void UpdateElevGroup(const CAD_PartsGroupStruct* in) { Update(kElev, in); }
  // The file name (after the last "\") of the first group of exactly that
  // name on the page; "" when there is none.
  const char* FindPlanGroupFile(const char* group) { return Find(kPlan, group); }
  const char* FindElevGroupFile(const char* group) { return Find(kElev, group); }
  const char* FindOtherGroupFile(const char* group) { return Find(kOther, group); }

  void GetPartAttr(char* name, char* maker, char* comment) const;  // 31, 31 and 101 bytes
  void SetPartAttr(const char* name, const char* maker, const char* comment);
  // "<page word> <group>" of the page index (another index counts as other).
  void MakeGroupName(const char* group);
  // The path when its extension is ".KMP" (any case), else the path and ".KMP".
  void MakeRegistrationPath(const char* path);

  // Fields, in their order.
  C_LIST m_symbol, m_plan, m_elev, m_other;
  char m_registrationPath[512] = "";
  char m_partName[31] = "";
  char m_maker[31] = "";
  char m_comment[101] = "";
  char m_groupProjectName[163] = "";
  int32_t m_pageIndex = kPartsPagePlan;

 private:
  enum List { kSymbol, kPlan, kElev, kOther };
  C_LIST& ListOf(int list);
  void Clear();
  void Add(const CAD_ProjectInfo& info, bool read, const char* path, const char* fileName);
  int Next(int list, CAD_PartsGroupStruct* out);
  void Update(int list, const CAD_PartsGroupStruct* in);
  const char* Find(int list, const char* group);
  LONG m_pos[4] = {};
  char m_found[257] = "";
};

extern CAD_PartsCatalog PartsCatalog;

namespace partscatalog_fuzz {
// The bytes as a parts file of a folder of their own, scanned.
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace partscatalog_fuzz
