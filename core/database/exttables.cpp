// External tables: the cells of a table object built from its tab-separated
// text (one row per line), the settings of each cell (alignment, bottom and
// right line), the table's line styles, moving and resizing a table with one
// column taking up the change and the position of a cell. The painter is in
// core/display/tablepaint.cpp.
//
// The cells of one table are consecutive in the cell table, row 0 first and
// by column within a row; every walk here relies on that order. Nothing here
// is undone. Each change writes its log line first.
#include <cmath>
#include <cstring>
#include <vector>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/tabletext.h"
#include "platform/base/sjis.h"

namespace {

// Columns a width buffer of 16-bit size can hold.
constexpr LONG kMaxTableColumns = 16383;
// Cells one table may have. A text file is outside input: a long line of
// tabs with many short lines would otherwise ask for millions of cells.
constexpr LONG kMaxTableCells = 65536;

using tabletext::FeedStartsRow;
using tabletext::IsControl;
using tabletext::IsSeparator;
using tabletext::TabStartsField;

// Columns: the largest count over the lines of 1 plus the tabs that start a
// field; rows: 1 plus the line feeds that start a row. Both 0 for an empty
// text.
void CountTableText(const char* text, LONG* cols, LONG* rows) {
  *cols = *rows = 0;
  if (!text || !*text) return;
  LONG line = 1;
  *rows = 1;
  for (const char* p = text; *p; ++p) {
    if (*p == '\t' && TabStartsField(p)) {
      ++line;
    } else if (*p == '\n') {
      if (line > *cols) *cols = line;
      line = 1;
      if (FeedStartsRow(p)) ++*rows;
    }
  }
  if (line > *cols) *cols = line;
}

// widths[c] = the largest number of printable bytes of field c over all
// lines (a double-byte character counts 2); columns at or past n are left
// out. The total is the sum of the widths.
void MeasureTableColumns(const char* text, LONG n, std::vector<LONG>& widths, LONG* total) {
  widths.assign(static_cast<size_t>(n), 0);
  *total = 0;
  LONG c = 0, count = 0;
  for (const char* p = text;; ++p) {
    unsigned char b = static_cast<unsigned char>(*p);
    if (!IsSeparator(b)) {
      if (!IsControl(b)) ++count;
      continue;
    }
    if (c < n && count > widths[c]) widths[c] = count;
    count = 0;
    if (b == 0) break;
    if (b == '\t') {
      if (TabStartsField(p)) ++c;
    } else if (b == '\n') {
      c = 0;
    }
  }
  for (LONG w : widths) *total += w;
}

}  // namespace

// ---------------------------------------------------------------------------
// Format and cells

int CAD_FileData::FormatExternalTable(LONG id, int16_t font, int16_t color, int16_t line) {
  APP_WriteLog(1, "Set External Table Format:PRJID=%ld, ExtId=%ld, Font=%hd, Color=%hd, Line=%hd", m_fileId, id, font,
               color, line);
  CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, FindExternal(id));
  if (!r) return -1;
  r->Dtp = 0;
  r->Font = font;
  r->Tab = 0;
  r->Color = color;
  r->Line = line;
  return 0;
}

int CAD_FileData::SetExternalTableCell(LONG id) {
  APP_WriteLog(1, "Set External Table Cell:PRJID=%ld, ExtId=%ld", m_fileId, id);
  CAD_ExternalRec rec;
  if (GetExternal(&rec, id) != 0) return -1;
  std::vector<char> text(CAD_EXT_TEXT_MAX, '\0');
  if (GetExternalText(id, text.data()) <= 0 || text[0] == '\0') return -1;
  LONG n = 0, m = 0;
  CountTableText(text.data(), &n, &m);
  if (n < 1 || m < 1) return -1;
  // Fields past the last column a cell can name are not shown.
  if (n > kMaxTableColumns) n = kMaxTableColumns;
  if (m > 32767) m = 32767;
  if (static_cast<int64_t>(n) * m > kMaxTableCells) return -1;
  std::vector<LONG> widths;
  LONG total = 0;
  MeasureTableColumns(text.data(), n, widths, &total);
  const LONG first = m_tableCells.Count();
  for (LONG r = 0; r < m; ++r) {
    for (LONG c = 0; c < n; ++c) {
      // A text without a printable byte has no widths: its cells take no room.
      double w = total > 0 ? static_cast<double>(widths[c]) / total : 0.0;
      if (InsertExternalTableCell(id, static_cast<int16_t>(c), static_cast<int16_t>(r), CELL_DEFAULT, w, 1.0 / m) !=
          0) {
        // A table is kept whole or not at all: the walks rely on it.
        for (LONG k = first; k < m_tableCells.Count(); ++k)
          if (CAD_TableCellRec* cell = cad::At<CAD_TableCellRec>(m_tableCells, k)) cell->ExtId = 0;
        return -1;
      }
    }
  }
  return 0;
}

int CAD_FileData::InsertExternalTableCell(LONG id, int16_t clm, int16_t row, int16_t flag, double w, double h) {
  APP_WriteLog(1, "Insert External Table Cell:PRJID=%ld, ExtId=%ld, Clm=%hd, Row=%hd, Flag=%hd, w=%f, h=%f", m_fileId,
               id, clm, row, flag, w, h);
  CAD_TableCellRec cell;
  std::memset(&cell, 0, sizeof cell);
  cell.ExtId = id;
  cell.W = w;
  cell.H = h;
  cell.Clm = clm;
  cell.Row = row;
  cell.Flag = static_cast<uint16_t>(flag);
  return cad::Append(m_tableCells, cell) >= 0 ? 0 : -1;
}

namespace {

LONG FindCell(C_DIM& cells, LONG id, int16_t clm, int16_t row) {
  for (LONG i = 0; i < cells.Count(); ++i) {
    const CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(cells, i);
    if (c && c->ExtId == id && c->Clm == clm && c->Row == row) return i;
  }
  return -1;
}

}  // namespace

int CAD_FileData::ModifyExternalTableCell(LONG id, int16_t clm, int16_t row, int16_t flag, double w, double h) {
  APP_WriteLog(1, "Modify External Table Cell:PRJID=%ld, ExtId=%ld, Clm=%hd, Row=%hd, Flag=%hd, w=%f, h=%f", m_fileId,
               id, clm, row, flag, w, h);
  CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(m_tableCells, FindCell(m_tableCells, id, clm, row));
  if (!c) return -1;
  c->Flag = static_cast<uint16_t>(flag);
  c->W = w;
  c->H = h;
  SetEdited();
  return 0;
}

int CAD_FileData::DeleteExternalTableCell(LONG id) {
  APP_WriteLog(1, "Delete External Table Cell:PRJID=%ld, ExtId=%ld", m_fileId, id);
  int result = -1;
  // Id 0 marks the freed cells themselves.
  if (id == 0) return -1;
  for (LONG i = 0; i < m_tableCells.Count(); ++i) {
    CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(m_tableCells, i);
    if (c && c->ExtId == id) {
      c->ExtId = 0;
      result = 0;
    }
  }
  return result;
}

int CAD_FileData::GetTableClmRow(LONG id, int16_t* cols, int16_t* rows) {
  LONG maxClm = 0, maxRow = 0;
  bool found = false;
  for (LONG i = 0; i < m_tableCells.Count(); ++i) {
    const CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(m_tableCells, i);
    if (!c) continue;
    if (c->ExtId != id) {
      if (found && maxClm != 0) break;
      continue;
    }
    if (id == 0) break;
    found = true;
    if (c->Clm > maxClm) maxClm = c->Clm;
    if (c->Row > maxRow) maxRow = c->Row;
  }
  if (!found) return -1;
  if (cols) *cols = static_cast<int16_t>(maxClm + 1);
  if (rows) *rows = static_cast<int16_t>(maxRow + 1);
  return 0;
}

// ---------------------------------------------------------------------------
// What the frame touch found on the selected table

int CAD_FileData::GetSelectCell(int16_t* clm, int16_t* row) {
  if (m_selCellColumn < 0 || m_selCellRow < 0) return -1;
  const CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, m_selExternal);
  if (!r || (r->Flag & EXTERNAL_DELETE) || r->Kind != EXTERNAL_TABLE) return -1;
  if (clm) *clm = m_selCellColumn;
  if (row) *row = m_selCellRow;
  return 0;
}

int16_t CAD_FileData::GetSelectVLine() {
  const CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, m_selExternal);
  if (!r || (r->Flag & EXTERNAL_DELETE) || r->Kind != EXTERNAL_TABLE) return -1;
  return m_selVLine;
}

// ---------------------------------------------------------------------------
// Cell settings and the table style. Each setter changes only its own group
// of bits: other bits of an argument would change lines, alignment or the
// object's deleted and selected state behind the caller's back.

int CAD_FileData::GetCellAlign(LONG id, int16_t clm, int16_t row) {
  const CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(m_tableCells, FindCell(m_tableCells, id, clm, row));
  return c ? (c->Flag & CELL_ALIGN_MASK) : -1;
}

int CAD_FileData::SetCellAlign(LONG id, int16_t clm, int16_t row, int align) {
  APP_WriteLog(1, "Set External Table Cell Align:PRJID=%ld, ExtId=%ld, Clm=%hd, Row=%hd, Flag=%hd", m_fileId, id, clm,
               row, static_cast<int16_t>(align));
  CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(m_tableCells, FindCell(m_tableCells, id, clm, row));
  if (!c) return -1;
  c->Flag = static_cast<uint16_t>((c->Flag & ~CELL_ALIGN_MASK) | (align & CELL_ALIGN_MASK));
  m_changedExternal = id;
  SetEdited();
  return 0;
}

int CAD_FileData::GetCellLine(LONG id, int16_t clm, int16_t row) {
  const CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(m_tableCells, FindCell(m_tableCells, id, clm, row));
  return c ? (c->Flag & CELL_LINE_MASK) : -1;
}

int CAD_FileData::SetCellLine(LONG id, int16_t clm, int16_t row, int lines) {
  APP_WriteLog(1, "Set External Table Cell Line:PRJID=%ld, ExtId=%ld, Clm=%hd, Row=%hd, Flag=%d", m_fileId, id, clm,
               row, lines);
  CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(m_tableCells, FindCell(m_tableCells, id, clm, row));
  if (!c) return -1;
  c->Flag = static_cast<uint16_t>((c->Flag & ~CELL_LINE_MASK) | (lines & CELL_LINE_MASK));
  m_changedExternal = id;
  SetEdited();
  return 0;
}

int CAD_FileData::GetTableStyle(LONG id) {
  const CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, FindExternal(id));
  return r ? (r->Flag & EXTERNAL_TABLE_STYLE_MASK) : -1;
}

int CAD_FileData::SetTableStyle(LONG id, int style) {
  APP_WriteLog(1, "Set External Table Style:PRJID=%ld, ExtId=%ld, Flag=%d", m_fileId, id, style);
  bool changed = false;
  for (LONG i = 0; i < m_externals.Count(); ++i) {
    CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, i);
    if (!r || r->Id != id || (r->Flag & EXTERNAL_DELETE)) continue;
    r->Flag = static_cast<uint16_t>((r->Flag & ~EXTERNAL_TABLE_STYLE_MASK) | (style & EXTERNAL_TABLE_STYLE_MASK));
    changed = true;
  }
  if (changed) {
    m_changedExternal = id;
    SetEdited();
  }
  // The commands have always been told -1 here, changed or not.
  return -1;
}

// ---------------------------------------------------------------------------
// Moving a table and the place of a cell

int CAD_FileData::MoveTable(LONG id, double x1, double y1, double x2, double y2, int16_t clm) {
  APP_WriteLog(1, "Move External Table:PRJID=%ld, ExtId=%ld, Clm=%hd, x1=%f, y1=%f, x2=%f, y2=%f", m_fileId, id, clm,
               x1, y1, x2, y2);
  CAD_ExternalRec old;
  if (id == 0 || GetExternal(&old, id) != 0) return -1;
  if (MoveExternal(id, x1, y1, x2, y2) != 0) return -1;
  const double w0 = old.X2 - old.X1, w1 = x2 - x1;
  // A table squeezed to no width keeps its fractions: they could not be
  // told apart afterwards.
  if (w1 == 0.0 || !std::isfinite(w1) || !std::isfinite(w0)) return 0;
  for (LONG i = 0; i < m_tableCells.Count(); ++i) {
    CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(m_tableCells, i);
    if (!c || c->ExtId != id) continue;
    if (c->Clm != clm)
      c->W = w0 * c->W / w1;
    else
      c->W = (w0 * c->W + (w1 - w0)) / w1;
  }
  return 0;
}

int CAD_FileData::GetCellSize(LONG id, int16_t clm, int16_t row, double* left, double* top, double* right,
                              double* bottom) {
  CAD_ExternalRec r;
  if (id == 0 || !cad::Get(m_externals, FindExternal(id), r)) return -1;
  const double W = r.X2 - r.X1, H = r.Y2 - r.Y1;
  double x = r.X1, y = r.Y2, prevHeight = 0.0;
  LONG curRow = -1, lastClm = -1;
  for (LONG i = 0; i < m_tableCells.Count(); ++i) {
    const CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(m_tableCells, i);
    if (!c || c->ExtId != id) continue;
    if (c->Row != curRow) {
      x = r.X1;
      y -= prevHeight;
      prevHeight = H * c->H;
      curRow = c->Row;
      lastClm = -1;
    }
    if (c->Row != row) continue;
    if (c->Clm == clm) {
      if (left) *left = x;
      if (top) *top = y;
      if (right) *right = x + W * c->W;
      if (bottom) *bottom = y - H * c->H;
      return 0;
    }
    if (c->Clm != lastClm) {
      x += W * c->W;
      lastClm = c->Clm;
    }
  }
  return -1;
}
