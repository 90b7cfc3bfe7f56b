// The simple-DTP insertions: texts and tables (231, 234) and pictures (106)
// put on the drawing as external objects, the frame placed with the mouse;
// the text file's loader, its text test and its writer; the picture paste
// of 239 (the clipboard's bitmap or metafile written beside the project);
// the four dialogs that prepare a text (dtpdialogs.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/classlib/containers.h"
#include "core/commands/cmdsteps.h"
#include "platform/base/wintypes.h"

class C_WINDOW;

// The base of the insertion commands: the frame to place, the loaded state,
// the last folder of the file dialogs, the file the object will show and an
// option word (the text's format word, the picture's filter index).
class CAD_DtpComClass : public DRW_StepComClass {
 public:
  CAD_DtpComClass();

  char* Path() { return m_path; }
  void SetOption(uint32_t option) { m_option = option; }
  uint32_t Option() const { return m_option; }

  double m_width = 0, m_height = 0;
  int32_t m_state = 0;
  char m_lastDir[256] = {};
  char m_path[256] = {};
  uint32_t m_option = 0;

 protected:
  // Frames are placed only in a view turned by at most 0.001 radians.
  static bool Upright();
  void StorePath(const char* path);  // the path and its folder as the last one
};

class CAD_DtpTextComClass : public CAD_DtpComClass {
 public:
  // What the loader reads at most; a longer file is cut there once the
  // user agrees.
  static constexpr LONG kLimit = 31998;
  static constexpr uint32_t kDefaultFormat = 2321;

  CAD_DtpTextComClass();

  char* ReserveText(uint16_t size);
  int ChooseTextFile(C_WINDOW* parent);
  int SaveTextAs(C_WINDOW* parent);
  int LoadTextFile(C_WINDOW* parent, int full);
  int WriteText();
  int LoadTextPath(const char* path);
  char* Text() { return m_text.Ptr(); }
  void SetPath(const char* path);
  void SetTabWidth(int16_t tab) { m_tab = tab; }
  int16_t TabWidth() const { return m_tab; }
  void SetMaskSize(int16_t rows, int16_t columns) { m_rows = rows, m_columns = columns; }
  void ReleaseText() { m_text.Term(); }

  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double x, double y) override;

  int16_t m_tab = 8;
  int16_t m_rows = 0, m_columns = 0;
  C_BUFFER m_text;

 private:
  bool Table() const { return Id() == 234; }
};

class CAD_DtpImageComClass : public CAD_DtpComClass {
 public:
  CAD_DtpImageComClass();

  int ChooseImageFile(C_WINDOW* parent);
  int LoadImagePath(const char* path);

  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double x, double y) override;

 private:
  // The box of a file that is no usable picture, naming it.
  void NotAPicture(C_WINDOW* parent) const;
};

extern CAD_DtpTextComClass DtpTextCom;
extern CAD_DtpImageComClass DtpImageCom;

// The placement flag the dialogs leave for the text command (1: a frame is
// to be placed) and the answer of the two question dialogs (1: go on).
extern int32_t DTP_PlaceFlag;
extern int32_t DTP_ContinueFlag;
// The command id the text dialog prepares for (231 or 234).
extern int32_t DTP_DialogCommand;

// The file the shell hands over for a drop or a paste: its path, set with
// the dropped flag; the temporary flag tells that the shell downloaded it
// into a temporary file, which 106 moves beside the project first.
extern char DTP_DroppedPath[256];
extern int32_t DTP_DroppedFlag;
extern int32_t DTP_DroppedTemp;

// The text test over the bytes of a file's start: 1 when they may be a
// text (Shift-JIS double-byte characters, printable ASCII, half-width
// katakana, CR, LF, TAB, NUL, space), 0 for any other byte. probe: only the
// signature test of "%PDF", "<HTML>", "<HEAD>" when 0.
int DTP_IsText(const char* bytes, size_t n, int probe);

// Replaces the file by the text (up to its zero): written to a temporary
// file beside it, flushed and renamed over it; 0 without a text or when
// anything fails (the old file then stays whole).
int DTP_WriteTextFile(const char* path, const char* text);

// A new file name beside the drawing view's project (else the settings'
// project folder, else the temporary folder), "KMDxxxx" with the given
// extension (".BMP"); the file is created empty and exclusively, so no
// other file is ever overwritten. 1, or 0 when none can be made.
int DTP_MakeTempName(char* out, const char* extension);

// The picture on the clipboard to a new .BMP or .WMF file, then 106 on it.
int DTP_PasteBitmap();
int DTP_PasteMetafile();

// The dispatcher's start of 231, 234 and 106: the dialog or the load that
// comes before the command; 0 when the command is not to start (it was
// cancelled).
int DTP_PrepareCommand(int id);

// The four dialogs (dtpdialogs.cpp). Each answers 1 when it ran.
int DTP_TextEditDialog(C_WINDOW* parent);
int DTP_TextLimitOverDialog(C_WINDOW* parent);
int DTP_TextOverwriteDialog(C_WINDOW* parent);

namespace dtptext_fuzz {
// The text test and the full load of a file holding the bytes.
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace dtptext_fuzz
