// USER32 stand-in: windows, messages, dialogs, menus, message boxes.
#pragma once

#include "platform/user/msgbox.h"
#include "platform/user/script.h"
