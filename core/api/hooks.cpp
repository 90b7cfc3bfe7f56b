/*
 * The table is built on first use, whichever caller comes first.
 */
#include "core/api/hooks.h"

API_UpperHooks& API_Hooks() {
  static API_UpperHooks hooks;
  return hooks;
}
