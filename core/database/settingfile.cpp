// The setting file: the project's line styles, fonts, colours, patterns,
// format lines and its setting block.
#include <cstring>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/projectfile.h"
#include "core/database/recordstream.h"
#include "core/database/tables.h"

namespace {

// Saves and loads a project's styles as tagged blocks, in the same order both ways. Saving writes
// to a temporary path and replaces the target only once the writer has closed without error.
// Loading reads every block into local buffers first, then fills the tables, measures the texts
// again, swaps in the colours and mends the patterns. Both directions clear the problem text at
// the start and set it on each failure.
constexpr size_t kSettingHeaderSize = 256;
// Bit of a pattern's Place. A loaded pattern without it gets the bit and a FillColor of 0.
constexpr uint16_t kPatternPlaced = 0x1000;

}  // namespace

LONG CAD_FileData::SaveSetFile(const char* path) {
  APP_WriteLog(1, "Save Setting File:PRJID=%ld, Path=%s", m_fileId, path ? path : "");
  cad::SetFileProblem("");
  if (!path || !*path) {
    cad::SetFileProblem("no file name");
    return CAD_FILE_FAILED;
  }
  cad::SafeReplace target(path);
  if (target.TempPath().empty()) {
    cad::SetFileProblem("no temporary file can be made beside the file");
    return CAD_FILE_FAILED;
  }
  cad::BlockWriter w;
  // Stays false when Create fails, so the one check below covers both a file that cannot be made
  // and one that cannot be finished.
  bool ok = false;
  if (w.Create(target.TempPath().c_str())) {
    const char zeros[kSettingHeaderSize] = {};
    w.Block(SET_TAG_HEADER, zeros, sizeof zeros);
    std::vector<uint8_t> stored;
    m_lstyles.SaveStored(stored);
    w.StoredArray(SET_TAG_LSTYLES, kLStyleStructSize, stored);
    // SaveStored adds to the end of the buffer, so it is emptied between tables; otherwise the
    // font block would begin with the line styles.
    stored.clear();
    m_fonts.SaveStored(stored);
    w.StoredArray(SET_TAG_FONTS, kFontStructSize, stored);
    C_DIM& colors = m_colors.m_dim;
    w.Records<CAD_ColorStruct>(kRecordArray, SET_TAG_COLORS, colors.Count(),
                               [&](LONG i, CAD_ColorStruct& r) { return cad::Get(colors, i, r); });
    stored.clear();
    m_patterns.SaveStored(stored);
    w.StoredArray(SET_TAG_PATTERNS, kPatternStructSize, stored);
    stored.clear();
    m_patterns.SaveFormsStored(stored);
    w.StoredArray(SET_TAG_FORMATS, kPatFormStructSize, stored);
    w.Block(SET_TAG_SETTING_BLOCK, m_settingBlock, sizeof m_settingBlock);
    ok = w.Close();
  }
  if (!ok) {
    cad::SetFileProblem("the file cannot be written");
    return CAD_FILE_FAILED;
  }
  if (!target.Commit()) {
    cad::SetFileProblem("the written file cannot replace the old one");
    return CAD_FILE_FAILED;
  }
  return CAD_FILE_OK;
}

LONG CAD_FileData::LoadSetFile(const char* path) {
  APP_WriteLog(1, "Load Setting File:PRJID=%ld, Path=%s", m_fileId, path ? path : "");
  cad::SetFileProblem("");
  cad::BlockReader rd;
  if (!path || !rd.Open(path)) {
    cad::SetFileProblem("the file cannot be opened");
    return CAD_FILE_FAILED;
  }
  // Every block is read and checked before any table changes.
  std::vector<uint8_t> lstyles, fonts, colors, patterns, forms;
  char header[kSettingHeaderSize];
  char block[sizeof m_settingBlock];
  std::memset(block, 0, sizeof block);
  bool whole = rd.Whole() && rd.ReadRaw(SET_TAG_HEADER, header, sizeof header, true) == 0 &&
               rd.ReadStoredArray(SET_TAG_LSTYLES, kLStyleStructSize, true, lstyles) == 0 &&
               rd.ReadStoredArray(SET_TAG_FONTS, kFontStructSize, true, fonts) == 0 &&
               rd.ReadStoredArray(SET_TAG_COLORS, kColorStructSize, true, colors) == 0 &&
               rd.ReadStoredArray(SET_TAG_PATTERNS, kPatternStructSize, true, patterns) == 0;
  // The last two blocks may be absent: a positive answer passes the check below, and only 0 means
  // the buffer was filled. The -1 carries an earlier failure on, so nothing more is read after it.
  int haveForms = whole ? rd.ReadStoredArray(SET_TAG_FORMATS, kPatFormStructSize, false, forms) : -1;
  int haveBlock = haveForms >= 0 ? rd.ReadRaw(SET_TAG_SETTING_BLOCK, block, sizeof block, false) : -1;
  if (!whole || haveForms < 0 || haveBlock < 0) {
    cad::SetFileProblem(rd.Problem());
    return CAD_FILE_DAMAGED;
  }
  if (!rd.Close()) {
    cad::SetFileProblem("the file cannot be closed");
    return CAD_FILE_FAILED;
  }

  // The colours as a fresh array, taken only when every record was placed.
  C_DIM freshColors;
  {
    const CAD_InitDataStruct& c = CAD_InitData();
    // A configured block size of zero or less falls back to 55 colours per block.
    LONG per = c.Colors > 0 ? c.Colors : 55;
    freshColors.Init(sizeof(CAD_ColorStruct), static_cast<unsigned>(per * sizeof(CAD_ColorStruct)));
    bytes::Reader cr(colors.data(), colors.size());
    for (size_t i = 0; i < colors.size() / kColorStructSize; ++i) {
      CAD_ColorStruct col;
      Read(cr, col);
      cad::EndText(col.Name);
      // A failure here returns before any table of the project has changed.
      if (cad::Append(freshColors, col) < 0) {
        cad::SetFileProblem("no memory for the colours");
        return CAD_FILE_FAILED;
      }
    }
  }
  // The chain stops at the first table that fails; those before it stay loaded and the colours are
  // not swapped. A positive haveForms skips the format lines, which then stay as they were.
  const bool placed = m_lstyles.LoadStored(lstyles.data(), lstyles.size()) >= 0 &&
                      m_fonts.LoadStored(fonts.data(), fonts.size()) >= 0 &&
                      m_patterns.LoadStored(patterns.data(), patterns.size()) >= 0 &&
                      (haveForms != 0 || m_patterns.LoadFormsStored(forms.data(), forms.size()) >= 0);
  // The texts already drawn keep frames of the fonts they were measured
  // with: all are measured again with those read (also when a later table
  // could not be placed, the fonts being in).
  SetTextPrimsSetSize();
  if (!placed) {
    cad::SetFileProblem("no memory for the style tables");
    return CAD_FILE_FAILED;
  }
  std::swap(m_colors.m_dim, freshColors);
  m_colors.Touch();
  {
    int16_t cur = m_colors.m_curId;
    m_colors.m_curId = -1;
    if (cur != -1 && m_colors.SetCur(cur) < 0) m_colors.m_curId = -1;
  }

  // A Place of 0x0003 becomes 0x1003 and its fill colour is cleared. Saved again, the pattern
  // carries the bit, so its fill colour survives the next load.
  for (LONG i = 0; i < m_patterns.Count(); ++i) {
    CAD_PatternStruct* p = cad::At<CAD_PatternStruct>(m_patterns.m_dim, i);
    if (p && !(p->Place & kPatternPlaced)) {
      p->Place |= kPatternPlaced;
      p->FillColor = 0;
    }
  }
  // Without a setting block in the file the project's block becomes all zero rather than keeping
  // its earlier content.
  std::memset(m_settingBlock, 0, sizeof m_settingBlock);
  if (haveBlock == 0) std::memcpy(m_settingBlock, block, sizeof block);

  // A pattern with an id but no format name borrows the name from the system pattern of the same
  // id, if there is one.
  for (LONG i = 0; i < m_patterns.Count(); ++i) {
    CAD_PatternStruct* p = cad::At<CAD_PatternStruct>(m_patterns.m_dim, i);
    if (!p || p->Id == 0 || p->FormatName[0] != 0) continue;
    CAD_PatternStruct sys;
    if (SystemPatternTable.Get(&sys, p->Id) == 0) std::memcpy(p->FormatName, sys.FormatName, sizeof p->FormatName);
  }
  // With no format lines at all, the system's are copied in order until GetFormat fails. The
  // current count serves as the index, so each line goes behind the last.
  if (m_patterns.CountFormat() == 0) {
    CAD_PatFormStruct fl;
    for (LONG i = 0; SystemPatternTable.GetFormat(&fl, i) == 0; ++i)
      m_patterns.SetFormat(&fl, m_patterns.CountFormat());
  }
  // The current copy of the patterns follows the records just mended.
  if (m_patterns.m_curId != -1) {
    int16_t cur = m_patterns.m_curId;
    m_patterns.m_curId = -1;
    m_patterns.SetCur(cur);
  }
  return CAD_FILE_OK;
}
