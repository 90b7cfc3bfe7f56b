/*
 * Loads message files into numbered banks and turns a message number into one line of text and a
 * route for showing it. Loading collects paths from the settings, reads and parses each file in
 * memory, and stores the result under the bank number in the file's own header, so a later file
 * with the same number replaces an earlier one. Lookup splits the number: 2005 means entry 5 of
 * bank 2. The banks are shared state, so until they are loaded or set, numbers come out as
 * undefined.
 */
#include "core/database/msgbank.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/database/custmdata.h"
#include "platform/base/bytes.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace {

// A message file larger than this is not one (the delivered ones hold a few
// kilobytes); it is refused before anything is allocated.
constexpr size_t kMaxFileBytes = 64u << 20;

const char kNotFound[] = "ﾒｯｾｰｼﾞﾌｧｲﾙが見つかりません (%s)";
const char kInvalid[] = "正しいﾒｯｾｰｼﾞﾌｧｲﾙではありません (%s)";
const char kStartFailed[] = "いくつかのﾒｯｾｰｼﾞﾌｧｲﾙが読み込めなかった為、Tekumaの起動ができませんでした。";
const char kNoMemory[] = "メモリが足りません";
const char kCannotRead[] = "ﾒｯｾｰｼﾞﾌｧｲﾙから読み込めません";

// A null slot is a bank that is not loaded.
std::unique_ptr<APP_MessageBank> g_banks[APP_MESSAGE_BANKS];

// Header means the data ends within the three leading words, Invalid a bank number out of range,
// and Read tables or text that do not fit the data, or memory running out. Only Read comes with
// its own error text.
enum class Parse { Ok, Header, Invalid, Read };

// Reads in file order: entry count, bank number and title count, then the entries, the titles and
// the text pool. The result is built in a local bank, so out is untouched on failure.
Parse ParseWhole(const uint8_t* data, size_t size, APP_MessageBank* out, std::string* error) {
  bytes::Reader r(data, size);
  uint16_t n = r.U16();
  uint16_t bank = r.U16();
  uint16_t t = r.U16();
  if (!r.Ok()) return Parse::Header;
  if (bank >= APP_MESSAGE_BANKS) return Parse::Invalid;
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return Parse::Read;
  };
  // Every count and length is checked against the bytes that remain before
  // anything is kept.
  if (uint64_t(n) * APP_MESSAGE_ENTRY_SIZE > r.Remaining()) return fail(kCannotRead);
  APP_MessageBank b;
  b.Number = bank;
  b.Entries.resize(n);
  uint64_t total = 0;
  for (APP_MessageEntry& e : b.Entries) {
    e.Kind = static_cast<char>(r.U8());
    e.Reserved = static_cast<char>(r.U8());
    e.Title = r.I16();
    r.U32();  // the stored offset is not trusted
    e.Length = r.U16();
    // Offsets are rebuilt by adding up the lengths, so the texts must lie in entry order. Lengths
    // 5, 7 and 3 give offsets 0, 5 and 12 and a total of 15.
    e.Offset = static_cast<uint32_t>(total);
    total += e.Length;
  }
  if (uint64_t(t) * APP_MESSAGE_TITLE_SIZE > r.Remaining()) return fail(kCannotRead);
  b.Titles.resize(t);
  for (std::string& title : b.Titles) {
    // The extra zero byte ends a title that fills its whole slot.
    char slot[APP_MESSAGE_TITLE_SIZE + 1] = {};
    r.Bytes(slot, APP_MESSAGE_TITLE_SIZE);
    // Trailing blanks end the text; an all-blank title is empty.
    for (int i = int(APP_MESSAGE_TITLE_SIZE) - 1; i >= 0 && slot[i] == ' '; --i) slot[i] = '\0';
    title = slot;
  }
  if (total > r.Remaining()) return fail(kCannotRead);
  b.Pool.assign(reinterpret_cast<const char*>(r.Here()), size_t(total));
  if (!r.Ok()) return fail(kCannotRead);
  *out = std::move(b);
  return Parse::Ok;
}

// Turns a failed allocation during parsing into an ordinary Read result.
Parse ParseFile(const uint8_t* data, size_t size, APP_MessageBank* out, std::string* error) {
  try {
    return ParseWhole(data, size, out, error);
  } catch (const std::bad_alloc&) {
    if (error) *error = kNoMemory;
    return Parse::Read;
  }
}

// Reads a whole file by its Windows path; false when it cannot be opened.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* out, bool* tooLarge) {
  *tooLarge = false;
  std::string host = winpath::LinuxOf(path.c_str());
  if (host.empty()) return false;
  std::FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) return false;
  out->clear();
  uint8_t buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested before the bytes are added, so the buffer stays within the limit. The function still
    // returns true; tooLarge tells the caller to reject the file.
    if (out->size() + got > kMaxFileBytes) {
      *tooLarge = true;
      break;
    }
    out->insert(out->end(), buf, buf + got);
  }
  std::fclose(f);
  return true;
}

void Box(const char* text, const char* caption) { MessageBoxA(GetFocus(), text, caption, MB_OK); }

// Fills line from one bank; false when the number is undefined there.
bool LineOf(const APP_MessageBank* bank, DWORD number, char* line, char* kind) {
  if (!bank) return false;
  uint32_t index = number % 1000;
  if (index >= bank->Entries.size()) return false;
  const APP_MessageEntry& e = bank->Entries[index];
  // Title -1 means the message has none; other values must index the title table.
  if (e.Title != -1 && (e.Title < 0 || size_t(e.Title) >= bank->Titles.size())) return false;
  std::string text = bank->Pool.substr(e.Offset, e.Length);
  text.resize(sjis::CutLength(text.c_str(), APP_MESSAGE_LINE_MAX));
  std::string full = e.Title == -1 ? text : crt_format("［%s］%s", bank->Titles[size_t(e.Title)].c_str(), text.c_str());
  // Cut a second time because the title in front lengthens the text. The line buffer must hold
  // APP_MESSAGE_LINE_MAX + 1 bytes.
  size_t n = sjis::CutLength(full.c_str(), APP_MESSAGE_LINE_MAX);
  std::memcpy(line, full.data(), n);
  line[n] = '\0';
  *kind = e.Kind;
  return true;
}

APP_MessageRoute Format(const APP_MessageBank* bank, DWORD number, char* line) {
  char kind = 0;
  bool defined = number >= 1000 && LineOf(bank, number, line, &kind);
  // An empty text counts as undefined, except for numbers 1000 to 1002. Numbers below 1000 are
  // undefined even if bank 0 is loaded.
  if (defined && number > 1002 && !line[0]) defined = false;
  if (!defined) {
    crt_snprintf(line, APP_MESSAGE_LINE_MAX + 1, "未定義のメッセージ番号です。(%ld)", static_cast<LONG>(number));
    return MESSAGE_ERROR;
  }
  // Kinds other than P, W and E are hidden, yet the line has been filled in.
  if (kind == 'P') return MESSAGE_PROMPT;
  if (kind == 'W' || kind == 'E') return MESSAGE_ERROR;
  return MESSAGE_HIDDEN;
}

}  // namespace

bool APP_ParseMessageFile(const uint8_t* data, size_t size, APP_MessageBank* out, std::string* error) {
  Parse p = ParseFile(data, size, out, error);
  if (p == Parse::Header || p == Parse::Invalid)
    if (error) *error = "正しいﾒｯｾｰｼﾞﾌｧｲﾙではありません";
  return p == Parse::Ok;
}

// Stores a copy in place of the bank's previous contents; a number out of range is ignored.
void APP_SetMessageBank(const APP_MessageBank& bank) {
  if (bank.Number < APP_MESSAGE_BANKS) g_banks[bank.Number].reset(new APP_MessageBank(bank));
}

void APP_FreeMessageFiles() {
  for (auto& b : g_banks) b.reset();
}

namespace {
std::string g_messageFolder;
}

void APP_SetMessageFolder(const char* folder) { g_messageFolder = folder ? folder : ""; }

int APP_LoadMessageFiles() {
  // The plug-in folder the files are delivered in; unless one was given,
  // where the settings file lies.
  std::string folder = g_messageFolder;
  if (folder.empty()) {
    folder = CustmData.GetIniPath();
    size_t cut = folder.rfind('\\');
    // A settings path C:\A\x.ini gives C:\A; one without a backslash gives the current folder.
    folder = cut == std::string::npos ? std::string(".") : folder.substr(0, cut);
  }
  std::string slots[APP_MESSAGE_BANKS];
  for (int i = 0; i < APP_MESSAGE_BANKS; ++i) {
    std::string v = CustmData.GetProfileString(CUSTM_SEC_DIR, crt_format("Msg%d", i + 1).c_str(), "");
    if (v.empty()) continue;
    // Msg1 fills slot 0. A value containing a backslash is used as a path of its own, and a bare
    // name is put into the folder.
    slots[i] = sjis::FindChar(v.c_str(), '\\') ? v : folder + "\\" + v;
    if (slots[i].size() > 128) slots[i].resize(sjis::CutLength(slots[i].c_str(), 128));
  }
  // Only the first two slots have default names; the others may stay empty and are skipped.
  if (slots[0].empty()) slots[0] = folder + "\\tkmdmsg1.msg";
  if (slots[1].empty()) slots[1] = folder + "\\tkmdmsg2.msg";
  APP_FreeMessageFiles();
  // One bad file does not stop the loop: each is reported, the good ones stay loaded, and the
  // result is 0.
  bool failed = false;
  for (const std::string& path : slots) {
    if (path.empty()) continue;
    std::vector<uint8_t> data;
    bool tooLarge = false;
    if (!ReadWhole(path, &data, &tooLarge)) {
      Box(crt_format(kNotFound, path.c_str()).c_str(), "Tekuma");
      failed = true;
      continue;
    }
    APP_MessageBank bank;
    std::string why;
    Parse p = tooLarge ? Parse::Invalid : ParseFile(data.data(), data.size(), &bank, &why);
    // A Read failure shows two boxes, this reason and then the general one below.
    if (p == Parse::Read) Box(why.c_str(), "Error");
    if (p != Parse::Ok) {
      Box(crt_format(kInvalid, path.c_str()).c_str(), "Tekuma");
      failed = true;
      continue;
    }
    APP_SetMessageBank(bank);
  }
  if (failed) {
    Box(kStartFailed, "Tekuma");
    return 0;
  }
  return 1;
}

APP_MessageRoute APP_FormatMessage(DWORD number, char* line) {
  uint32_t bank = number / 1000;
  return Format(bank < APP_MESSAGE_BANKS ? g_banks[bank].get() : nullptr, number, line);
}

namespace msgbank_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  APP_MessageBank bank;
  std::string why;
  if (!APP_ParseMessageFile(data, size, &bank, &why)) return 0;
  char line[APP_MESSAGE_LINE_MAX + 1];
  // Runs one past the last entry to reach the undefined case as well, while i below 1000 keeps the
  // number within the same bank.
  for (uint32_t i = 0; i <= bank.Entries.size() && i < 1000; ++i) Format(&bank, bank.Number * 1000 + i, line);
  return 0;
}

}  // namespace msgbank_fuzz
