/*
 * Builds and checks the project file's header block, with its release text at the start and
 * layer-order marker at byte 16, and sets prim records to their empty state.
 */
#include "core/database/records.h"

#include <cstring>

const char kHeaderRelease[] = "Rel. 5.0";
const char kHeaderLayerOrder[] = "ﾚｲﾔ表示順序";

void CAD_MakeHeaderBlock(char header[kHeaderBlockSize]) {
  std::memset(header, 0, kHeaderBlockSize);
  std::memcpy(header, kHeaderRelease, sizeof kHeaderRelease);
  std::memcpy(header + 16, kHeaderLayerOrder, sizeof kHeaderLayerOrder);
}

int CAD_HeaderHasLayerOrder(const char header[kHeaderBlockSize]) {
  // The field holds the marker within its 240 bytes.
  return std::strncmp(header + 16, kHeaderLayerOrder, kHeaderBlockSize - 16) == 0 ? 1 : 0;
}

void CAD_InitPrimRec(CAD_PrimRec& r) {
  std::memset(&r, 0, sizeof r);
  r.Flags = PRIM_SET_SIZE;
  // Index 0 is a valid record, so -1 stands for none; AppendPoint relies on a negative PointStart
  // to begin a run.
  r.Next = -1;
  r.PointStart = -1;
  r.EnvStart = -1;
  r.MinX = PRIM_EXTENT_EMPTY_MIN;
  r.MinY = PRIM_EXTENT_EMPTY_MIN;
  r.MaxX = PRIM_EXTENT_EMPTY_MAX;
  r.MaxY = PRIM_EXTENT_EMPTY_MAX;
}
