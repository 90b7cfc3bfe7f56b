// The gradation window (template 166, "ｸﾞﾗﾃﾞｰｼｮﾝ"): a modeless window that
// holds the gradation fill the fill commands give their new prims while the
// colour list shows "(ｸﾞﾗﾃﾞｰｼｮﾝ)". Its values outlast the window and are
// kept in memory only.
#pragma once

#include "platform/windows.h"

// Non-zero: opens the window (owned by the main window) or, when open,
// refreshes it from the one selected prim; 0: closes it. The values stay
// either way.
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
  // 0 横, 1 縦, 2 右上対角線, 3 右下対角線, 4 円形; 5 and 6 come only from
  // stored prims (codes 6 and 7), are handed back as they are and check no radio.
  int TypeIndex = 0;
  int Direction = 1;  // the pressed sample button, 1 to 4
  short Colour1 = 1, Colour2 = 8;
  short OutlineColour = 1;
  int Outline = 0;
};

// The one window object, alive from start-up to unload: the values, the two
// colours' RGB as the samples last used them, and the four sample bitmaps
// with their pixels (released before each repaint and at unload).
class CGradationDlg {
 public:
  static constexpr int kSamples = 4;
  CGradationDlg() = default;
  ~CGradationDlg();
  CGradationDlg(const CGradationDlg&) = delete;
  CGradationDlg& operator=(const CGradationDlg&) = delete;

  DLG_GradationValues m_values;
  COLORREF m_rgb1 = 0, m_rgb2 = 0;
  HBITMAP m_samples[kSamples] = {};
  void* m_pixels[kSamples] = {};  // the bitmaps' rows, 32 bits a pixel, top row first
  HWND m_hWnd = nullptr;

  // Paints the four direction buttons' samples and sets them on the buttons.
  void PaintSamples();
  // Takes the values of the one selected gradation prim; fills the lists,
  // presses the direction and redraws when forced or when values were taken.
  // True when values were taken.
  bool Refresh(bool force);
  // The pressed look on the kept direction's button, released on the others.
  void PressDirection();

 private:
  void ReleaseSamples();
  void PushValues();
  void ReadControls();
  void FillColours(int control, short selected);
  static INT_PTR CALLBACK Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
  friend void CLI_GradationDlg(int show);
};
extern CGradationDlg GradationDlg;

DLG_GradationValues& DLG_Gradation();
