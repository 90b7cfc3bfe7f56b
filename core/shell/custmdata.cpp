/*
 * Defines the one settings object that the header declares as extern.
 */
#include "core/shell/custmdata.h"

CAD_CustmData CustmData;
