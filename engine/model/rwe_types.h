// Basic types of the drawing read/write engine: handles, points, version and
// error codes, and the failure a reader throws.
//
// The engine links nothing of the system; this folder uses only the C++
// standard library.
#pragma once

#include <cstddef>
#include <cstdint>

// A 64-bit object handle of a drawing; 0 means none.
using RWE_HANDLE = uint64_t;

// Value kept per handle in the handle map: the object that owns the handle,
// the mark for a handle given out with no object, or a file offset while a
// DWG file is written. Pointer-sized so that it can hold an object's address.
using RWE_MAPVALUE = uintptr_t;

// Version codes of a drawing.
enum RWE_VERSION : int32_t {
  RWE_VERSION_UNKNOWN = -1,
  RWE_VERSION_DXF = 1,  // ASCII DXF
  RWE_VERSION_DXF_BINARY = 2,
  RWE_VERSION_R12 = 12,
  RWE_VERSION_R13 = 13,
  RWE_VERSION_R14 = 14,
  RWE_VERSION_R2000 = 15,
};

// Error codes (the table of texts is the registry's).
enum RWE_ERROR : int32_t {
  RWE_OK = 0,
  RWE_FILE_ALREADY_OPEN = -400,
  RWE_UNABLE_TO_OPEN = -401,
  RWE_FILE_READ_ERROR = -402,
  RWE_FILE_SEEK_ERROR = -403,
  RWE_UNKNOWN_VERSION = -404,
  RWE_INVALID_FILE = -405,
  RWE_FILE_NOT_OPEN = -406,
  RWE_FILE_CLOSE_ERROR = -407,
  RWE_DRAWING_CORRUPTED = -408,
  RWE_UNNAMED_BLOCK = -409,
  RWE_RECORD_NOT_FOUND = -410,
  RWE_BLOCK_NOT_FOUND = -411,
  RWE_ENTITY_NOT_FOUND = -412,
  RWE_TABLE_NOT_FOUND = -414,
  RWE_INDEX_OUT_OF_RANGE = -415,
  RWE_TABLE_INDEX_OUT_OF_RANGE = -416,
  RWE_BAD_EED_VALUE = -417,
  RWE_FILE_WRITE_ERROR = -418,
  RWE_INVALID_HANDLE = -420,
  RWE_INVALID_PARAMETER = -421,
  RWE_INVALID_DRAWING = -422,
  RWE_EMPTY_BLOCK = -423,
  RWE_API_CALL_ERROR = -424,
  RWE_UNSUPPORTED_ENTITY = -425,
  RWE_INVALID_TEXT = -426,
  RWE_INVALID_TEXT_STYLE = -427,
  RWE_NO_BLOCK = -428,
  RWE_INVALID_DIMSTYLE = -429,
  RWE_NO_VIEWPORT_HEADER = -430,
  RWE_BLOCK_EXISTS = -431,
  RWE_BLOCK_WITHOUT_NAME = -432,
  RWE_NAME_EXISTS = -433,
  RWE_RECORD_WITHOUT_NAME = -434,
  RWE_HEADER_CORRUPTED = -435,
  RWE_TREEDEPTH_WARNING = -436,
  RWE_INVALID_MENU = -437,
  RWE_DWG_OBJECT_ERROR = -438,
  RWE_MODEL_SPACE_ERROR = -439,
  RWE_PAPER_SPACE_ERROR = -440,
  RWE_ENTITY_UNREADABLE = -441,
  RWE_EED_CODING = -442,
  RWE_NO_EED = -443,
  RWE_LAST_EED_APP = -444,
  RWE_EED_END = -445,
  RWE_EED_APP_NOT_FOUND = -446,
  RWE_NO_ATTRIBUTES = -447,
  RWE_NOT_AN_INSERT = -448,
  RWE_NOT_A_POLYLINE = -449,
  RWE_NO_FURTHER_VERTEX = -450,
  RWE_NO_DIMSTYLE = -451,
};

// Points and vectors: zeroed at construction.
struct CRweVector3 {
  double x = 0.0, y = 0.0, z = 0.0;
  CRweVector3() = default;
  constexpr CRweVector3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
};
struct CRweVector2 {
  double x = 0.0, y = 0.0;
  CRweVector2() = default;
  CRweVector2(double ax, double ay) : x(ax), y(ay) {}
};

// A date of the header: day number, then the time part as an integer.
struct CRweDate {
  int32_t day = 0;
  int32_t time = 0;
};
// An elapsed time of the header: the time part first, then the days.
struct CRweElapsed {
  int32_t time = 0;
  int32_t days = 0;
};

// What a reader throws for a fatal problem: a text, at most 511 characters
// kept. CRweDrawing::Load catches it and the read ends with -408.
class CRweFailure {
 public:
  explicit CRweFailure(const char* text) noexcept;
  const char* Text() const noexcept { return text_; }

 private:
  char text_[512];
};

// The texts the engine throws.
extern const char kRweHandleNotFound[];  // "Handle not found"
extern const char kRweOutOfMemory[];     // a pool or heap refused memory
