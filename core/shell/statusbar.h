// The main frame's two status bars. The prompt status bar shows, in four
// panes, the prompt or a command's description (black), the error line
// (red), the drawing rectangle the view shows and the zoom rate; every text
// change repaints it at once. The progress status bar takes its place while
// a long operation reports progress: a title, a progress control (0 to
// 10000) and the text "count/total unit"; it repaints at most every 200
// milliseconds of the platform clock.
#pragma once

#include <cstdint>

#include "platform/mfc/afxext.h"

class CPromptStatusBar : public CStatusBar {
 public:
  BOOL Build(CFrameWnd* frame, UINT id = 0xE807);
  int SetPrompt(const char* text);
  // 1 when the command has a description (shown), else 0 (pane 0 emptied).
  int ShowCommandHelp(UINT cmd);
  int SetError(const char* text);
  void ShowRect(LONG x1, LONG y1, LONG x2, LONG y2);
  void ShowZoom(double rate);
  void ClearRect();
  void ClearZoom();
  // The four panes' right edges from the bar's width.
  void LayoutPanes();
  int HitTest(int x, int y);
  void DrawItem(LPDRAWITEMSTRUCT di) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void Show(int pane, const char* text);
};

class CProgressStatusBar : public CStatusBar {
 public:
  BOOL Build(CFrameWnd* frame, UINT id = 0xE808);
  // Takes the status bar's place (only while it shows).
  void Open(const char* title);
  void Close();
  // Only while the progress bar shows.
  void SetUnit(const char* unit);
  void SetRange(uint32_t total);
  void SetCount(uint32_t count);

  CProgressCtrl m_progress;
  uint32_t m_range = 0;
  uint32_t m_count = 0;
  double m_scale = 1.0;
  char m_unit[20] = {};
  char m_rangeText[30] = {};
  char m_countText[30] = {};

 private:
  void Refresh();
};

// The tick count of the progress bar's last repaint (0 at start).
extern DWORD APP_ProgressPaintTick;
