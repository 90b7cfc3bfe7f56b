// The entities section of a drawing whose caller only adds entities to it
// and saves it as DWG (CDBStreamEntities): each record is encoded as it is
// added, at the address it takes in the file, and its object goes at once.
// A large export then keeps its records' bytes (a few dozen an entity)
// instead of an object each (a few hundred), and its first save does not
// wait for the system to hand over the pages of those objects.
#pragma once

#include <cstdint>
#include <vector>

#include "exchange/interface/drawingfile.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12dwgwrite.h"
#include "exchange/r12/r12entities.h"

class CR12EntityList;
class CR12Table;

// The records of a list's entities in turn through the writer. A SEQEND
// carries the address of the INSERT or POLYLINE that opened its run
// (through ATTRIB and VERTEX records; 0 when anything else came between or
// nothing opened it), which also stays with that object.
class CR12EntityRun {
 public:
  explicit CR12EntityRun(CR12DwgEntityWriter& writer) : m_writer(writer) {}
  // The object's WriteDwg through this run's writer.
  int Write(CR12Entity* e, int32_t* position) {
    const int16_t type = e->GetType();
    if (type == CDB_SEQEND && e->ClassType() == CDB_SEQEND) static_cast<CR12EntSeqend*>(e)->SetOwnerAddress(m_owner);
    if (type == CDB_INSERT || type == CDB_POLYLINE)
      m_owner = *position;
    else if (type != CDB_ATTRIB && type != CDB_VERTEX)
      m_owner = 0;
    CR12Drawing* d = e->GetDrawing();
    if (!d) return 0;
    CR12DwgEntityWriter* keep = d->DwgEntityWriter();
    d->SetDwgEntityWriter(&m_writer);
    const int ok = e->WriteDwg(position);
    d->SetDwgEntityWriter(keep);
    return ok;
  }

 private:
  CR12DwgEntityWriter& m_writer;
  int32_t m_owner = 0;
};

class CR12EntityStream {
 public:
  // start: the file address of the section's first record.
  explicit CR12EntityStream(int32_t start);
  CR12EntityStream(const CR12EntityStream&) = delete;
  CR12EntityStream& operator=(const CR12EntityStream&) = delete;

  // The object's record after those before it, as the save would write it
  // in the entities section; the object stays the caller's. A record that
  // cannot be written makes every later save fail, as it would have.
  void Add(CR12Entity& e);
  int32_t Count() const { return m_count; }
  // The records into the save's file at *position, which must be the
  // section's start (advanced by their bytes); each VIEWPORT's header into
  // the viewport table. 1, or 0.
  int WriteTo(CDrawingFile* f, int32_t* position, CR12Table* viewports);

 private:
  std::vector<std::vector<unsigned char>> m_pieces;
  CDrawingFile m_file;
  CR12DwgEntityWriter m_writer;
  struct Viewport {
    int32_t address;
    int16_t status, id;
  };
  std::vector<Viewport> m_viewports;
  CR12EntityRun m_run{m_writer};
  int32_t m_start;
  int32_t m_position;
  int32_t m_count = 0;
  bool m_failed = false;
};
