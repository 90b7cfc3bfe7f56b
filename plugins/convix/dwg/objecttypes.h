// The object type a DWG block stands for, read from its name: the block
// names the export gives building objects, matched by their beginnings.
#pragma once

// The type name of a block name; "TKMD:部品" when no beginning matches.
const char* DWGobjectTypeOf(const char* blockName);
