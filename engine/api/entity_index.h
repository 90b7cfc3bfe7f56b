// Where each entity of a drawing's chains lies, by its handle: the calls
// that find one entity by its handle (CDBGotoEntity, CDBGetEntity,
// CDBEntityModify, CDBEntityDelete) ask it instead of walking the chains,
// so that a pass over every entity of a large drawing stays linear.
//
// The index is made at the first such call and kept beside the drawing.
// Each place it gives is checked against the chain (the entity has the
// handle and is linked; for a delete, its predecessor links to it), and anything it cannot answer
// so is answered by the walk, so that chains changed elsewhere (a save
// that renumbers, an entity added by a path that does not tell the index)
// give the walk's answer, the index being made again when it was wrong.
// A handle that two entities share is left to the walk as well.
#pragma once

#include "engine/model/drawing.h"

struct CRweEntityPlace {
  CRweEntity* entity = nullptr;
  CRweBlockRecord* block = nullptr;
  CRweEntity* before = nullptr;  // null for the block's first entity
};

// The place of the entity with the handle, false when the index cannot
// answer (the caller walks). Only the walk's own answer is given: the
// entity is the first of the handle in the order the walk looks. With
// `withBefore` the predecessor is checked too (a delete needs it).
bool RWE_IndexedEntity(CRweDrawing* d, RWE_HANDLE h, CRweEntityPlace* place, bool withBefore = false);
// An entity appended to a block's chain (after `before`, its new
// predecessor); an entity unlinked from its place (its successor now
// follows the place's predecessor).
void RWE_IndexAppended(CRweDrawing* d, CRweBlockRecord* b, CRweEntity* e, CRweEntity* before);
void RWE_IndexUnlinked(CRweDrawing* d, const CRweEntityPlace& place);
// The drawing's index is dropped (the drawing ends).
void RWE_DropEntityIndex(const CRweDrawing* d);
// Tests: false makes every call walk, as before the index.
void RWE_TestUseEntityIndex(bool use);
