// The settings object: the user's preferences from the settings file
// "Tkmd.ini" in the plug-in folder. It holds the defaults from construction,
// is filled once at start-up (Init) and written back when the user confirms
// the customisation sheet. Every other part reads the preferences through
// its getters.
//
// The file is a Windows profile file. Every value is text; numbers are read
// with the C conversions, so text that is not a number reads as 0, and a
// field narrower than int keeps the low bits of the number read. Longs are
// written at their full width, so that a value the user set survives a save.
//
// The customisable commands: a built-in table of 250 commands and one empty
// final entry (251 in all), and the user's copy of it with the line style,
// colour, font, pattern and shortcut key of each, read from and written to
// the section of command defaults.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/kernel/config.h"

// One customisable command (80 bytes in the system's list).
struct CAD_CustmCommandStruct {
  char Name[60];
  int16_t Group;   // 1-15
  int16_t Id;      // command id
  int16_t LStyle;  // each of the four styles: -1 leaves the current one
  int16_t Color;
  int16_t Font;
  int16_t Pattern;
  uint32_t Key;  // virtual-key code, 0 = no shortcut
  uint8_t Ctrl;
  uint8_t Shift;
  uint8_t Alt;
  // 1 once the shortcut page (or its defaults) set the key: the entry's key,
  // not the accelerator table's, is then the command's. Never stored in the
  // settings file, whose form of an entry stays as it was.
  uint8_t KeySet;
};
static_assert(sizeof(CAD_CustmCommandStruct) == 80, "a command entry is 80 bytes");

struct CAD_CustmGroupStruct {
  char Name[16];
  int16_t Id;
};

// A key name of the command-default section and its virtual-key code.
struct CAD_KeyName {
  const char* Name;
  uint32_t Key;
};
extern const CAD_KeyName CAD_KeyNameTable[];
extern const int CAD_KeyNameCount;  // 59

// The built-in commands (CAD_CUSTM_COMMAND_COUNT, the final empty entry
// included) and the 15 groups.
const CAD_CustmCommandStruct* CAD_BuiltinCommands();
extern const CAD_CustmGroupStruct CAD_BuiltinGroups[];
constexpr int32_t CAD_CUSTM_COMMAND_COUNT = 251;
constexpr int32_t CAD_CUSTM_GROUP_COUNT = 15;

// Sections of the settings file.
#define CUSTM_SEC_USER "ユーザ情報"
#define CUSTM_SEC_DIR "ディレクトリ"
#define CUSTM_SEC_NEW "新規作成時のﾃﾞﾌｫﾙﾄ"
#define CUSTM_SEC_WINDOW "ウィンドウ"
#define CUSTM_SEC_OTHER "その他"
#define CUSTM_SEC_SYSTEM "System"
#define CUSTM_SEC_COMMANDS "ﾃﾞﾌｫﾙﾄの線種／色／フォント／パターン"
// The plug-in folder beside the core library, and the settings file in it.
#define CUSTM_PLUGIN_FOLDER "qzPlugins"
#define CUSTM_INI_NAME "Tkmd.ini"

// Registration of a command's shortcut with the menus and accelerators
// (command id, Alt, Shift, Ctrl, key code), set by the interface layer; no
// shortcut is registered while it is unset.
extern void (*CAD_CustmAccelKeyHook)(int16_t id, int alt, int shift, int ctrl, uint32_t key);
// The auto-save timer's procedure, set by the shell; timer 1 is not started
// while it is unset.
extern void (*CAD_AutoSaveTimerProc)(HWND, UINT, UINT_PTR, DWORD);
constexpr UINT_PTR CAD_AUTOSAVE_TIMER = 1;

class CAD_CustmData {
 public:
  CAD_CustmData();
  ~CAD_CustmData();

  // Start-up: the command list, the file's path beside the core library,
  // Read, ReadCommandDefaults, then the message files; 1 when those loaded.
  int Init();
  // The settings file's Windows path, and the folders derived from it (the
  // plug-in folder holding it, the installation folder above that).
  void SetIniPath(const char* path);
  const char* GetIniPath() const { return m_iniPath; }
  // Every key of the table into the fields; the keys that the object writes.
  int Read();
  int Write();
  int ReadCommandDefaults();
  int WriteCommandDefaults();
  // Write and WriteCommandDefaults in one replacement of the file (written
  // beside it, flushed and renamed): 0 when written; -1 when the file could
  // not be written, which then is as it was.
  int Save();

  // Profile operations on the settings file (nothing is written while the
  // object has no path). The text lies in one shared 256-byte buffer that
  // the next call overwrites.
  char* GetProfileString(const char* section, const char* key, const char* defaultText);
  int GetProfileInt(const char* section, const char* key, int defaultValue);
  void WriteProfileString(const char* section, const char* key, const char* text);
  // Many keys of one section in one replacement of the file, which ends as
  // that many WriteProfileString calls would leave it.
  void WriteProfileKeys(const char* section, const std::vector<std::pair<std::string, std::string>>& keys);
  void WriteProfileDouble(const char* section, const char* key, double value);
  void WriteProfileLong(const char* section, const char* key, int32_t value);
  void WriteProfileShort(const char* section, const char* key, int16_t value);
  void WriteProfileChar(const char* section, const char* key, int8_t value);
  void DeleteProfileKey(const char* section, const char* key);

  // ----- User -----
  const char* GetUserName() const { return m_userName; }
  void SetUserName(const char* text);
  const char* GetCompanyName() const { return m_companyName; }
  void SetCompanyName(const char* text);

  // ----- New projects -----
  uint8_t GetPaperSize() const { return m_paperSize; }
  void SetPaperSize(uint8_t v) { m_paperSize = v; }
  uint8_t GetPaperOrient() const { return m_paperOrient; }
  void SetPaperOrient(uint8_t v) { m_paperOrient = v; }
  uint8_t GetLayerScale() const { return m_layerScale; }
  void SetLayerScale(uint8_t v) { m_layerScale = v; }
  // The layer-scale denominator of a scale index 0-6 (1 outside).
  double GetScale(int index) const;

  // ----- Drawing windows -----
  // Zoom and scroll steps in percent.
  double GetZoomRate() const { return m_zoomRate; }
  void SetZoomRate(double v) { m_zoomRate = v; }
  double GetScrollRate() const { return m_scrollRate; }
  void SetScrollRate(double v) { m_scrollRate = v; }
  // Zoom limits; a value of 0 or less is ignored, another one goes to every
  // drawing window too.
  double GetZoomMax() const { return m_zoomMax; }
  void SetZoomMax(double v);
  double GetZoomMin() const { return m_zoomMin; }
  void SetZoomMin(double v);
  // Colour ids of the system colour table.
  int16_t GetBackColor() const { return m_backColor; }
  void SetBackColor(int16_t id) { m_backColor = id; }
  int16_t GetDrawColor() const { return m_drawColor; }  // the cursor's
  void SetDrawColor(int16_t id) { m_drawColor = id; }
  int16_t GetEditColor() const { return m_editColor; }
  void SetEditColor(int16_t id) { m_editColor = id; }
  int16_t GetKenjiColor() const { return m_kenjiColor; }  // highlight
  void SetKenjiColor(int16_t id) { m_kenjiColor = id; }
  int16_t GetRubColor() const { return m_rubColor; }
  void SetRubColor(int16_t id) { m_rubColor = id; }
  int16_t GetGridColor() const { return m_gridColor; }
  void SetGridColor(int16_t id) { m_gridColor = id; }
  // Per channel, |colour - back colour| of the cursor, edit and rubber-band
  // colours; the grid colour's own channels.
  void GetCursorColorDelta(int16_t* r, int16_t* g, int16_t* b) const;
  void GetEditColorDelta(int16_t* r, int16_t* g, int16_t* b) const;
  void GetRubColorDelta(int16_t* r, int16_t* g, int16_t* b) const;
  void GetGridRGB(int16_t* r, int16_t* g, int16_t* b) const;
  int16_t GetCursorType() const { return m_cursorType; }
  void SetCursorType(int16_t v) { m_cursorType = v; }
  // Gives the display settings to every open drawing window.
  void ApplyToWindows();

  // ----- Folders -----
  // The setters drop one trailing backslash of a non-empty text.
  const char* GetProjectDir() const { return m_projectDir; }
  void SetProjectDir(const char* text);
  const char* GetPartsDir() const { return m_partsDir; }
  void SetPartsDir(const char* text);
  const char* GetAutoSaveDir() const { return m_autoSaveDir; }
  void SetAutoSaveDir(const char* text);

  // ----- Dimensions, texts, parts -----
  uint8_t GetRoundSunpo() const { return m_roundSunpo; }
  void SetRoundSunpo(uint8_t n) { m_roundSunpo = n; }
  uint8_t GetRoundSurvey() const { return m_roundSurvey; }
  void SetRoundSurvey(uint8_t n) { m_roundSurvey = n; }
  uint8_t GetSetSunpoRound() const { return m_setSunpoRound; }
  void SetSetSunpoRound(uint8_t on) { m_setSunpoRound = on; }
  int16_t GetTabStop() const { return m_tabStop; }
  void SetTabStop(int16_t v) { m_tabStop = v; }
  uint8_t GetPartMode() const { return m_partMode; }
  void SetPartMode(uint8_t v) { m_partMode = v; }
  uint8_t GetTextAngle() const { return m_textAngle; }
  void SetTextAngle(uint8_t v) { m_textAngle = v; }
  // The arc-division flag; the count goes to count.
  uint8_t GetArcDivide(int* count) const {
    if (count) *count = m_arcDivideCount;
    return m_arcDivide;
  }
  void SetArcDivide(uint8_t on, int count) {
    m_arcDivide = on;
    m_arcDivideCount = count;
  }
  // The seven dimension parameters A to G.
  void GetSunpoParam(double* out) const;
  void SetSunpoParam(const double* in);
  void GetGrid(int16_t* kind, double* values) const;
  void SetGrid(int16_t kind, const double* values);

  // ----- Frame menu, auto-save, dialogs, mouse -----
  uint8_t GetFrame() const { return m_frame; }
  void SetFrame(uint8_t v) { m_frame = v; }
  uint8_t GetFrameUse() const { return m_frameUse; }
  void SetFrameUse(uint8_t v) { m_frameUse = v; }
  uint8_t GetAutoSave() const { return m_autoSave; }
  void SetAutoSave(uint8_t v) { m_autoSave = v; }
  int32_t GetAutoSaveTime() const { return m_autoSaveTime; }
  void SetAutoSaveTime(int32_t v) { m_autoSaveTime = v; }
  // A non-zero value becomes the interval; then, with auto-save on, timer 1
  // of the main window runs every interval minutes with the shell's
  // auto-save procedure (restarted when it ran), otherwise it is stopped.
  void SetAutoSaveTimer(int minutes);
  uint8_t GetParamDialog() const { return m_paramDialog; }
  void SetParamDialog(uint8_t v) { m_paramDialog = v; }
  uint8_t GetJWC() const { return m_jwc; }
  void SetJWC(uint8_t v) { m_jwc = v; }
  uint8_t GetPointP() const { return m_pointP; }
  void SetPointP(uint8_t v) { m_pointP = v; }
  uint8_t GetPointT() const { return m_pointT; }
  void SetPointT(uint8_t v) { m_pointT = v; }
  double GetPointS() const { return m_pointS; }
  void SetPointS(double v) { m_pointS = v; }
  void GetWheelActions(int32_t* out) const;
  void SetWheelActions(const int32_t* in);
  double GetWheelZoomRate() const { return m_wheelZoom; }
  void SetWheelZoomRate(double v) { m_wheelZoom = v; }
  double GetWheelScrollRate() const { return m_wheelScroll; }
  void SetWheelScrollRate(double v) { m_wheelScroll = v; }
  int32_t GetFocusMode() const { return m_focusMode; }
  void SetFocusMode(int32_t v) { m_focusMode = v; }
  // Line style of hidden lines; the setter writes the key at once.
  int16_t GetHideLineType() const { return m_hideLineType; }
  void SetHideLineType(int16_t id);

  // ----- Values read here for other parts -----
  // Growth sizes of the object, prim, point, system- and user-attribute
  // tables ("System"), raised to their minimums.
  int32_t GetSystemGrowth(int which) const { return which >= 0 && which < 5 ? m_systemGrowth[which] : 0; }
  int32_t GetLoadFilterIndex() const { return m_filterIndex[0]; }
  int32_t GetSaveFilterIndex() const { return m_filterIndex[1]; }
  int32_t GetLoadDtpFilterIndex() const { return m_filterIndex[2]; }
  int32_t GetSaveDtpFilterIndex() const { return m_filterIndex[3]; }
  int32_t GetWysiwygMode() const { return m_wysiwygMode; }
  int32_t GetWysiwygLevel() const { return m_wysiwygLevel; }

  // ----- Command list -----
  int32_t GetCommandCount() const { return m_commandCount; }
  int32_t GetGroupCount() const { return m_groupCount; }
  // Group filter (-1 all) and position 0; one position serves every walk.
  void StartCommandList(int16_t group);
  // The next entry of the group from the built-in table (builtIn non-zero)
  // or the user list; 1 while the new position is below the count.
  int GetNextCommand(CAD_CustmCommandStruct* out, int builtIn);
  int FindCommand(int16_t id, CAD_CustmCommandStruct* out, int builtIn);
  int ModifyCommand(int16_t id, const CAD_CustmCommandStruct* in);
  int GetGroup(int id, CAD_CustmGroupStruct* out) const;
  const std::vector<CAD_CustmCommandStruct>& Commands() const { return m_commands; }

 private:
  void DeriveFolders();

  char m_iniPath[256];
  char m_userName[101];
  char m_companyName[101];
  uint8_t m_paperSize;
  uint8_t m_paperOrient;
  uint8_t m_layerScale;
  double m_zoomRate;
  double m_scrollRate;
  double m_zoomMax;
  double m_zoomMin;
  int16_t m_backColor;
  int16_t m_drawColor;
  int16_t m_editColor;
  int16_t m_kenjiColor;
  int16_t m_rubColor;
  int16_t m_gridColor;
  int16_t m_cursorType;
  char m_projectDir[256];
  char m_partsDir[256];
  uint8_t m_roundSunpo;
  uint8_t m_roundSurvey;
  uint8_t m_setSunpoRound;
  int16_t m_tabStop;
  uint8_t m_partMode;
  uint8_t m_textAngle;
  uint8_t m_arcDivide;
  int32_t m_arcDivideCount;
  double m_sunpoParam[7];
  uint8_t m_frame;
  uint8_t m_frameUse;
  uint8_t m_autoSave;
  int32_t m_autoSaveTime;
  char m_autoSaveDir[256];
  uint8_t m_paramDialog;
  uint8_t m_jwc;
  uint8_t m_pointP;
  uint8_t m_pointT;
  double m_pointS;
  int32_t m_wheelActions[4];
  double m_wheelZoom;
  double m_wheelScroll;
  int16_t m_gridKind;
  double m_gridValues[4];
  std::vector<CAD_CustmCommandStruct> m_commands;
  int32_t m_commandCount;
  int32_t m_groupCount;
  int16_t m_hideLineType;
  int32_t m_focusMode;
  // Kept apart, written back unchanged.
  int16_t m_toolBar;
  int32_t m_systemGrowth[5];
  int32_t m_filterIndex[4];
  int32_t m_wysiwygMode;
  int32_t m_wysiwygLevel;
  // Command-list walk.
  int16_t m_listGroup = -1;
  int32_t m_listPos = 0;
  // The shared result of GetProfileString.
  char m_profileBuffer[256];
  // While Save gathers the keys, to be written in one replacement of the file.
  kernel::ProfileKeys* m_batch = nullptr;
  int Flush(kernel::ProfileKeys& batch);
};

extern CAD_CustmData CustmData;
