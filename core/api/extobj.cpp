// The interface's calls for external objects and tables, over the project's
// external records.
#include "core/api/extobj.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/api/windows.h"
#include "core/classlib/file.h"
#include "core/classlib/window.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/api/state.h"
#include "platform/windows.h"

namespace {

constexpr int kRubberList = 0;

// The scale of the current window's drawing layer; 1 without a window or
// for a layer whose scale is no usable divisor.
double DrawScale() {
  CAD_WindowData* w = CurWindow;
  if (!w) return 1.0;
  const LONG d = w->GetDrawLayer();
  const double s = d >= 0 ? w->GetLayerScale(d) : 1.0;
  return std::isfinite(s) && s > 0.0 ? s : 1.0;
}

bool Finite(std::initializer_list<double> v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Incoming corners: into layer units and ordered, smaller x and y first.
void ToStored(double* x1, double* y1, double* x2, double* y2) {
  const double s = DrawScale();
  *x1 /= s, *y1 /= s, *x2 /= s, *y2 /= s;
  if (*x1 > *x2) std::swap(*x1, *x2);
  if (*y1 > *y2) std::swap(*y1, *y2);
}

// The live record of an id, or null.
const CAD_ExternalRec* Live(CAD_FileData* f, LONG id) {
  return cad::At<CAD_ExternalRec>(f->m_externals, f->FindExternal(id));
}

// Loads the object's file by kind, as on insertion and reload.
void LoadByKind(CAD_FileData* f, LONG id, int16_t kind, const char* path) {
  switch (kind) {
    case EXTERNAL_TEXT:
    case EXTERNAL_TABLE: f->LoadExternalText(id, path); break;
    case EXTERNAL_BITMAP: f->LoadExternalBitmap(id, path); break;
    case EXTERNAL_METAFILE: f->LoadExternalMetafile(id, path); break;
    case EXTERNAL_JPEG:
    case EXTERNAL_TARGA: {
      // The picture is shown from a temporary bitmap; a failed conversion
      // leaves no bitmap, which marks the object not found.
      char bitmap[CAD_EXT_PATH_MAX] = {};
      if (kind == EXTERNAL_JPEG)
        f->ConvertExternalJpeg(id, path, bitmap, sizeof bitmap);
      else
        f->ConvertExternalTarga(id, path, bitmap, sizeof bitmap);
      f->LoadExternalBitmap(id, bitmap);
      f->SetExternalFileTime(id, path);
      break;
    }
    default: break;
  }
}

LONG Insert(int16_t kind, double x, double y, double width, double height, const char* path) {
  CAD_FileData* f = CurFile;
  if (!f || !CurWindow || !path || !Finite({x, y, width, height})) return -1;
  // The recorded path may be replaced by a copy out of a packed project's
  // folder: it is worked on in a buffer of our own, never the caller's.
  char recorded[CAD_EXT_PATH_MAX];
  const size_t n = strnlen(path, sizeof recorded);
  if (n >= sizeof recorded) return -1;
  std::memcpy(recorded, path, n + 1);
  const double s = DrawScale();
  x /= s;
  y /= s;
  const LONG id = f->InsertExternal(kind, x - width / 2, y - height / 2, x + width / 2, y + height / 2);
  if (id < 0) return -1;
  if (f->SetExternalFilePass(id, kind, recorded, sizeof recorded) == 0) LoadByKind(f, id, kind, recorded);
  return id;
}

// The selected record when it is live, else null.
const CAD_ExternalRec* Selected(CAD_FileData* f) {
  const CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(f->m_externals, f->m_selExternal);
  return r && !(r->Flag & EXTERNAL_DELETE) ? r : nullptr;
}

// The question before a save: the missing paths in list order, as many as
// fit in API_MISSING_TEXT_MAX bytes, then a line counting the others.
std::string MissingText(CAD_FileData* f, LONG* missing) {
  std::string text =
      "以下の外部ﾌｧｲﾙが見つかりません。このまま保存すると、次回開く時に外部ﾌｧｲﾙが読み込めなくなります。\n"
      "このまま保存しますか？\n";
  // Room kept for the counting line ("  ...他 2147483647 個\n" and the NUL).
  constexpr size_t kCountLine = 40;
  LONG listed = 0, left = 0;
  for (LONG i = 0; i < f->m_externals.Count(); ++i) {
    const CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(f->m_externals, i);
    if (!r || r->Id == 0 || (r->Flag & EXTERNAL_DELETE)) continue;
    char path[CAD_EXT_PATH_MAX] = {};
    if (f->GetExternalFilePass(r->Id, nullptr, path, sizeof path) != 0 || path[0] == '\0') continue;
    if (File.Exist(path)) continue;
    const std::string line = std::string("  ") + path + "\n";
    if (left == 0 && text.size() + line.size() + kCountLine <= API_MISSING_TEXT_MAX) {
      text += line;
      ++listed;
    } else {
      ++left;  // once one is left out, so are the rest: the list keeps its order
    }
  }
  if (left > 0) {
    char more[kCountLine];
    std::snprintf(more, sizeof more, "  ...他 %d 個\n", static_cast<int>(left));
    text += more;
  }
  *missing = listed + left;
  return text;
}

}  // namespace

// ----- Insertion and file sizes -----

LONG CLI_InsertExternalTextFile(double x, double y, double w, double h, char* path) {
  return Insert(EXTERNAL_TEXT, x, y, w, h, path);
}
LONG CLI_InsertExternalBitmap(double x, double y, double w, double h, char* path) {
  return Insert(EXTERNAL_BITMAP, x, y, w, h, path);
}
LONG CLI_InsertExternalMetaFile(double x, double y, double w, double h, char* path) {
  return Insert(EXTERNAL_METAFILE, x, y, w, h, path);
}
LONG CLI_InsertExternalTable(double x, double y, double w, double h, char* path) {
  return Insert(EXTERNAL_TABLE, x, y, w, h, path);
}
LONG CLI_InsertExternalJpeg(double x, double y, double w, double h, char* path) {
  return Insert(EXTERNAL_JPEG, x, y, w, h, path);
}
LONG CLI_InsertExternalTarga(double x, double y, double w, double h, char* path) {
  return Insert(EXTERNAL_TARGA, x, y, w, h, path);
}

int CLI_SizeExternalBitmap(char* path, double* w, double* h) {
  return CurFile ? int(CurFile->SizeExternalBitmap(path, w, h)) : -1;
}
int CLI_SizeExternalJpegFile(char* path, double* w, double* h) {
  return CurFile ? int(CurFile->SizeExternalJpegFile(path, w, h)) : -1;
}
int CLI_SizeExternalTargaFile(char* path, double* w, double* h) {
  return CurFile ? int(CurFile->SizeExternalTargaFile(path, w, h)) : -1;
}
int CLI_SizeExternalMetaFile(char* path, double* w, double* h) {
  return CurFile ? int(CurFile->SizeExternalMetaFile(path, w, h)) : -1;
}

// ----- Objects -----

int CLI_FormatExternalTextFile(LONG id, uint32_t format, int16_t font, int16_t tab, int16_t color) {
  return CurFile ? int(CurFile->FormatExternalTextFile(id, format, font, tab, color)) : -1;
}
int CLI_FormatExternalTable(LONG id, int16_t font, int16_t color, int16_t line) {
  return CurFile ? CurFile->FormatExternalTable(id, font, color, line) : -1;
}
int CLI_DeleteExternalObject(LONG id) { return CurFile ? int(CurFile->DeleteExternal(id)) : -1; }

int CLI_MoveExternalObject(LONG id, double x1, double y1, double x2, double y2) {
  if (!CurFile || !CurWindow || !Finite({x1, y1, x2, y2})) return -1;
  ToStored(&x1, &y1, &x2, &y2);
  return int(CurFile->MoveExternal(id, x1, y1, x2, y2));
}

int CLI_SizeExternalObject(LONG id, double* x1, double* y1, double* x2, double* y2) {
  CAD_ExternalRec r;
  if (!CurFile || !CurWindow || CurFile->GetExternal(&r, id) != 0) return -1;
  const double s = DrawScale();
  if (x1) *x1 = r.X1 * s;
  if (y1) *y1 = r.Y1 * s;
  if (x2) *x2 = r.X2 * s;
  if (y2) *y2 = r.Y2 * s;
  return 0;
}

int16_t CLI_GetExternalObjectLayer(LONG id) {
  const CAD_ExternalRec* r = CurFile ? Live(CurFile, id) : nullptr;
  return r ? r->Layer : int16_t(-1);
}
int CLI_SetExternalObjectLayer(LONG id) { return CurFile ? int(CurFile->SetExternalLayer(id)) : -1; }
int16_t CLI_GetExternalType(LONG id) { return CurFile ? int16_t(CurFile->GetExternalType(id)) : int16_t(-1); }
LONG CLI_CountExternal() { return CurFile ? CurFile->CountExternal() : -1; }
LONG CLI_GetExternalId(int index) { return CurFile ? CurFile->GetExternalId(index) : -1; }

int CLI_GetExternalFilePass(LONG id, int16_t* kind, char* path) {
  if (!CurFile) {
    if (path) path[0] = '\0';
    return -1;
  }
  return int(CurFile->GetExternalFilePass(id, kind, path, CAD_EXT_PATH_MAX));
}

int CLI_UpdateExternalObject() { return CurFile ? int(CurFile->UpdateExternal()) : -1; }

int CLI_SetExternalDispMode(int mode) {
  const int previous = int(DisplaySwitches.m_externalDispMode);
  DisplaySwitches.m_externalDispMode = mode;
  return previous;
}
int CLI_GetExternalDispMode() { return int(DisplaySwitches.m_externalDispMode); }

// ----- Selection and frames -----

LONG CLI_SelectExternalObject(double x, double y) { return CurFile ? CurFile->SelectExternal(x, y) : 0; }

LONG CLI_GetSelectExternalObject() {
  if (!CurFile) return -1;
  const CAD_ExternalRec* r = Selected(CurFile);
  return r ? r->Id : 0;
}
LONG CLI_GetSelectExternal() { return CurFile ? CLI_GetSelectExternalObject() : 0; }

int CLI_ResetSelectExternal() {
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  const bool was = Selected(f) != nullptr;
  f->ResetSelectExternal();
  // The change paint of every window of the project draws the object that
  // was selected without its mark; the current window stays current.
  if (was && CurWindow) {
    const LONG keep = FileWindowList.GetCurWindow();
    CLI_PaintNew();
    FileWindowList.SetCurWindow(keep);
  }
  return was ? 1 : 0;
}

int CLI_TouchExternalFrame(double x, double y) { return CurFile ? int(CurFile->TouchExternalFrame(x, y)) : -1; }

void CLI_ExternalFrameRubber(double x, double y, double width, double height) {
  if (CurFile && CurWindow) CurFile->ExternalFrameRubber(x, y, width, height, kRubberList);
}

// ----- Tables -----

int CLI_SetCellExternalTable(LONG id) { return CurFile ? CurFile->SetExternalTableCell(id) : -1; }

int CLI_GetTableClmRow(LONG id, int16_t* columns, int16_t* rows) {
  if (CurFile && CurFile->GetTableClmRow(id, columns, rows) == 0) return 0;
  if (columns) *columns = 0;
  if (rows) *rows = 0;
  return -1;
}

int CLI_GetCellAlign(LONG id, int16_t c, int16_t r) { return CurFile ? CurFile->GetCellAlign(id, c, r) : -1; }
int CLI_SetCellAlign(LONG id, int16_t c, int16_t r, int align) {
  return CurFile ? CurFile->SetCellAlign(id, c, r, align) : -1;
}
int CLI_GetCellLine(LONG id, int16_t c, int16_t r) { return CurFile ? CurFile->GetCellLine(id, c, r) : -1; }
int CLI_SetCellLine(LONG id, int16_t c, int16_t r, int line) {
  return CurFile ? CurFile->SetCellLine(id, c, r, line) : -1;
}
int CLI_GetTableStyle(LONG id) { return CurFile ? CurFile->GetTableStyle(id) : -1; }

int CLI_SetTableStyle(LONG id, int style) {
  if (!CurFile) return -1;
  // The project's own answer is -1 whatever it did; callers here are told
  // whether a live record took the style.
  CurFile->SetTableStyle(id, style);
  return CurFile->FindExternal(id) >= 0 ? 0 : -1;
}

int CLI_GetSelectCell(int16_t* column, int16_t* row) { return CurFile ? CurFile->GetSelectCell(column, row) : -1; }
int16_t CLI_GetSelectVLine() { return CurFile ? CurFile->GetSelectVLine() : int16_t(-1); }

int CLI_MoveTable(LONG id, double x1, double y1, double x2, double y2, int16_t column) {
  if (!CurFile || !CurWindow || !Finite({x1, y1, x2, y2})) return -1;
  ToStored(&x1, &y1, &x2, &y2);
  return CurFile->MoveTable(id, x1, y1, x2, y2, column);
}

int CLI_GetCellSize(LONG id, int16_t column, int16_t row, double* x1, double* y1, double* x2, double* y2) {
  double l = 0, t = 0, r = 0, b = 0;
  if (!CurFile || !CurWindow || CurFile->GetCellSize(id, column, row, &l, &t, &r, &b) != 0) return -1;
  const double s = DrawScale();
  if (x1) *x1 = l * s;
  if (y1) *y1 = t * s;
  if (x2) *x2 = r * s;
  if (y2) *y2 = b * s;
  return 0;
}

// ----- Before a save -----

int API_CheckExternalFiles(int ask) {
  CAD_FileData* f = CurFile;
  if (!f) return 1;
  LONG missing = 0;
  const std::string text = MissingText(f, &missing);
  if (missing == 0) return 1;
  if (!ask) return 0;
  C_WINDOW* w = APP_LibMainWindow();
  return w && w->QuestionYN(text.c_str(), 1, nullptr) == IDYES ? 1 : 0;
}
