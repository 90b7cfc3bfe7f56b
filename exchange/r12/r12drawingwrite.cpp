// The R12 drawing's variable setters, which reach its header.
#include "exchange/r12/r12drawing.h"

short CR12Drawing::SetAllVariables(CDB_HEADER_type* header) {
  if (m_header) m_header->SetAllVariables(header);
  return 0;
}

int CR12Drawing::SetVariableValue(char* name, CDB_VAR_VALUE_type* value) {
  SetError(0);
  // A name that is no variable answers 0 with "Record Not Found.".
  if (!m_header || !name || !value || m_header->SetVariableValue(name, value) == 0) {
    SetError(short(-410));
    return 0;
  }
  return 1;
}
