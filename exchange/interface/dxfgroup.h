// DXF group coding: the one place where a group is put into a file or taken
// out of it, in ASCII (two text lines, CR LF) and binary form (a code byte,
// or 255 and a 16-bit code, then the value's bytes).
//
// The writers are members of CBaseDrawing (basedrawing.h); the readers here
// deliver every value as text in both forms, so that the R12 readers parse
// one representation. Binary reals arrive with 17 significant digits, so the
// text converts back to the very double the file held.
#pragma once

#include <cstddef>
#include <cstdint>

class CDrawingFile;

// File kinds of a drawing's input: -1 none, 0 DWG, 1 ASCII DXF, 2 binary DXF.
enum KDW_FileKind { KDW_FILE_NONE = -1, KDW_FILE_DWG = 0, KDW_FILE_ASCII_DXF = 1, KDW_FILE_BINARY_DXF = 2 };

// The 22 bytes in front of the first group of a binary DXF file.
extern const char KDW_BinaryDxfSentinel[22];

// The texts of the formatting operations (out holds at least 32 bytes).
// A real with 8 significant digits, as ASCII DXF writes it.
void KDW_FormatReal8(double value, char* out);
// The same, answering the text's length.
int KDW_FormatReal8Length(double value, char* out);
// A real with `digits` significant digits in the same rule, trailing
// fraction zeros removed, nothing appended after a trailing point.
void KDW_FormatRealDigits(double value, int digits, char* out);
// The code line's text (without CR LF) and the right-aligned short.
void KDW_FormatCodeLine(short code, char* out);
void KDW_FormatShortText(short value, char* out);

// A group value's number: what strtod(text, nullptr) gives, and
// int32_t(strtol(text, nullptr, 10)), without their slow paths for the
// plain decimal texts that DXF files hold.
double KDW_DxfReal(const char* text);
int32_t KDW_DxfInteger(const char* text);

// The value buffers hold at least kDxfValueSize bytes.
enum { kDxfValueSize = 512 };
// One group: 1 with code and value text, 0 at the end of the file. Lines
// longer than the limits (256 code, 512 value) are consumed whole, their
// first part kept, so the groups behind them stay in step; so is a line
// holding a zero byte, whose text ends at that byte.
int KDW_ReadDxfGroupAscii(CDrawingFile* file, short* code, char* value);
// 0 unless kind is binary DXF. Texts longer than the value buffer are cut
// and their rest consumed.
int KDW_ReadDxfGroupBinary(CDrawingFile* file, int kind, short* code, char* value);
int KDW_ReadDxfGroup(CDrawingFile* file, int kind, short* code, char* value);

// A group's value as a number, for the readers of many numbers (an
// entity's groups): a binary real, short, long or byte, or an ASCII value
// of a code that holds numbers written as a number (spaces, a sign,
// digits with a point among them, an exponent), whose line the read
// buffer holds whole. `real` says that `value` is what
// KDW_DxfReal of the group's text gives, `whole` that `integer` is what
// KDW_DxfInteger gives (always but for a real's code, where a short
// number comes without it); neither: the group came as text.
struct KDW_DxfNumber {
  bool real = false;
  bool whole = false;
  double value = 0;
  int32_t integer = 0;
  // How the text is made: the ASCII value's bytes in the read buffer (they
  // stand there until the file is read again), else the binary value. A
  // group that came as text may also name its bytes there (an ASCII line
  // of at most 15 bytes, 16 readable, without a caret; `length` its
  // length), else null.
  const char* bytes = nullptr;
  int32_t length = 0;
  bool binaryReal = false;
};
// One group as KDW_ReadDxfGroup reads it, but a value with a number is
// handed in *number and its text is not made (KDW_DxfNumberText makes
// the text the group reader would have given, before the next read).
int KDW_ReadDxfGroupNumber(CDrawingFile* file, int kind, short* code, char* value, KDW_DxfNumber* number);
void KDW_DxfNumberText(const KDW_DxfNumber& number, char* value);

// Typed readers of the header: 1, or 0 at the end of the file.
int KDW_ReadDxfPoint3(CDrawingFile* file, int kind, double* xyz);
int KDW_ReadDxfPoint2(CDrawingFile* file, int kind, double* xy);
int KDW_ReadDxfShort(CDrawingFile* file, int kind, short* value);
int KDW_ReadDxfReal(CDrawingFile* file, int kind, double* value);
// A new 512-byte buffer (delete[]) holding the value, or null at the end.
char* KDW_ReadDxfText(CDrawingFile* file, int kind);

namespace kadwix_fuzz {
int DxfAsciiOne(const uint8_t* data, size_t size);
int DxfBinaryOne(const uint8_t* data, size_t size);
}  // namespace kadwix_fuzz
