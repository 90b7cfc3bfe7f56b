// The settings of the gradation window: kept in memory from start-up to
// unload and read by the fill commands whether the window is open or not.
// The window that changes them comes with the other settings dialogs; until
// then they keep their start values (kind 1, direction 1, no outline,
// colours 1 and 8, outline colour 1).
#pragma once

struct CAD_GradationSettings {
  char Kind = 1;       // 1 to 5: horizontal, vertical, the two diagonals, circular
  char Direction = 1;  // the pattern button, 1 to 4
  char Outline = 0;    // the show-outline switch
  short Colour1 = 1, Colour2 = 8, OutlineColour = 1;
};
CAD_GradationSettings& APP_GradationSettings();

// The settings as the fill commands hand them to CLI_SetGradation; the
// angle is always 0.
void CLI_GetGradationInfo(char* kind, char* direction, char* outline, short* colour1, short* colour2,
                          short* outlineColour, double* angle);
