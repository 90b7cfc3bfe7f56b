/*
 * Holds the one hook record, usable even during static initialisation.
 */
#include "core/database/hooks.h"

CAD_ModelHooks& CAD_Hooks() {
  static CAD_ModelHooks hooks;
  return hooks;
}
