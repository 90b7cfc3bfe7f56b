// The information dialog of one selected primitive, "SURVEY_INFO": what
// kind of figure it is, its layer, styles and owner, and every coordinate,
// radius, angle and text of its stored geometry. Ctrl held on OK adds the
// internal numbers and keeps the dialog open. It changes nothing.
#pragma once

class C_DIALOGBOX;

// Opens the dialog modally for the one selected primitive; 1.
int MSR_ShowPrimInfo();

// For tests: the dialog object.
C_DIALOGBOX& PrimInfoDialog();
