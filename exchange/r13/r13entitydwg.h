// What the DWG R13 entity encoders share beyond CR13Entity's members: the
// angle conversion and the extended data in its DWG form, for the kinds
// whose classes write their own type data.
#pragma once

#include <cstdint>

class CBitWriter;
class CR13Drawing;
class CR13Entity;

// A new entity object of a DWG R13 object type (the reader's classes), or
// null for a type the library has no class for yet.
CR13Entity* KDW_MakeDwgEntity(int type, CR13Drawing* d);

// Degrees to radians with the twelve-digit pi that the readers turn back
// (KDW_RadToDeg): 90 gives 1.570796326795.
double KDW_DegToRad(double degrees);

// The stored extended data (applications of header byte 0x51 to 0x58, the
// handle bytes, then groups of one code byte and their value bytes) as the
// record's blocks: per application the bit short of its data bytes, then
// its bytes; the bit short 0 after the last.
void KDW_WriteDwgEed(CBitWriter* w, const unsigned char* eed, int size);
