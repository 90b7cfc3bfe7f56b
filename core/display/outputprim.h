// The output-prim iterator for exporters (outputprim.cpp): what the element
// kinds mean is the record mode's (core/database/windowdata.h); kinds 16 and
// 17 bracket an object's elements, 18 and 19 pattern hatching, 0 ends.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

constexpr int16_t CAD_OUTPUT_END = 0;
constexpr int16_t CAD_OUTPUT_OBJECT_BEGIN = 16;
constexpr int16_t CAD_OUTPUT_OBJECT_END = 17;
constexpr int16_t CAD_OUTPUT_HATCH_BEGIN = 18;
constexpr int16_t CAD_OUTPUT_HATCH_END = 19;

// The attributes of the output prim, copied when its elements are made.
struct CAD_OutputPrimAttr {
  int16_t Layer = 0;
  int16_t LStyle = 0;
  int16_t Font = 0;
  int16_t Color = 0;
  int16_t Pattern = 0;
  int16_t Back = 0;
  int16_t HColor = 0;
  LONG ObjectId = -1;  // -1: no object (or a group member)
  char TypeName[29] = {};
};

const CAD_OutputPrimAttr& CAD_OutputAttr();
// The text of the last text element read (lines broken by CR LF).
char* CAD_OutputPrimText();
// The point subtracted from the first two values of kinds 1 to 15.
void CAD_SetOutputOrigin(double x, double y);
