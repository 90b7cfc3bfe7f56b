// The persistent marker of one drawing element as the prim data walk gives
// it, for the commands that show elements they are about to change or make.
#pragma once

// Kinds 2 to 15; a dimension (8) is held and marked with the text element
// that follows it. -1 for any other kind.
int EDT_MarkElement(char kind, double* data, char* text);
