#include "core/commands/layerchange.h"

CAD_ElemLayerComClass ElemLayerCom;
