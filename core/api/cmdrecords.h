// The records of the commands that plug-ins register and of the personal
// box's slots, which the shell keeps and the dialogs edit, and a group of
// the parts catalogue, which the shell reads and the parts library lists.
#pragma once

#include <cstdint>

class CAD_DrawComClass;

struct CAD_PluginCommandStruct {
  uint32_t Id;        // 0: a free record
  int32_t PopupNo;    // the menu the item was appended to (-1: none)
  int32_t Mask;       // the menu-masking condition bits
  int32_t Enabled;    // what menu masking last gave it
  char MenuText[30];  //
  char IconName[30];  //
  const char* Icon;   // IconName's address, or an integer resource
  char Type;          // 1 command object, 2 callback
  CAD_DrawComClass* Object;
  int (*Callback)();
  char Prompt[81];
  char ToolTip[31];
  char Param[130];
};

// One slot of the personal box.
struct CAD_UserCommandStruct {
  int32_t CommandId;  // what the button sends; 0 = empty slot
  int32_t IconId;     // whose icon the button shows (the id before a copy was made)
  int32_t Type;       // 1: the slot's own prompt, tip and parameter texts
  char Name[60];      // menu path of a plug-in command, or "部品"
  char Bitmap[256];   // icon source: a bitmap file (or "file,index")
  char Prompt[81];
  char Balloon[31];
  char Params[81];
};

constexpr int kPersonalSlots = 40;
constexpr int kPartsPlaceCommand = 391;
constexpr int kFirstPartsButton = 1400, kLastPartsButton = 1419;

// One group of the parts catalogue: its name and the folder of its files.
struct CAD_PartsGroupStruct {
  char Group[60];
  char Path[257];
};
static_assert(sizeof(CAD_PartsGroupStruct) == 317, "a catalogue record is 317 bytes");
