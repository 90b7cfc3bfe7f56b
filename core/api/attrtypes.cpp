/*
 * Passes the attribute-type default calls straight on to the API functions that do the work, and
 * during static initialisation stores the getter in the hook table, through which the model calls
 * it.
 */
#include "core/api/attrtypes.h"

#include "core/api/hooks.h"
#include "core/database/hooks.h"

int CLI_GetAttributeTypeDefault(int kind, char* type, char* attr, int* copy, int* mask, int* seq) {
  return API_GetAttTypeDefault(kind, type, attr, copy, mask, seq);
}

int CLI_SetAttributeTypeDefault(int kind, char* type, char* attr, int copy, int mask, int seq) {
  return API_SetAttTypeDefault(kind, type, attr, copy, mask, seq);
}

int CLI_DeleteAttributeTypeDefault(int kind, char* type) {
  API_DeleteAttTypeDefault(kind, type);
  return -1;
}

namespace {
// The model reads the defaults when it makes an attribute value.
[[maybe_unused]] const bool g_hooked = (CAD_Hooks().getAttributeTypeDefault = CLI_GetAttributeTypeDefault, true);
}  // namespace
