// The change of elements to another layer (id 237). The command object exists so that the edit dispatcher can make
// it current with the editing state; what it does with the user's picks and
// clicks comes with the command itself.
#pragma once

#include "core/commands/drawcom.h"

class CAD_ElemLayerComClass : public CAD_DrawComClass {};

extern CAD_ElemLayerComClass ElemLayerCom;
