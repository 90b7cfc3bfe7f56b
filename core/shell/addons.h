// The shell's slots for what the interface asks of parts of the shell that
// fill themselves in: the add-on hooks of the plug-ins ("TKMD_Custm..."),
// which the plug-in loader enters by name, and the refill of the plan and
// layer boxes and of the layer box, which those bars and dialogs enter when
// they are made. An empty slot does nothing.
#pragma once

#include "platform/base/wintypes.h"

// An add-on hook in its no-argument form.
using APP_AddOnHook = int (*)();

// Enters (or, with null, removes) the hook of a name.
void APP_SetAddOnHook(const char* name, APP_AddOnHook hook);
// Calls the hook of the name entered here, then in every loaded plug-in
// module (APP_CallCustmHook): the modules' answer when one gave it, else the
// entered hook's, else -1.
int APP_CallAddOnHook(const char* name);

// The refill of the plan and layer boxes of the plan/layer bar.
extern void (*APP_PlanLayerBarFill)();
void APP_RefillPlanLayerBar();
// The class library's mail to the layer box dialog "LAYERBOX_DLG" (3: refill
// from the current plan).
extern void (*APP_LayerBoxMail)(int mail);
void APP_PostLayerBoxMail(int mail);
