// The main frame's tool bars: the command-button bar class of the main bar,
// the coordinate box and the personal box; the caption-less tool bar that
// the group bars descend from (through the bitmap-button bar); the group
// tool bars that open under a main-bar button; the tool-tip texts with the
// command's accelerator; and the save and restore of a bar's placement in
// the application's registry key ("Bars\<name>").
//
// Buttons carry command ids and 16 x 15 pictures from the core's bitmap
// resources (resource 169 stands in for a missing one; a command of 0 or 99
// is an empty, greyed slot with picture 99). One picture object serves
// every button of a bar that names the same resource or handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mfc/afxext.h"

// Whether tool tips name the command's accelerator (1 at start, not saved;
// the tool-bar settings dialog sets it).
extern int32_t APP_ShowAccelInTips;
// Whether the frame asks the bars for tool tips at all (1 at start).
extern int32_t APP_ShowToolTips;
// The personal box's single-line flag, which the docking side also sets.
extern int32_t APP_PersonalSingleLine;

// The name of a virtual key in tips ("S", "F2", "Delete"...), null for a
// key without a name.
const char* APP_TipKeyName(UINT key);
// A tip: the short text, then with an accelerator " (", "Alt+", "Shift+",
// "Ctrl+" as set, the key's name and ")". Written into out (size bytes with
// its NUL), cut on a character boundary when it does not fit.
void APP_ComposeTip(const char* shortText, bool hasAccel, int alt, int shift, int ctrl, UINT key, char* out,
                    size_t size);
// The tip of a command as the bars show it: its short text with its
// accelerator when the accelerators-in-tips flag is set.
void APP_CommandTipText(UINT cmd, char* out, size_t size);
// Gives a tool-tip notification its text: the narrow buffer for
// TTN_NEEDTEXTA, the wide buffer (the text converted) for TTN_NEEDTEXTW,
// nothing for other codes. The buffers are shared by all bars.
void APP_AnswerTip(NMHDR* notification, const char* text);

// ---- Caption-less tool bar -----------------------------------------------------
// A tool bar whose floating frame loses its caption and system menu.
class CCaptionlessToolBar : public CToolBar {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// ---- Command tool bar ------------------------------------------------------------
class CCommandToolBar : public CToolBar {
 public:
  struct ButtonRecord {
    UINT Command;
    int Position;
    CBitmap* Bitmap;  // owned by the bar; may serve several records
    UINT Resource;    // 0 when the picture came as a handle
    HBITMAP Handle;   // 0 when it came from a resource
  };
  CCommandToolBar();
  ~CCommandToolBar() override;

  // Tool tips, fly-by help, a 3-D border on all four sides, flat buttons.
  BOOL Create(CWnd* parent, UINT id);
  int SetBitmapSize(int cx, int cy);
  int SetButtonSize(int cx, int cy);
  // Fixed size with the given rows (never more than asked); 1.
  int SetRowCount(int rows);
  int GetRowCount() const;
  int InsertButton(int position, UINT cmd, UINT resource, const char* tip, int enabled);
  int SetButtonImage(int position, UINT cmd, UINT resource, const char* tip, int enabled);
  int SetButtonBitmap(int position, UINT cmd, HBITMAP bitmap, const char* tip, int enabled);
  int InsertSeparator(int position);
  // 1 when a button of the bar carries the notification's command.
  int GetTipText(NMHDR* notification);
  // The screen point at the button's left edge, one pixel below it.
  int GetButtonScreenPoint(UINT cmd, int* x, int* y);
  int EnableButton(UINT cmd, int enable);
  int IsButtonEnabled(UINT cmd);
  int CheckButton(UINT cmd, int check);
  // 1 while the bar shows and the screen point lies in its window (edges in).
  int HitTest(int x, int y);
  // kind 1: by resource id; kind 2: by bitmap handle.
  CBitmap* FindBitmap(int kind, UINT resource, HBITMAP handle);

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  virtual bool IsMainBar() const { return false; }

  const std::vector<ButtonRecord>& Records() const { return m_records; }

 private:
  // Steps 1 and 2 of a button: the slot rule and the picture.
  CBitmap* PictureFor(UINT& cmd, UINT& resource, bool& enabled, bool& made);
  CBitmap* PictureForHandle(HBITMAP bitmap, bool& made);
  int Replace(int position, UINT cmd, CBitmap* bm, UINT resource, HBITMAP handle);
  std::vector<ButtonRecord> m_records;
};
int APP_IsToolButtonChecked(CCommandToolBar* bar, UINT cmd);

// The three bars of the frame (control ids 0xE803, 0xE804, 0xE805).
class CMainBar : public CCommandToolBar {
 public:
  BOOL Build(CWnd* parent, UINT id = 0xE803);
  bool IsMainBar() const override { return true; }
};
class CCoordinateBox : public CCommandToolBar {
 public:
  BOOL Build(CWnd* parent, UINT id = 0xE804);
};
class CPersonalBox : public CCommandToolBar {
 public:
  BOOL Build(CWnd* parent, UINT id = 0xE805);
};

// The commands of the main bar by position (0: a separator).
extern const UINT kMainBarCommands[28];
// The coordinate box's 35 commands in position order.
extern const UINT kCoordinateBoxCommands[35];
