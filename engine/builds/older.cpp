// Linked into libkadrix40r14.so: the older build, which reads DWG up to
// R14 and writes neither R2000 nor layouts.
#include "engine/api/registry.h"

bool RWE_OlderBuild() { return true; }
