#include "core/dialogs/fontlist.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "core/api/folders.h"
#include "core/database/records.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "tools/fuzz/fuzz.h"

namespace {

const char kSection[] = "Font-List";
constexpr size_t kValueSize = 256;  // what every reader of the file reads of a value

// A fixed-size text field of a record as a string (it may lack its zero).
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The value of the key, "" when the file or the key is missing.
std::string ValueOf(const char* path, const char* key) {
  char value[kValueSize] = {};
  GetPrivateProfileStringA(kSection, key, "", value, sizeof value, path);
  return value;
}

// The blank-separated fields of a value.
std::vector<std::string> Fields(const std::string& value) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && value[at] == ' ') ++at;
    if (at >= value.size()) break;
    size_t end = value.find(' ', at);
    if (end == std::string::npos) end = value.size();
    out.push_back(value.substr(at, end - at));
    at = end;
  }
  return out;
}

// A whole field as a finite number.
bool Number(const std::string& field, double* out) {
  const char* s = field.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (end == s || *end || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

namespace {
std::string g_path;  // set by DLG_SetFontListPath
}  // namespace

// The user's own copy of the plug-in folder's list, which the converter
// reads and writes too.
std::string DLG_FontListPath() {
  return g_path.empty() ? kernel::UserCopyToWrite(APP_PluginFolder() + "\\DXF.FNT") : g_path;
}

void DLG_SetFontListPath(const char* path) { g_path = path ? path : ""; }

bool DLG_FontNameFitsList(const char* name) {
  if (!name || !*name || *name == ';' || *name == ' ') return false;
  const char* last = name;
  for (const char* p = name; *p; p = sjis::Next(p)) {
    last = p;
    if (sjis::CharLen(p) == 2) continue;
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == '=' || c == '[' || c == ']') return false;
  }
  return *last != ' ';
}

bool DLG_WriteFontListLine(const CAD_FontStruct& font, const char* path) {
  const std::string name = FieldText(font.Name);
  if (!path || !DLG_FontNameFitsList(name.c_str())) return false;
  double height = font.Size;
  double factor = font.Size != 0 ? font.Width / font.Size : 0;
  // Fields 3 and 4 are the user's to edit: a line with them keeps them.
  const std::vector<std::string> fields = Fields(ValueOf(path, name.c_str()));
  double h = 0, f = 0;
  if (fields.size() >= 4 && Number(fields[2], &h) && Number(fields[3], &f)) height = h, factor = f;
  const std::string value = crt_format("%f %f %f %f %d %d \"%s\"", font.Size, font.Width, height, factor,
                                       int(font.Italic), int(font.Weight), FieldText(font.FaceName).c_str());
  return WritePrivateProfileStringA(kSection, name.c_str(), value.c_str(), path) != FALSE;
}

std::vector<DLG_FontListLine> DLG_ReadFontList(const char* path) {
  std::vector<DLG_FontListLine> out;
  if (!path) return out;
  std::set<std::string> seen;
  // The key list, in a buffer grown until the whole list fits.
  std::vector<char> keys(4096);
  for (;;) {
    DWORD n = GetPrivateProfileStringA(kSection, nullptr, "", keys.data(), DWORD(keys.size()), path);
    if (n + 2 < keys.size() || keys.size() >= (size_t(1) << 26)) break;
    keys.assign(keys.size() * 4, '\0');
  }
  for (const char* key = keys.data(); *key && key < keys.data() + keys.size(); key += std::strlen(key) + 1) {
    const std::string value = ValueOf(path, key);
    if (value.empty() || value[0] == '#' || value[0] == '\n') continue;
    DLG_FontListLine line;
    char word[kValueSize];
    if (std::sscanf(value.c_str(), "%lf %lf %lf %lf %d %d %255s", &line.Size, &line.Width, &line.Height,
                    &line.WidthFactor, &line.Italic, &line.Weight, word) != 7)
      continue;
    const char* quote = sjis::FindChar(value.c_str(), '"');
    if (!quote) continue;
    if (!seen.insert(key).second) continue;
    line.Name = key;
    line.FaceName = quote + 1;
    if (!line.FaceName.empty()) line.FaceName.pop_back();  // the closing double quote
    out.push_back(line);
  }
  return out;
}

namespace fontlist_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& file) {
    const std::string path = winpath::ToWindows(file);
    std::vector<DLG_FontListLine> lines = DLG_ReadFontList(path.c_str());
    CAD_FontStruct font{};
    std::strcpy(font.Name, lines.empty() ? "A" : "B");
    std::strcpy(font.FaceName, "ＭＳ 明朝");
    font.Size = 3.5, font.Width = 1.75;
    DLG_WriteFontListLine(font, path.c_str());
    DLG_ReadFontList(path.c_str());
  });
  return 0;
}

}  // namespace fontlist_fuzz
