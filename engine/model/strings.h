// Small text and lineweight helpers shared by the engine.
#pragma once

#include <cstddef>
#include <cstdint>

// RWE_StrCmpNoCase and RWE_StrNCmpNoCase: the DXF side's keyword compares.
#include "engine/dxf/dxf_codes.h"

// Upper-cases a text in place (single-byte letters only; the trail bytes of
// double-byte characters are left alone). A null text is ignored.
void RWE_StrUpper(char* text) noexcept;
// Copies text into buf of size bytes, always terminated; the rest of the
// buffer is filled with zeros. Nothing is written for size 0.
void RWE_CopyTextToBuffer(char* buf, size_t size, const char* text) noexcept;

// Lineweight of a DWG lineweight index (0..31; other indexes give -3).
int16_t RWE_LineWeightFromIndex(int16_t index) noexcept;
// Index of a lineweight; the lineweight is replaced by that index's value.
int16_t RWE_LineWeightToIndex(int16_t* lineweight) noexcept;
