// The result dialog of the measurements, "SURVEY_RES": two labelled result
// lines filled from the running measuring command's id and the values it
// keeps, numbers with the decimals of the RoundSurvey setting. It shows the
// result and changes nothing.
#pragma once

class C_DIALOGBOX;

// Opens the dialog modally for the current command.
void MSR_ShowSurveyResultDialog();

// For tests: the dialog object.
C_DIALOGBOX& SurveyResultDialog();
