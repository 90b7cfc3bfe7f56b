/*
 * Holds the user's settings in memory and moves them between built-in defaults, the profile file
 * and the rest of the program. The constructor fills in defaults, SetIniPath names the file, and
 * Read and ReadCommandDefaults then load the settings and the command list from it. Most setters
 * change memory only, and Save collects all keys in one batch that Flush writes at once. Write and
 * WriteCommandDefaults join such a batch through m_batch, or open their own when called alone.
 * Text read from the profile passes through one shared buffer, so it must be used before the next
 * read.
 */
#include "core/database/custmdata.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/classlib/app.h"
#include "core/classlib/numtext.h"
#include "core/database/colortable.h"
#include "core/database/windowdata.h"
#include "platform/base/crtfmt.h"
#include "platform/user/window.h"
#include "platform/base/sjis.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"

CAD_CustmData CustmData;

// Called by ReadCommandDefaults for each command that ends up with a shortcut key, so it has to be
// set before that call to receive them.
void (*CAD_CustmAccelKeyHook)(int16_t id, int alt, int shift, int ctrl, uint32_t key) = nullptr;
// While this is null, SetAutoSaveTimer starts no timer and removes one that is running.
void (*CAD_AutoSaveTimerProc)(HWND, UINT, UINT_PTR, DWORD) = nullptr;

namespace {

const double kScales[7] = {1, 10, 20, 50, 100, 200, 500};
// The same seven numbers stand as text in Read, as the default of SunpoParam; the two have to be
// changed together.
const double kSunpoDefaults[7] = {2.5, 10, 10, 2.5, 7.5, 10, 2.5};
// These serve both as defaults and as lower limits: Read raises smaller values from the profile to
// them.
const int32_t kGrowthMinimum[5] = {256, 1024, 512, 256, 128};
// In the order of kGrowthMinimum and m_systemGrowth, since Read goes through all three with one
// index.
const char* const kGrowthKeys[5] = {"Object", "Prim", "Point", "SystemAttr", "UserAttr"};
const char* const kFilterKeys[4] = {"LoadFilterIndex", "SaveFilterIndex", "LoadDtpFilterIndex", "SaveDtpFilterIndex"};

// atoi as the C run-time does it, without the undefined behaviour of a value
// out of range: such a value is clamped.
long long ToInteger(const char* text) {
  errno = 0;
  // Leading blanks and a sign are accepted, and reading stops at the first character that is not a
  // digit: "12,5" gives 12, and text without a number gives 0.
  long long v = std::strtoll(text, nullptr, 10);
  return v;
}
int32_t ToInt(const char* text) {
  long long v = ToInteger(text);
  // strtoll has already limited the value to 64 bits; this brings it down to 32, so "3000000000"
  // becomes 2147483647.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(v);
}
// The low bits of the number read, as a narrow field keeps them.
int16_t Low16(const char* text) { return static_cast<int16_t>(static_cast<uint32_t>(ToInt(text)) & 0xFFFF); }
// Takes the low byte, so "300" gives 44 and "-1" gives 255. The latter restores values above 127,
// which Write stores as negative numbers.
uint8_t Low8(const char* text) { return static_cast<uint8_t>(static_cast<uint32_t>(ToInt(text)) & 0xFF); }

void CopyText(char* field, size_t size, const char* text) { sjis::CopyBounded(field, size, text ? text : ""); }

// Copies and drops one trailing backslash of a non-empty text.
void CopyFolder(char* field, size_t size, const char* text) {
  CopyText(field, size, text);
  // A double-byte Shift_JIS character may have the backslash code as its second byte, so a plain
  // byte search could cut a character in half. "C:\Work\" becomes "C:\Work".
  char* last = sjis::FindLastChar(field, '\\');
  if (last && last[1] == '\0') *last = '\0';
}

// Red, green and blue of a colour of the system table.
void Channels(int16_t id, int16_t* r, int16_t* g, int16_t* b) {
  LONG rgb = SystemColorTable.GetRgb(id);
  // Red lies in the lowest byte: 0x0080FF gives red 255, green 128 and blue 0. Each output may be
  // null when it is not wanted.
  if (r) *r = static_cast<int16_t>(rgb & 0xFF);
  if (g) *g = static_cast<int16_t>((rgb >> 8) & 0xFF);
  if (b) *b = static_cast<int16_t>((rgb >> 16) & 0xFF);
}

// The distance of a colour from the background per channel, without sign: 255 against 192 gives
// 63, and so does 192 against 255.
void Delta(int16_t id, int16_t back, int16_t* r, int16_t* g, int16_t* b) {
  int16_t c[3], k[3];
  Channels(id, &c[0], &c[1], &c[2]);
  Channels(back, &k[0], &k[1], &k[2]);
  if (r) *r = static_cast<int16_t>(std::abs(c[0] - k[0]));
  if (g) *g = static_cast<int16_t>(std::abs(c[1] - k[1]));
  if (b) *b = static_cast<int16_t>(std::abs(c[2] - k[2]));
}

// Splits at commas, each piece through atof; at most max numbers.
int SplitNumbers(const char* text, double* out, int max) {
  // Returns how many numbers were stored; the places after them in out keep their values, which
  // lets callers preset defaults. "5,,7" gives 5, 0 and 7, while a trailing comma adds nothing.
  int n = 0;
  const char* p = text;
  while (n < max && *p) {
    out[n++] = std::atof(p);
    const char* comma = std::strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
  return n;
}

// The match is exact, upper and lower case included. Null for an unknown name lets the caller
// ignore that token.
const CAD_KeyName* FindKeyName(const char* token) {
  for (int i = 0; i < CAD_KeyNameCount; ++i)
    if (std::strcmp(CAD_KeyNameTable[i].Name, token) == 0) return &CAD_KeyNameTable[i];
  return nullptr;
}
const char* KeyNameOf(uint32_t key) {
  for (int i = 0; i < CAD_KeyNameCount; ++i)
    if (CAD_KeyNameTable[i].Key == key) return CAD_KeyNameTable[i].Name;
  return nullptr;
}

// A whole number in decimal at p, as "%d" writes it; the end of it.
char* PutDecimal(char* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  if (v < 0) {
    *p++ = '-';
    // Negated as an unsigned number, since the lowest 32-bit value has no positive counterpart in
    // int32_t; here it correctly becomes 2147483648.
    u = 0u - u;
  }
  char digits[10];
  int n = 0;
  // The loop body runs at least once, so 0 is written as "0". Digits come out lowest first and are
  // copied back in reverse.
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  while (n) *p++ = digits[--n];
  *p = '\0';
  // Points at the closing null, so that calls can be chained and the length found by subtracting
  // the start.
  return p;
}

char* PutText(char* p, const char* text) {
  while (*text) *p++ = *text++;
  *p = '\0';
  return p;
}

// The value of a command's key ("%hd,%hd,%hd,%hd" and the shortcut; "Sift"
// is how the file spells Shift), at out (64 bytes hold the longest); its
// end. A key code without a name writes no name.
char* CommandValue(const CAD_CustmCommandStruct& c, char* out) {
  char* p = PutDecimal(out, c.LStyle);
  *p++ = ',';
  p = PutDecimal(p, c.Color);
  *p++ = ',';
  p = PutDecimal(p, c.Font);
  *p++ = ',';
  p = PutDecimal(p, c.Pattern);
  // Without a key the value ends after the fourth number, as in "1,2,3,4". ReadCommandDefaults
  // takes that form to mean that there is no shortcut.
  if (!c.Key) return p;
  *p++ = ',';
  // The modifiers are written in this fixed order before the key name. "Sift" must stay spelled
  // so, because ReadCommandDefaults compares with the same word.
  if (c.Ctrl) p = PutText(p, "Ctrl+");
  if (c.Shift) p = PutText(p, "Sift+");
  if (c.Alt) p = PutText(p, "Alt+");
  *p = '\0';
  if (const char* name = KeyNameOf(c.Key)) p = PutText(p, name);
  return p;
}

}  // namespace

// Gives the settings usable values before any file is read. Read names most of these defaults
// again for missing keys, so a default changed here has to be changed there too.
CAD_CustmData::CAD_CustmData() {
  m_iniPath[0] = '\0';
  CopyText(m_userName, sizeof m_userName, "名前不明");
  CopyText(m_companyName, sizeof m_companyName, "会社名不明");
  m_paperSize = 6;
  m_paperOrient = 2;
  m_layerScale = 4;
  m_zoomRate = 40;
  m_scrollRate = 25;
  m_zoomMax = 100;
  m_zoomMin = 100;
  m_backColor = 8;
  m_drawColor = 13;
  m_editColor = 3;
  m_kenjiColor = 4;
  m_rubColor = 6;
  m_gridColor = 9;
  m_cursorType = 1;
  m_projectDir[0] = '\0';
  m_partsDir[0] = '\0';
  m_roundSunpo = 0;
  m_roundSurvey = 2;
  m_setSunpoRound = 0;
  m_tabStop = 8;
  m_partMode = 1;
  m_textAngle = 0;
  m_arcDivide = 0;
  m_arcDivideCount = 180;
  std::memcpy(m_sunpoParam, kSunpoDefaults, sizeof m_sunpoParam);
  m_frame = 1;
  m_frameUse = 1;
  m_autoSave = 1;
  m_autoSaveTime = 10;
  m_autoSaveDir[0] = '\0';
  m_paramDialog = 1;
  m_jwc = 0;
  m_pointP = 0;
  m_pointT = 1;
  m_pointS = 0.8;
  for (int i = 0; i < 4; ++i) m_wheelActions[i] = i;
  m_wheelZoom = 10;
  m_wheelScroll = 10;
  m_gridKind = 0;
  m_gridValues[0] = m_gridValues[1] = 455;
  m_gridValues[2] = m_gridValues[3] = 0;
  m_commandCount = CAD_CUSTM_COMMAND_COUNT;
  m_groupCount = CAD_CUSTM_GROUP_COUNT;
  m_hideLineType = 10;
  m_focusMode = 0;
  m_toolBar = 1;
  std::memcpy(m_systemGrowth, kGrowthMinimum, sizeof m_systemGrowth);
  for (int32_t& f : m_filterIndex) f = 1;
  m_wysiwygMode = 1;
  m_wysiwygLevel = 0;
  m_profileBuffer[0] = '\0';
}

CAD_CustmData::~CAD_CustmData() { m_commands.clear(); }

// Must come before Read, which without a path finds only defaults. It also resets the parts and
// auto-save folders to those derived from the new path.
void CAD_CustmData::SetIniPath(const char* path) {
  CopyText(m_iniPath, sizeof m_iniPath, path);
  DeriveFolders();
}

// The parts folder lies in the installation folder (above the plug-in
// folder), the auto-save folder in the plug-in folder.
void CAD_CustmData::DeriveFolders() {
  char folder[256];
  CopyText(folder, sizeof folder, m_iniPath);
  char* last = sjis::FindLastChar(folder, '\\');
  if (last) *last = '\0';
  // Taken after the first cut and before the second. From C:\App\Plug\a.ini the folder is first
  // C:\App\Plug, giving C:\App\Plug\Temp, and then C:\App, giving C:\App\parts\.
  crt_snprintf(m_autoSaveDir, sizeof m_autoSaveDir, "%s\\Temp", folder);
  char* second = sjis::FindLastChar(folder, '\\');
  if (second) *second = '\0';
  crt_snprintf(m_partsDir, sizeof m_partsDir, "%s\\parts\\", folder);
}

// ----- Profile operations ----------------------------------------------------

char* CAD_CustmData::GetProfileString(const char* section, const char* key, const char* defaultText) {
  // Without a file the default goes through the same buffer, so the caller gets the same kind of
  // pointer either way. The next call overwrites the text.
  if (!m_iniPath[0]) {
    CopyText(m_profileBuffer, sizeof m_profileBuffer, defaultText);
    return m_profileBuffer;
  }
  GetPrivateProfileStringA(section, key, defaultText ? defaultText : "", m_profileBuffer, sizeof m_profileBuffer,
                           m_iniPath);
  return m_profileBuffer;
}

int CAD_CustmData::GetProfileInt(const char* section, const char* key, int defaultValue) {
  char def[16];
  crt_snprintf(def, sizeof def, "%d", defaultValue);
  // The default travels as text, so a missing key and a present one are read alike. A key whose
  // text holds no number gives 0, not the default.
  return ToInt(GetProfileString(section, key, def));
}

void CAD_CustmData::WriteProfileString(const char* section, const char* key, const char* text) {
  // While a batch is open the key is only collected. A null section or key does not enter the
  // batch and goes on to the profile call below.
  if (m_batch && section && key) {
    m_batch->Set(section, key, text ? text : "");
    return;
  }
  // A null text is written as an empty value, since the profile call would take null as an order
  // to delete the key; DeleteProfileKey is there for that.
  if (m_iniPath[0]) WritePrivateProfileStringA(section, key, text ? text : "", m_iniPath);
}

// The whole file built once in memory from the file as it is and the keys,
// and written in one replacement (temporary file, flush, rename); the
// profile writer takes keys of an unusual form.
int CAD_CustmData::Flush(kernel::ProfileKeys& batch) {
  // The batch is a local variable of the caller, so the pointer is dropped before any return. Keys
  // written later go to the file directly again.
  m_batch = nullptr;
  if (!m_iniPath[0] || batch.Empty()) return 0;
  // A path without a backslash gives an empty string here, and the next line then leaves the work
  // to the profile writer.
  const std::string path = sjis::FindChar(m_iniPath, '\\') ? winpath::LinuxOf(m_iniPath) : std::string();
  if (!batch.Plain() || path.empty()) return WritePrivateProfileSections(batch.Sections(), m_iniPath) ? 0 : -1;
  std::string before;
  // Cleared first, because the test below relies on errno, and a leftover ENOENT would make a read
  // failure look like a missing file.
  errno = 0;
  const bool exists = kernel::ReadWholeFile(path, before);
  // A file that is there but cannot be read is not replaced by these keys
  // alone, which would lose the rest of it.
  if (!exists && errno != ENOENT) return -1;
  const std::string after = batch.Apply(before);
  // When the keys change nothing in the file, it is not rewritten. A missing file goes on to be
  // created.
  if (exists && after == before) return 0;
  return kernel::WriteFileAtomic(path, after) ? 0 : -1;
}

int CAD_CustmData::Save() {
  kernel::ProfileKeys batch;
  // With the batch set, Write and WriteCommandDefaults only add their keys and leave the flush to
  // this method, so settings and commands reach the file in one replacement.
  m_batch = &batch;
  Write();
  WriteCommandDefaults();
  return Flush(batch);
}

void CAD_CustmData::WriteProfileKeys(const char* section,
                                     const std::vector<std::pair<std::string, std::string>>& keys) {
  // Goes to the file at once, even while a batch is open.
  if (m_iniPath[0]) WritePrivateProfileKeys(section, keys, m_iniPath);
}

void CAD_CustmData::WriteProfileDouble(const char* section, const char* key, double value) {
  WriteProfileString(section, key, strd(value, 2));
}

void CAD_CustmData::WriteProfileLong(const char* section, const char* key, int32_t value) {
  // At full width: a 16-bit form would turn 70000 into 4464.
  char text[16];
  // Sixteen bytes suffice: a sign, ten digits and the closing null take twelve.
  PutDecimal(text, value);
  WriteProfileString(section, key, text);
}

void CAD_CustmData::WriteProfileShort(const char* section, const char* key, int16_t value) {
  char text[16];
  PutDecimal(text, value);
  WriteProfileString(section, key, text);
}

void CAD_CustmData::WriteProfileChar(const char* section, const char* key, int8_t value) {
  WriteProfileShort(section, key, static_cast<int16_t>(value));
}

void CAD_CustmData::DeleteProfileKey(const char* section, const char* key) {
  // A null text deletes the key. A null key would delete the whole section, which is why it is
  // refused here.
  if (m_iniPath[0] && key) WritePrivateProfileStringA(section, key, nullptr, m_iniPath);
}

// ----- Reading and writing ------------------------------------------------------

int CAD_CustmData::Read() {
  auto text = [&](const char* sec, const char* key, const char* def) { return GetProfileString(sec, key, def); };
  auto i16 = [&](const char* sec, const char* key, int def) {
    // The default lives in a temporary string until the end of this statement. The number is taken
    // from the profile buffer within the same statement, so nothing points to the string
    // afterwards.
    return Low16(text(sec, key, crt_format("%d", def).c_str()));
  };
  auto u8 = [&](const char* sec, const char* key, int def) {
    return Low8(text(sec, key, crt_format("%d", def).c_str()));
  };
  auto i32 = [&](const char* sec, const char* key, int def) {
    return ToInt(text(sec, key, crt_format("%d", def).c_str()));
  };
  auto real = [&](const char* sec, const char* key, const char* def) { return std::atof(text(sec, key, def)); };

  CopyText(m_userName, sizeof m_userName, text(CUSTM_SEC_USER, "名前", "名前不明"));
  CopyText(m_companyName, sizeof m_companyName, text(CUSTM_SEC_USER, "会社名", "会社名不明"));
  CopyText(m_projectDir, sizeof m_projectDir, text(CUSTM_SEC_DIR, "Project", ""));
  // Sets both folders to their derived values first, so that a missing Parts or AutoSaveDir key
  // falls back to these and not to folders set earlier.
  DeriveFolders();
  char parts[256];
  CopyText(parts, sizeof parts, m_partsDir);
  CopyText(m_partsDir, sizeof m_partsDir, text(CUSTM_SEC_DIR, "Parts", parts));
  m_paperSize = u8(CUSTM_SEC_NEW, "PaperSize", 6);
  m_paperOrient = u8(CUSTM_SEC_NEW, "PaperOrient", 2);
  m_layerScale = u8(CUSTM_SEC_NEW, "LayerScale", 4);
  m_zoomRate = real(CUSTM_SEC_WINDOW, "ZoomRate", "40");
  m_scrollRate = real(CUSTM_SEC_WINDOW, "ScrollRate", "25");
  m_zoomMax = real(CUSTM_SEC_WINDOW, "ZoomMax", "100");
  m_zoomMin = real(CUSTM_SEC_WINDOW, "ZoomMin", "100");
  m_backColor = i16(CUSTM_SEC_WINDOW, "BackColor", 8);
  m_drawColor = i16(CUSTM_SEC_WINDOW, "DrawColor", 13);
  m_editColor = i16(CUSTM_SEC_WINDOW, "EditColor", 3);
  m_kenjiColor = i16(CUSTM_SEC_WINDOW, "KenjiColor", 4);
  m_rubColor = i16(CUSTM_SEC_WINDOW, "RubColor", 6);
  m_gridColor = i16(CUSTM_SEC_WINDOW, "GridColor", 9);
  m_cursorType = i16(CUSTM_SEC_WINDOW, "CursorType", 1);
  m_roundSunpo = u8(CUSTM_SEC_OTHER, "RoundSunpo", 0);
  m_roundSurvey = u8(CUSTM_SEC_OTHER, "RoundSurvey", 2);
  m_setSunpoRound = u8(CUSTM_SEC_OTHER, "SetSunpoRound", 0);
  m_tabStop = i16(CUSTM_SEC_OTHER, "TabStop", 8);
  m_partMode = u8(CUSTM_SEC_OTHER, "PartMode", 1);
  m_textAngle = u8(CUSTM_SEC_OTHER, "TextAngle", 0);
  {
    // Two integers separated by a comma; a missing second keeps the default.
    const char* v = text(CUSTM_SEC_OTHER, "ArcDivide", "0,180");
    // Reading stops at the comma, so "1,90" gives 1 here and 90 for the count below.
    m_arcDivide = Low8(v);
    const char* comma = std::strchr(v, ',');
    m_arcDivideCount = comma ? ToInt(comma + 1) : 180;
  }
  {
    // Kind and four values; those not given keep their defaults.
    double g[5] = {0, 455, 455, 0, 0};
    SplitNumbers(text(CUSTM_SEC_OTHER, "Grid", "0,455,455,0,0"), g, 5);
    double k = g[0];
    // Converting a double outside the range of int is undefined, so the range is tested before the
    // cast. A kind out of range, or one that is not a number, becomes 0.
    m_gridKind = static_cast<int16_t>(k > -32768.0 && k < 32768.0 ? static_cast<int>(k) : 0);
    for (int i = 0; i < 4; ++i) m_gridValues[i] = g[i + 1];
  }
  for (int i = 0; i < 5; ++i) {
    int32_t v = i32(CUSTM_SEC_SYSTEM, kGrowthKeys[i], kGrowthMinimum[i]);
    // An Object value of 100 is raised to 256, while 5000 is taken as it is.
    m_systemGrowth[i] = v < kGrowthMinimum[i] ? kGrowthMinimum[i] : v;
  }
  // The numbers go straight into the member, so where the text holds fewer than seven, the
  // remaining places keep what they held.
  SplitNumbers(text(CUSTM_SEC_OTHER, "SunpoParam", "2.5,10,10,2.5,7.5,10,2.5"), m_sunpoParam, 7);
  m_frame = u8(CUSTM_SEC_OTHER, "Frame", 1);
  m_frameUse = u8(CUSTM_SEC_OTHER, "FrameUse", 1);
  m_autoSave = u8(CUSTM_SEC_OTHER, "AutoSave", 1);
  m_autoSaveTime = i32(CUSTM_SEC_OTHER, "AutoSaveTime", 10);
  char autoSave[256];
  CopyText(autoSave, sizeof autoSave, m_autoSaveDir);
  CopyText(m_autoSaveDir, sizeof m_autoSaveDir, text(CUSTM_SEC_OTHER, "AutoSaveDir", autoSave));
  m_paramDialog = u8(CUSTM_SEC_OTHER, "ParamDialog", 1);
  m_jwc = u8(CUSTM_SEC_OTHER, "JWC", 0);
  m_pointP = u8(CUSTM_SEC_OTHER, "PointP", 0);
  m_pointT = u8(CUSTM_SEC_OTHER, "PointT", 1);
  m_pointS = real(CUSTM_SEC_OTHER, "PointS", "0.8");
  // A signed 8-bit number: 200 reads as -56.
  m_hideLineType = static_cast<int8_t>(Low8(text(CUSTM_SEC_OTHER, "HideLineType", "10")));
  m_toolBar = i16(CUSTM_SEC_OTHER, "ToolBar", 1);
  // The keys count from 1 and the array from 0: ZMAction1 fills place 0, and a missing key gives
  // each place its own index.
  for (int i = 0; i < 4; ++i) m_wheelActions[i] = i32(CUSTM_SEC_OTHER, crt_format("ZMAction%d", i + 1).c_str(), i);
  m_wheelZoom = real(CUSTM_SEC_OTHER, "ZMZoom", "10");
  m_wheelScroll = real(CUSTM_SEC_OTHER, "ZMScroll", "10");
  for (int i = 0; i < 4; ++i) m_filterIndex[i] = i32(CUSTM_SEC_OTHER, kFilterKeys[i], 1);
  m_wysiwygMode = i32(CUSTM_SEC_OTHER, "WysiwygMode", 1);
  m_wysiwygLevel = i32(CUSTM_SEC_OTHER, "WysiwygLevel", 0);
  // Every new drawing window takes the display mode and level.
  DisplaySwitches.m_wysiwygMode = m_wysiwygMode;
  // These are copies taken at this moment; assigning the members afterwards does not by itself
  // reach DisplaySwitches.
  DisplaySwitches.m_wysiwygLevel = m_wysiwygLevel;
  m_focusMode = i32(CUSTM_SEC_OTHER, "FocusMode", 0);
  return 0;
}

int CAD_CustmData::Write() {
  kernel::ProfileKeys own;
  // True when no caller has opened a batch. Only then does this method flush, so under Save the
  // keys are not written twice.
  const bool alone = !m_batch;
  if (alone) m_batch = &own;
  // Bytes are written as signed numbers: 200 goes out as -56, and Low8 turns it back into 200 when
  // read.
  auto s8 = [&](const char* sec, const char* key, uint8_t v) { WriteProfileChar(sec, key, static_cast<int8_t>(v)); };
  WriteProfileString(CUSTM_SEC_DIR, "Project", m_projectDir);
  WriteProfileString(CUSTM_SEC_DIR, "Parts", m_partsDir);
  s8(CUSTM_SEC_NEW, "PaperSize", m_paperSize);
  s8(CUSTM_SEC_NEW, "PaperOrient", m_paperOrient);
  s8(CUSTM_SEC_NEW, "LayerScale", m_layerScale);
  WriteProfileDouble(CUSTM_SEC_WINDOW, "ZoomRate", m_zoomRate);
  WriteProfileDouble(CUSTM_SEC_WINDOW, "ScrollRate", m_scrollRate);
  WriteProfileShort(CUSTM_SEC_WINDOW, "BackColor", m_backColor);
  WriteProfileShort(CUSTM_SEC_WINDOW, "DrawColor", m_drawColor);
  WriteProfileShort(CUSTM_SEC_WINDOW, "EditColor", m_editColor);
  WriteProfileShort(CUSTM_SEC_WINDOW, "KenjiColor", m_kenjiColor);
  WriteProfileShort(CUSTM_SEC_WINDOW, "RubColor", m_rubColor);
  WriteProfileShort(CUSTM_SEC_WINDOW, "GridColor", m_gridColor);
  WriteProfileShort(CUSTM_SEC_WINDOW, "CursorType", m_cursorType);
  s8(CUSTM_SEC_OTHER, "RoundSunpo", m_roundSunpo);
  s8(CUSTM_SEC_OTHER, "RoundSurvey", m_roundSurvey);
  s8(CUSTM_SEC_OTHER, "SetSunpoRound", m_setSunpoRound);
  WriteProfileShort(CUSTM_SEC_OTHER, "TabStop", m_tabStop);
  s8(CUSTM_SEC_OTHER, "PartMode", m_partMode);
  s8(CUSTM_SEC_OTHER, "TextAngle", m_textAngle);
  WriteProfileString(
      CUSTM_SEC_OTHER, "ArcDivide",
      crt_format("%hd,%d", static_cast<int16_t>(static_cast<int8_t>(m_arcDivide)), m_arcDivideCount).c_str());
  std::string sunpo;
  // Always two decimals, so 2.5 is written as 2.50 and finer digits are lost at the next read.
  for (int i = 0; i < 7; ++i) sunpo += (i ? "," : "") + crt_format("%.*f", 2, m_sunpoParam[i]);
  WriteProfileString(CUSTM_SEC_OTHER, "SunpoParam", sunpo.c_str());
  s8(CUSTM_SEC_OTHER, "Frame", m_frame);
  s8(CUSTM_SEC_OTHER, "FrameUse", m_frameUse);
  s8(CUSTM_SEC_OTHER, "AutoSave", m_autoSave);
  WriteProfileLong(CUSTM_SEC_OTHER, "AutoSaveTime", m_autoSaveTime);
  WriteProfileString(CUSTM_SEC_OTHER, "AutoSaveDir", m_autoSaveDir);
  s8(CUSTM_SEC_OTHER, "ParamDialog", m_paramDialog);
  s8(CUSTM_SEC_OTHER, "PointP", m_pointP);
  s8(CUSTM_SEC_OTHER, "PointT", m_pointT);
  WriteProfileDouble(CUSTM_SEC_OTHER, "PointS", m_pointS);
  WriteProfileShort(CUSTM_SEC_OTHER, "HideLineType", m_hideLineType);
  WriteProfileShort(CUSTM_SEC_OTHER, "ToolBar", m_toolBar);
  for (int i = 0; i < 4; ++i)
    WriteProfileLong(CUSTM_SEC_OTHER, crt_format("ZMAction%d", i + 1).c_str(), m_wheelActions[i]);
  WriteProfileDouble(CUSTM_SEC_OTHER, "ZMZoom", m_wheelZoom);
  WriteProfileDouble(CUSTM_SEC_OTHER, "ZMScroll", m_wheelScroll);
  // Inside a batch of the caller 0 means only that the keys were collected; whether the file was
  // written shows in the result of the caller's own flush.
  return alone ? Flush(own) : 0;
}

int CAD_CustmData::ReadCommandDefaults() {
  // The list is built anew, one entry for each built-in row in table order, so changes made by
  // ModifyCommand and not saved are lost.
  m_commands.clear();
  m_commands.reserve(200);
  const CAD_CustmCommandStruct* table = CAD_BuiltinCommands();
  for (int32_t i = 0; i < m_commandCount; ++i) {
    CAD_CustmCommandStruct c = table[i];
    std::string key = crt_format("%hd", c.Id);
    // A missing key reads as the built-in row, its shortcut included.
    char def[64];
    // The default is made by the same function that writes the file, so it passes through the
    // parsing below in the same form as a stored value.
    CommandValue(c, def);
    char value[80];
    CopyText(value, sizeof value, GetProfileString(CUSTM_SEC_COMMANDS, key.c_str(), def));
    // The four numbers: the first ends at a comma, the next three at a
    // comma or a plus sign; a missing one counts as 0.
    int16_t styles[4] = {0, 0, 0, 0};
    char* p = value;
    bool more = true;
    for (int n = 0; n < 4 && more; ++n) {
      // "7,0,2,5,Ctrl+Sift+X" gives 7, 0, 2 and 5 and leaves "Ctrl+Sift+X" for the shortcut. The
      // plus sign also ends a number, so a shortcut may follow fewer than four numbers.
      const char* stops = n == 0 ? "," : ",+";
      size_t len = std::strcspn(p, stops);
      char save = p[len];
      p[len] = '\0';
      styles[n] = Low16(p);
      // The saved character tells a separator from the end of the text, which the null written
      // over it would otherwise hide.
      if (save) {
        p += len + 1;
      } else {
        p += len;
        more = false;
      }
    }
    c.LStyle = styles[0];
    c.Color = styles[1];
    c.Font = styles[2];
    c.Pattern = styles[3];
    // Text that ends with the numbers means no shortcut, and this also removes the one of the
    // built-in row. A missing key does not come here for such a row, because its default text
    // includes the shortcut.
    if (!more || !*p) {
      c.Key = 0;
      c.Ctrl = c.Shift = c.Alt = 0;
    } else {
      uint8_t ctrl = 0, shift = 0, alt = 0;
      uint32_t key = 0;
      bool first = true;
      while (*p) {
        // After the first token only the plus sign separates, so a comma is then an ordinary
        // character: "Ctrl+," yields the token "," for the name lookup.
        size_t len = std::strcspn(p, first ? ",+" : "+");
        std::string token(p, len);
        p += len;
        if (*p) ++p;
        first = false;
        if (token == "Ctrl") {
          ctrl = 1;
        } else if (token == "Sift") {
          shift = 1;
        } else if (token == "Alt") {
          alt = 1;
        } else if (const CAD_KeyName* k = FindKeyName(token.c_str())) {
          key = k->Key;
        }
      }
      // Modifiers count only together with a known key. If no token names one, the shortcut of the
      // built-in row stays complete, with its own modifiers.
      if (key) {
        c.Key = key;
        c.Ctrl = ctrl;
        c.Shift = shift;
        c.Alt = alt;
      }
    }
    m_commands.push_back(c);
    // The hook gets the final shortcut, whether from the file or from the built-in row; commands
    // without a key are not reported.
    if (c.Key && CAD_CustmAccelKeyHook) CAD_CustmAccelKeyHook(c.Id, c.Alt, c.Shift, c.Ctrl, c.Key);
  }
  return 0;
}

int CAD_CustmData::WriteCommandDefaults() {
  kernel::ProfileKeys own;
  const bool alone = !m_batch;
  if (alone) m_batch = &own;
  char key[16], value[64];
  // Writes the loaded list, not the built-in table, so while the list is empty no command keys are
  // added.
  for (const CAD_CustmCommandStruct& c : m_commands) {
    const size_t keyLength = size_t(PutDecimal(key, c.Id) - key);
    const size_t valueLength = size_t(CommandValue(c, value) - value);
    // The end pointers returned by the two writers give the lengths, so the texts need not be
    // measured again.
    m_batch->Set(CUSTM_SEC_COMMANDS, key, keyLength, value, valueLength);
  }
  return alone ? Flush(own) : 0;
}

// ----- Getters and setters that do more than copy --------------------------------

void CAD_CustmData::SetUserName(const char* text) { CopyText(m_userName, sizeof m_userName, text); }
void CAD_CustmData::SetCompanyName(const char* text) { CopyText(m_companyName, sizeof m_companyName, text); }

// Index 4 gives 100; an index outside 0 to 6 gives 1.0 and not an error.
double CAD_CustmData::GetScale(int index) const { return index >= 0 && index < 7 ? kScales[index] : 1.0; }

void CAD_CustmData::GetCursorColorDelta(int16_t* r, int16_t* g, int16_t* b) const {
  Delta(m_drawColor, m_backColor, r, g, b);
}
void CAD_CustmData::GetEditColorDelta(int16_t* r, int16_t* g, int16_t* b) const {
  Delta(m_editColor, m_backColor, r, g, b);
}
void CAD_CustmData::GetRubColorDelta(int16_t* r, int16_t* g, int16_t* b) const {
  Delta(m_rubColor, m_backColor, r, g, b);
}
void CAD_CustmData::GetGridRGB(int16_t* r, int16_t* g, int16_t* b) const { Channels(m_gridColor, r, g, b); }

void CAD_CustmData::SetProjectDir(const char* text) { CopyFolder(m_projectDir, sizeof m_projectDir, text); }
void CAD_CustmData::SetPartsDir(const char* text) { CopyFolder(m_partsDir, sizeof m_partsDir, text); }
void CAD_CustmData::SetAutoSaveTimer(int minutes) {
  // 0 keeps the present interval, so calling with 0 applies a changed m_autoSave to the timer.
  if (minutes != 0) m_autoSaveTime = minutes;
  HWND main = App.Hwnd();
  // Without a main window no timer can be set, but the new interval has already been stored.
  if (!main) return;
  if (m_autoSave && m_autoSaveTime > 0 && CAD_AutoSaveTimerProc) {
    // A long interval is held at the longest the timer takes.
    uint64_t ms = static_cast<uint64_t>(m_autoSaveTime) * 60000u;
    // The product is formed in 64 bits because it can exceed 32: 10 minutes are 600000 ms, while
    // 35792 minutes give 2147520000 and are held at 2147483647. Setting a timer again with the
    // same window and id replaces the running one.
    SetTimer(main, CAD_AUTOSAVE_TIMER, static_cast<UINT>(ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : ms), CAD_AutoSaveTimerProc);
  }
  else
    KillTimer(main, CAD_AUTOSAVE_TIMER);
}

void CAD_CustmData::SetAutoSaveDir(const char* text) { CopyFolder(m_autoSaveDir, sizeof m_autoSaveDir, text); }

void CAD_CustmData::GetSunpoParam(double* out) const {
  if (out) std::memcpy(out, m_sunpoParam, sizeof m_sunpoParam);
}
void CAD_CustmData::SetSunpoParam(const double* in) {
  // Copies the whole array, so in must point to as many doubles as the member holds; null changes
  // nothing.
  if (in) std::memcpy(m_sunpoParam, in, sizeof m_sunpoParam);
}
void CAD_CustmData::GetGrid(int16_t* kind, double* values) const {
  if (kind) *kind = m_gridKind;
  if (values) std::memcpy(values, m_gridValues, sizeof m_gridValues);
}
void CAD_CustmData::SetGrid(int16_t kind, const double* values) {
  m_gridKind = kind;
  // With null values only the kind changes, and the four numbers stay.
  if (values) std::memcpy(m_gridValues, values, sizeof m_gridValues);
}
void CAD_CustmData::GetWheelActions(int32_t* out) const {
  if (out) std::memcpy(out, m_wheelActions, sizeof m_wheelActions);
}
void CAD_CustmData::SetWheelActions(const int32_t* in) {
  if (in) std::memcpy(m_wheelActions, in, sizeof m_wheelActions);
}

void CAD_CustmData::SetHideLineType(int16_t id) {
  m_hideLineType = id;
  // Unlike the plain setters, this one also stores its key right away, or adds it to a batch that
  // is open.
  WriteProfileShort(CUSTM_SEC_OTHER, "HideLineType", id);
}

// ----- Command list ---------------------------------------------------------------

void CAD_CustmData::StartCommandList(int16_t group) {
  // Group and position are kept in the object, so only one walk can run at a time. Group -1
  // selects the commands of all groups.
  m_listGroup = group;
  m_listPos = 0;
}

int CAD_CustmData::GetNextCommand(CAD_CustmCommandStruct* out, int builtIn) {
  const CAD_CustmCommandStruct* table = CAD_BuiltinCommands();
  // The position applies to whichever list is chosen, so builtIn has to stay the same from
  // StartCommandList to the end of the walk.
  int32_t count = builtIn ? m_commandCount : static_cast<int32_t>(m_commands.size());
  while (m_listPos < count) {
    const CAD_CustmCommandStruct& c = builtIn ? table[m_listPos] : m_commands[size_t(m_listPos)];
    ++m_listPos;
    if (m_listGroup != -1 && c.Group != m_listGroup) continue;
    if (out) *out = c;
    // Tells whether positions remain after the copied row, not whether a row was copied: the last
    // row of the list is delivered together with 0.
    return m_listPos < count ? 1 : 0;
  }
  return 0;
}

int CAD_CustmData::FindCommand(int16_t id, CAD_CustmCommandStruct* out, int builtIn) {
  // The built-in table gives the original row, the loaded list the row as read from the profile or
  // changed since. Both searches return 0 when found and -1 otherwise, leaving out untouched.
  if (builtIn) {
    const CAD_CustmCommandStruct* table = CAD_BuiltinCommands();
    for (int32_t i = 0; i < m_commandCount; ++i)
      if (table[i].Id == id) {
        if (out) *out = table[i];
        return 0;
      }
    return -1;
  }
  for (const CAD_CustmCommandStruct& c : m_commands)
    if (c.Id == id) {
      if (out) *out = c;
      return 0;
    }
  return -1;
}

int CAD_CustmData::ModifyCommand(int16_t id, const CAD_CustmCommandStruct* in) {
  if (!in) return -1;
  for (CAD_CustmCommandStruct& c : m_commands)
    if (c.Id == id) {
      // Replaces the whole row, its Id included, so in should carry the same id for later searches
      // to find it. The change stays in memory until the commands are written.
      c = *in;
      return 0;
    }
  return -1;
}

int CAD_CustmData::GetGroup(int id, CAD_CustmGroupStruct* out) const {
  // Group ids start at 1, so id 1 is the first entry of the table, and 0 is refused.
  if (id < 1 || id > CAD_CUSTM_GROUP_COUNT) return -1;
  if (out) *out = CAD_BuiltinGroups[id - 1];
  return 0;
}
