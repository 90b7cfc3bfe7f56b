// The bitmap-button tool bar: a flat bar of at most 50 command buttons
// whose pictures are bitmap resources, with tips that name the command and
// its accelerator; and the eight group tool bars of the main frame built on
// it, which float under the main-bar button of their group.
#pragma once

#include "core/shell/toolbars.h"

class CBitmapToolBar : public CCaptionlessToolBar {
 public:
  static constexpr int kMaxButtons = 50;
  struct Record {
    UINT CommandId = 0;  // 0: free
    int Position = 0;
    const char* Tip = nullptr;  // kept, not shown
    CBitmap* Bitmap = nullptr;
  };
  CBitmapToolBar() = default;
  ~CBitmapToolBar() override;

  BOOL Create(CWnd* parent, UINT id);
  int SetBitmapSize(int cx, int cy);
  int SetButtonSize(int cx, int cy);
  int SetRowCount(int rows);
  // 1, or 0 when no record is free or no record could take the button.
  int AddButton(int position, UINT commandId, UINT bitmapId, const char* tip);
  // 1 when a button of the bar carries the notification's command.
  int GetTipText(NMHDR* notification);
  int CountButtons() const;

 private:
  Record m_records[kMaxButtons];
};

// A group bar: the commands of one group of the main bar.
class CGroupToolBar : public CBitmapToolBar {
 public:
  // index 0 to 7: bars 0xE80A to 0xE811.
  BOOL Build(CFrameWnd* parent, int index);
  // Floats the bar with top alignment at a screen point and shows it.
  void FloatAt(int x, int y);
  void Hide();
  // The main-bar command that opens the bar.
  UINT m_openedBy = 0;
};

// The group bars' control ids, the command that opens each, their commands.
struct APP_GroupBarDef {
  UINT Id;
  UINT OpenedBy;
  const UINT* Commands;
  int Count;
  bool TwoRows;
};
extern const APP_GroupBarDef kGroupBars[8];

// The command-range handler's first step: for a group id (210, 300, 330,
// 340, 370, 500, 520, 601) the group's bar closes when it shows, else every
// group bar closes and the group's bar opens under the main-bar button of
// the id; any other id closes every group bar that shows.
void APP_GroupBarCommand(int id);
