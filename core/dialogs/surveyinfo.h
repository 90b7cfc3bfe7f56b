// The information dialog of one selected primitive, "SURVEY_INFO": what
// kind of figure it is, its layer, styles and owner, and every coordinate,
// radius, angle and text of its stored geometry. Ctrl held on OK adds the
// internal numbers and keeps the dialog open. It changes nothing.
#pragma once

class C_DIALOGBOX;

// Opens the dialog modally for the one selected primitive; 1.
int MSR_ShowPrimInfo();
// The dialog's opening (every text and the list) and its OK (with Ctrl
// held: the internal numbers added, the dialog kept open).
int MSR_SurveyInfoInit(unsigned int, unsigned int, long);
int MSR_SurveyInfoOk(unsigned int, unsigned int, long);

// For tests: the dialog object.
C_DIALOGBOX& PrimInfoDialog();
