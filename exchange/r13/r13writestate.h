// The running state of a DWG R13 save, shared by every writer of an object
// record (the file writer, the entity, table and record encoders): the
// output file (CR13Drawing::GetOutFile), the bytes written so far
// (dwgOffset), where the object data began, and the handle map that records
// where each object went. The operations are members of CR13Drawing; this
// header gives the record helpers they build on.
//
// A record as it leaves: its size word (the bytes between it and the CRC;
// two words, high bit set on the first, for 32 KiB or more), the data, and
// the DWG CRC of everything before it.
#pragma once

#include <cstdint>
#include <vector>

class CBitWriter;

// A record begun in the writer with two zero bytes (the size word) and
// written up to its last handle: aligned, its size word filled in, its CRC
// behind it. The record's bytes in *out (the writer's own block when
// they fit in one size word, else a copy in *spill); its length.
int32_t KDW_FinishObjectRecord(CBitWriter* w, std::vector<unsigned char>* spill, const unsigned char** out);

// The 33 bits of an R13 object's data size as the record holds them (a
// graphic-image bit 0, then the size in bits as a raw long), split as the
// writers keep them: the first 32 bits as a raw long, then the last bit.
struct KDW_SizeField {
  int32_t bits32;
  int32_t lastBit;
};
KDW_SizeField KDW_SizeFieldOf(int32_t dataBits);
