// The result dialogs of the measurements. "SURVEY_RES": two labelled result
// lines filled from the running measuring command's id and the values it
// keeps, numbers with the decimals of the RoundSurvey setting. It shows the
// result and changes nothing.
#pragma once

class C_DIALOGBOX;

// Opens the dialog modally for the current command.
void MSR_ShowSurveyResultDialog();
// The dialog's opening: its texts from the current command.
int MSR_SurveyResultInit(unsigned int, unsigned int, long);

// The options of the object count, "SURVEY_COUNT": how the type is given
// (by name or by a clicked object) and the range (the whole drawing or a
// rectangle). 1 after OK, which hands the choice to the count command; 0
// after Cancel or a close by the title bar, the options unchanged.
int MSR_AskCountOptions();
// The counts per layer of the current plan, "SURVEY_COUNT_RES".
void MSR_ShowCountResultDialog();

// For tests: the dialog objects.
C_DIALOGBOX& SurveyResultDialog();
C_DIALOGBOX& CountOptionsDialog();
