// The built-in attribute tables: the system's line styles, fonts, colours
// and hatch patterns before "tkmd.sys" replaces what it holds.
#include "core/shell/attrdefaults.h"

#include "core/shell/folders.h"

#include <cstring>
#include <string>

#include "core/classlib/app.h"
#include "core/database/colortable.h"
#include "core/database/custmdata.h"
#include "core/database/styletables.h"
#include "platform/base/sjis.h"

namespace {

// Rebuilds the four system attribute tables in memory from constant rows. Each loader empties its
// table, copies every row into a zeroed record, passes it to the table's Set, and selects the
// current id once the rows are in. The rows are filled by position, so a field moved in a row
// struct needs the same move in its array. Only the patterns also read files, from the folder the
// caller gives.
struct ColorRow {
  int16_t id;
  const char* name;
  int16_t red, green, blue;
};
const ColorRow kColors[] = {
    {1, "黒    ＊", 0, 0, 0},        {2, "青    ＊", 0, 0, 255},     {3, "赤    ＊", 255, 0, 0},
    {4, "明紫  ＊", 255, 0, 255},    {5, "黄緑  ＊", 0, 255, 0},     {6, "水色  ＊", 0, 255, 255},
    {7, "黄色  ＊", 255, 255, 0},    {8, "白    ＊", 255, 255, 255}, {9, "灰色  ＊", 128, 128, 128},
    {10, "濃紺  ＊", 0, 0, 128},     {11, "栗色  ＊", 128, 0, 0},    {12, "紫    ＊", 128, 0, 128},
    {13, "緑    ＊", 0, 128, 0},     {14, "緑青  ＊", 0, 128, 128},  {15, "ｵﾘｰﾌﾞ ＊", 128, 128, 0},
    {16, "銀    ＊", 192, 192, 192},
};

// Line styles: all in print size.
struct LStyleRow {
  int16_t id;
  const char* name;
  // The type goes with the number of pitches in use: 1 has none, 2 has two, 4 has four and 5 has
  // six. Type 6 is used by the transparent line alone, whose width is 0.
  char lineType;
  double pitch[6];
  double width;
  // Row 8, the dimension line, has a mark at both ends and row 9, the leader, only at its start.
  // These two rows are also the only ones with a markX, 0.8.
  char startMark, endMark;
  double markX;
  // Ends up in Flags; only row 7 sets it.
  char lastByte;
};
const LStyleRow kLStyles[] = {
    {1, "極細線            ＊", 1, {0, 0, 0, 0, 0, 0}, 0.1, 0, 0, 0, 0},
    {2, "細線              ＊", 1, {0, 0, 0, 0, 0, 0}, 0.2, 0, 0, 0, 0},
    {3, "中線              ＊", 1, {0, 0, 0, 0, 0, 0}, 0.3, 0, 0, 0, 0},
    {4, "太線              ＊", 1, {0, 0, 0, 0, 0, 0}, 0.5, 0, 0, 0, 0},
    {5, "極太線            ＊", 1, {0, 0, 0, 0, 0, 0}, 1.0, 0, 0, 0, 0},
    {6, "通り芯            ＊", 4, {46, 1, 2, 1, 0, 0}, 0.2, 0, 0, 0, 0},
    {7, "補助線            ＊", 2, {38, 2, 0, 0, 0, 0}, 0.1, 0, 0, 0, 1},
    {8, "寸法線            ＊", 1, {0, 0, 0, 0, 0, 0}, 0.2, 1, 1, 0.8, 0},
    {9, "引出し線          ＊", 1, {0, 0, 0, 0, 0, 0}, 0.2, 1, 0, 0.8, 0},
    {10, "点線              ＊", 2, {0.3, 1, 0, 0, 0, 0}, 0.2, 0, 0, 0, 0},
    {11, "破線              ＊", 2, {2, 2, 0, 0, 0, 0}, 0.2, 0, 0, 0, 0},
    {12, "１点鎖線          ＊", 4, {20, 2, 1, 2, 0, 0}, 0.2, 0, 0, 0, 0},
    {13, "２点鎖線          ＊", 5, {20, 2, 1, 2, 1, 2}, 0.2, 0, 0, 0, 0},
    {14, "透明線            ＊", 6, {0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0},
};

struct FontRow {
  int16_t id;
  const char* name;
  // 2 is print size, as for the line styles. The rows with 1 carry sizes for a 1/100 drawing: row
  // 8 is 350 high, which comes to 3.5 on paper, about 10 points.
  char sizeType;
  const char* face;
  // The width is half the height in every row. The spacing exceeds the height (6 against 5 in row
  // 1), so it counts from line to line and is not the gap between lines.
  double height, width, spacing;
  int16_t frame;
  // Nonzero only in rows 5 to 7, the ones that have a frame.
  double frameGap;
};
// In table order: the Mincho sizes before the Gothic ones.
const FontRow kFonts[] = {
    {1, "標準(14ﾎﾟｲﾝﾄ)     ＊", 2, "ＭＳ 明朝", 5, 2.5, 6, 0, 0},
    {2, "寸法(9ﾎﾟｲﾝﾄ)      ＊", 2, "ＭＳ 明朝", 3, 1.5, 4, 0, 0},
    {3, "通り芯記号(9ﾎﾟｲﾝﾄ)＊", 2, "ＭＳ 明朝", 3, 1.5, 4, 0, 0},
    {4, "線分記号(23ﾎﾟｲﾝﾄ) ＊", 2, "ＭＳ 明朝", 8, 4, 10, 0, 0},
    {5, "枠付文字(18ﾎﾟｲﾝﾄ) ＊", 2, "ＭＳ 明朝", 6, 3, 8, 2, 2},
    {6, "丸付文字(9ﾎﾟｲﾝﾄ)  ＊", 2, "ＭＳ 明朝", 3, 1.5, 4, 1, 4},
    {7, "建具記号(9ﾎﾟｲﾝﾄ)  ＊", 2, "ＭＳ 明朝", 3, 1.5, 4, 3, 5},
    {8, "明朝 (10P,1/100)  ＊", 1, "ＭＳ 明朝", 350, 175, 400, 0, 0},
    {10, "明朝 (12P,1/100)  ＊", 1, "ＭＳ 明朝", 420, 210, 470, 0, 0},
    {12, "明朝 (14P,1/100)  ＊", 1, "ＭＳ 明朝", 490, 245, 540, 0, 0},
    {14, "明朝 (16P,1/100)  ＊", 1, "ＭＳ 明朝", 560, 280, 610, 0, 0},
    {9, "ｺﾞｼｯｸ (10P,1/100) ＊", 1, "ＭＳ ゴシック", 350, 175, 400, 0, 0},
    {11, "ｺﾞｼｯｸ (12P,1/100) ＊", 1, "ＭＳ ゴシック", 420, 210, 470, 0, 0},
    {13, "ｺﾞｼｯｸ (14P,1/100) ＊", 1, "ＭＳ ゴシック", 490, 245, 540, 0, 0},
    {15, "ｺﾞｼｯｸ (16P,1/100) ＊", 1, "ＭＳ ゴシック", 560, 280, 610, 0, 0},
};

// Hatch patterns; the id is the format id of the pattern's lines.
struct PatternRow {
  int16_t id;
  const char* name;
  // Several rows may share a file and differ in repeat and angle: "vline1.pat" serves row 4 at
  // -45, row 5 at 45 and row 15 at 0.
  const char* file;  // null: no format lines
  char sizeType;
  // The line style is an id from kLStyles, 2 being the thin line. A 0 matches no row there, nor
  // any colour in kColors.
  int16_t lstyle, color;
  uint16_t flags;
  double dx, dy, offset, angle;
};
const PatternRow kPatterns[] = {
    {0, "なし              ＊", nullptr, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, "コンクリートハッチ＊", "vline3.pat", 2, 2, 0, 17, 15, 50, 0, -45},
    {2, "二重線（左下）    ＊", "vline2.pat", 2, 2, 0, 17, 15, 50, 0, -45},
    {3, "二重線（右下）    ＊", "vline2.pat", 2, 2, 0, 17, 15, 50, 0, 45},
    {4, "斜めハッチ（左下）＊", "vline1.pat", 2, 2, 0, 17, 1.5, 50, 0, -45},
    {5, "斜めハッチ（右下）＊", "vline1.pat", 2, 2, 0, 17, 1.5, 50, 0, 45},
    {6, "斜め格子          ＊", "koshi.pat", 2, 2, 0, 17, 1.5, 1.5, 0, -45},
    {7, "ポイント          ＊", "point.pat", 2, 0, 0, 17, 10, 10, 0, 0},
    {8, "直角格子          ＊", "koshi.pat", 2, 2, 0, 17, 2, 2, 0, 0},
    {9, "タイル格子        ＊", "koshi.pat", 2, 2, 0, 17, 4, 2, 2, 0},
    {10, "割栗石            ＊", "wari.pat", 2, 2, 0, 132, 6, 0, 0, 0},
    {11, "ＧＬ              ＊", "gl.pat", 2, 2, 0, 132, 15, 0, 0, 0},
    {12, "石ハッチ（左下）  ＊", "ishi.pat", 2, 2, 0, 17, 4, 6, 0, -30},
    {13, "石ハッチ（右下）  ＊", "ishi.pat", 2, 2, 0, 17, 4, 6, 0, 30},
    {14, "水平              ＊", "hline1.pat", 2, 2, 0, 17, 50, 2, 0, 0},
    {15, "垂直              ＊", "vline1.pat", 2, 2, 0, 17, 2, 50, 0, 0},
    {16, "４．５帖（Ａ）    ＊", "ta45a.pat", 1, 0, 0, 68, 0, 0, 0, 0},
    {17, "４．５帖（Ｂ）    ＊", "ta45b.pat", 1, 0, 0, 68, 0, 0, 0, 0},
    {18, "６帖              ＊", "ta6a.pat", 1, 0, 0, 68, 0, 0, 0, 0},
    {19, "８帖              ＊", "ta8a.pat", 1, 0, 0, 68, 0, 0, 0, 0},
};

// N is deduced from the array itself, so the bound follows the field's real size. A plain pointer
// does not compile here.
template <size_t N>
void Name(char (&field)[N], const char* text) {
  sjis::CopyBounded(field, N, text);
}

}  // namespace

void APP_InitSystemLStyles() {
  SystemLStyleTable.Term();
  SystemLStyleTable.Init();
  // No row has the id -1, so no style counts as current while the table is being filled.
  SystemLStyleTable.m_curId = -1;
  for (const LStyleRow& r : kLStyles) {
    CAD_LStyleStruct s;
    // Fields that the rows do not supply stay zero instead of holding stack contents.
    std::memset(&s, 0, sizeof s);
    Name(s.Name, r.name);
    s.Id = r.id;
    // Fixed here because the rows carry no size type, unlike those of the fonts and patterns.
    s.SizeType = 2;
    s.LineType = r.lineType;
    for (int i = 0; i < 6; ++i) s.Pitch[i] = r.pitch[i];
    s.Thickness = r.width;
    s.StartPattern = r.startMark;
    s.EndPattern = r.endMark;
    s.PatternSizeX = r.markX;
    s.Flags = r.lastByte;
    SystemLStyleTable.Set(&s, -1);
  }
  // Comes after the loop because id 1 must be in the table before it can be made current.
  SystemLStyleTable.SetCur(1);
}

void APP_InitSystemFonts() {
  SystemFontTable.Term();
  SystemFontTable.Init();
  SystemFontTable.m_curId = -1;
  // Rows go in by array order, not by id: 9 follows 14.
  for (const FontRow& r : kFonts) {
    CAD_FontStruct s;
    std::memset(&s, 0, sizeof s);
    Name(s.Name, r.name);
    s.Id = r.id;
    s.SizeType = r.sizeType;
    Name(s.FaceName, r.face);
    s.Size = r.height;
    s.Width = r.width;
    s.LineSpace = r.spacing;
    s.Frame = r.frame;
    s.FrameSize = r.frameGap;
    SystemFontTable.Set(&s, -1);
  }
  SystemFontTable.SetCur(1);
}

void APP_InitSystemColors() {
  SystemColorTable.Term();
  SystemColorTable.Init();
  SystemColorTable.m_curId = -1;
  for (const ColorRow& r : kColors) {
    CAD_ColorStruct c;
    std::memset(&c, 0, sizeof c);
    Name(c.Name, r.name);
    c.Id = r.id;
    c.Red = r.red;
    c.Green = r.green;
    c.Blue = r.blue;
    SystemColorTable.Set(&c, -1);
  }
  SystemColorTable.SetCur(1);
}

void APP_InitSystemPatterns(const char* folder) {
  SystemPatternTable.Term();
  SystemPatternTable.Init();
  SystemPatternTable.m_curId = -1;
  for (const PatternRow& r : kPatterns) {
    CAD_PatternStruct p;
    std::memset(&p, 0, sizeof p);
    Name(p.Name, r.name);
    p.Id = r.id;
    p.SizeType = r.sizeType;
    p.LStyle = r.lstyle;
    p.Color = r.color;
    p.Place = r.flags;
    p.RepeatX = r.dx;
    p.RepeatY = r.dy;
    p.OffsetX = r.offset;
    p.Angle = r.angle;
    // Row 0 has no file, and a null folder skips the reading for all rows. The pattern is still
    // added, with an empty FormatName from the memset.
    if (r.file && folder) {
      // A file that cannot be read leaves the name empty and no lines.
      std::string path = std::string(folder) + "\\" + r.file;
      if (SystemPatternTable.LoadFormatName(path.c_str(), p.FormatName) != 0) p.FormatName[0] = '\0';
      // The lines are loaded under the row's id, so a shared file is read once per row:
      // "koshi.pat" for 6, 8 and 9.
      SystemPatternTable.LoadFormatData(path.c_str(), r.id);
    }
    // Naming the base class calls its Set directly, even if the pattern table has a Set of its
    // own.
    SystemPatternTable.CAD_StyleTableBase<CAD_PatternStruct>::Set(&p, -1);
  }
  // Id 0 is the "なし" row, which has no format lines.
  SystemPatternTable.SetCur(0);
}

void APP_InitSystemAttributes() {
  // The line styles go first; most pattern rows refer to style 2.
  APP_InitSystemLStyles();
  APP_InitSystemFonts();
  APP_InitSystemColors();
  // The folder text only has to last for this call, as the loader builds each path in a string of
  // its own.
  APP_InitSystemPatterns(APP_PluginFolder().c_str());
}
