// DXF output of an R12 drawing's entities and extended data (the group
// writer of the drawing decides between ASCII and binary).
#pragma once

#include <cstddef>
#include <cstdint>

class CR12Drawing;
class CR12Entity;

// The entity's groups: 0 and its name, the common groups, the type's groups
// (defaults mostly left out), its extended data. An ENDBLK inside the
// entities section writes nothing. An INSERT says that attributes follow
// only when nextType (the type of the object behind it, 0 for none) is
// ATTRIB. 1, or 0 at the first failed group.
int KDW_R12WriteDxfEntity(CR12Drawing* d, CR12Entity* object, bool inEntities, int nextType = 0);
// The objects of a list in order; a run of ATTRIB or VERTEX entities that
// the list leaves open gets its SEQEND and a SEQEND that closes no run is
// left out, so every reader sees each run closed once.
int KDW_R12WriteDxfList(CR12Drawing* d, CR12EntityList* list, bool inEntities);
// The 1000+ groups of an extended-data block, item by item to its end or
// its first unknown item; the items of application skipApp (-1: none) are
// left out. 0 without a block, else 1.
int KDW_R12WriteDxfEed(CR12Drawing* d, const unsigned char* block, int16_t size, int16_t skipApp);

// The length of a name that a record kept cut: without a trailing
// "\U+xxxx" or "\M+nxxxx" escape that the cut left incomplete (readers
// refuse such names). Double-byte characters are stepped over whole.
size_t KDW_R12WholeEscapesLength(const char* text);
