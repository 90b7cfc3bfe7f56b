/*
 * Loads and saves the default attribute file "tkmd.sys": style, colour and pattern tables,
 * parameter sets, name lists and attribute defaults. A load first stages the raw records, then
 * builds fresh tables from them and swaps those into the shared System tables, and last fills the
 * shared lists. A save writes the same records in the same order to a temporary file, which then
 * takes the old one's place. The current set's name is kept apart, in the settings profile. The
 * attribute functions at the end edit the shared lists in memory, so their changes reach the disk
 * only with a later save.
 */
#include "core/shell/defaultparams.h"

#include <algorithm>

#include <stdlib.h>

#include <cstdio>
#include <cstring>

#include "core/classlib/containers.h"
#include "core/commands/params.h"
#include "core/database/cmdlog.h"
#include "core/database/colortable.h"
#include "core/database/custmdata.h"
#include "core/database/recordstream.h"
#include "core/database/styletables.h"
#include "core/shell/attrdefaults.h"
#include "platform/base/bytes.h"
#include "platform/base/sjis.h"
#include "platform/kernel/files.h"
#include "platform/user/msgbox.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

namespace {

// These numbers identify the records in the file, so renumbering one would make existing files
// unreadable. They also index the arrays of Staged directly: the highest, 16, is the last slot of
// 17.
enum : uint16_t {
  TAG_HEADER = 1,
  TAG_LSTYLES = 2,
  TAG_FONTS = 3,
  TAG_COLORS = 4,
  TAG_PATTERNS = 5,
  TAG_FORMATS = 6,
  TAG_PARAM_SETS = 10,
  TAG_USAGE_NAMES = 11,
  TAG_FLOOR_NAMES = 12,
  TAG_THIRD_NAMES = 13,
  TAG_SYS_ATTR = 15,
  TAG_USER_ATTR = 16,
};
// The header record is saved as 256 zero bytes; a load requires that it can be read but does not
// look at its content.
constexpr size_t kHeaderSize = 256;
// A pattern read from the file carries this bit once its fill colour field
// has been cleared.
constexpr uint16_t kPatternPlaced = 0x1000;

const char kSection[] = "その他";
const char kKey[] = "DefaultParam";
const char kDefaultSet[] = "標準";

const char* const kUsageNames[] = {"共用", "専用", "店舗", "事務所", "住宅", "駐車場", "階段", "その他"};
const char* const kFloorNames[] = {"地下１階", "１階", "ＰＨ１階"};

// A fixed-width text field read from outside: cut to end within it.
template <size_t N>
void EndField(char (&t)[N]) {
  cad::EndText(t, N);
}

// ----- Stored forms of the lists -----

void WriteSet(bytes::Writer& w, const APP_DefaultParamSet& s) {
  // The layout is name, lengths, then the whole block area, however little of it the lengths use.
  // That keeps the record at one fixed size; ReadSet must take the fields in the same order.
  w.Bytes(s.Name, sizeof s.Name);
  for (int16_t n : s.Lengths) w.I16(n);
  w.Bytes(s.Blocks, sizeof s.Blocks);
}
// A set the commands can take back: no negative length, and the lengths
// together within the block area.
bool SoundSet(const APP_DefaultParamSet& s) {
  // The sum is kept in a long because it can pass the range of one length: 20000 + 20000 = 40000,
  // where an int16_t ends at 32767. Negative lengths are refused first, as they could otherwise
  // hide an oversized one in the total.
  long total = 0;
  for (int16_t n : s.Lengths) {
    if (n < 0) return false;
    total += n;
  }
  return total <= static_cast<long>(sizeof s.Blocks);
}
// Ends the name so that it can be used as a C string, but takes the lengths as they come; the
// caller has to pass the set through SoundSet before offering it.
APP_DefaultParamSet ReadSet(bytes::Reader& rd) {
  APP_DefaultParamSet s;
  rd.Bytes(s.Name, sizeof s.Name);
  EndField(s.Name);
  for (int16_t& n : s.Lengths) n = rd.I16();
  rd.Bytes(s.Blocks, sizeof s.Blocks);
  return s;
}

void WriteAtt(bytes::Writer& w, const APP_AttTypeDefault& a) {
  w.Bytes(a.Type, sizeof a.Type);
  w.Bytes(a.Attr, sizeof a.Attr);
  w.U8(a.Copy);
  w.U8(a.Mask);
  w.U8(a.Seq);
}
APP_AttTypeDefault ReadAtt(bytes::Reader& rd) {
  APP_AttTypeDefault a;
  rd.Bytes(a.Type, sizeof a.Type);
  rd.Bytes(a.Attr, sizeof a.Attr);
  EndField(a.Type);
  EndField(a.Attr);
  a.Copy = rd.U8();
  a.Mask = rd.U8();
  a.Seq = rd.U8();
  return a;
}

void WriteName(bytes::Writer& w, const std::string& name) {
  // The field starts zeroed, so the bytes after a short name are written as zeros and not as
  // leftover stack content.
  char field[APP_AREA_NAME] = {};
  sjis::CopyBounded(field, sizeof field, name.c_str());
  w.Bytes(field, sizeof field);
}
std::string ReadName(bytes::Reader& rd) {
  char field[APP_AREA_NAME];
  rd.Bytes(field, sizeof field);
  EndField(field);
  return field;
}

// Decodes a stored array record by record. `read` must consume exactly recSize bytes, or the
// following records would be read out of step. The division drops an incomplete tail: 70 bytes at
// 32 per record give 2 records. An absent tag has an empty body and so gives an empty list.
template <class T, class Read>
std::vector<T> ReadAll(const std::vector<uint8_t>& bytes, size_t recSize, Read read) {
  std::vector<T> out;
  out.reserve(bytes.size() / recSize);
  bytes::Reader rd(bytes.data(), bytes.size());
  for (size_t i = 0; i < bytes.size() / recSize; ++i) out.push_back(read(rd));
  return out;
}

// ----- Staging: everything read and checked before anything changes -----

struct Staged {
  int have[17] = {};  // 1 when the tag was present
  std::vector<uint8_t> body[17];
};

// Pairs each array tag with its record size. A new array needs an entry here, a matching write in
// APP_SaveDefaultParamsAt and a tag below 17.
const struct {
  uint16_t tag;
  size_t size;
} kArrays[] = {
    {TAG_LSTYLES, kLStyleStructSize},     {TAG_FONTS, kFontStructSize},          {TAG_COLORS, kColorStructSize},
    {TAG_PATTERNS, kPatternStructSize},   {TAG_FORMATS, kPatFormStructSize},     {TAG_PARAM_SETS, APP_PARAM_SET_SIZE},
    {TAG_USAGE_NAMES, APP_AREA_NAME},     {TAG_FLOOR_NAMES, APP_AREA_NAME},      {TAG_THIRD_NAMES, APP_AREA_NAME},
    {TAG_SYS_ATTR, APP_ATT_DEFAULT_SIZE}, {TAG_USER_ATTR, APP_ATT_DEFAULT_SIZE},
};

// 0 read (missing records are allowed), -1 the file cannot be opened, -2
// damaged (problem says what).
int ReadStaged(const char* path, Staged& st, std::string& problem) {
  cad::BlockReader rd;
  if (!path || !rd.Open(path)) return -1;
  char header[kHeaderSize];
  // The file as a whole is checked before the first record is taken; a missing header counts as
  // damage, unlike a missing array.
  bool ok = rd.Whole() && rd.ReadRaw(TAG_HEADER, header, sizeof header, false) >= 0;
  for (const auto& a : kArrays) {
    if (!ok) break;
    int r = rd.ReadStoredArray(a.tag, a.size, false, st.body[a.tag]);
    // Three outcomes: 0 is a record that was read, a positive result is an absent one and leaves
    // `have` at 0, a negative one is damage and stops the loop.
    ok = r >= 0;
    st.have[a.tag] = r == 0;
  }
  // A failure on closing also counts as damage, even when the records themselves were read.
  if (!rd.Close()) ok = false;
  if (!ok) {
    problem = rd.Problem().empty() ? "the file cannot be read" : rd.Problem();
    return -2;
  }
  return 0;
}

// Builds the staged tables in fresh ones and swaps them in only when all of
// them could be made.
bool ApplyTables(const Staged& st) {
  // The fresh tables start as copies of the present ones, so a table whose tag is absent from the
  // file keeps its records through the swap. Returning false anywhere before the swap leaves the
  // System tables as they were.
  CAD_LStyleTable lstyles;
  CAD_FontTable fonts;
  CAD_PatternTable patterns;
  lstyles.Init();
  fonts.Init();
  patterns.Init();
  auto copyTable = [](auto& from, auto& to) {
    using Rec = std::decay_t<decltype(from.m_cur)>;
    Rec r;
    // GetAt gives 0 as long as a record exists at the index, so the first other result ends the
    // copy. The base class's Set is named explicitly, which bypasses a Set of the derived table.
    for (LONG i = 0; from.GetAt(&r, i) == 0; ++i)
      if (to.CAD_StyleTableBase<Rec>::Set(&r, -1) < 0) return false;
    return true;
  };
  if (!copyTable(SystemLStyleTable, lstyles) || !copyTable(SystemFontTable, fonts) ||
      !copyTable(SystemPatternTable, patterns))
    return false;
  CAD_PatFormStruct fl;
  // The index passed is the present count, so each format goes to the end and the order is kept.
  for (LONG i = 0; SystemPatternTable.GetFormat(&fl, i) == 0; ++i)
    if (patterns.SetFormat(&fl, patterns.CountFormat()) < 0) return false;
  const std::vector<uint8_t>* b = st.body;
  if (st.have[TAG_LSTYLES] && lstyles.LoadStored(b[TAG_LSTYLES].data(), b[TAG_LSTYLES].size()) < 0) return false;
  if (st.have[TAG_FONTS] && fonts.LoadStored(b[TAG_FONTS].data(), b[TAG_FONTS].size()) < 0) return false;
  if (st.have[TAG_PATTERNS] && patterns.LoadStored(b[TAG_PATTERNS].data(), b[TAG_PATTERNS].size()) < 0) return false;
  if (st.have[TAG_FORMATS] && patterns.LoadFormsStored(b[TAG_FORMATS].data(), b[TAG_FORMATS].size()) < 0) return false;
  // Colours are decoded here, before the swap, but put into the table only after the other tables
  // have been built.
  std::vector<CAD_ColorStruct> colors;
  if (st.have[TAG_COLORS]) {
    colors = ReadAll<CAD_ColorStruct>(b[TAG_COLORS], kColorStructSize, [](bytes::Reader& rd) {
      CAD_ColorStruct c;
      Read(rd, c);
      EndField(c.Name);
      return c;
    });
  }

  // Everything was made: take it.
  auto take = [](auto& fresh, auto& system) {
    // The current id is remembered across the swap and selected again by SetCur. If the new
    // records do not contain it, the table is left with no current entry, -1.
    int16_t cur = system.GetCur();
    std::swap(system.m_dim, fresh.m_dim);
    system.m_curId = -1;
    if (system.SetCur(cur) < 0) system.m_curId = -1;
  };
  take(lstyles, SystemLStyleTable);
  take(fonts, SystemFontTable);
  take(patterns, SystemPatternTable);
  // `take` moves only m_dim, so the pattern formats need a swap of their own; the iteration id is
  // reset because it referred to the former formats.
  std::swap(SystemPatternTable.m_forms, patterns.m_forms);
  SystemPatternTable.m_iterId = -1;
  // Colours are refilled in place, not swapped: the current id has to be read before Term and can
  // be selected only after the records are back. Without a colour record the present table stays
  // untouched.
  if (st.have[TAG_COLORS]) {
    int16_t cur = SystemColorTable.GetCur();
    SystemColorTable.Term();
    SystemColorTable.Init();
    for (const CAD_ColorStruct& c : colors) SystemColorTable.Set(&c, -1);
    SystemColorTable.m_curId = -1;
    SystemColorTable.SetCur(cur);
  }
  for (LONG i = 0; i < SystemPatternTable.Count(); ++i) {
    CAD_PatternStruct* p = reinterpret_cast<CAD_PatternStruct*>(SystemPatternTable.m_dim.Ptr(i));
    // The bit makes the clearing happen once per pattern. A Place of 0x0002 becomes 0x1002 and
    // FillColor 0; on a later load the bit is found set, and a fill colour chosen in the meantime
    // survives.
    if (p && !(p->Place & kPatternPlaced)) {
      p->Place |= kPatternPlaced;
      p->FillColor = 0;
    }
  }
  return true;
}

// Takes the staged lists; a parameter set that cannot be decoded is left
// out, and its name goes to `refused`.
void ApplyLists(const Staged& st, APP_DefaultParamLists& lists, std::vector<std::string>& refused) {
  const std::vector<uint8_t>* b = st.body;
  // Sets are judged one at a time, so one bad set does not cost the user the others.
  for (const APP_DefaultParamSet& s : ReadAll<APP_DefaultParamSet>(b[TAG_PARAM_SETS], APP_PARAM_SET_SIZE, ReadSet)) {
    if (SoundSet(s))
      lists.Sets.push_back(s);
    else
      refused.push_back(s.Name);
  }
  lists.UsageNames = ReadAll<std::string>(b[TAG_USAGE_NAMES], APP_AREA_NAME, ReadName);
  lists.FloorNames = ReadAll<std::string>(b[TAG_FLOOR_NAMES], APP_AREA_NAME, ReadName);
  lists.ThirdNames = ReadAll<std::string>(b[TAG_THIRD_NAMES], APP_AREA_NAME, ReadName);
  lists.SysAttr = ReadAll<APP_AttTypeDefault>(b[TAG_SYS_ATTR], APP_ATT_DEFAULT_SIZE, ReadAtt);
  lists.UserAttr = ReadAll<APP_AttTypeDefault>(b[TAG_USER_ATTR], APP_ATT_DEFAULT_SIZE, ReadAtt);
  // Usage and floor names are never left empty by a load: absent or stored empty, they get the
  // built-in names. ThirdNames has no such fallback and may stay empty.
  if (lists.UsageNames.empty()) lists.UsageNames.assign(std::begin(kUsageNames), std::end(kUsageNames));
  if (lists.FloorNames.empty()) lists.FloorNames.assign(std::begin(kFloorNames), std::end(kFloorNames));
}

// Keeps a damaged file beside under "<path>.bad" so that the save at
// shut-down does not destroy what the user may still want.
void KeepDamaged(const char* path) {
  std::string bad = std::string(path) + ".bad";
  // MoveFileA fails when the target exists, so an earlier ".bad" goes first; only the latest
  // damaged file is kept.
  DeleteFileA(bad.c_str());
  MoveFileA(path, bad.c_str());
}

void ClearLists(APP_DefaultParamLists& lists) {
  lists.Sets.clear();
  lists.UsageNames.clear();
  lists.FloorNames.clear();
  lists.ThirdNames.clear();
  lists.SysAttr.clear();
  lists.UserAttr.clear();
  lists.CurrentSet[0] = '\0';
}

// "tkmd.sys" is the user's own state: it lives in the user's plug-in folder,
// beside the settings file, not in the installation.
std::string PathOf(const char* fileName) { return APP_UserPluginFolder() + "\\" + (fileName ? fileName : ""); }

// A null name compares like an empty one, so it matches only an empty field.
bool SameField(const char* field, const char* name) {
  return std::strncmp(field, name ? name : "", APP_ATT_DEFAULT_NAME) == 0;
}

// Kind 1 is the system list, any other value the user list. The reference is to the shared list
// itself, so callers change it directly.
std::vector<APP_AttTypeDefault>& AttList(int kind) {
  return kind == 1 ? APP_DefaultLists().SysAttr : APP_DefaultLists().UserAttr;
}

}  // namespace

int APP_LoadDefaultParams(const char* fileName) { return APP_LoadDefaultParamsAt(PathOf(fileName).c_str()); }
int APP_SaveDefaultParams(const char* fileName) { return APP_SaveDefaultParamsAt(PathOf(fileName).c_str()); }

int APP_LoadDefaultParamsAt(const char* path) {
  APP_DefaultParamLists& lists = APP_DefaultLists();
  // The lists are emptied before reading, so after a result of -1 nothing of a former load remains
  // in them.
  ClearLists(lists);
  Staged st;
  std::string problem;
  int read = ReadStaged(path, st, problem);
  int result = -1;
  // Tables come before lists, so lists are taken only when the tables could be applied. A file
  // that cannot be opened (-1) gives no message box, as distinct from a damaged one (-2).
  if (read == 0 && ApplyTables(st)) {
    std::vector<std::string> refused;
    ApplyLists(st, lists, refused);
    sjis::CopyBounded(lists.CurrentSet, sizeof lists.CurrentSet,
                      CustmData.GetProfileString(kSection, kKey, kDefaultSet));
    result = 0;
    if (!refused.empty()) {
      // The rest of the file is taken; the file itself is kept beside, as
      // the save at shut-down will write it without these sets.
      std::string names;
      // Builds the quoted list for the message: names A and B give 「A, then 」「B, and the closing
      // bracket after the loop makes 「A」「B」.
      for (const std::string& n : refused) {
        APP_WriteLog(1, "Tkmd.sys: parameter set \"%s\" cannot be decoded, left out", n.c_str());
        names += (names.empty() ? "「" : "」「") + n;
      }
      names += "」";
      std::string bad = std::string(path) + ".bad";
      // Copied, not moved as for a damaged file, because this file is still in use; FALSE lets the
      // copy overwrite an earlier ".bad".
      CopyFileA(path, bad.c_str(), FALSE);
      std::string text = "Tkmd.sysのﾊﾟﾗﾒｰﾀｾｯﾄ" + names +
                         "は壊れているため読み込めません。ほかのｾｯﾄで続けます。"
                         "元のファイルは名前の後に.badを付けて残しました。";
      MessageBoxA(GetFocus(), text.c_str(), "Tkmd.sys", MB_OK | MB_ICONEXCLAMATION);
    }
  } else if (read == -2) {
    APP_WriteLog(1, "Tkmd.sys damaged: %s", problem.c_str());
    KeepDamaged(path);
    MessageBoxA(GetFocus(),
                "Tkmd.sysが壊れているため読み込めません。標準の属性で続けます。"
                "元のファイルは名前の後に.badを付けて残しました。",
                "Tkmd.sys", MB_OK | MB_ICONEXCLAMATION);
  }
  APP_WriteLog(1, "Tkmd.sysをﾛｰﾄﾞしました");
  return result;
}

int APP_SaveDefaultParamsAt(const char* path) {
  APP_DefaultParamLists& lists = APP_DefaultLists();
  int result = -1;
  cad::SafeReplace target(path ? path : "");
  if (path && !target.TempPath().empty()) {
    cad::BlockWriter w;
    if (w.Create(target.TempPath().c_str())) {
      const char zeros[kHeaderSize] = {};
      w.Block(TAG_HEADER, zeros, sizeof zeros);
      std::vector<uint8_t> stored;
      SystemLStyleTable.SaveStored(stored);
      w.StoredArray(TAG_LSTYLES, kLStyleStructSize, stored);
      // The buffer is reused for the next table and has to be emptied first, so that an array
      // holds only its own records.
      stored.clear();
      SystemFontTable.SaveStored(stored);
      w.StoredArray(TAG_FONTS, kFontStructSize, stored);
      stored.clear();
      {
        bytes::Writer bw(stored);
        CAD_ColorStruct c;
        for (LONG i = 0; SystemColorTable.GetAt(&c, i) == 0; ++i) Write(bw, c);
      }
      w.StoredArray(TAG_COLORS, kColorStructSize, stored);
      stored.clear();
      SystemPatternTable.SaveStored(stored);
      w.StoredArray(TAG_PATTERNS, kPatternStructSize, stored);
      stored.clear();
      SystemPatternTable.SaveFormsStored(stored);
      w.StoredArray(TAG_FORMATS, kPatFormStructSize, stored);
      auto list = [&](uint16_t tag, size_t size, const auto& items, auto write) {
        std::vector<uint8_t> out;
        bytes::Writer bw(out);
        for (const auto& item : items) write(bw, item);
        w.StoredArray(tag, size, out);
      };
      list(TAG_PARAM_SETS, APP_PARAM_SET_SIZE, lists.Sets, WriteSet);
      list(TAG_USAGE_NAMES, APP_AREA_NAME, lists.UsageNames, WriteName);
      list(TAG_FLOOR_NAMES, APP_AREA_NAME, lists.FloorNames, WriteName);
      list(TAG_THIRD_NAMES, APP_AREA_NAME, lists.ThirdNames, WriteName);
      list(TAG_SYS_ATTR, APP_ATT_DEFAULT_SIZE, lists.SysAttr, WriteAtt);
      list(TAG_USER_ATTR, APP_ATT_DEFAULT_SIZE, lists.UserAttr, WriteAtt);
      // Commit runs only after Close has succeeded, so an incompletely written file does not
      // replace the existing one.
      if (w.Close() && target.Commit()) result = 0;
    }
  }
  // The set name goes to the settings profile whether or not the file could be saved; the load
  // reads it back from there.
  CustmData.WriteProfileString(kSection, kKey, lists.CurrentSet);
  APP_WriteLog(1, "Tkmd.sysを保存しました");
  return result;
}

int APP_CheckDefaultParamSize() {
  // The commands pack their blocks into the set the file names as current.
  const char* name = APP_DefaultLists().CurrentSet;
  // The name is handed over before DRW_StoreCurrentSet, which works on the current set. strnlen
  // bounds the read should the field be full without a terminator.
  DRW_CurrentSetName().assign(name, strnlen(name, APP_PARAM_SET_NAME));
  DRW_StoreCurrentSet();
  return 1;
}

int APP_GetAttTypeDefault(int kind, const char* type, const char* attr, int* copy, int* mask, int* seq) {
  // Null output pointers are skipped, so a caller can ask for single values; with no match, -1 is
  // returned and the outputs stay unchanged.
  for (const APP_AttTypeDefault& a : AttList(kind)) {
    if (!SameField(a.Type, type) || !SameField(a.Attr, attr)) continue;
    if (copy) *copy = a.Copy;
    if (mask) *mask = a.Mask;
    if (seq) *seq = a.Seq;
    return 0;
  }
  return -1;
}

int APP_SetAttTypeDefault(int kind, const char* type, const char* attr, int copy, int mask, int seq) {
  if (!type || !attr) return -1;
  std::vector<APP_AttTypeDefault>& list = AttList(kind);
  APP_AttTypeDefault* hit = nullptr;
  for (APP_AttTypeDefault& a : list)
    if (SameField(a.Type, type) && SameField(a.Attr, attr)) hit = &a;
  if (!hit) {
    APP_AttTypeDefault fresh{};
    sjis::CopyBounded(fresh.Type, sizeof fresh.Type, type);
    sjis::CopyBounded(fresh.Attr, sizeof fresh.Attr, attr);
    list.push_back(fresh);
    // The pointer is taken after push_back, since growing the vector can move its elements.
    hit = &list.back();
  }
  // The values are stored in one byte each, so only 0 to 255 survive; 256 would become 0.
  hit->Copy = static_cast<uint8_t>(copy);
  hit->Mask = static_cast<uint8_t>(mask);
  hit->Seq = static_cast<uint8_t>(seq);
  return 0;
}

void APP_DeleteAttTypeDefault(int kind, const char* type) {
  std::vector<APP_AttTypeDefault>& list = AttList(kind);
  // Drops every attribute of the type, keeping the others in their order; a type that is not
  // listed leaves the content unchanged.
  std::vector<APP_AttTypeDefault> kept;
  for (const APP_AttTypeDefault& a : list)
    if (!SameField(a.Type, type)) kept.push_back(a);
  list.swap(kept);
}

namespace defaultparams_fuzz {

// Reads the bytes as a "tkmd.sys" into the system tables and lists (the
// built-in tables first, as at start-up).
int FuzzOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& name) {
    // The tables are shared by all runs, so they are set up anew each time; otherwise one input's
    // records would carry over into the next.
    APP_InitSystemLStyles();
    APP_InitSystemFonts();
    APP_InitSystemColors();
    APP_InitSystemPatterns(nullptr);
    APP_LoadDefaultParamsAt(winpath::ToWindows(name).c_str());
    std::remove((name + ".bad").c_str());
    // Every set offered can be given back to the commands.
    for (const APP_DefaultParamSet& s : APP_DefaultLists().Sets)
      if (!SoundSet(s)) __builtin_trap();
  });
  return 0;
}

}  // namespace defaultparams_fuzz
