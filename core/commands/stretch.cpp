#include "core/commands/stretch.h"

CAD_StretchComClass StretchCom;
