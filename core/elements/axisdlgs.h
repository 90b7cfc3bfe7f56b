// The grid-axis dialogs: the spans of the X and the Y (plan) or FL
// (section) axes ("AXIS_BUNDLE", command 525), the marks of all axes and
// where they are shown ("AXIS_BDL_MARK_EDIT", from the span dialog), and the
// mark of one axis ("AXIS_INDV_MARK_EDIT", command 524). Each writes the
// grid-axis store on OK; the span and the single-axis dialogs leave the
// dialog result flag at 1 after OK and at 0 after Cancel or a frame close.
#pragma once

#include <string>

class C_DIALOGBOX;

// The mark after `mark` ("X9" gives "X10", "AZ" "BA", "Z" "AA"); false when
// it has none (it ends in a character that is no letter or digit, a
// double-byte one included) or it would not fit a mark record.
bool ELM_NextMark(const std::string& mark, std::string* next);

// The three mark positions the dialogs keep between openings (1 to 4).
struct ELM_MarkPositions {
  int x = 1;     // 1 below, 2 above, 3 both, 4 none
  int yfl = 1;   // 1 left, 2 right, 3 both, 4 none
  int indv = 1;  // the single axis, as yfl
};
extern ELM_MarkPositions ELM_MarkPos;

C_DIALOGBOX& ELM_AxisBundleDialog();
C_DIALOGBOX& ELM_AxisMarkListDialog();
C_DIALOGBOX& ELM_AxisMarkDialog();
