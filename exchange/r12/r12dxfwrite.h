// DXF output of an R12 drawing's entities and extended data (the group
// writer of the drawing decides between ASCII and binary).
#pragma once

#include <cstdint>

class CR12Drawing;
class CR12Entity;

// The entity's groups: 0 and its name, the common groups, the type's groups
// (defaults mostly left out), its extended data. An ENDBLK inside the
// entities section writes nothing. 1, or 0 at the first failed group.
int KDW_R12WriteDxfEntity(CR12Drawing* d, CR12Entity* object, bool inEntities);
// The 1000+ groups of an extended-data block, item by item to its end or
// its first unknown item; the items of application skipApp (-1: none) are
// left out. 0 without a block, else 1.
int KDW_R12WriteDxfEed(CR12Drawing* d, const unsigned char* block, int16_t size, int16_t skipApp);
