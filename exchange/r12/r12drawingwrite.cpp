// The R12 drawing's variable setters, which reach its header.
#include "exchange/r12/r12drawing.h"

short CR12Drawing::SetAllVariables(CDB_HEADER_type* header) {
  if (m_header) m_header->SetAllVariables(header);
  return 0;
}

int CR12Drawing::SetVariableValue(char* name, CDB_VAR_VALUE_type* value) {
  SetError(0);
  if (m_header) m_header->SetVariableValue(name, value);
  return 1;
}
