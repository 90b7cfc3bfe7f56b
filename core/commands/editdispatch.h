// The edit dispatcher's side: the one-step commands of the edit menu (cut,
// copy, delete, select and deselect all, the style and hide changes of the
// selection) and the table of edit ids with the command state each runs
// in, whether it runs at once and whether it gives the previous command
// back afterwards.
#pragma once

#include "core/api/drawcom.h"

// The selection into the copy buffer (0, or -1 when nothing was copied) and
// its deletion (1 when anything was deleted); the interface's edit calls.
int CLI_Copy();
int CLI_Delete();

// One-step commands: each runs its Exec once from the dispatcher.
class CAD_CutComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
class CAD_CopyComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
class CAD_DeleteComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
class CAD_SelectAllComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
class CAD_ResetSelectComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
// 1105 to 1108: the current line style, font, colour or pattern to the
// selection; 707 to 710: hiding by itself or of partners on or off.
class CAD_ApplyLStyleComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
class CAD_ApplyFontComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
class CAD_ApplyColorComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
class CAD_ApplyPatternComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
class CAD_HideMyselfOnComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
class CAD_HideMyselfOffComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
class CAD_HidePartnerOnComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
class CAD_HidePartnerOffComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};

extern CAD_CutComClass CutCom;
extern CAD_CopyComClass CopyCom;
extern CAD_DeleteComClass DeleteCom;
extern CAD_SelectAllComClass SelectAllCom;
extern CAD_ResetSelectComClass ResetSelectCom;

// Handlers of other command groups that the dispatcher runs by id (the image
// output 235, the address-list editor 613, the picture paste of 239). They
// are weak references: null until their own modules define them, and an id
// whose handler is missing is not taken.
__attribute__((weak)) int IMG_OutputImage(int id);
__attribute__((weak)) int URL_EditAddressList();
__attribute__((weak)) int DTP_PasteBitmap();
__attribute__((weak)) int DTP_PasteMetafile();

// Whether the dispatcher has a built command or a handler that is there
// for the id: the same rows it dispatches from.
int EDT_IsEditCommandBuilt(int id);
