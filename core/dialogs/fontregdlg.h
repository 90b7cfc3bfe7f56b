// The font registration dialog "REGINIT_FONT" (command 122, and the last
// entry of the system menu bar's font list): the text styles of the font
// table in use (the current project's while one is open, else the
// system's) added, changed and deleted at once through the CLI_ font
// functions; an update also writes the font's line of "dxf.fnt". The
// entries at the last fifteen positions, where the start-up defaults stay,
// are shown but never changed.
#pragma once

class C_DIALOGBOX;

// Runs the dialog modally on the table in use; the caller has made the
// drawing view's window and project current. 1.
int DLG_FontRegistration();

// The default character width and line spacing of a size in the dialog's
// unit (size type 1 actual, 2 print).
double DLG_DefaultFontWidth(double size);
double DLG_DefaultFontSpacing(double size, int sizeType);

// What the Windows font chooser is offered for a print size in mm: the
// character height H for C_FONT::SetDialogDefault and the point size P in
// tenths of a point that stands for "unchanged" when it comes back.
void DLG_ProposeFontHeight(double printSize, int* height, int* points);
// The print size in mm of a point size Q (tenths of a point) chosen there;
// unchanged is given back when Q is the proposed P.
double DLG_ChosenFontSize(int chosen, int proposed, double unchanged);
