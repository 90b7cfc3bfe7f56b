// The gradation window (template 166, "ｸﾞﾗﾃﾞｰｼｮﾝ"): a modeless window that
// holds the gradation fill the fill commands give their new prims while the
// colour list shows "(ｸﾞﾗﾃﾞｰｼｮﾝ)". Its values outlast the window and are
// kept in memory only.
#pragma once

// Non-zero: opens the window (owned by the main window) or, when open,
// refreshes it; 0: closes it. The values stay either way.
void CLI_GradationDlg(int show);
// 1 while the window exists.
int CLI_GradationDlg();
// The settings as a fill command stores them: the type code (type index
// plus 1), the direction (1 to 4), the outline switch, the two gradation
// colours, the outline colour, and 0 as the angle.
void CLI_GetGradationInfo(char* type, char* direction, char* outline, short* colour1, short* colour2,
                          short* outlineColour, double* angle);

// The window's values.
struct DLG_GradationValues {
  int TypeIndex = 0;  // 0 横, 1 縦, 2 右上対角線, 3 右下対角線, 4 円形
  int Direction = 1;  // the pressed sample button, 1 to 4
  short Colour1 = 1, Colour2 = 8;
  short OutlineColour = 1;
  int Outline = 0;
};
DLG_GradationValues& DLG_Gradation();
