// The message bank: commands name their prompts, warnings and errors by
// number, and the bank turns a number into the line shown on the prompt line
// or the error line. The texts come from up to ten message files beside the
// core library, read whole once at start-up and released at unload.
//
// A number's bank is number / 1000 and its entry number mod 1000. A message
// file (little-endian, no padding):
//   u16 entry count N, u16 bank number B (0-9), u16 title count T,
//   N entries of 10 bytes: kind ("P" prompt, "W" warning, "E" error, any
//     other byte: not shown), reserved byte, i16 title index (-1 none),
//     u32 text offset (ignored; set at load), u16 text length,
//   T titles of 20 bytes padded with blanks,
//   the texts of the entries in entry order, without terminators.
// Texts and titles are Shift-JIS. A file whose counts and lengths need more
// bytes than it holds is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

struct APP_MessageEntry {
  char Kind;
  char Reserved;
  int16_t Title;
  uint32_t Offset;
  uint16_t Length;
};
constexpr size_t APP_MESSAGE_ENTRY_SIZE = 10;
constexpr size_t APP_MESSAGE_TITLE_SIZE = 20;
constexpr size_t APP_MESSAGE_HEADER_SIZE = 6;
constexpr int APP_MESSAGE_BANKS = 10;
// Longest line shown, in bytes.
constexpr size_t APP_MESSAGE_LINE_MAX = 151;

// One loaded file.
struct APP_MessageBank {
  uint16_t Number = 0;
  std::vector<APP_MessageEntry> Entries;
  std::vector<std::string> Titles;  // trailing blanks cut
  std::string Pool;
};

// Parses a whole message file. On failure gives false and the reason (one of
// the system's texts: "メモリが足りません", "ﾒｯｾｰｼﾞﾌｧｲﾙから読み込めません",
// or the invalid-file text when the header is short or its bank is 10 or more).
bool APP_ParseMessageFile(const uint8_t* data, size_t size, APP_MessageBank* out, std::string* error);

// Reads the "Msg1" to "Msg10" keys of the settings object, loads every named
// file (the two delivered ones by default) into the bank its header names,
// and reports each failure in a message box. 1 when every file loaded.
int APP_LoadMessageFiles();
// The folder of the delivered message files (bare names in the "Msg%d" keys
// and the two default files); null or empty: the settings file's folder.
void APP_SetMessageFolder(const char* folder);
// Releases every loaded bank.
void APP_FreeMessageFiles();
// Installs one parsed bank directly (replacing a bank of the same number).
void APP_SetMessageBank(const APP_MessageBank& bank);

// The line of a message number, and how it goes out.
enum APP_MessageRoute { MESSAGE_HIDDEN = 0, MESSAGE_PROMPT = 1, MESSAGE_ERROR = 2 };
// Fills line (at most 151 bytes and a NUL; buffer of 152 or more) and says
// where it goes; an undefined number gives the undefined line for the error
// line.
APP_MessageRoute APP_FormatMessage(DWORD number, char* line);

// Fuzz entry point of the message-file reader.
namespace msgbank_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}
