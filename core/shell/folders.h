// Where the shell's files lie: core/api/folders.h, which the commands,
// dialogs and io share.
#pragma once

#include "core/api/folders.h"
