// Linked into libkadrix40.so (and the tests of the shared objects): the
// newer build, with R2000 and layouts.
#include "engine/api/registry.h"

bool RWE_OlderBuild() { return false; }
