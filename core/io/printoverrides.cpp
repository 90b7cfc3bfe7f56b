// The print overrides, their file and the "PRINT_MODE" page.
#include "core/io/printoverrides.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/api/folders.h"
#include "core/api/frame.h"
#include "core/api/grid.h"
#include "core/api/planlayer.h"
#include "core/api/print.h"
#include "core/api/shellsvc.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/classlib/printer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/io/print.h"
#include "platform/base/bytes.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "platform/user/propsheet.h"

namespace {

// The state shared by the page, the CLI_ functions and the file. The base lists hold the project's
// line types and colours as the last rebuild read them, and the working lists start as copies with
// the user's changes. An entry has the same index in both, and the change marks, the encoder and
// the reset buttons compare or copy by that index, so neither list may be sorted or shortened
// alone.
PRN_OverrideLists g_lists;
// Set while the page exists. PRN_TakeModeChoices reads the list boxes through it and leaves
// g_lists alone when it is null.
HWND g_modePage = nullptr;

// Compares the encoded records, not the structs' memory, so bytes the encoding leaves out cannot
// make an entry look changed.
bool SameLine(const CAD_LStyleStruct& a, const CAD_LStyleStruct& b) { return CAD_Encode(a) == CAD_Encode(b); }
bool SameColour(const CAD_ColorStruct& a, const CAD_ColorStruct& b) { return CAD_Encode(a) == CAD_Encode(b); }

// The colour of the id in the working list, else in the project.
bool ColourOf(int32_t id, CAD_ColorStruct* out) {
  // The working list comes first, so a colour under a temporary change is returned with its
  // replaced red, green and blue.
  for (const CAD_ColorStruct& c : g_lists.colours)
    if (c.Id == id) return *out = c, true;
  return CLI_GetColor(static_cast<short>(id), out) == 0;
}

// The id the project has for a saved colour record.
int16_t Scan(CAD_ColorStruct rec) {
  CAD_ColorStruct found{};
  // Only the id is used; the record found is dropped. Saved ids are never taken over directly,
  // since the file may have been written with another project open.
  return CLI_ScanColor(&rec, &found);
}

// The file's colour records: a colour the project lacks is added to it.
void LoadOverrideColours(const PRN_SavedOverrides& saved) {
  std::vector<CAD_ColorStruct> all;
  if (saved.hasMono) all.push_back(saved.monoColour);
  if (saved.hasSolid) all.push_back(saved.solidColour);
  for (const auto& l : saved.lines)
    if (l.hasColour) all.push_back(l.colour);
  all.insert(all.end(), saved.pairs.begin(), saved.pairs.end());
  // Each record is looked up after the earlier ones were added, so the project's table may grow
  // during this loop.
  for (CAD_ColorStruct rec : all) {
    CAD_ColorStruct have{};
    if (CLI_GetColor(static_cast<short>(Scan(rec)), &have) != 0) CLI_SetColor(&rec, 0);
  }
}

// Needs the working lists filled already. What the file does not mention keeps its value: without
// a mono record the present mono id stays, and a saved line type whose name the project lacks is
// skipped.
void ApplySaved(const PRN_SavedOverrides& saved) {
  if (saved.hasMono) g_lists.mono = Scan(saved.monoColour);
  if (saved.hasSolid) g_lists.solidFrame = Scan(saved.solidColour);
  for (const auto& l : saved.lines)
    for (CAD_LStyleStruct& w : g_lists.lines)
      if (std::strncmp(w.Name, l.style.Name, sizeof w.Name) == 0) {
        // Only pitches, thickness and colour are taken; Id, Name and LineType stay the project's
        // own.
        std::copy(l.style.Pitch, l.style.Pitch + 6, w.Pitch);
        w.Thickness = l.style.Thickness;
        // Without a colour record style.Color is 0 here, because the parser reads a record for
        // every other value.
        w.Color = l.hasColour ? static_cast<char>(Scan(l.colour)) : l.style.Color;
        break;
      }
  // Records come in twos, the base colour and then its replacement. Of five records the first four
  // make two pairs and the fifth is ignored.
  for (size_t i = 0; i + 1 < saved.pairs.size(); i += 2) {
    const int16_t id1 = Scan(saved.pairs[i]);
    CAD_ColorStruct sub = saved.pairs[i + 1];
    // The replacement still carries the name of the colour it replaces, as a change touches only
    // red, green and blue. Blanking it keeps that name out of the lookup.
    std::memset(sub.Name, 0, sizeof sub.Name);
    CAD_ColorStruct near{};
    if (CLI_GetColor(static_cast<short>(Scan(sub)), &near) != 0) continue;
    for (CAD_ColorStruct& w : g_lists.colours)
      if (w.Id == id1) {
        w.Red = near.Red, w.Green = near.Green, w.Blue = near.Blue;
        break;
      }
  }
}

// A file that cannot be read and one that does not parse give the same answer, and the caller then
// goes on as if nothing had been saved.
bool ReadFile(PRN_SavedOverrides* saved) {
  std::string bytes;
  if (!kernel::ReadWholeFile(PRN_OverridesPath(), bytes)) return false;
  return PRN_ParseOverrides(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), saved);
}

// The first plug-in call after the flag was cleared starts from a fresh rebuild; later calls add
// to its result. The flag is set last because the rebuild replaces the whole of g_lists, flag
// included.
void RebuildIfNeeded() {
  if (!g_lists.byPlugin) PRN_RebuildOverrides();
  g_lists.byPlugin = 1;
}

}  // namespace

PRN_OverrideLists& PRN_Overrides() { return g_lists; }
int PRN_OverridesSetByPlugin() { return g_lists.byPlugin; }
// After this the next CLI_ setter or reset that goes through RebuildIfNeeded builds the lists
// anew.
void PRN_ClearPluginFlag() { g_lists.byPlugin = 0; }

// The user's own plug-in folder, as "tkmd.sys": the overrides are written
// before every print, and one person's mono colour in the program's shared
// folder printed another's drawings (or every later test's) in that colour.
std::string PRN_OverridesPath() { return winpath::LinuxOf((APP_UserPluginFolder() + "\\tkmdprnt.sys").c_str()); }

// Reads two flag bytes, two 16-bit counts, the mono and solid records if flagged, the line types,
// then the colour records. It must match PRN_EncodeOverrides step by step. Everything goes into a
// local first, so *out is untouched when the answer is false.
bool PRN_ParseOverrides(const uint8_t* data, size_t size, PRN_SavedOverrides* out) {
  PRN_SavedOverrides s;
  bytes::Reader rd(data, size);
  s.mono = rd.U8();
  s.solidFrame = rd.U8();
  // The two reads happen in the order written, since each declarator is finished before the next
  // begins.
  const uint64_t lines = rd.U16(), colours = rd.U16();
  if (!rd.Ok()) return false;
  // Counts against what remains, before anything is read.
  const uint64_t least = (s.mono ? 18u : 0u) + (s.solidFrame ? 18u : 0u) + lines * 124u + colours * 18u;
  // With a mono record, 2 line types and 4 colour records at least 18 + 248 + 72 = 338 bytes must
  // remain. The colours of the line types are not counted, as only their style tells whether they
  // follow; those reads are checked one by one.
  if (least > rd.Remaining()) return false;
  if (s.mono) s.hasMono = Read(rd, s.monoColour);
  if (s.solidFrame) s.hasSolid = Read(rd, s.solidColour);
  for (uint64_t i = 0; i < lines && rd.Ok(); ++i) {
    PRN_SavedOverrides::Line l;
    if (!Read(rd, l.style)) return false;
    // A colour record follows only a style with a non-zero colour; the encoder writes 0 when it
    // has no record to give.
    if (l.style.Color != 0) {
      if (!Read(rd, l.colour)) return false;
      l.hasColour = true;
    }
    s.lines.push_back(l);
  }
  for (uint64_t i = 0; i < colours; ++i) {
    CAD_ColorStruct c{};
    if (!Read(rd, c)) return false;
    s.pairs.push_back(c);
  }
  // Also catches a short read of the mono or solid record, which above only leaves its flag false.
  if (!rd.Ok()) return false;
  *out = std::move(s);
  return true;
}

// Writes just the entries that differ from the base lists, in the order PRN_ParseOverrides reads
// them.
std::vector<uint8_t> PRN_EncodeOverrides(const PRN_OverrideLists& l) {
  std::vector<uint8_t> out;
  bytes::Writer w(out);
  CAD_ColorStruct mono{}, solid{};
  // An id found neither in the working list nor in the project is written as 0 without a record,
  // so the file stays readable.
  const bool hasMono = l.mono != 0 && ColourOf(l.mono, &mono);
  const bool hasSolid = l.solidFrame != 0 && ColourOf(l.solidFrame, &solid);
  // A non-zero id keeps a non-zero byte, so its record is read back.
  auto byte = [](int32_t id) { return static_cast<uint8_t>((id & 0xFF) ? (id & 0xFF) : 1); };
  // Id 300 gives the byte 44, and id 256, whose low byte is 0, gives 1. The reader needs the byte
  // only as a flag; the colour comes from the record.
  w.U8(hasMono ? byte(l.mono) : 0);
  w.U8(hasSolid ? byte(l.solidFrame) : 0);
  std::vector<size_t> changedLines;
  for (size_t i = 0; i < l.lines.size() && i < l.baseLines.size(); ++i)
    if (!SameLine(l.lines[i], l.baseLines[i])) changedLines.push_back(i);
  std::vector<size_t> changedColours;
  for (size_t i = 0; i < l.colours.size() && i < l.baseColours.size(); ++i)
    if (!SameColour(l.colours[i], l.baseColours[i])) changedColours.push_back(i);
  w.U16(static_cast<uint16_t>(changedLines.size()));
  // Counts records, not pairs: three changed colours are written as 6.
  w.U16(static_cast<uint16_t>(changedColours.size() * 2));
  if (hasMono) Write(w, mono);
  if (hasSolid) Write(w, solid);
  for (size_t i : changedLines) {
    CAD_LStyleStruct style = l.lines[i];
    CAD_ColorStruct c{};
    // Color is a char, so it goes through uint8_t first; where char is signed, id 200 would
    // otherwise be looked up as -56.
    const bool colour = style.Color != 0 && CLI_GetColor(static_cast<short>(static_cast<uint8_t>(style.Color)), &c) == 0;
    if (!colour) style.Color = 0;
    Write(w, style);
    if (colour) Write(w, c);
  }
  for (size_t i : changedColours) {
    // Base first, then the changed colour: ApplySaved finds the entry by the first and takes the
    // values of the second.
    Write(w, l.baseColours[i]);
    Write(w, l.colours[i]);
  }
  return out;
}

// Builds all lists from the current project and puts the saved overrides on top. Changes not yet
// in the file are lost, except the mono and solid ids, which are carried over unless the file
// gives its own.
void PRN_RebuildOverrides() {
  PRN_SavedOverrides saved;
  const bool have = ReadFile(&saved);
  // Must come before the colours are read below, so that colours added from the file are in the
  // base and working lists too.
  if (have) LoadOverrideColours(saved);
  const int32_t mono = g_lists.mono, solid = g_lists.solidFrame;
  g_lists = PRN_OverrideLists{};
  g_lists.mono = mono, g_lists.solidFrame = solid;
  for (int i = 0, n = CLI_CountLStyle(); i < n; ++i) {
    CAD_LStyleStruct l{};
    if (CLI_GetLStyle(static_cast<LONG>(i), &l) == 0) g_lists.baseLines.push_back(l);
  }
  for (int i = 0, n = CLI_CountColor(); i < n; ++i) {
    CAD_ColorStruct c{};
    // A LONG index is passed here, while lookups by id pass a short; the casts keep the two apart.
    if (CLI_GetColor(static_cast<LONG>(i), &c) == 0) g_lists.baseColours.push_back(c);
  }
  g_lists.lines = g_lists.baseLines;
  g_lists.colours = g_lists.baseColours;
  // The project the lists belong to, or -1 when none is open.
  g_lists.builtFor = CurFile ? CurFile->GetFileId() : -1;
  for (int i = 0, n = CLI_CountFont(); i < n; ++i) {
    CAD_FontStruct c{};
    if (CLI_GetFont(static_cast<LONG>(i), &c) == 0) g_lists.fonts.push_back(c);
  }
  for (int i = 0, n = CLI_CountPattern(); i < n; ++i) {
    CAD_PatternStruct c{};
    if (CLI_GetPattern(static_cast<LONG>(i), &c) == 0) g_lists.patterns.push_back(c);
  }
  for (LONG i = 0, n = CLI_CountFormat(); i < n; ++i) {
    CAD_PatFormStruct c{};
    if (CLI_GetFormat(&c, i) == 0) g_lists.formats.push_back(c);
  }
  // The layer entries: placeholders for the plans before the current one,
  // then the current plan's layers by their index.
  const short cur = CLI_GetCurPlan();
  double drawingScale = 0;
  {
    short p = 0, o = 0;
    double w = 0, l = 0;
    // Only the scale is used, for layers that have none of their own; the other values just fill
    // the parameters.
    CLI_GetDrawing(&p, &w, &l, &o, &drawingScale);
  }
  // Stops at the current plan, so its layers start after those of the earlier plans. With 4 and 3
  // layers before it, its first layer is entry 7.
  for (LONG i = 0, n = CLI_CountPlan(); i < n; ++i) {
    const short plan = CLI_GetPlanId(i);
    if (plan == cur) break;
    for (LONG p = 0, m = CLI_CountLayer(plan); p < m; ++p) {
      CLI_LayerStruct l{};
      // A layer that cannot be read becomes a zeroed entry instead of being skipped, so the
      // entries after it keep their positions.
      if (CLI_GetLayer(cur, &l, p) != 0) std::memset(&l, 0, sizeof l);
      g_lists.layers.push_back(l);
      g_lists.layerMap.push_back({-1, -1});
    }
  }
  for (LONG p = 0, m = CLI_CountLayer(cur); p < m; ++p) {
    CLI_LayerStruct l{};
    if (CLI_GetLayer(cur, &l, p) != 0) continue;
    // A scale of practically 0 means the layer follows the drawing's scale.
    if (std::fabs(l.Scale) < 0.001) l.Scale = drawingScale;
    g_lists.layers.push_back(l);
    g_lists.layerMap.push_back({CLI_GetLayerIdx(cur, p), -1});
  }
  // Last, since it searches the working lists filled above.
  if (have) ApplySaved(saved);
}

bool PRN_SaveOverrides() {
  const std::vector<uint8_t> bytes = PRN_EncodeOverrides(g_lists);
  return kernel::WriteFileAtomic(PRN_OverridesPath(), std::string(bytes.begin(), bytes.end()));
}

// ----- the interface -----

void CLI_SetPrintMonoColor(LONG colourId) {
  // The rebuild goes first: it may load a mono id from the file, which would overwrite the one set
  // here.
  RebuildIfNeeded();
  g_lists.mono = colourId;
}
void CLI_SetPrintSolidFrameColor(LONG colourId) {
  RebuildIfNeeded();
  g_lists.solidFrame = colourId;
}
// Takes list indices, not colour ids, and answers 0 when either is out of range. The new values
// come from the base list, so changes do not chain: after 1 to 2, a change of 0 to 1 gives entry 0
// the original colour of 1. Giving an entry its own index restores it.
int CLI_SetPrintChangeColor(LONG index, LONG toIndex) {
  RebuildIfNeeded();
  if (index < 0 || toIndex < 0 || size_t(index) >= g_lists.colours.size() || size_t(toIndex) >= g_lists.baseColours.size())
    return 0;
  CAD_ColorStruct& c = g_lists.colours[size_t(index)];
  const CAD_ColorStruct& to = g_lists.baseColours[size_t(toIndex)];
  c.Red = to.Red, c.Green = to.Green, c.Blue = to.Blue;
  return 1;
}
void CLI_ResetPrintChengeColor() {
  RebuildIfNeeded();
  for (size_t i = 0; i < g_lists.colours.size() && i < g_lists.baseColours.size(); ++i) {
    g_lists.colours[i].Red = g_lists.baseColours[i].Red;
    g_lists.colours[i].Green = g_lists.baseColours[i].Green;
    g_lists.colours[i].Blue = g_lists.baseColours[i].Blue;
  }
}
// Line types 4 and 5 need 4 or 6 dash values and are refused unchanged when dashes is null; other
// types ignore dashes. A width of 0 or less keeps the thickness, but the colour is always
// replaced, 0 meaning none of its own.
int CLI_SetPaintLineType(LONG index, double* dashes, double width, short colour) {
  RebuildIfNeeded();
  if (index < 0 || size_t(index) >= g_lists.lines.size()) return 0;
  CAD_LStyleStruct& l = g_lists.lines[size_t(index)];
  const int kind = l.LineType;
  if (kind == 4 || kind == 5) {
    if (!dashes) return 0;
    std::copy(dashes, dashes + (kind == 4 ? 4 : 6), l.Pitch);
  }
  if (width > 0) l.Thickness = width;
  l.Color = static_cast<char>(colour & 0xFF);
  return 1;
}
void CLI_ResetPrintLineType() {
  RebuildIfNeeded();
  g_lists.lines = g_lists.baseLines;
}
void CLI_SetPrintScale(double scale) { API_SetFixedPrintScale(1, scale); }
void CLI_ResetPrintScale() { API_SetFixedPrintScale(0, 0); }
void CLI_SetPrintPaperSize(int width, int length) {
  API_SetUserPaper(1, width, length);
  Printer.Modify(DM_PAPERSIZE, DMPAPER_USER);
  // DEVMODE sizes are in tenths of a millimetre, so a width of 210 becomes 2100.
  Printer.Modify(DM_PAPERWIDTH, width * 10);
  Printer.Modify(DM_PAPERLENGTH, length * 10);
}
void CLI_ResetPrintPaperSize() { API_SetUserPaper(0, 0, 0); }

// ----- the "PRINT_MODE" page -----

namespace {

enum {
  kMono = 1008,
  kSolid = 1005,
  kLines = 1002,
  // First of six consecutive dash fields, 1011 to 1016, reached as kDash1 + i.
  kDash1 = 1011,
  kWidth = 1010,
  kLineColour = 1017,
  kSample = 1021,
  kLineChange = 1022,
  kLineBack = 1023,
  kLineAllBack = 1024,
  kColourFrom = 1018,
  kColourTo = 1019,
  kColourChange = 1025,
  kColourBack = 1026,
  kColourAllBack = 1027,
};

int Sel(HWND h, int id) { return static_cast<int>(SendDlgItemMessageA(h, id, LB_GETCURSEL, 0, 0)); }
void Select(HWND h, int id, int i) { SendDlgItemMessageA(h, id, LB_SETCURSEL, static_cast<WPARAM>(i), 0); }
// No selection (-1) gives 0, the same as the item "なし".
LONG DataOf(HWND h, int id, int i) {
  return i < 0 ? 0 : static_cast<LONG>(SendDlgItemMessageA(h, id, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}
void Add(HWND h, int id, const char* text, LONG data) {
  // The data is attached at the index the list box answers, which need not be the end of a sorted
  // list.
  const LRESULT i = SendDlgItemMessageA(h, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendDlgItemMessageA(h, id, LB_SETITEMDATA, static_cast<WPARAM>(i), data);
}
// The name may fill its array without a terminating zero, hence the bounded length.
std::string NameOf(const CAD_ColorStruct& c) { return std::string(c.Name, strnlen(c.Name, sizeof c.Name)); }

// "なし" and one item per working colour (item data = colour id).
void FillColourList(HWND h, int id) {
  SendDlgItemMessageA(h, id, LB_RESETCONTENT, 0, 0);
  Add(h, id, "なし", 0);
  for (const CAD_ColorStruct& c : g_lists.colours) Add(h, id, NameOf(c).c_str(), c.Id);
}
void SelectById(HWND h, int id, LONG colour) {
  const int n = static_cast<int>(SendDlgItemMessageA(h, id, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (DataOf(h, id, i) == colour) return Select(h, id, i);
  // An unknown id falls back to the first item, which is "なし" in the lists this is used for.
  Select(h, id, 0);
}

void FillLines(HWND h) {
  // Resetting the content drops the selection, so it is kept and set again.
  const int keep = Sel(h, kLines);
  SendDlgItemMessageA(h, kLines, LB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < g_lists.baseLines.size(); ++i) {
    const CAD_LStyleStruct& b = g_lists.baseLines[i];
    char text[64];
    const bool changed = i < g_lists.lines.size() && !SameLine(g_lists.lines[i], b);
    std::snprintf(text, sizeof text, changed ? "☆ %.*s" : "    %.*s", int(strnlen(b.Name, sizeof b.Name)), b.Name);
    Add(h, kLines, text, b.Id);
  }
  if (keep >= 0) Select(h, kLines, keep);
}

void FillColourPairs(HWND h) {
  SendDlgItemMessageA(h, kColourFrom, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessageA(h, kColourTo, LB_RESETCONTENT, 0, 0);
  // Both boxes are filled in the order of the base list, because their selections are later used
  // as list indices.
  for (size_t i = 0; i < g_lists.baseColours.size(); ++i) {
    const CAD_ColorStruct& b = g_lists.baseColours[i];
    const bool changed = i < g_lists.colours.size() && !SameColour(g_lists.colours[i], b);
    Add(h, kColourFrom, ((changed ? "☆" : "  ") + NameOf(b)).c_str(), b.Id);
    Add(h, kColourTo, NameOf(b).c_str(), b.Id);
  }
}

// The selections a refused choice goes back to; -1 is no selection.
int g_remembered[4] = {0, 0, -1, -1};  // 1005, 1017, 1018, 1019

void Remember(HWND h) {
  g_remembered[0] = Sel(h, kSolid), g_remembered[1] = Sel(h, kLineColour);
  g_remembered[2] = Sel(h, kColourFrom), g_remembered[3] = Sel(h, kColourTo);
}

// With mono printing no other colour can be set.
void MonoRefusal(HWND h, const char* what) {
  // Item 0 is "なし" and -1 is no selection, so only a real mono colour refuses.
  if (Sel(h, kMono) <= 0) return;
  char text[160];
  std::snprintf(text, sizeof text, "ﾓﾉｸﾛ印刷が指定されている為、%sの色を設定できません", what);
  MessageBoxA(h, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so putting the selections back does not call this again.
  Select(h, kSolid, g_remembered[0]);
  Select(h, kLineColour, g_remembered[1]);
  Select(h, kColourFrom, g_remembered[2]);
  Select(h, kColourTo, g_remembered[3]);
}

void ShowDashes(HWND h, const CAD_LStyleStruct* l) {
  for (int i = 0; i < 6; ++i) {
    char text[32] = "";
    if (l) std::snprintf(text, sizeof text, "%g", l->Pitch[i]);
    SetDlgItemTextA(h, kDash1 + i, text);
  }
  const int kind = l ? l->LineType : 1;
  for (int i = 0; i < 6; ++i) {
    // Types 2 and 3 open two fields, 4 opens four, 5 all six, and 1 and 6 none. Without a line
    // type all are closed and empty.
    const bool on = l && ((i < 2 && kind != 1 && kind != 6) || (i >= 2 && i < 4 && (kind == 4 || kind == 5)) ||
                          (i >= 4 && kind == 5));
    EnableWindow(GetDlgItem(h, kDash1 + i), on ? TRUE : FALSE);
  }
  char width[32] = "0";
  if (l) std::snprintf(width, sizeof width, "%g", l->Thickness);
  SetDlgItemTextA(h, kWidth, width);
}

// The selected working line type in black on the sample's middle line,
// from 10 pixels in over its width less 20, the old sample wiped first.
void DrawSample(HWND h, const DRAWITEMSTRUCT* d) {
  FillRect(d->hDC, &d->rcItem, GetSysColorBrush(COLOR_BTNFACE));
  const int i = Sel(h, kLines);
  if (i < 0 || size_t(i) >= g_lists.lines.size()) return;
  const int left = d->rcItem.left + 10, y = (d->rcItem.top + d->rcItem.bottom) / 2;
  const int L = d->rcItem.right - d->rcItem.left - 20;
  HGDIOBJ old = SelectObject(d->hDC, GetStockObject(BLACK_PEN));
  // The dashes are counted from 0, so the left edge is added to each.
  for (const auto& dash : PRN_SampleDashes(g_lists.lines[size_t(i)], L)) {
    MoveToEx(d->hDC, left + dash.first, y, nullptr);
    LineTo(d->hDC, left + dash.second, y);
  }
  // The device context belongs to the caller and must get its own pen back.
  SelectObject(d->hDC, old);
}

void ClearLineChoice(HWND h) {
  // Deselected before FillLines, which would otherwise select the old line again. The repaint at
  // the end then finds no selection and only wipes the sample.
  Select(h, kLines, -1);
  Select(h, kLineColour, -1);
  ShowDashes(h, nullptr);
  FillLines(h);
  Select(h, kLines, -1);
  InvalidateRect(GetDlgItem(h, kSample), nullptr, TRUE);
}

void OpenModePage(HWND h) {
  g_modePage = h;
  PRN_RebuildOverrides();
  FillColourList(h, kMono);
  FillColourList(h, kSolid);
  FillColourList(h, kLineColour);
  FillLines(h);
  FillColourPairs(h);
  // Needs the colour lists filled, as it searches their item data.
  SelectById(h, kMono, g_lists.mono);
  SelectById(h, kSolid, g_lists.solidFrame);
  Select(h, kLines, -1), Select(h, kColourFrom, -1), Select(h, kColourTo, -1);
  for (int i = 0; i < 6; ++i) EnableWindow(GetDlgItem(h, kDash1 + i), FALSE);
  SetDlgItemTextA(h, kWidth, "0");
  for (int i = 1; i <= 10; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", i / 10.0);
    SendDlgItemMessageA(h, kWidth, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  const BOOL colours = Sel(h, kMono) <= 0;
  for (int id : {kColourChange, kColourBack, kColourAllBack}) EnableWindow(GetDlgItem(h, id), colours);
  Remember(h);
}

double NumberOf(HWND h, int id) {
  char text[64] = "";
  GetDlgItemTextA(h, id, text, sizeof text);
  // Empty text or text that is no number counts as 0.
  return std::atof(text);
}

void OnCommand(HWND h, int id, int code) {
  if (code == LBN_SELCHANGE) {
    switch (id) {
      case kMono: {
        const BOOL colours = Sel(h, kMono) <= 0;
        for (int b : {kColourChange, kColourBack, kColourAllBack}) EnableWindow(GetDlgItem(h, b), colours);
        // Kept at the moment mono changes, so a choice refused later falls back to what was
        // selected then.
        Remember(h);
        return;
      }
      case kSolid: return MonoRefusal(h, "塗潰し枠印刷");
      case kLineColour: return MonoRefusal(h, "線種");
      case kColourTo: return MonoRefusal(h, "色一時変更");
      case kColourFrom: {
        if (Sel(h, kMono) > 0) return MonoRefusal(h, "色一時変更");
        const int i = Sel(h, kColourFrom);
        if (i < 0 || size_t(i) >= g_lists.colours.size() || g_lists.baseColours.empty()) return;
        const CAD_ColorStruct& w = g_lists.colours[size_t(i)];
        // Colours are compared as one number in which blue weighs most and red least. From (10, 0,
        // 0), which is 10, the colour (12, 0, 0) is 2 away and (0, 1, 0) is 246 away.
        const long want = w.Red + 256L * w.Green + 65536L * w.Blue;
        size_t best = 0;
        long bestDiff = -1;
        for (size_t k = 0; k < g_lists.baseColours.size(); ++k) {
          const CAD_ColorStruct& c = g_lists.baseColours[k];
          const long diff = std::labs(c.Red + 256L * c.Green + 65536L * c.Blue - want);
          // bestDiff is -1 until the first colour was looked at; on equal distance the earlier
          // entry stays.
          if (bestDiff < 0 || diff < bestDiff) best = k, bestDiff = diff;
        }
        Select(h, kColourTo, static_cast<int>(best));
        Remember(h);
        return;
      }
      case kLines: {
        const int i = Sel(h, kLines);
        if (i < 0 || size_t(i) >= g_lists.lines.size()) return;
        const CAD_LStyleStruct& l = g_lists.lines[size_t(i)];
        ShowDashes(h, &l);
        SelectById(h, kLineColour, static_cast<uint8_t>(l.Color));
        Remember(h);
        InvalidateRect(GetDlgItem(h, kSample), nullptr, TRUE);
        return;
      }
    }
    // The width box's CBN_SELCHANGE has the same value as LBN_SELCHANGE and also ends here, with
    // nothing to do.
    return;
  }
  if (code != BN_CLICKED) return;
  if (id == 1028) return PRN_PreviewFromSheet();
  const int line = Sel(h, kLines);
  const bool lineOk = line >= 0 && size_t(line) < g_lists.lines.size();
  switch (id) {
    case kLineChange:
      if (lineOk) {
        CAD_LStyleStruct& l = g_lists.lines[size_t(line)];
        // The closed fields are read too; they hold the values ShowDashes put there.
        for (int i = 0; i < 6; ++i) l.Pitch[i] = NumberOf(h, kDash1 + i);
        l.Thickness = NumberOf(h, kWidth);
        l.Color = static_cast<char>(DataOf(h, kLineColour, Sel(h, kLineColour)) & 0xFF);
      }
      return ClearLineChoice(h);
    case kLineBack:
      if (lineOk) g_lists.lines[size_t(line)] = g_lists.baseLines[size_t(line)];
      return ClearLineChoice(h);
    case kLineAllBack:
      g_lists.lines = g_lists.baseLines;
      return ClearLineChoice(h);
    case kColourChange: {
      const int from = Sel(h, kColourFrom), to = Sel(h, kColourTo);
      if (from >= 0 && to >= 0) CLI_SetPrintChangeColor(from, to);
      g_lists.byPlugin = 0;
      FillColourPairs(h);
      return;
    }
    case kColourBack: {
      const int from = Sel(h, kColourFrom);
      if (from >= 0 && size_t(from) < g_lists.colours.size()) {
        CAD_ColorStruct& c = g_lists.colours[size_t(from)];
        const CAD_ColorStruct& b = g_lists.baseColours[size_t(from)];
        c.Red = b.Red, c.Green = b.Green, c.Blue = b.Blue;
      }
      FillColourPairs(h);
      return;
    }
    case kColourAllBack:
      for (size_t i = 0; i < g_lists.colours.size(); ++i) g_lists.colours[i] = g_lists.baseColours[i];
      FillColourPairs(h);
      return;
  }
}

}  // namespace

// Gives the dashes as start and end pixels within 0 to L. Type 1 is one full line; an unknown
// type, a length of 0 or less or pitches without a positive sum give no dashes.
std::vector<std::pair<int, int>> PRN_SampleDashes(const CAD_LStyleStruct& l, int L) {
  std::vector<std::pair<int, int>> out;
  if (L <= 0) return out;
  const int kind = l.LineType;
  if (kind == 1) return {{0, L}};
  const int values = kind == 2 || kind == 3 ? 2 : kind == 4 ? 4 : kind == 5 ? 6 : 0;
  double P = 0;
  for (int i = 0; i < values; ++i) P += l.Pitch[i];
  if (values == 0 || !(P > 0)) return out;
  const int most = values == 2 ? 15 : values == 4 ? 5 : 4;
  // Pitches 6 and 2 sum to 8, and 120 / 8 = 15 patterns just meets the limit for two values. At
  // least one pattern is shown, however long it is.
  const int n = std::max(1, std::min(most, static_cast<int>(120 / P)));
  // For L = 310 and 15 patterns the whole division gives 20 pixels each, so 2.5 per unit: a dash
  // of 15 and a gap of 5. The 10 pixels left over are filled by the loop, whose last dash is cut
  // to (300, 310).
  const double perUnit = static_cast<double>(L / n) / P;
  // Whole patterns, then on to the right end, a dash that would pass it cut there.
  int x = 0;
  for (int i = 0; x < L; i = (i + 1) % values) {
    const int w = static_cast<int>(l.Pitch[i] * perUnit);
    // Even positions are dashes, odd ones gaps.
    if (i % 2 == 0 && w > 0) out.push_back({x, std::min(L, x + w)});
    x += std::max(w, 0);
    if (i == values - 1 && x == 0) break;  // a pattern of zero widths never gets on
  }
  return out;
}

// Takes only mono and solid frame, since the page's buttons write line types and colours into
// g_lists themselves. Without an open page the present ids stay.
void PRN_TakeModeChoices() {
  HWND h = g_modePage;
  if (!h || !IsWindow(h)) return;
  g_lists.mono = DataOf(h, kMono, Sel(h, kMono));
  g_lists.solidFrame = DataOf(h, kSolid, Sel(h, kSolid));
}

INT_PTR CALLBACK PRN_ModePageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: OpenModePage(h); return TRUE;
    case WM_DRAWITEM:
      if (wp == kSample) DrawSample(h, reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_COMMAND: OnCommand(h, LOWORD(wp), HIWORD(wp)); return TRUE;
    case WM_DESTROY:
      // Only the page that is registered clears the handle, so a late destroy of an older one does
      // not drop a newer one.
      if (g_modePage == h) g_modePage = nullptr;
      return FALSE;
  }
  return FALSE;
}

namespace prnfile_fuzz {
// Fuzz entry point of the reader of "tkmdprnt.sys".
int FuzzOne(const uint8_t* data, size_t size) {
  // Accepted and refused input both end with 0; the point is only that the parser runs over the
  // bytes.
  PRN_SavedOverrides saved;
  if (PRN_ParseOverrides(data, size, &saved)) {
    size_t n = saved.lines.size() + saved.pairs.size();
    (void)n;
  }
  return 0;
}
}  // namespace prnfile_fuzz
