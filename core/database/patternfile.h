// Pattern definition files: the short Shift-JIS texts from which the format
// lines of hatch patterns are read.
//
//   TekumaPattern Ver1.0          header: both words on line 1
//   Brick;                        the format name, ended by ";"
//   LINE 0,0,DX,0;                shape lines: LINE 4 values, ARC 5,
//   ARC  0,0,DY/2,0,180;          CIRCLE 3; a value is a number or one of
//   CIRCLE DX/2,DY/2,1;           DX, DY, DX/2, DY/2, OF
//
// Lines are read as the C run-time's text mode reads them: CR LF becomes LF,
// Ctrl-Z ends the file, and a line longer than 255 characters is read in
// pieces of 255, each piece a line of its own. Every blank (the space only)
// is removed from a line before it is looked at; lines that begin with no
// shape keyword are skipped.
//
// CAD_PatternTable::LoadFormatName and LoadFormatData (styletables.h) read
// these files; the pieces below are what they are built from.
#pragma once

#include <cstddef>

#include "core/classlib/file.h"
#include "core/database/records.h"

// Results of the pattern file readers.
enum CAD_PatternFileResult {
  PATFILE_OK = 0,
  PATFILE_CANNOT_OPEN = -1,
  PATFILE_NO_HEADER = -2,   // line 1 lacks "TekumaPattern"
  PATFILE_NO_VERSION = -3,  // line 1 lacks "Ver1.0"
  PATFILE_BAD_SHAPE = -4,   // a shape line with the wrong number of values,
                            // a value token too long to be one, or a line
                            // that could not be stored
};

// Format-line kinds.
enum CAD_PatFormKind : char { PATFORM_LINE = 1, PATFORM_ARC = 2, PATFORM_CIRCLE = 3 };

// Longest line piece the reader hands out (the terminating NUL not counted).
constexpr size_t CAD_PATTERN_LINE_MAX = 255;
// A value token of this many characters or more is no value.
constexpr size_t CAD_PATTERN_TOKEN_MAX = 100;

// Reads a text file line by line in the C run-time's text mode.
class CAD_PatternLineReader {
 public:
  CAD_PatternLineReader() = default;
  ~CAD_PatternLineReader() { Close(); }
  CAD_PatternLineReader(const CAD_PatternLineReader&) = delete;
  CAD_PatternLineReader& operator=(const CAD_PatternLineReader&) = delete;

  bool Open(const char* path);
  void Close();
  // The next line, its LF kept when it fits, NUL-terminated; at most
  // CAD_PATTERN_LINE_MAX characters. False at the end of the file (or when
  // reading fails), with line empty.
  bool ReadLine(char (&line)[CAD_PATTERN_LINE_MAX + 1]);

 private:
  // The next byte of the file, -1 at its end.
  int Peek();
  void Take() { ++m_pos; }

  C_FILE m_file;
  bool m_open = false;
  bool m_end = false;
  char m_buf[4096];
  LONG m_pos = 0;
  LONG m_len = 0;
};

// Removes every space from a NUL-terminated line in place.
void CAD_RemoveBlanks(char* line);

// The line of a shape (blanks removed) read into a format line: Kind, Const
// and Value set, FormatId left 0. Answers the number of values stored; -1
// when the line begins with no shape keyword (out untouched). `damaged` is
// set when the line does not carry exactly its kind's count of values or a
// token is too long to be a value.
int CAD_ParsePatternShape(const char* line, CAD_PatFormStruct* out, bool* damaged);

// The number of values a shape of this kind carries (0 for another kind).
int CAD_PatternShapeCount(char kind);

// A value token read as the C run-time's atof reads it: blanks, sign,
// digits, point, exponent; no hexadecimal, infinity or NaN; anything that
// is no number reads as 0.0.
double CAD_PatternNumber(const char* token);
