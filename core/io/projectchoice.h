// The dialogs of the commands that bring another project in (151, 152):
// the project file is chosen in the project open dialog, then "SEL_REFER"
// chooses a plan of it and that plan's layers to show as a reference, and
// "SEL_INCLUDE" chooses a plan, its layers and the plan of the current
// project that receives them. Everything listed of the other project comes
// from the information reader, which holds the chosen file.
//
// Before "SEL_INCLUDE" closes with a choice it makes sure the receiving plan
// exists and that every chosen layer has a receiving layer of the same name
// in it, creating them in the current project as needed (a layer taken into
// a plan that already existed never arrives as a second drawing layer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/commands/loadproject.h"

// The choice the two dialogs hand back, read by the commands after the
// dialog has closed: Chosen 1 when a choice came back (0 from the dialog's
// opening), the chosen layers as indices into the other project's layer
// list in the order of the visible list, for the import the receiving
// layers' indices in the current project's list (one per source layer),
// their Count, and the plan: the receiving plan (import) or the chosen plan
// of the other project (reference). Indices are 32-bit whatever the build.
struct CAD_ProjectLayerChoice {
  int32_t Chosen = 0;
  std::vector<int32_t> SourceLayers;
  std::vector<int32_t> TargetLayers;
  int32_t Count = 0;
  int16_t PlanId = 0;
};
extern CAD_ProjectLayerChoice ProjectLayerChoice;

// The project file for command 151 or 152; false when not confirmed. The
// open dialog's title names what the project is for.
bool FDLG_ChooseOtherProject(unsigned command, std::string& path);
// "SEL_REFER": planId the chosen plan of the other project, sourceLayers
// the chosen layers (indices in its layer list) in the order of the visible
// list. false when no layer was chosen.
bool FDLG_ChooseReferLayers(CAD_ProjectChoice& choice);
// "SEL_INCLUDE": as above, with planId the receiving plan of the current
// project and destinationLayers, one per source layer, the receiving layers'
// indices in its layer list.
bool FDLG_ChooseIncludeLayers(CAD_ProjectChoice& choice);
