// The structure of a DWG or FLX drawing read back into building objects:
// each block definition becomes an object of the type its name stands for,
// holding the block's primitives while the import runs; each INSERT at the
// top level a copy of it under the insertion, with the attribute values the
// ATTRIB records (DWG) or the ATTDEF records of the block (FLX) give; each
// DIMENSION a "TKMD:寸法" object; the inner blocks of an FLX unit a group.
//
// Blocks are numbered by their position in the drawing: a deleted block keeps
// its number without an object. Inner insertions keep their own transform,
// composed with every insertion around them, and a block that refers to
// itself, directly or through others, is copied once along each chain.
#pragma once

#include <vector>

#include "exchange/interface/cdbrecords.h"

// One placement as the core's element conversion takes it: points moved by
// the offset, scaled about the base point, turned and mirrored there.
struct DWGxform {
  double Offset[2] = {0, 0};
  double Base[2] = {0, 0};
  double Angle = 0;
  double Cos = 1, Sin = 0;  // of Angle
  double Scale[2] = {1, 1};
  int MirrorX = 0, MirrorY = 0;
};
// The placement of an INSERT of a block whose base point is base.
DWGxform DWGinsertXform(const CDB_INSERT_ENTITY_type& insert, const double base[2]);
// A translation (a dimension's clones).
DWGxform DWGmoveXform(double dx, double dy);

// Reads every block definition into an object, walking its entities.
void DWGreadBlocks(short drawing);
// A block definition made without a drawing (tests, and DWGreadBlocks):
// its object of the type its name stands for, at that position.
long DWGaddBlock(int position, const char* name, double baseX, double baseY);
// The object of the block at that position with its base point and name;
// -1 when there is none (beyond the blocks, or deleted).
long DWGblockAt(short block, double* base, char* name);
long DWGblockObjectAt(long block);
int DWGblockNumberOf(long object);
short DWGblockColorOf(long object);
void DWGreplaceBlockObject(long oldObject, long newObject);
// Deletes the block objects with their primitives; releases the blocks.
void DWGfreeBlocks();
void DWGinitRefs();
void DWGfreeRefs();
long DWGlastCopy();

// The conversions the entity walk hands on; object is the walk's (0 at the
// top level), and an ATTDEF may replace it.
void DWGconvertInsert(CDB_ENTITY* insert, long object);
void DWGconvertDimension(CDB_ENTITY* dimension, long object);
void DWGconvertAttrib(CDB_ENTITY* attrib, long object);
void DWGconvertAttdef(CDB_ENTITY* attdef, long* object);

// Copies the primitives of the source object into the current object on the
// current layer, through the placements from the innermost to the outermost;
// the colour and line-style rules and the text fonts follow the insert.
void DWGcopyBlock(CDB_ENTITY* insert, long source, const std::vector<DWGxform>& chain);
// The blocks the object's block refers to forward, copied into the current
// object under the outer placements, recursively; a block already on the
// chain is not copied again.
void DWGcopyForwardRefs(CDB_ENTITY* insert, long object, const std::vector<DWGxform>& outer,
                        std::vector<long>& onChain);

// The FLX insert store: the inner insertions of the block definitions.
void FLXinitInserts();
// insert: the inner INSERT whose placement the child keeps (null for a dimension).
void FLXaddInsert(long definition, long block, long layer, long colour, const CDB_INSERT_ENTITY_type* insert);
void FLXfreeInserts();
