// The records of a ZEPLO file made into primitives of a plan.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <map>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/classlib/dialog.h"
#include "platform/windows.h"
#include "platform/base/jis.h"
#include "platform/base/sjis.h"
#include "plugins/zeplo/zeplo.h"

// Shared by the dialog and the reader: the dialog fills in path, mode, window and layers, and the
// reader adds layer positions and the part object to it.
ZPL_ImportState ZPL_Import;

namespace {
constexpr double kPi = 3.14159265358979323846;
const char kPartType[] = "TKMD:部品";

// Lives for one read. It refers to the loaded file and, through layerOf, to nodes of
// ZPL_Import.layers, so neither may be moved, grown or cleared until the read ends.
struct Run {
  const ZPL_File& file;
  std::vector<ZPL_Colour> colours;
  std::vector<ZPL_LineType> lineTypes;
  // Factor from the file's 16-bit units to plan coordinates.
  double s;
  // What a number has been found to give, asked once a number: the colour
  // and line-style tables do not change during the read.
  short colourOf[256], styleOf[256];
  // Indexed by layer number; null where no node has that number.
  const ZPL_LayerNode* layerOf[256];
  // Keyed by height and width after scaling.
  std::map<std::pair<double, double>, short> fontOf;
};

// Looks the type up first and registers it only when the lookup gives 0.
short PartType() {
  short type = CLI_GetObjectTypeId(const_cast<char*>(kPartType));
  if (type == 0) type = CLI_SetObjectType(const_cast<char*>(kPartType), const_cast<char*>("TKMD:"));
  return type;
}

// Gives each node without a position a new layer in the plan. A node whose layer could not be made
// keeps -1, and StartPrim then drops its records.
void CreateLayers(short plan) {
  auto& nodes = ZPL_Import.layers;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].position != -1) continue;
    CLI_LayerStruct rec;
    std::memset(&rec, 0, sizeof rec);
    sjis::CopyBounded(rec.Name, sizeof rec.Name, nodes[i].name.c_str());
    rec.Mode = 2;
    const LONG id = CLI_InsertLayer(plan, &rec);
    const LONG index = id < 0 ? -1 : CLI_GetLayerIdx(id);
    if (index < 0) continue;
    nodes[i].position = static_cast<short>(index);
    CLI_SetCurLayer(static_cast<short>(index));
    CLI_InsertObject(0);
    // One part object serves the whole read. It is made on the first layer that could be created,
    // while that layer is current, and the test for -1 keeps later layers from making another.
    if (ZPL_Import.mode == 3 && ZPL_Import.partObject == -1) {
      const LONG obj = CLI_InsertObject(PartType());
      if (obj >= 0) ZPL_Import.partObject = obj;
    }
    // Layers given one name are one layer.
    for (size_t j = i + 1; j < nodes.size(); ++j)
      if (nodes[j].position == -1 && nodes[j].name == nodes[i].name) nodes[j].position = nodes[i].position;
  }
}

// The layer, object and primitive of a record made current; false drops it.
bool StartPrim(const Run& run, int layer) {
  const ZPL_LayerNode* node = run.layerOf[layer & 0xFF];
  if (!node || node->position < 0 || CLI_SetCurLayer(node->position) != 0) return false;
  // In mode 3 the primitives of all layers go into the part object; otherwise, or if it could not
  // be made, into object 0 of the layer.
  CLI_SetCurObject(ZPL_Import.mode == 3 && ZPL_Import.partObject >= 0 ? ZPL_Import.partObject : 0);
  const LONG prim = CLI_InsertPrim();
  return prim >= 0 && CLI_SetCurPrim(prim) == 0;
}

// The components are scaled and truncated, so 0.5 becomes 127. A number missing from the table
// leaves the key at zero and so asks for black.
short ImportColour(const Run& run, int number) {
  CAD_ColorStruct key{}, out{};
  for (const ZPL_Colour& c : run.colours)
    if (c.number == number) {
      key.Red = static_cast<int16_t>(c.r * 255), key.Green = static_cast<int16_t>(c.g * 255);
      key.Blue = static_cast<int16_t>(c.b * 255);
      break;
    }
  return CLI_ScanColor(&key, &out);
}

// Goes from number to name to the id of a known line style. Style 3 stands in when the number
// isn't listed or the name isn't found.
short ImportLineType(const Run& run, int number) {
  for (const ZPL_LineType& l : run.lineTypes)
    if (l.number == number) {
      CAD_LStyleStruct key{}, out{};
      sjis::CopyBounded(key.Name, sizeof key.Name, l.name.c_str());
      const short id = CLI_ScanLStyle(&key, &out);
      if (id > 0) return id;
      break;
    }
  return 3;
}

// -2 marks a number not asked for yet; what ImportColour answers is kept, so the scan runs once
// for a number.
short Colour(Run& run, int number) {
  short& id = run.colourOf[number & 0xFF];
  if (id == -2) id = ImportColour(run, number);
  return id;
}

// The high byte is the colour and the low byte the line style: 0x0502 means colour 5, style 2.
void SetStyles(Run& run, uint16_t w2, bool lineStyle) {
  CLI_SetColor(Colour(run, w2 >> 8));
  if (!lineStyle) return;
  short& id = run.styleOf[w2 & 0xFF];
  if (id == -2) id = ImportLineType(run, w2 & 0xFF);
  CLI_SetLStyle(id);
}

// Codes 0 to 2, 4 to 6 and 8 to 10 give the vertical bits 0x40, 0x20 and 0x10, and other codes
// 0x20. The remainder by 4 picks the horizontal bit: 0 gives 1, 2 gives 4, the rest 2. So code 5
// becomes 0x22 and code 8 becomes 0x11.
unsigned short TextAlignToCore(int code) {
  unsigned short v = code < 3 ? 0x40 : code > 3 && code < 7 ? 0x20 : code > 7 && code < 11 ? 0x10 : 0x20;
  const int h = code % 4;
  return static_cast<unsigned short>(v | (h == 0 ? 1 : h == 2 ? 4 : 2));
}

// Takes the font the scan finds if its height and width are both within 1.0 of those asked.
// Otherwise a new one is made from a copy of the found font, which keeps its other properties.
short TextFont(double height, double width) {
  CAD_FontStruct key{}, found{};
  key.SizeType = 1;
  key.Size = height;
  key.Width = width;
  key.Italic = 1;
  const short id = CLI_ScanFont(&key, &found);
  if (id > 0 && std::fabs(found.Size - height) <= 1.0 && std::fabs(found.Width - width) <= 1.0) return id;
  const int next = CLI_GetFontMaxId() + 1;
  // Font ids end at 255. Once they are used up, the scan's answer is returned though its size
  // doesn't fit.
  if (next >= 256) return id;
  CAD_FontStruct made = id > 0 ? found : CAD_FontStruct{};
  std::snprintf(made.Name, sizeof made.Name, "font%d", ++ZPL_Import.fontCounter);
  made.Id = static_cast<int16_t>(next);
  made.Size = height;
  made.Width = width;
  CLI_SetFont(&made, 0);
  return static_cast<short>(next);
}

// The progress window: the records and the one being read.
INT_PTR ProgressProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOG g_progress(3005, ProgressProc, "ZEPLOIND");
INT_PTR ProgressProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_progress.DefWndProc(h, m, unsigned(w), long(l)); }

// Paints anywhere and the progress window's own messages only: nothing
// else of the user's may run inside the read.
void ShowProgress(size_t i) {
  HWND window = g_progress.Hwnd();
  if (!window) return;
  SetDlgItemTextA(window, 1001, std::to_string(i).c_str());
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&m);
  // A dispatched message can destroy the window, so it is tested again before each further
  // message.
  while (IsWindow(window) && PeekMessageA(&m, window, 0, 0, PM_REMOVE))
    if (!IsDialogMessageA(window, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
}

// w of record i, 0 past the end.
uint16_t W(const ZPL_File& f, int k, size_t i) { return i < f.Count() ? f.w[k][i] : 0; }

// Words 3 to 6 are the end points as signed 16-bit numbers. The file's y axis runs opposite to the
// plan's, so y is negated: with a scale of 0.5, a y of 10 is drawn at -5.
void Line(Run& run, size_t i) {
  const ZPL_File& f = run.file;
  if (!StartPrim(run, f.w[0][i] & 0xFF)) return;
  SetStyles(run, f.w[2][i], true);
  auto c = [&](int k) { return static_cast<int16_t>(f.w[k][i]) * run.s; };
  CLI_DrawLine(c(3), -c(4), c(5), -c(6));
}

// An arc takes two records: centre and radius in the first, the angles in words 5 and 6 of the
// second. If the file ends after the first, both angles read as 0 and a circle is drawn.
void Arc(Run& run, size_t i) {
  const ZPL_File& f = run.file;
  if (!StartPrim(run, f.w[0][i] & 0xFF)) return;
  SetStyles(run, f.w[2][i], true);
  const double x = static_cast<int16_t>(f.w[3][i]) * run.s, y = -static_cast<int16_t>(f.w[4][i]) * run.s;
  const double r = static_cast<int16_t>(f.w[5][i]) * run.s;
  const uint16_t w5 = W(f, 5, i + 1), w6 = W(f, 6, i + 1);
  if (w5 == w6) {
    CLI_DrawCircle(x, y, r);
    return;
  }
  // Angles are stored in hundredths of a degree, and the integer division drops the fraction: 4550
  // counts as 45 degrees. An end below the start has passed zero, so a full turn is added: from
  // 270 to 90 the sweep is 180.
  const double a = (w5 / 100) * kPi / 180, b = (w6 / 100) * kPi / 180;
  CLI_DrawArc(x, y, r, a, b, b < a ? b + 2 * kPi - a : b - a);
}

// The first record holds position, colour and character count, the second the size, angle and
// alignment. The characters start at the third, six to a record in words 1 to 6, so character 7
// (counted from 0) is word 2 of record i + 3.
void Text(Run& run, size_t i, size_t end) {
  const ZPL_File& f = run.file;
  const bool wide = (f.w[0][i] >> 8) == 6;
  const size_t n = f.w[5][i];
  std::string text;
  bool ended = false;
  for (size_t k = 0; k < n && !ended; ++k) {
    const size_t rec = i + 2 + k / 6;
    if (rec >= end) break;
    const uint16_t c = f.w[1 + k % 6][rec];
    if (wide) {
      // Wide characters are JIS codes turned into two Shift-JIS bytes. A code without a
      // counterpart gives 0 and ends the text, keeping what was gathered so far.
      const unsigned int s = _mbcjistojms(c);
      if (s == 0) break;
      text += static_cast<char>(s >> 8);
      text += static_cast<char>(s & 0xFF);
    } else {
      const char b = static_cast<char>(c & 0xFF);
      if (b == 0)
        ended = true;
      else
        text += b;
    }
  }
  // The test for empty text must come first, because StartPrim already inserts a primitive.
  if (text.empty() || !StartPrim(run, f.w[0][i] & 0xFF)) return;
  // The width of wide text is halved as an integer before scaling, so 5 counts as 2.
  const double width = (wide ? W(f, 1, i + 1) / 2 : W(f, 1, i + 1)) * run.s, height = W(f, 2, i + 1) * run.s;
  const double angle = (W(f, 4, i + 1) / 100) * kPi / 180;
  CLI_SetColor(Colour(run, f.w[2][i] >> 8));
  // A size once made or found keeps its font: only this read adds fonts.
  auto font = run.fontOf.find({height, width});
  if (font == run.fontOf.end()) font = run.fontOf.emplace(std::make_pair(height, width), TextFont(height, width)).first;
  CLI_SetFont(font->second);
  CLI_DrawText(static_cast<int16_t>(f.w[3][i]) * run.s, -static_cast<int16_t>(f.w[4][i]) * run.s, angle, &text[0],
               TextAlignToCore(W(f, 6, i + 1)));
}
}  // namespace

// ZPL_Import.layers must be filled before the call, since it decides which records are drawn.
// Returns -1 if the file does not load and 0 otherwise; a record that can't be drawn is passed
// over without changing the result.
int ZPL_ReadFile(const char* path, short plan) {
  ZPL_Import.fontCounter = 0;
  CreateLayers(plan);
  ZPL_File file;
  if (!ZPL_LoadFile(path, file, nullptr)) return -1;
  Run run{file, ZPL_ReadColours(), ZPL_ReadLineTypes(), file.scale, {}, {}, {}, {}};
  std::fill(std::begin(run.colourOf), std::end(run.colourOf), short(-2));
  std::fill(std::begin(run.styleOf), std::end(run.styleOf), short(-2));
  // The range test keeps the index inside the table. Where two nodes share a number, the first one
  // counts.
  for (const ZPL_LayerNode& n : ZPL_Import.layers)
    if (n.number >= 0 && n.number < 256 && !run.layerOf[n.number]) run.layerOf[n.number] = &n;
  CLI_SetCurPlan(plan);
  const size_t n = file.Count();
  if (g_progress.Create() && g_progress.Hwnd()) SetDlgItemTextA(g_progress.Hwnd(), 1000, std::to_string(n).c_str());
  for (size_t i = 0; i < n; ++i) {
    // Arcs and texts move i by more than one, so some multiples of ten are stepped over and the
    // display then waits for a later one.
    if (i == 1 || i % 10 == 0) {
      ShowProgress(i);
      // A paint let through may leave another project current.
      if (ZPL_Import.window) CLI_SetCurProject(ZPL_Import.window);
      CLI_SetCurPlan(plan);
    }
    // Read as signed, so a high byte of 0xFF becomes -1; such records match no branch and are
    // skipped.
    const int type = static_cast<int8_t>(file.w[0][i] >> 8);
    if (type == 2) {
      Line(run, i);
    } else if (type == 3) {
      Arc(run, i);
      ++i;
    } else if (type == 5 || type == 6) {
      // The characters follow the form record; a text never takes more
      // records than the file holds.
      const size_t records = 1 + (static_cast<size_t>(file.w[5][i]) + 5) / 6;
      // With 13 characters there is one size record and three of characters, so end is i + 5
      // unless the file stops sooner.
      const size_t end = std::min(n, i + 1 + records);
      Text(run, i, end);
      // The loop's own increment then lands on the first record after the text.
      i = end - 1;
    }
  }
  if (g_progress.Hwnd()) g_progress.Close();
  return 0;
}
