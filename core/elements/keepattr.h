// What an element command keeps while it re-creates an element for the
// copy and move that keep attributes: the mode, the source object and the
// source's attributes; and what it does around its insertion (the move's
// identity transfer, the attributes written over the new element's, the
// source deleted).
#pragma once

#include <vector>

#include "core/api/objects.h"
#include "platform/base/wintypes.h"

// The most attribute records of each kind a command keeps.
constexpr int kKeptAttributesMost = 100;

struct ELM_KeepRun {
  int mode = 0;     // 0 normal, 1 copy, 2 move
  LONG source = 0;  // the source object's index
  std::vector<CLI_ObjectTypeAttrTag> system, user;

  // Copies at most kKeptAttributesMost records of each kind.
  void SetAttributes(int nSys, const CLI_ObjectTypeAttrTag* sys, int nUser, const CLI_ObjectTypeAttrTag* usr);
  // Right after the new object is inserted: in move mode it takes the
  // source's id and serial.
  void TakeIdentity(LONG object) const;
  // The element is complete: in move mode the source goes and the new one
  // becomes the source, highlighted; in both modes the kept attributes
  // replace the new one's.
  void Complete(LONG object);
  // The element could not be completed: the half-made object goes, so no
  // two live objects share the source's id.
  void Abandon(LONG object) const;
};

// Registers the element commands that re-create their elements with the
// copy and move keeping attributes (idempotent).
void ELM_RegisterKeepTargets();
