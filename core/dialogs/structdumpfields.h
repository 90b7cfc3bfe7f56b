// What the structure dump shows of a record's words and codes: the names of
// the set bits of a flag word, which values a point record's code makes
// visible, and the texts of the code tables. Pure functions of the values,
// so that the dialogs and their tests read them alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dump {

struct FlagName {
  uint32_t bit;
  const char* name;
};

// The names in the order the dump lists them.
extern const FlagName kPrimFlags[16];
extern const FlagName kPointCodes[31];
extern const FlagName kObjectFlags[4];
extern const FlagName kGroupFlags[1];
extern const FlagName kAttrFlags[4];

// The names of the bits of `word` set in the table, one a line, table order.
std::vector<std::string> FlagNames(uint32_t word, const FlagName* table, size_t n);
template <size_t N>
std::vector<std::string> FlagNames(uint32_t word, const FlagName (&table)[N]) {
  return FlagNames(word, table, N);
}

// "%08x".
std::string Hex8(uint32_t word);

// Which value fields a point record's code makes visible: the union of
// what each of its set bits shows.
enum PointShows : unsigned { kShowX = 1, kShowY = 2, kShowText = 4 };
unsigned PointFields(uint32_t code);
// The 16 text bytes of a text piece as shown: up to the first zero byte, at
// most 16 bytes, never ending in half a double-byte character.
std::string PointText(const char (&bytes)[16]);

// The code tables.
const char* LayerModeText(int mode);           // 1 作図 … 6 未使用, else "Unknown"
const char* LayerPaperText(int paper);         // 0 Ａ０ … 11 Ｂ５, else ""
const char* OrientationText(int orientation);  // 1 縦, 2 横, else ""
std::string DisplayOrderText(int order);       // 指定なし / 先に表示 (n) / 後で表示 (n)
const char* EditFlagText(int flag);            // 編集 / 未編集
const char* FillOrderText(int order);          // 1 … 3, else ""
const char* SizeTypeText(int type);            // 2 印刷ｻｲｽﾞ, else 実寸ｻｲｽﾞ
const char* LineTypeText(int type);            // 1, 2, 4, 5, 6; else ""
const char* LineEndText(int pattern);          // LPAT_NOT … LPAT_TEXT, else ""
const char* FontOptionText(int kind);          // 0 … 3, else ""
const char* OriginXText(uint16_t place);       // the first set of bits 0x1 … 0x8
const char* OriginYText(uint16_t place);       // the first set of bits 0x10 … 0x80
std::string FormatKindText(int kind);          // LINE, ARC, CIRCLE, else 不明 (n)
const char* ConstFlagText(int flag);           // DX … OF, else ""

// A repeat count as the pattern dump shows it: truncated towards zero,
// held to the 32-bit range.
int32_t RepeatCount(double value);

// The record position a typed position box text stands for: a number held
// to [first, last] (not above when `clampTop` is false); text that is no
// number counts as 0.
int32_t TypedPosition(const char* text, int32_t first, int32_t last, bool clampTop);

}  // namespace dump
