// The plug-ins' own bars on the main frame: tool bars that hold text
// fields, push buttons, image buttons, combo boxes and labels, and dialog
// bars made from a dialog template of the plug-in; the list of these bars,
// the exported calls that build and change them, and the calls that show
// and hide the main frame's own bars.
//
// Invariants:
// - bar ids are the list positions: 0, 1, 2, ... in creation order; a bar
//   stays in the list until shut-down (APP_DeleteToolBars); its window id is
//   kPluginBarWindowId plus its bar id;
// - a control's number is the position of its item in the bar: every
//   control stands on a separator item of its own width (its placeholder),
//   and a plain separator takes a number too;
// - tool ids run from kFirstToolId over all controls of all bars and are not
//   command ids; a control that could not be made used up its number but no
//   tool id;
// - every text a plug-in hands in is copied, cut on a character boundary
//   (kToolTextLimit bytes, font names kFontNameLimit), and a text buffer
//   never grows beyond kToolBufferLimit bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/afxext.h"

constexpr UINT kPluginBarWindowId = 0xE864;  // 59492
constexpr uint32_t kFirstToolId = 7000;
constexpr int kToolTextLimit = 256;
constexpr int kFontNameLimit = 32;
constexpr int kToolBufferLimit = 0x8000;
constexpr int kDefaultToolBuffer = 128;
// The code a combo box with an edit field is fired by once its field shows
// the chosen entry (posted to the bar on CBN_SELCHANGE).
constexpr UINT kComboTextShown = 0x1403;

// Dock arguments of the bar calls.
constexpr int kDockTop = 0x100, kDockBottom = 0x200, kDockRight = 0x400, kDockLeft = 0x800;
// A dialog bar's style argument: docked by the dock argument (and hidden at first).
constexpr DWORD kDialogBarDockable = 0x2000;

// Control kinds.
enum : int16_t {
  kToolTextOrPrompt = 1,   // text field, or prompt label
  kToolPushOrError = 2,    // push button, or error label
  kToolBitmapOrUser = 3,   // bitmap button, or user label
  kToolIcon = 4,
  kToolComboList = 6,
  kToolComboEdit = 7,
};

// The plug-in function a control calls: always with three zeros; its answer
// is the command handling's.
using APP_ToolCallback = int (*)(unsigned, unsigned, LONG);
// A dialog bar's dialog procedure (its messages first; non-zero: taken).
using APP_DialogBarProc = int (*)(HWND, UINT, WPARAM, LPARAM);

// A label of a tool bar: its own text colour on the button face.
class CToolLabel : public CStatic {
 public:
  CToolLabel();
  ~CToolLabel() override;
  BOOL OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  COLORREF m_textColour;
  COLORREF m_backColour;
  HBRUSH m_brush;
};

struct CAD_ToolControlStruct {
  int16_t Kind;
  uint32_t Style;
  int32_t Made;
  int32_t Width, Height;
  uint32_t ToolId;
  uint32_t CommandId;
  int32_t TextSize;
  char* Text;
  HWND Window;
  int32_t Visible;
  int32_t Enabled;
  HBITMAP Bitmap;
  HICON Icon;
  int32_t Number;
  CButton* Button;
  CEdit* Edit;
  CToolLabel* Label;
  CComboBox* Combo;
  APP_ToolCallback Callback;
  char* Prompt;
  char* Tip;
};

class CPluginToolBar : public CToolBar {
 public:
  CPluginToolBar() = default;
  ~CPluginToolBar() override;
  // The bar window on the frame with its fonts, character cell and tool
  // tips; FALSE when the window cannot be made.
  BOOL Create(CWnd* parent, UINT id, const char* fontName, int fontSize);

  // The add operations: the control's record at the number; -1 when its
  // window could not be made (the placeholder stays).
  int AddText(int number, int width, int height, LONG flags, int length, APP_ToolCallback callback);
  int AddButton(int number, int width, int height, const char* text, UINT commandId, APP_ToolCallback callback);
  int AddImageButton(int number, int width, int height, UINT style, const char* image, UINT commandId,
                     APP_ToolCallback callback);
  int AddCombo(int number, int width, int height, UINT style, APP_ToolCallback callback);
  int AddLabel(int number, int width, int height, int16_t kind, UINT flags, int length);
  void AddSeparator(int number);

  CAD_ToolControlStruct* FindByNumber(LONG number);
  CAD_ToolControlStruct* FindByTool(uint32_t toolId);
  CAD_ToolControlStruct* FindByCommand(uint32_t commandId);
  CAD_ToolControlStruct* FindByWindow(HWND window);
  const std::vector<CAD_ToolControlStruct>& Controls() const { return m_controls; }

  // Shows or hides the control with the tool id; 1, or 0 without it.
  int SetControlVisible(uint32_t toolId, int show);
  // An icon or bitmap button's new image; 0 when a control took it, -1 otherwise.
  int SetButtonImage(uint32_t toolId, const char* image);
  // The command notification of a control of this bar; non-zero when it fired.
  int OnControlCommand(UINT id, UINT code, HWND sender);

  void Relayout();
  void SetOrientation(BOOL horizontal) override;
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

  CToolTipCtrl m_tips;
  HFONT m_font = nullptr;
  HFONT m_smallFont = nullptr;
  int m_buttonHeight = 22;
  CSize m_cell;

 private:
  std::vector<CAD_ToolControlStruct> m_controls;
  // The placeholder at the number and the control's place on it.
  RECT InsertPlaceholder(int number, int width);
  void GrowButtons(int height);
  void ApplyOrientation();
  int Append(CAD_ToolControlStruct rec, const RECT& item);
};

class CPluginDialogBar : public CDialogBar {
 public:
  ~CPluginDialogBar() override = default;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  APP_DialogBarProc m_proc = nullptr;
  CWnd* m_target = nullptr;
};

struct CAD_ToolBarEntryStruct {
  CPluginToolBar* ToolBar;
  CPluginDialogBar* DialogBar;
  int32_t BarId;
  int32_t NextControl;
  uint16_t Dock;
};

// The entry of a bar id; null for ids below 0 or not below the count.
CAD_ToolBarEntryStruct* APP_FindToolBar(LONG barId);
int APP_CountToolBars();

// ---- Making bars ----
LONG CLI_CreateToolbar(char* title, unsigned short dock, int, int, char* fontName, int fontSize, int);
LONG CLI_CreateDialogbar(char* title, unsigned short dock, DWORD style, HINSTANCE module, char* templateName,
                         APP_DialogBarProc proc);
LONG CLI_CreateDialogbar(char* title, unsigned short dock, DWORD style, HINSTANCE module, unsigned templateId,
                         APP_DialogBarProc proc);
LONG CLI_CreateDialogbar(char* title, unsigned short dock, DWORD style, HINSTANCE module, char* templateName,
                         CWnd* target);
LONG CLI_CreateDialogbar(char* title, unsigned short dock, DWORD style, HINSTANCE module, unsigned templateId,
                         CWnd* target);
// Behind the four forms: the template as a name or an integer resource.
LONG APP_CreateDialogBar(const char* title, unsigned short dock, DWORD style, HINSTANCE module, LPCSTR templateName,
                         APP_DialogBarProc proc, CWnd* target);

// ---- Adding controls (the control number used, -1 for an unknown or dialog bar) ----
LONG CLI_CreateToolText(LONG bar, int width, int height, LONG flags, int length, APP_ToolCallback callback);
LONG CLI_CreateToolButton(LONG bar, int width, int height, char* text, APP_ToolCallback callback);
LONG CLI_CreateToolButton(LONG bar, int width, int height, char* text, unsigned commandId);
LONG CLI_CreateToolImageButton(LONG bar, int width, int height, unsigned style, char* image,
                               APP_ToolCallback callback);
LONG CLI_CreateToolImageButton(LONG bar, int width, int height, unsigned style, char* image, unsigned commandId);
LONG CLI_CreateToolCombo(LONG bar, int width, int height, APP_ToolCallback callback);
LONG CLI_CreateToolComboEdit(LONG bar, int width, int height, APP_ToolCallback callback);
LONG CLI_CreateToolPromptLabel(LONG bar, int width, int height);
LONG CLI_CreateToolErrorLabel(LONG bar, int width, int height);
LONG CLI_CreateToolUserLabel(LONG bar, int width, int height, unsigned flags, unsigned length);
void CLI_CreateToolSeparator(LONG bar);

// ---- Controls by bar id and control number ----
int CLI_GetToolId(LONG bar, LONG control);
void CLI_ToolComboAddString(LONG bar, LONG control, char* text);
void CLI_ToolComboDelString(LONG bar, LONG control, int index);
void CLI_ToolComboClearString(LONG bar, LONG control);
void CLI_ToolComboEditAddString(LONG bar, LONG control, char* text);
void CLI_ToolComboEditDelString(LONG bar, LONG control, int index);
void CLI_ToolComboEditClearString(LONG bar, LONG control);
char* CLI_ToolComboEditGetText(LONG bar, LONG control);
int CLI_SetToolUserLabel(LONG bar, LONG control, char* text, DWORD colour);
HWND CLI_GetToolButtonHwnd(LONG bar, LONG control);
HWND CLI_GetToolComboHwnd(LONG bar, LONG control);
HWND CLI_GetToolComboEditHwnd(LONG bar, LONG control);
char* CLI_GetToolButtonHwnd2(LONG bar, LONG control);
char* CLI_GetToolComboHwnd2(LONG bar, LONG control);
char* CLI_GetToolComboEditHwnd2(LONG bar, LONG control);
void CLI_SetToolControlVisible(LONG bar, LONG control, int show);
int CLI_GetToolControlVisible(LONG bar, LONG control);
int CLI_SetToolButtonImage(LONG bar, LONG control, char* image);
int CLI_SetToolTips(LONG bar, LONG control, char* prompt, char* tip);

// ---- Controls by tool id or command id (the first bar that has it) ----
HWND CLI_GetToolControlHwnd(int toolId);
char* CLI_GetToolControlHwnd2(int toolId);
void CLI_SetToolControlVisible(int toolId, int show);
int CLI_GetToolControlVisible(int toolId);
void CLI_SetToolControlMask(int toolId, int enable);
void CLI_SetToolButtonMask(int commandId, int enable);
int CLI_SetToolButtonImage(int toolId, char* image);
int CLI_SetToolTips(int toolId, char* prompt, char* tip);
// The enabled flag of the first control with the command id; -1 when none.
int APP_GetToolButtonEnabled(unsigned commandId);

// ---- Bars ----
void CLI_SetToolVisible(LONG bar, int show);
int CLI_GetToolVisible(LONG bar);
int CLI_GetToolBarPosition(LONG bar, int* dock, int* row, int* pos);
int CLI_SetToolBarPosition(LONG bar, int dock, int row, int pos);
void CLI_RedrawToolbar();

// ---- The main frame's own bars ----
void CLI_StatusBarVisible(int show);
void CLI_SystemMenuVisible(int show);
void CLI_PositionBoxVisible(int show);
void CLI_CoordinateBoxVisible(int show);
void CLI_PersonalBoxVisible(int show);
void CLI_DeleteToolBar();
void CLI_SetWindowStyle(int mask);

// ---- Called by the frame, the shell control and the shut-down ----
// 1 when a plug-in tool bar fired on the notification.
int APP_DispatchToolCommand(unsigned short id, unsigned short code, HWND control);
// Whether the window is a control of a plug-in tool bar.
bool APP_IsToolControl(HWND window);
// Kind 1: the prompt labels show the prompt, black; 2: the error labels the
// error text, red.
void APP_RefreshToolLabels(short kind);
// Deletes every plug-in bar; the tool ids start again at kFirstToolId.
void APP_DeleteToolBars();
