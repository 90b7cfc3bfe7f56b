/*
 * Indexes the .kmp files of one folder in four lists kept in memory, the list being chosen by the
 * word that starts the project name stored in each file. A scan empties the lists, reads each
 * file's information block and adds a record for it; iteration then copies records out through one
 * position per list, and an update writes back to the record handed out last by that position.
 * Looking up a group leaves the positions alone. The rest composes the project name and path of a
 * part being registered from the object's own fields.
 */
#include "core/shell/partscatalog.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/database/custmdata.h"
#include "core/database/projectfile.h"
#include "core/database/recordstream.h"
#include "platform/base/sjis.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

CAD_PartsCatalog PartsCatalog;

namespace {

constexpr unsigned int kRecordSize = sizeof(CAD_PartsGroupStruct);
constexpr unsigned int kGrowth = 500;

const char kPlanWord[] = "平面系";
const char kElevWord[] = "立面系";
const char kSymbolWord[] = "製図記号";
const char kOtherWord[] = "その他";

bool Begins(const char* text, const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; }

// The text after its first n bytes, never starting inside a character.
const char* After(const char* text, size_t n) {
  // Steps by whole characters, so an n that falls inside a double-byte character skips all of it:
  // with two such characters and n = 3, p goes 0, 2, 4 and stops at 4. A text shorter than n gives
  // "".
  const char* p = text;
  while (*p && static_cast<size_t>(p - text) < n) p = sjis::Next(p);
  return p;
}

}  // namespace

CAD_PartsCatalog::CAD_PartsCatalog() {
  // The lists hold raw bytes that are copied and cast as CAD_PartsGroupStruct, so the record size
  // must be that of the struct.
  for (C_LIST* l : {&m_symbol, &m_plan, &m_elev, &m_other}) l->Init(kRecordSize, kGrowth);
}

CAD_PartsCatalog::~CAD_PartsCatalog() {
  Clear();
  for (C_LIST* l : {&m_symbol, &m_plan, &m_elev, &m_other}) l->Term();
}

C_LIST& CAD_PartsCatalog::ListOf(int list) {
  switch (list) {
    case kSymbol: return m_symbol;
    case kPlan: return m_plan;
    case kElev: return m_elev;
    // Takes kOther as well as unknown numbers. The callers also index m_pos with the same number,
    // so it must still lie between 0 and 3.
    default: return m_other;
  }
}

void CAD_PartsCatalog::Clear() {
  for (int i = 0; i < 4; ++i) {
    ListOf(i).Clear();
    m_pos[i] = 0;
  }
}

int CAD_PartsCatalog::ReadProjectInfo(const char* path, CAD_ProjectInfo* info) {
  CAD_ProjectInfo got;
  std::memset(&got, 0, sizeof got);
  // Zeroed before anything can fail, so the caller gets no leftovers on any of the -1 paths below.
  if (info) *info = got;
  cad::BlockReader rd;
  if (!path || !rd.Open(path)) return -1;
  char header[kHeaderBlockSize];
  uint8_t raw[kProjectInfoSize];
  // The blocks are read in this order and the first failure stops the chain; the header's content
  // is not looked at here.
  bool ok = rd.Whole() && rd.ReadRaw(PRJ_TAG_HEADER, header, sizeof header, true) == 0 &&
            rd.ReadRaw(PRJ_TAG_INFO, raw, sizeof raw, true) == 0 && CAD_Decode(raw, sizeof raw, got);
  // Called whether or not the reads succeeded, so a file with a damaged block is closed too.
  bool closed = rd.Close();
  if (!ok || !closed) return -1;
  // The text comes from the file and may fill its field without a terminator, which the string
  // functions in Add need.
  got.Name[sizeof got.Name - 1] = '\0';
  got.Date[sizeof got.Date - 1] = '\0';
  got.Comment[sizeof got.Comment - 1] = '\0';
  if (info) *info = got;
  return 0;
}

void CAD_PartsCatalog::Add(const CAD_ProjectInfo& info, bool read, const char* path, const char* fileName) {
  CAD_PartsGroupStruct rec;
  std::memset(&rec, 0, sizeof rec);
  sjis::CopyBounded(rec.Path, sizeof rec.Path, path);
  int list = kOther;
  const char* group;
  // Declared outside the branch because group points into it until the copy into the record.
  std::string own;
  if (!read) {
    // Nothing of the file could be read: listed under its own name.
    own = fileName;
    // Only the last extension goes: "a.b.kmp" is listed as "a.b".
    if (const char* dot = sjis::FindLastChar(own.c_str(), '.')) own.resize(static_cast<size_t>(dot - own.c_str()));
    group = own.c_str();
  } else if (Begins(info.Name, kPlanWord)) {
    list = kPlan;
    group = After(info.Name, std::strlen(kPlanWord));
  } else if (Begins(info.Name, kElevWord)) {
    list = kElev;
    group = After(info.Name, std::strlen(kElevWord));
  } else if (Begins(info.Name, kSymbolWord)) {
    list = kSymbol;
    group = After(info.Name, std::strlen(kSymbolWord));
  } else {
    group = After(info.Name, std::strlen(kOtherWord));
  }
  while (*group == ' ') ++group;
  sjis::CopyBounded(rec.Group, sizeof rec.Group, group);
  // When the list gives no slot the file is left out and the scan goes on.
  if (char* slot = ListOf(list).Add()) std::memcpy(slot, &rec, sizeof rec);
}

int CAD_PartsCatalog::Scan() { return ScanFolder(CustmData.GetPartsDir()); }

int CAD_PartsCatalog::ScanFolder(const char* folder) {
  // Done before the checks, so a null folder or one without matches leaves an empty catalogue, not
  // the entries of the folder before.
  Clear();
  if (!folder) return 0;
  // The folder setting may end with its separator.
  std::string base = folder;
  // The search knows Shift-JIS, where the second byte of a character can equal a backslash.
  // "C:\Parts\" becomes "C:\Parts", which keeps the separator from doubling in the pattern.
  if (const char* last = sjis::FindLastChar(base.c_str(), '\\'); last && last[1] == '\0') base.pop_back();
  std::string pattern = base + "\\*.kmp";
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int result = 0;
  do {
    // In a do-while, continue goes on to the FindNextFileA test, so a folder named like a parts
    // file is passed over without ending the scan.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string path = base + "\\" + found.cFileName;
    CAD_ProjectInfo info;
    result = ReadProjectInfo(path.c_str(), &info);
    Add(info, result == 0, path.c_str(), found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return result;
}

int CAD_PartsCatalog::Next(int list, CAD_PartsGroupStruct* out) {
  C_LIST& l = ListOf(list);
  if (m_pos[list] >= l.Count()) return 0;
  const char* rec = l.Ptr(m_pos[list]);
  if (!rec) return 0;
  if (out) std::memcpy(out, rec, sizeof *out);
  // The position now stands one past the record handed out, which is what Update relies on; it
  // advances with a null out too.
  ++m_pos[list];
  return 1;
}

void CAD_PartsCatalog::Update(int list, const CAD_PartsGroupStruct* in) {
  if (!in || m_pos[list] <= 0) return;
  // After the third Next the position is 3, so index 2 is overwritten. The terminators are set in
  // a copy, leaving the caller's record as it was.
  if (char* rec = ListOf(list).Ptr(m_pos[list] - 1)) {
    CAD_PartsGroupStruct copy = *in;
    copy.Group[sizeof copy.Group - 1] = '\0';
    copy.Path[sizeof copy.Path - 1] = '\0';
    std::memcpy(rec, &copy, sizeof copy);
  }
}

const char* CAD_PartsCatalog::Find(int list, const char* group) {
  // One buffer serves all pages, so a result holds only until the next call of Find.
  m_found[0] = '\0';
  if (!group) return m_found;
  C_LIST& l = ListOf(list);
  for (LONG i = 0; i < l.Count(); ++i) {
    const CAD_PartsGroupStruct* rec = reinterpret_cast<const CAD_PartsGroupStruct*>(l.Ptr(i));
    if (!rec || std::strcmp(rec->Group, group) != 0) continue;
    const char* slash = sjis::FindLastChar(rec->Path, '\\');
    sjis::CopyBounded(m_found, sizeof m_found, slash ? slash + 1 : rec->Path);
    break;
  }
  return m_found;
}

void CAD_PartsCatalog::GetPartAttr(char* name, char* maker, char* comment) const {
  // The bounds are those of the fields, since the pointers carry no size; each buffer must be at
  // least that large.
  if (name) sjis::CopyBounded(name, sizeof m_partName, m_partName);
  if (maker) sjis::CopyBounded(maker, sizeof m_maker, m_maker);
  if (comment) sjis::CopyBounded(comment, sizeof m_comment, m_comment);
}

void CAD_PartsCatalog::SetPartAttr(const char* name, const char* maker, const char* comment) {
  sjis::CopyBounded(m_partName, sizeof m_partName, name ? name : "");
  sjis::CopyBounded(m_maker, sizeof m_maker, maker ? maker : "");
  sjis::CopyBounded(m_comment, sizeof m_comment, comment ? comment : "");
}

void CAD_PartsCatalog::MakeGroupName(const char* group) {
  const char* word = m_pageIndex == kPartsPagePlan     ? kPlanWord
                     : m_pageIndex == kPartsPageElev   ? kElevWord
                     : m_pageIndex == kPartsPageSymbol ? kSymbolWord
                                                       : kOtherWord;
  // Page index 2 and "Door" give the elevation word, a blank and "Door"; Add takes the word and
  // the blank off again when the file is scanned.
  std::string name = std::string(word) + " " + (group ? group : "");
  sjis::CopyBounded(m_groupProjectName, sizeof m_groupProjectName, name.c_str());
}

void CAD_PartsCatalog::MakeRegistrationPath(const char* path) {
  std::string p = path ? path : "";
  const char* slash = sjis::FindLastChar(p.c_str(), '\\');
  // Searched from the last backslash on, so a dot in a folder name does not count: "C:\v1.2\door"
  // has no extension and gets ".KMP".
  const char* dot = sjis::FindLastChar(slash ? slash : p.c_str(), '.');
  std::string ext = dot ? dot : "";
  // Only this copy is raised, so "door.kmp" keeps its case. The cast is needed because toupper is
  // undefined for negative values.
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext != ".KMP") p += ".KMP";
  sjis::CopyBounded(m_registrationPath, sizeof m_registrationPath, p.c_str());
}

namespace partscatalog_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  char tmpl[] = "/tmp/tekuma-parts-XXXXXX";
  if (!mkdtemp(tmpl)) return 0;
  std::string file = std::string(tmpl) + "/a.kmp";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    bool whole = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) == 0 && whole) {
      // Kept from one input to the next; the clearing at the start of ScanFolder is what separates
      // them.
      static CAD_PartsCatalog* catalog = new CAD_PartsCatalog;
      catalog->ScanFolder(winpath::ToWindows(tmpl).c_str());
      CAD_PartsGroupStruct rec;
      for (auto start : {&CAD_PartsCatalog::StartPlanGroup, &CAD_PartsCatalog::StartElevGroup,
                         &CAD_PartsCatalog::StartOtherGroup, &CAD_PartsCatalog::StartSymbolGroup})
        (catalog->*start)();
      while (catalog->GetNextPlanGroup(&rec)) catalog->FindPlanGroupFile(rec.Group);
      while (catalog->GetNextElevGroup(&rec)) catalog->FindElevGroupFile(rec.Group);
      while (catalog->GetNextOtherGroup(&rec)) catalog->FindOtherGroupFile(rec.Group);
      // This page has no find method, so its entries are only read through.
      while (catalog->GetNextSymbolGroup(&rec)) {
      }
    }
  }
  // The file must go first, as rmdir takes only an empty directory.
  std::remove(file.c_str());
  rmdir(tmpl);
  return 0;
}

}  // namespace partscatalog_fuzz
