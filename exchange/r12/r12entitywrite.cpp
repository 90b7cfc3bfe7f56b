// The entity objects' writing operations: their records go to the DWG
// encoder, and records from callers come in as the objects' own copies.
#include <memory>
#include <string>

#include "exchange/interface/drawingfile.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12dwgwrite.h"
#include "exchange/r12/r12entities.h"

void CR12Entity::AddDwgSize(int16_t* size, unsigned char* head) {
  if (!size || !head) return;
  KDW_R12AddDwgSize(*RecordToWrite(), size, head);
}

int CR12Entity::WriteDwg(int32_t* position) {
  if (!position || !Drawing() || m_classType == CDB_BLOCK) return 0;
  CR12DwgEntityWriter* writer = Drawing()->DwgEntityWriter();
  std::unique_ptr<CR12DwgEntityWriter> own;
  if (!writer) {
    CDrawingFile* f = Drawing()->GetDrawingFile();
    if (!f) return 0;
    own = std::make_unique<CR12DwgEntityWriter>(f);
    writer = own.get();
  }
  if (m_classType == CDB_SEQEND) writer->SetOwnerAddress(static_cast<CR12EntSeqend*>(this)->OwnerAddress());
  if (m_classType == CDB_INSERT || m_classType == CDB_POLYLINE) m_dwgPosition = *position;
  return writer->WriteDwg(*RecordToWrite(), position);
}

void CR12Entity::CopyIn(const CDB_ENTITY* record) {
  if (!record) return;
  // The object's class decides which texts it frees; a record of another
  // type would leave them unowned.
  const int16_t type = record->common.type;
  if (type != m_classType && !(m_classType == CDB_LINE && type == CDB_3DLINE)) return;
  CDB_ENTITY* whole = Rec();
  CR12Entity::SetRecord(whole, record, HandleRoom(), kHandleRoom);
  m_typeCode = type;
}

void CR12EntInsert::CopyIn(const CDB_ENTITY* record) {
  CR12Entity::CopyIn(record);
  m_blockName.clear();
  m_namePending = 1;
}

void CR12EntDimension::CopyIn(const CDB_ENTITY* record) {
  CR12Entity::CopyIn(record);
  m_blockName.clear();
  m_namePending = 1;
}

void CR12EntDimension::KeepBlockName(const CR12EntDimension& was) {
  if (was.m_namePending || was.m_blockName.empty()) return;
  m_blockName = was.m_blockName;
  m_namePending = 0;
}
