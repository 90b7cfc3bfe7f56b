/*
 * Turns the raw words, codes and bytes of drawing records into the text the dump shows. Flag words
 * are matched against tables of bit and name pairs, in table order, while small codes go through
 * range-checked arrays or switches that answer an unknown code with an empty string or a fallback
 * text. The two functions at the end work on numbers instead, bringing a stored repeat count and a
 * typed position into 32 bits. Nothing is kept between calls, so they may be called in any order.
 */
#include "core/dialogs/structdumpfields.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/database/quietproject.h"
#include "core/database/records.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"

namespace dump {

// The size is part of the declaration in the header, and the FlagNames template takes its count
// from it, so a row added here needs the number raised in both places.
const FlagName kPrimFlags[16] = {
    {PRIM_DELETE, "PRIM_DELETE"},
    {PRIM_SELECT, "PRIM_SELECT"},
    {PRIM_HIGHLIGHT, "PRIM_HIGHLIGHT"},
    {PRIM_HIDE_MYSELF, "PRIM_HIDE_MYSELF"},
    {PRIM_HIDE_PARTNER, "PRIM_HIDE_PARTNER"},
    {PRIM_OBJECT, "PRIM_OBJECT"},
    {PRIM_ORIGIN, "PRIM_ORIGIN"},
    {PRIM_LINK, "PRIM_LINK"},
    {PRIM_SET_SIZE, "PRIM_SET_SIZE"},
    {PRIM_HIDE, "PRIM_HIDE"},
    {PRIM_GROUP, "PRIM_GROUP"},
    {PRIM_HATCHING, "PRIM_HATCHING"},
    {PRIM_HIDE_LOW, "PRIM_HIDE_LOW"},
    {PRIM_HIDE_LOW2, "PRIM_HIDE_LOW2"},
    {PRIM_HIDE_LOW3, "PRIM_HIDE_LOW3"},
    {PRIM_DOT_HIDE, "PRIM_DOT_HIDE"},
};

// LENGTH1_DATA, LENGTH2_DATA and HATCHING_DATA are named here but have no row in PointFields, so
// they add a name to the list without making a value visible.
const FlagName kPointCodes[31] = {
    {POINT_DATA, "POINT_DATA"},
    {LENGTH1_DATA, "LENGTH1_DATA"},
    {LENGTH2_DATA, "LENGTH2_DATA"},
    {ANGLE1_DATA, "ANGLE1_DATA"},
    {ANGLE2_DATA, "ANGLE2_DATA"},
    {STRING_DATA, "STRING_DATA"},
    {HATCHING_DATA, "HATCHING_DATA"},
    {POINT_MOVE, "POINT_MOVE"},
    {POINT_LINE, "POINT_LINE"},
    {POINT_WLINE, "POINT_WLINE"},
    {CENTER_POINT, "CENTER_POINT"},
    {CIRCLE_RADIUS, "CIRCLE_RADIUS"},
    {RADIUS_DATA, "RADIUS_DATA"},
    {ARC_ANGLE, "ARC_ANGLE"},
    {TEXT_ORIGIN, "TEXT_ORIGIN"},
    {TEXT_ROTATION, "TEXT_ROTATION"},
    {TEXT_RECT_SIZE, "TEXT_RECT_SIZE"},
    {TEXT_DATA, "TEXT_DATA"},
    {TEXT_END, "TEXT_END"},
    {SUNPO_START, "SUNPO_START"},
    {SUNPO_END, "SUNPO_END"},
    {POINT_POINT, "POINT_POINT"},
    {ELLIPSE_VECTOR, "ELLIPSE_VECTOR"},
    {ELLIPSE_ECCENT, "ELLIPSE_ECCENT"},
    {ELLARC_ANGLE, "ELLARC_ANGLE"},
    {ELLARC_ECCENT, "ELLARC_ECCENT"},
    {POINT_SPLINE_S, "POINT_SPLINE_S"},
    {POINT_SPLINE_C, "POINT_SPLINE_C"},
    {POINT_SPLINE_E, "POINT_SPLINE_E"},
    {RAY_START, "RAY_START"},
    {RAY_END, "RAY_END"},
};

const FlagName kObjectFlags[4] = {
    {OBJECT_DELETE, "OBJECT_DELETE"},
    {OBJECT_SELECT, "OBJECT_SELECT"},
    {OBJECT_ORIGIN, "OBJECT_ORIGIN"},
    {OBJECT_LINK, "OBJECT_LINK"},
};
const FlagName kGroupFlags[1] = {{GROUP_DELETE, "GROUP_DELETE"}};
const FlagName kAttrFlags[4] = {
    {ATTRIBUTE_DELETE, "ATTRIBUTE_DELETE"},
    {ATTRIBUTE_COPY, "ATTRIBUTE_COPY"},
    {ATTRIBUTE_MASK, "ATTRIBUTE_MASK"},
    {ATTRIBUTE_SEQNO, "ATTRIBUTE_SEQNO"},
};

// Bits without a row are dropped silently; Hex8 of the same word still shows them. The test is for
// any common bit, so a row holding several bits would be listed as soon as one of them is set.
std::vector<std::string> FlagNames(uint32_t word, const FlagName* table, size_t n) {
  std::vector<std::string> names;
  for (size_t i = 0; i < n; ++i)
    if (word & table[i].bit) names.push_back(table[i].name);
  return names;
}

std::string Hex8(uint32_t word) { return crt_format("%08x", word); }

// The rows are or-ed together, so their order does not matter: CIRCLE_RADIUS with TEXT_DATA gives
// 1 | 4 = 5, the x value and the text but no y.
unsigned PointFields(uint32_t code) {
  // What each bit makes visible; the bits not listed show nothing.
  static const struct {
    uint32_t bit;
    unsigned shows;
  } kShows[] = {
      {POINT_DATA, kShowX | kShowY},
      {ANGLE1_DATA, kShowX},
      {ANGLE2_DATA, kShowY},
      {STRING_DATA, kShowX | kShowY},
      {POINT_MOVE, kShowX | kShowY},
      {POINT_LINE, kShowX | kShowY},
      {POINT_WLINE, kShowX | kShowY},
      {CENTER_POINT, kShowX | kShowY},
      {CIRCLE_RADIUS, kShowX},
      {RADIUS_DATA, kShowX},
      {ARC_ANGLE, kShowX | kShowY},
      {TEXT_ORIGIN, kShowX | kShowY},
      {TEXT_ROTATION, kShowX | kShowY},
      {TEXT_RECT_SIZE, kShowX | kShowY},
      {TEXT_DATA, kShowText},
      {TEXT_END, kShowText},
      {SUNPO_START, kShowX | kShowY},
      {SUNPO_END, kShowX | kShowY},
      {POINT_POINT, kShowX | kShowY},
      {ELLIPSE_VECTOR, kShowX | kShowY},
      {ELLIPSE_ECCENT, kShowX},
      {ELLARC_ANGLE, kShowX | kShowY},
      {ELLARC_ECCENT, kShowX},
      {POINT_SPLINE_S, kShowX | kShowY},
      {POINT_SPLINE_C, kShowX | kShowY},
      {POINT_SPLINE_E, kShowX | kShowY},
      {RAY_START, kShowX | kShowY},
      {RAY_END, kShowX | kShowY},
  };
  unsigned shows = 0;
  for (const auto& s : kShows)
    if (code & s.bit) shows |= s.shows;
  return shows;
}

std::string PointText(const char (&bytes)[16]) {
  // The seventeenth byte stays zero, which ends the text even when the record fills all 16 bytes.
  char text[17] = {};
  std::memcpy(text, bytes, 16);
  // A double-byte character cut by the record's end is left out whole.
  size_t n = 0;
  while (text[n]) {
    // With 15 single-byte characters and a lead byte in the last place, text[15] is the lead and
    // text[16] the added zero, so the loop stops at n = 15 and the half character is cut.
    if (sjis::IsLead(text[n]) && !text[n + 1]) break;
    n += sjis::CharLen(text + n);
  }
  text[n] = '\0';
  return text;
}

// Modes count from 1, hence the shifted index; 0 and 7 both read as Unknown.
const char* LayerModeText(int mode) {
  static const char* const kModes[] = {"作図", "編集", "参照", "表示", "非表示", "未使用"};
  return mode >= 1 && mode <= 6 ? kModes[mode - 1] : "Unknown";
}

// The bounds keep the index inside CAD_PaperNames, which must hold at least twelve names.
const char* LayerPaperText(int paper) {
  return paper >= 0 && paper <= 11 ? CAD_PaperNames[paper] : "";
}

const char* OrientationText(int orientation) { return orientation == 1 ? "縦" : orientation == 2 ? "横" : ""; }

// The sign picks the wording and the magnitude is the number shown: 3 reads 先に表示 (3) and -3 reads
// 後で表示 (3).
std::string DisplayOrderText(int order) {
  if (order == 0) return "指定なし";
  if (order > 0) return crt_format("先に表示 (%d)", order);
  return crt_format("後で表示 (%d)", -order);
}

const char* EditFlagText(int flag) { return flag ? "編集" : "未編集"; }

const char* FillOrderText(int order) {
  switch (order) {
    case 1: return "塗りが必ず先";
    case 2: return "塗りには無関係に作成順";
    case 3: return "ﾚｲﾔ単位で塗りが先";
    default: return "";
  }
}

// Anything but 2 counts as real size, 0 included.
const char* SizeTypeText(int type) { return type == 2 ? "印刷ｻｲｽﾞ" : "実寸ｻｲｽﾞ"; }

// Code 3 has no case and gets the empty text of an unknown code.
const char* LineTypeText(int type) {
  switch (type) {
    case 1: return "実線";
    case 2: return "破線";
    case 4: return "１点鎖線";
    case 5: return "２点鎖線";
    case 6: return "透明線";
    default: return "";
  }
}

// The pattern is the index itself, from 0, so the order of the names carries their meaning.
const char* LineEndText(int pattern) {
  static const char* const kEnds[] = {"LPAT_NOT",       "LPAT_DOT",         "LPAT_B_DOT",       "LPAT_I_ARROW",
                                      "LPAT_T_I_ARROW", "LPAT_B_I_ARROW",   "LPAT_O_ARROW",     "LPAT_T_O_ARROW",
                                      "LPAT_B_O_ARROW", "LPAT_I_F_ARROW",   "LPAT_T_I_F_ARROW", "LPAT_B_I_F_ARROW",
                                      "LPAT_O_F_ARROW", "LPAT_T_O_F_ARROW", "LPAT_B_O_F_ARROW", "LPAT_TEXT"};
  return pattern >= 0 && pattern <= 15 ? kEnds[pattern] : "";
}

const char* FontOptionText(int kind) {
  static const char* const kKinds[] = {"なし", "円", "矩形", "建具記号"};
  return kind >= 0 && kind <= 3 ? kKinds[kind] : "";
}

// The horizontal place sits in the low four bits and the vertical one in the next four, so one
// word serves both functions: 0x24 gives 中央 here and 下端 in OriginYText. When several bits of a
// group are set the lowest wins.
const char* OriginXText(uint16_t place) {
  if (place & 0x1) return "座標指定";
  if (place & 0x2) return "左端";
  if (place & 0x4) return "中央";
  if (place & 0x8) return "右端";
  return "設定なし";
}

// 0x20 is the lower edge (the smallest y) and 0x80 the upper one, as the
// pattern records and their painter use them.
const char* OriginYText(uint16_t place) {
  if (place & 0x10) return "座標指定";
  if (place & 0x20) return "下端";
  if (place & 0x40) return "中央";
  if (place & 0x80) return "上端";
  return "設定なし";
}

// An unknown kind keeps its number in the text, so 7 reads 不明 (7).
std::string FormatKindText(int kind) {
  switch (kind) {
    case 1: return "LINE";
    case 2: return "ARC";
    case 3: return "CIRCLE";
    default: return crt_format("不明 (%d)", kind);
  }
}

const char* ConstFlagText(int flag) {
  static const char* const kFlags[] = {"DX", "DY", "DX/2", "DY/2", "OF"};
  return flag >= 1 && flag <= 5 ? kFlags[flag - 1] : "";
}

int32_t RepeatCount(double value) {
  // Only NaN differs from itself. It must go first: it would fail both range tests below and reach
  // the cast, which is undefined for it.
  if (!(value == value)) return 0;
  const double t = std::trunc(value);
  // The limits are compared as doubles, which hold both exactly, because casting a value outside
  // the range is undefined. 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
  if (t >= double(INT32_MAX)) return INT32_MAX;
  if (t <= double(INT32_MIN)) return INT32_MIN;
  return int32_t(t);
}

int32_t TypedPosition(const char* text, int32_t first, int32_t last, bool clampTop) {
  errno = 0;
  char* end = nullptr;
  // strtoll reads a leading number and ignores what follows, so "12abc" is 12. When it finds no
  // digits it leaves `end` at the start of the text, which the next line turns into 0.
  long long v = text ? std::strtoll(text, &end, 10) : 0;
  if (!text || end == text) v = 0;
  if (v < first) return first;
  if (clampTop && v > last) return last;
  // Still needed when the top is open, since the value is 64 bits wide up to here. With the range
  // 0 to 9, "12" gives 9 when clamped and 12 when not, while "99999999999" unclamped gives
  // INT32_MAX.
  if (v > INT32_MAX) return INT32_MAX;
  return int32_t(v);
}

}  // namespace dump
