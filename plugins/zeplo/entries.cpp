/*
 * Registers ZEPLO_main and ZPL_WriteCallback with the core for "*.zeplo" files.
 */
#include "core/api/shellsvc.h"
#include "plugins/zeplo/zeplo.h"

void TKMD_FileTypeDef() {
  CLI_RegisterFileType(const_cast<char*>("ZEPLOﾌｧｲﾙ"), const_cast<char*>("*.zeplo"), ZEPLO_main, ZPL_WriteCallback, 1);
}
