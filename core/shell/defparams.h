// The default-parameter file "tkmd.sys" in the user's plug-in folder: the
// system attribute tables kept from one run to the next. Read in phase one
// over the built-in tables, written at every shut-down.
#pragma once

// 0, or -1 when the file could not be read through (a missing file leaves
// the tables as they are).
int APP_LoadDefaultParams(const char* fileName);
// 0, or -1 when the file could not be written (the old file stays whole).
int APP_SaveDefaultParams(const char* fileName);
