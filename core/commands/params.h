// Command parameters kept from one run to the next: the sections of the
// settings file read at start-up and written at unload, and the named
// parameter sets of the default-parameter file, each a byte image of the
// persistent fields of 29 commands in a fixed block order.
//
// The values live here, one record per settings section, whichever command
// object comes to own them; a command reads and changes its own through
// DRW_Param. A key's values are doubles (whole-number fields hold whole
// numbers).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/api/defaultlists.h"

// A set record: the name (42 bytes), 50 block lengths (16-bit, the first 29
// used) and a data area of 10,000 bytes; 10,142 bytes stored.
constexpr int kParamSetNameSize = 42;
constexpr int kParamSetLengths = 50;
constexpr int kParamSetArea = 10000;
constexpr int kParamSetRecordSize = kParamSetNameSize + 2 * kParamSetLengths + kParamSetArea;
constexpr int kParamBlocks = 29;

struct DRW_ParamSet {
  char Name[kParamSetNameSize];
  int16_t Lengths[kParamSetLengths];
  char Data[kParamSetArea];
};

// The values of one key of a section; null for an unknown section or key.
std::vector<double>* DRW_Param(const char* section, const char* key);
// Every (section, key) the settings file keeps, in reading order.
std::vector<std::pair<std::string, std::string>> DRW_ParamKeys();
// Every section back to its built-in defaults.
void DRW_ResetCommandSettings();
// Reads every section from the settings file (a missing key or file gives
// the defaults).
void DRW_ReadCommandSettings();
// Writes every section to the settings file, as the command objects do at
// unload.
void DRW_WriteCommandSettings();

// One block alone, as a command's SaveParams and LoadParams copy it: its
// length written or read; LoadParams of another length reads nothing (0).
int DRW_SaveBlock(int i, char* out);
int DRW_LoadBlock(int i, const char* in, int length);

// The expected length of block i (0-based) and of all 29.
int DRW_BlockLength(int i);
int DRW_ParamSetTotal();
// Writes the 29 blocks one after another into data (an area of the given
// size) with their lengths; the total. Nothing is written, and the answer
// is -1, when the blocks would not fit the area.
int DRW_PackParamSet(short* lengths, char* data, int area = kParamSetArea);
// Gives the blocks back to the commands. A stored length that is not the
// block's own, or a block that would reach past the data area, is skipped
// (that command keeps its values, and the blocks after it keep their own
// offsets); the total of the lengths stored, or -1 when they do not fit
// the area.
int DRW_UnpackParamSet(short* lengths, char* data);

// The sets of the default-parameter file (the lists that "tkmd.sys" reads
// and writes) and the name of the one in use: the name the file's load
// took from "DefaultParam" of section "その他" (default "標準"), empty when
// there was no file to load.
std::vector<APP_DefaultParamSet>& DRW_ParamSets();
std::string& DRW_CurrentSetName();
// Packs the current values into the set of the current name when there is
// one (a name without a set, an empty one too, makes none), so that the
// next save of "tkmd.sys" keeps them; the warning "ﾊﾞｯﾌｧｻｲｽﾞが足りません。"
// and -1 when they do not fit, and the stored set is left as it was.
int DRW_StoreCurrentSet();
// Makes the named set current: its blocks go to the commands when it
// exists (1); a new name adds an empty set of it, filled at the next pack.
int DRW_ChooseSet(const char* name);
// The stored form of a set record and back; false on a short or damaged
// record.
void DRW_EncodeParamSet(const DRW_ParamSet& set, char* out);
bool DRW_DecodeParamSet(const char* in, size_t size, DRW_ParamSet* out);

namespace paramsets_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}
