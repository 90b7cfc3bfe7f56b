// Copy and move keeping object attributes (241, 242): one selected
// building element is placed again by the element command that draws its
// type, which takes the source's sizes and its system and user attributes
// (and, for the move, deletes the source when the new one is placed).
//
// The element commands take what they are handed through EDT_KeepAttrTarget,
// which each of them registers under its command id; the command starts
// the element through the central executor with the building drawing mode
// its type needs (plan 531 or section 532) and sets the mode back after.
#pragma once

#include <vector>

#include "core/api/objects.h"
#include "core/api/drawcom.h"
#include "platform/base/wintypes.h"

// What an element command takes for its next run.
class EDT_KeepAttrTarget {
 public:
  virtual void SetKeepMode(int mode) = 0;  // 1 copy, 2 move
  virtual void SetKeepSource(LONG object) = 0;
  virtual void SetKeepSizes(const double* values, int count) = 0;
  // The fittings besides: their kind, the shutter flag and the type index.
  virtual void SetKeepFitting(int kind, int shutter, int type) = 0;
  virtual void SetKeepAttributes(int systemCount, const CLI_ObjectTypeAttrTag* system, int userCount,
                                 const CLI_ObjectTypeAttrTag* user) = 0;

 protected:
  ~EDT_KeepAttrTarget() = default;
};

// The element command of a command id takes the hand-over (null: none).
void EDT_RegisterKeepTarget(int commandId, EDT_KeepAttrTarget* target);
EDT_KeepAttrTarget* EDT_KeepTargetOf(int commandId);
// Whether any element command takes the hand-over (241 and 242 are of use
// only then).
bool EDT_KeepTargetsRegistered();

// The angle in degrees of the first line of the object's first prim, from
// its first to its second point; 0 without one.
double EDT_ObjectFirstLineAngle(LONG object);
// Hands the object to the element command of its type and starts it
// (mode 1 copy, 2 move); 1.
int EDT_KeepAttrStart(int mode, LONG object);

class CAD_KeepAttrCopyComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
  LONG m_source = -1;
};

class CAD_KeepAttrMoveComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
  LONG m_source = -1;
};

extern CAD_KeepAttrCopyComClass KeepAttrCopyCom;
extern CAD_KeepAttrMoveComClass KeepAttrMoveCom;
