// KERNEL32 and ADVAPI32 stand-in: paths, files, memory, profiles, registry, modules, resources.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/lasterror.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/files.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/registry.h"
