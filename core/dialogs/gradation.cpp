#include "core/dialogs/gradation.h"

CAD_GradationSettings& APP_GradationSettings() {
  static CAD_GradationSettings s;
  return s;
}

void CLI_GetGradationInfo(char* kind, char* direction, char* outline, short* colour1, short* colour2,
                          short* outlineColour, double* angle) {
  const CAD_GradationSettings& s = APP_GradationSettings();
  if (kind) *kind = s.Kind;
  if (direction) *direction = s.Direction;
  if (outline) *outline = s.Outline;
  if (colour1) *colour1 = s.Colour1;
  if (colour2) *colour2 = s.Colour2;
  if (outlineColour) *outlineColour = s.OutlineColour;
  if (angle) *angle = 0.0;
}
