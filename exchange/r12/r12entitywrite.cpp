// The entity objects' writing operations: their records go to the DWG
// encoder, and records from callers come in as the objects' own copies.
#include <string>

#include "exchange/interface/drawingfile.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12dwgwrite.h"
#include "exchange/r12/r12entities.h"

void CR12Entity::AddDwgSize(int16_t* size, unsigned char* head) {
  if (!size || !head) return;
  KDW_R12AddDwgSize(*GetRecord(), size, head);
}

void CR12Entity::CopyIn(const CDB_ENTITY* record) {
  if (!record) return;
  // The object's class decides which texts it frees; a record of another
  // type would leave them unowned.
  const int16_t type = record->common.type;
  if (type != m_classType && !(m_classType == CDB_LINE && type == CDB_3DLINE)) return;
  CR12Entity::SetRecord(m_rec, record, HandleRoom(), kHandleRoom);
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
