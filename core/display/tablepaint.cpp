// The painter of external tables: the outer frame, the bottom and right
// line of every cell and the cell texts placed by each cell's alignment,
// through the current window in view units.
#include <cmath>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/tabletext.h"
#include "core/database/windowdata.h"
#include "platform/base/sjis.h"

using tabletext::FeedStartsRow;
using tabletext::IsSeparator;
using tabletext::TabStartsField;

namespace {

// Scale of a window layer (1 when the window lacks it).
double LayerScaleOf(CAD_WindowData* w, LONG index) {
  CAD_LayerRec l;
  return w && w->GetLayer(&l, index) == 0 ? l.Scale : 1.0;
}

// The place of one cell while the painter walks a table's cells: the index
// of the cell and the top-left corner of it in view units.
struct CellCursor {
  LONG index = -1;
  double x = 0.0;
  double y = 0.0;
};

// A size of a damaged cell (from a damaged project file) takes no room.
inline double Sized(double v) { return std::isfinite(v) ? v : 0.0; }

// True when cell a comes before (clm, row) in table order.
inline bool Before(const CAD_TableCellRec& a, LONG clm, LONG row) {
  return a.Row < row || (a.Row == row && a.Clm < clm);
}

}  // namespace

void CAD_FileData::PaintExternalTable(LONG id, double cx, double cy, double w, double h) {
  CAD_WindowData* win = CurWindow;
  if (!win || id == 0) return;
  for (LONG ri = 0; ri < m_externals.Count(); ++ri) {
    CAD_ExternalRec* live = cad::At<CAD_ExternalRec>(m_externals, ri);
    if (!live || live->Id != id || (live->Flag & EXTERNAL_DELETE)) continue;
    int16_t cols = 0, rows = 0;
    if (GetTableClmRow(id, &cols, &rows) != 0) cols = rows = 0;
    const double left = cx - w / 2, top = cy + h / 2, right = cx + w / 2, bottom = cy - h / 2;
    if (live->Line == 0) live->Line = 2;
    const CAD_ExternalRec r = *live;
    const short color = static_cast<short>(r.Color);
    const short line = static_cast<short>(r.Line);

    // The outer frame.
    win->SelectLinePen((r.Flag & EXTERNAL_TABLE_FRAME) ? 4 : line, color, 0, 0, 1);
    win->DrawWorldRect(left, top, right, bottom);

    // The bottom and right line of every cell; the frame gives the others.
    win->SelectLinePen((r.Flag & EXTERNAL_TABLE_GRID) ? 2 : line, color, 0, 0, 1);
    {
      double x = left, y = top, rowHeight = 0.0;
      LONG curRow = 0;
      for (LONG i = 0; i < m_tableCells.Count(); ++i) {
        const CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(m_tableCells, i);
        if (!c || c->ExtId != id || !(Sized(c->W) > 1e-5)) continue;
        const double cw = c->W * w, ch = Sized(c->H) * h;
        if (c->Row != curRow) {
          // Down by the height of the row above.
          y -= rowHeight;
          x = left;
          curRow = c->Row;
        }
        rowHeight = ch;
        win->DrawCornerSides(x, y, x + cw, y - ch, (c->Flag & CELL_NO_BOTTOM) != 0, (c->Flag & CELL_NO_RIGHT) != 0);
        x += cw;
      }
    }

    // The texts of the cells.
    std::vector<char> text(CAD_EXT_TEXT_MAX, '\0');
    GetExternalText(id, text.data());
    text[CAD_EXT_TEXT_MAX - 1] = '\0';
    CAD_ColorStruct colorRec;
    const short textColor = GetColorOrDefault(&colorRec, color) == 0 ? color : 1;
    const double scaleL = LayerScaleOf(win, r.Layer);
    win->SelectLinePen(1, textColor, 0, 0, 1);
    win->SelectTextFont(r.Font, textColor, 0, 0, scaleL);
    CAD_FontStruct font;
    GetFontOrDefault(&font, r.Font);
    double fh = font.Size;
    if (font.SizeType == 2) fh *= scaleL;
    const double mx = 0.2 * fh;
    double my = 0.2 * fh;

    // The cursor walks the table's own run of cells; positions follow from
    // the cells it passes, so an empty row or a missing cell moves no text.
    CellCursor cur;
    for (LONG i = 0; i < m_tableCells.Count(); ++i) {
      const CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(m_tableCells, i);
      if (c && c->ExtId == id) {
        cur.index = i;
        break;
      }
    }
    cur.x = left;
    cur.y = top;
    // Placement offsets are kept from cell to cell (a flag without a bit of
    // a group keeps the earlier offset).
    double hx = mx, vy = 0.0;
    char cell[CAD_CELL_TEXT_MAX];
    size_t len = 0;
    LONG c = 0, rr = 0;
    for (const char* p = text.data();; ++p) {
      const unsigned char b = static_cast<unsigned char>(*p);
      if (!IsSeparator(b)) {
        if (len < CAD_CELL_TEXT_MAX - 1) cell[len++] = *p;
        continue;
      }
      if (c < cols && rr < rows && len > 0 && cur.index >= 0) {
        cell[len] = '\0';
        cell[sjis::CutLength(cell, len)] = '\0';
        // Forward to the cell (c, rr), within the table's run of cells.
        const CAD_TableCellRec* found = nullptr;
        for (;;) {
          const CAD_TableCellRec* k = cad::At<CAD_TableCellRec>(m_tableCells, cur.index);
          if (!k || k->ExtId != id) break;
          if (k->Clm == c && k->Row == rr) {
            found = k;
            break;
          }
          if (!Before(*k, c, rr)) break;  // no such cell: the cursor waits here
          const CAD_TableCellRec* next = cad::At<CAD_TableCellRec>(m_tableCells, cur.index + 1);
          if (!next || next->ExtId != id) break;
          if (next->Row == k->Row) {
            cur.x += Sized(k->W) * w;
          } else {
            cur.x = left;
            cur.y -= Sized(k->H) * h;
          }
          ++cur.index;
        }
        if (found) {
          const double cw = Sized(found->W) * w, ch = Sized(found->H) * h;
          const uint16_t f = found->Flag;
          int place = 0;
          if (f & CELL_LEFT) place |= 0x01, hx = mx;
          if (f & CELL_CENTER) place |= 0x02, hx = cw / 2;
          if (f & CELL_RIGHT) place |= 0x04, hx = cw - mx;
          if (f & CELL_SPACED) place |= 0x02, hx = cw / 2;
          // A row too low for the font and two margins: no vertical margin
          // from here on.
          if (2 * my + fh > ch) my = 0.0;
          if (f & CELL_TOP) place |= 0x10, vy = my;
          if (f & CELL_MIDDLE) place |= 0x20, vy = ch / 2;
          if (f & CELL_BOTTOM) place |= 0x40, vy = ch - my;
          if (f & CELL_SPACED)
            win->DrawFittedText(cur.x + hx - mx, cur.y - vy, 0.0, cw, fh, cell, place, cw - 2 * mx, 0, scaleL);
          else
            win->DrawText(cur.x + hx, cur.y - vy, 0.0, cw, fh, cell, place, 0, scaleL);
        }
      }
      len = 0;
      if (b == 0) break;
      if (b == '\t' && TabStartsField(p)) {
        ++c;
      } else if (b == '\n' && FeedStartsRow(p)) {
        ++rr;
        c = 0;
      }
    }
  }
}
