#include "core/commands/trim.h"

CAD_TrimComClass TrimCom;
