// The least forms of the fittings' size dialogs and of the section beam's:
// each shows its command's four presets as rows of numbers ("800,0,30,10,0,0"
// in the preset's settings layout) and writes them back on OK.
#pragma once

#include <functional>
#include <vector>

// The presets of the dialog's command, read and written by number (1 to 4).
struct ELM_PresetRows {
  std::function<std::vector<double>(int)> get;
  std::function<void(int, const std::vector<double>&)> set;
};

// Runs the named template modally over the rows; 1 after OK.
int ELM_RunPresetRowsDialog(const char* templateName, const ELM_PresetRows& rows);
// The plan fitting command's dialog of the current kind.
int ELM_RunFittingDialog(const char* templateName);
