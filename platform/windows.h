// The platform stand-in as one header, for code written against Win32.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/base/sjis.h"
#include "platform/base/crtfmt.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"
#include "platform/gdi/gdi.h"
