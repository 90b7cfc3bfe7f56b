// The project file (.KMD, .KMP, .KMT) and the setting file (.SET): record
// files of tagged blocks, each record written and read field by field in its
// stored layout.
//
// A save writes a temporary file beside the target and renames it over the
// old file only when every block went out and the file closed without error:
// a failed save leaves the previous file as it was.
//
// A load reads the whole file into a fresh project record and checks it
// before anything in the project is replaced: a file that cannot be read
// whole, or whose indices point outside their tables (unless repair was
// asked for), changes nothing in memory.
#pragma once

#include <cstdint>
#include <string>

#include "core/classlib/recordformat.h"
#include "platform/base/wintypes.h"

// Results of the four file operations of the project record.
enum CAD_FileResult : LONG {
  CAD_FILE_OK = 0,
  // The file could not be opened, created, written or renamed into place.
  CAD_FILE_FAILED = -1,
  // The file is not a whole record file of this kind: a block is cut short
  // by the end of the file, a required block is missing, a header is not a
  // block header or a block's record size is not that of its records.
  CAD_FILE_DAMAGED = -2,
  // The blocks are whole but an index points outside its table (a prim's
  // owner, next, layer or point run; an object's first prim; a link's
  // object or origin); loading with repair mends these instead.
  CAD_FILE_FAULTY = -3,
};

// Why the last load or save of this thread did not answer CAD_FILE_OK, in
// words ("" after a success).
const std::string& CAD_FileProblem();

// Tags of the project file.
enum CAD_ProjectTag : uint16_t {
  PRJ_TAG_HEADER = 1,
  PRJ_TAG_INFO = 2,
  PRJ_TAG_OBJECT_TYPES = 3,
  PRJ_TAG_SYS_ATT_TYPES = 4,
  PRJ_TAG_USER_ATT_TYPES = 5,
  PRJ_TAG_PLANS = 6,
  PRJ_TAG_PLAN_LAYERS = 7,
  PRJ_TAG_LAYERS = 8,
  PRJ_TAG_OBJECTS = 9,
  PRJ_TAG_SYS_VALUES = 10,
  PRJ_TAG_USER_VALUES = 11,
  PRJ_TAG_PRIMS = 12,
  PRJ_TAG_POINTS = 13,
  PRJ_TAG_LINKS = 14,
  PRJ_TAG_GROUPS = 15,
  PRJ_TAG_EXTERNALS = 18,
  PRJ_TAG_TABLE_CELLS = 19,
  PRJ_TAG_PRIM_EXTS = 20,
};

// Tags of the setting file.
enum CAD_SettingTag : uint16_t {
  SET_TAG_HEADER = 1,
  SET_TAG_LSTYLES = 2,
  SET_TAG_FONTS = 3,
  SET_TAG_COLORS = 4,
  SET_TAG_PATTERNS = 5,
  SET_TAG_FORMATS = 6,
  SET_TAG_SETTING_BLOCK = 14,
};

// Block kinds of the record file.
constexpr uint16_t kRecordBlock = clib_record::kBlock;
constexpr uint16_t kRecordArray = clib_record::kArray;
constexpr uint16_t kRecordList = clib_record::kList;
