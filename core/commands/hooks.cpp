/*
 * Gives out one hook table, built on the first call, so static initialisers can already fill it.
 */
#include "core/commands/hooks.h"

CMD_CommandHooks& CMD_Hooks() {
  static CMD_CommandHooks hooks;
  return hooks;
}
