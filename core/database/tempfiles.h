// Temporary files that the system makes for its own use (converted pictures,
// copies handed to plug-ins): each is made exclusively in the per-user
// temporary folder with a bounded number of tries, and every one still on
// disk is removed when the core library is unloaded.
#pragma once

#include <cstddef>

// Makes an empty file "<temp>\<prefix><4 hex digits>.TMP" and writes its
// Windows path into out (at least 260 bytes); 1, or 0 with out empty when no
// file could be made.
int CAD_MakeTempFile(char* out, const char* prefix);
// Files made so far that are still to be removed at unload.
size_t CAD_CountTempFiles();
// Removes them now (the unload does this).
void CAD_RemoveTempFiles();
