// The lists of the default-parameter file "tkmd.sys" that the commands, the
// dialogs and the shell share while the program runs: the named sets of
// default command parameters, the partial-area dialog's name lists and the
// attribute-type defaults. The shell reads and writes the file
// (core/shell/defaultparams.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/api/attrtypes.h"

// One named set of default command parameters.
constexpr size_t APP_PARAM_SET_NAME = 42;
constexpr size_t APP_PARAM_LENGTHS = 50;  // the first 29 used
constexpr size_t APP_PARAM_BLOCK = 10000;
constexpr size_t APP_PARAM_SET_SIZE = APP_PARAM_SET_NAME + 2 * APP_PARAM_LENGTHS + APP_PARAM_BLOCK;  // 10142
struct APP_DefaultParamSet {
  char Name[APP_PARAM_SET_NAME];
  int16_t Lengths[APP_PARAM_LENGTHS];
  char Blocks[APP_PARAM_BLOCK];
};

// One attribute-type default (APP_AttTypeDefault): core/api/attrtypes.h.

// A name of the partial-area dialog's lists.
constexpr size_t APP_AREA_NAME = 31;

// The lists the file keeps besides the attribute tables.
struct APP_DefaultParamLists {
  std::vector<APP_DefaultParamSet> Sets;     // tag 10
  std::vector<std::string> UsageNames;       // tag 11
  std::vector<std::string> FloorNames;       // tag 12
  std::vector<std::string> ThirdNames;       // tag 13
  std::vector<APP_AttTypeDefault> SysAttr;   // tag 15
  std::vector<APP_AttTypeDefault> UserAttr;  // tag 16
  char CurrentSet[APP_PARAM_SET_NAME] = "";  // "DefaultParam" of "その他"
};
APP_DefaultParamLists& APP_DefaultLists();
