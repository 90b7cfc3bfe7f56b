// The personal box's own commands and pages: the 40 user slots read from the
// settings file's section "Personal" once at start-up, the button table
// (command and icon id of each of the 40 buttons), the image each button
// shows, and the paging through the slots when the docked box has no room
// for all of them.
//
// Invariants: every text field of a slot is NUL-terminated inside its
// array (the reader copies bounded, cut on a character boundary); command
// ids in the button table are 16-bit; the paging words stay within
// 0 .. (rows or 40) - visible units.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/api/cmdrecords.h"
#include "platform/base/wintypes.h"

class CMainFrame;

// One slot of the personal box (CAD_UserCommandStruct) and its ids:
// core/api/cmdrecords.h.

// The arrow commands a button can carry besides the slots' commands.
constexpr int kArrowBack = 1501, kArrowForward = 1502, kArrowFirst = 1503, kArrowLast = 1504;
constexpr int kArrowBackLine = 1505, kArrowForwardLine = 1506;
inline bool APP_IsArrowCommand(int id) { return id >= kArrowBack && id <= kArrowForwardLine; }

// The 40 slots (slot n is element n - 1); lives for the whole run.
CAD_UserCommandStruct* APP_GetUserCommands();
// The first slot with the command: its three texts into buffers of 81, 31
// and 81 bytes and 1; 0 with the buffers untouched.
int APP_FindUserCommand(long cmdId, char* prompt, char* balloon, char* params);

// The number of icons in a file, and the icon of an index (0 when there is
// none or the file holds no icons); the caller destroys the icon.
int APP_CountFileIcons(char* file);
HICON APP_ExtractFileIcon(char* file, int index);
// The button image of an icon text "file" or "file,index": the file's icon
// drawn at 32 by 32 on the button face and shrunk to 16 by 15, else the
// file read as a bitmap file at 16 by 16; null when it gives neither. The
// caller deletes it.
HBITMAP APP_SlotFileImage(const char* text);

// Where the reader takes a slot's keys from: an integer or a text of the
// section by key name ("user%d_no" ...). The text may be any length; the
// reader copies it bounded.
struct APP_PersonalSource {
  virtual ~APP_PersonalSource() = default;
  virtual int Int(const char* key, int defaultValue) = 0;
  virtual const char* Text(const char* key) = 0;
};
// What the slot needs registered: nothing (empty), a parts-library button
// (registered as its own id), a copy of the slot's command under a new id,
// or the built-in command as it is.
enum APP_SlotKind { APP_SLOT_EMPTY = 0, APP_SLOT_PARTS = 1, APP_SLOT_COPY = 2, APP_SLOT_BUILTIN = 3 };
// Reads slot n (1 to 40) into out (zeroed first); a menu path is resolved by
// menuId (null: no plug-in offers any). Ids outside 0 to 65535 read as 0.
APP_SlotKind APP_ReadPersonalSlot(APP_PersonalSource& source, int n, CAD_UserCommandStruct* out,
                                  unsigned (*menuId)(char* path));

// Reads the section, registers the parts-placement command, the parts
// buttons and the copies, and gives each button its command and icon; 8
// rows and the frame's layout afterwards. Always 1.
int APP_LoadPersonalBox();
// The parts-placement command object registered for 391 and the parts
// buttons; set by the parts library when it is built, else the shell's own
// (which checks the named parts file and ends).
extern void* APP_PartsPlaceCommand;

// ----- Buttons and pages -----
// For buttons 1 to 40: the command and icon id into the button table, that
// button refreshed at the present page; -1 for other buttons.
int CLI_SetPersonalBoxIcon(int button, int commandId, int iconId);
// The command id of the button; -1 outside 1 to 40.
int CLI_GetPersonalBoxIcon(int button);

// The paging words of the docked box.
struct APP_PersonalPaging {
  int32_t Style = 0, Rows = 0;  // the box's at the last layout
  int32_t Fit = 0;              // units that fit; 0 makes the next layout rebuild
  int32_t Page = 0;             // the first unit shown
  int32_t BackPossible = 0, ForwardPossible = 1;
  int32_t PageStep = 5;  // slots per unit
  int32_t Visible = 0;   // units of slots shown
};
APP_PersonalPaging& APP_PersonalPages();
// The layout step of the frame's layout (after the base layout, once the
// start-up has completed).
void APP_LayoutPersonalBox(CMainFrame* frame);
// The frame was sized: back to page 0 and a new layout.
void APP_ResetPersonalBox(CMainFrame* frame);
// The shut-down: the cached button images and their texts freed, the
// paging words back to their start.
void APP_FreePersonalBoxImages();
// The paging commands 1501 to 1506.
void APP_PagePersonalBox(int id);
// Menu masking of the arrows: 1 enabled, 0 greyed; -1 for another id.
int APP_PersonalArrowState(int id);

// Fuzz entry point of the section reader: the bytes as "key=value" lines.
namespace personal_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace personal_fuzz
