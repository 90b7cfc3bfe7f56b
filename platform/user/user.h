// USER32 stand-in: windows, messages, dialogs, menus, message boxes.
#pragma once

#include "platform/user/msgbox.h"
#include "platform/user/script.h"
#include "platform/user/window.h"
#include "platform/user/clock.h"
#include "platform/user/imm.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/commdlg.h"
#include "platform/user/clipboard.h"
#include "platform/user/shellexec.h"
#include "platform/user/mdi.h"
#include "platform/user/controls.h"
#include "platform/user/propsheet.h"
