// DXF output of an R12 drawing's entities and extended data (the group
// writer of the drawing decides between ASCII and binary).
#pragma once

#include <cstddef>
#include <cstdint>

class CR12Drawing;
class CR12Entity;

// The length of a name that a record kept cut: without a trailing
// "\U+xxxx" or "\M+nxxxx" escape that the cut left incomplete (readers
// refuse such names). Double-byte characters are stepped over whole.
size_t KDW_R12WholeEscapesLength(const char* text);
