// Steps shared by the loads of a project file into a project record and
// into a reference's record (internal to the database).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/database/recordstream.h"

class CAD_FileData;

namespace cad {

// The largest ids met while reading.
struct LoadedIds {
  LONG layer = 0;
  LONG object = 0;
  LONG prim = 0;
  LONG group = 0;
  LONG external = 0;
  // The points the file holds, when their records were left unread (-1
  // when the points table holds them).
  LONG pointsInFile = -1;
};

// Reads every block of a project file into the tables of `f` (a fresh
// record); false when the file is damaged (the reader's problem says why).
// externalFilter, when given, may change an external object and says
// whether it is kept. Without `drawing` the blocks of what only drawing
// needs (prim extensions, points, links, externals, table cells) are
// looked at for their presence and shape but their records left unread.
bool ReadProjectBlocks(BlockReader& rd, CAD_FileData& f, LoadedIds& ids,
                       const std::function<bool(CAD_ExternalRec&)>& externalFilter, bool drawing = true);

// Checks every index of the prims, objects and links against its table and,
// with repair, mends it. Answers the number of faulty records; `faulty`
// marks the faulty prims (left empty when every prim is sound); `problem`
// describes the first fault. Point runs are checked against `points`
// points, or the table's when it is -1.
LONG CheckIndices(CAD_FileData& f, bool repair, std::vector<uint8_t>* faulty, std::string* problem, LONG points = -1);

// Layers of a file without the layer-order marker lose their orders; the
// fill order of the information record is kept within 1..4.
void FixLayerOrders(CAD_FileData& f);

// Zero extensions up to the number of prims.
bool PadPrimExts(CAD_FileData& f);

// Moves the file's tables of `from` into `to` (and the old ones of `to`
// into `from`); the selection, repaint and paint lists of `to` are emptied
// and its id counters continue from the largest ids read.
void TakeFileTables(CAD_FileData& to, CAD_FileData& from, const LoadedIds& ids);

// Every object's prim count from its prims (the prims `faulty` marks not
// counted; past its end none is faulty), the hidden-prims flag, and with
// rebuildChains each object's chain in index order.
void CountObjectPrims(CAD_FileData& f, const std::vector<uint8_t>& faulty, bool rebuildChains);

}  // namespace cad
