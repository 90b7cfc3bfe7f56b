// The settings files of the plug-in folder (colours, line types, the text
// mode of the export) and the layer-table file beside each drawing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/api/shellsvc.h"
#include "platform/base/sjis.h"
#include "platform/kernel/save.h"
#include "platform/kernel/stdfile.h"
#include "plugins/zeplo/zeplo.h"

namespace {
// Empty means no folder was set; ZPL_Folder then falls back to the core's directory.
std::string g_folder;

// The lines of a settings file that carry something: empty lines, bare
// line breaks and "#" lines are skipped; line ends are taken off. Lines of
// any length are read whole.
std::vector<std::string> Lines(const std::string& windowsPath) {
  std::vector<std::string> lines;
  FILE* f = kernel::OpenStream(windowsPath.c_str(), "rb");
  if (!f) return lines;
  std::string line;
  int c;
  // Runs at each '\r' and '\n', so a CR LF pair calls it twice and the second, empty line is
  // dropped.
  auto flush = [&] {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
    line.clear();
  };
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\n' || c == '\r')
      flush();
    else
      line += static_cast<char>(c);
  }
  flush();
  std::fclose(f);
  return lines;
}

std::string InFolder(const char* name) { return std::string(ZPL_Folder()) + "\\" + name; }
}  // namespace

// With a folder set, the pointer goes into g_folder and holds only until the next ZPL_SetFolder.
const char* ZPL_Folder() { return g_folder.empty() ? CLI_GetTkmdDirectory() : g_folder.c_str(); }
void ZPL_SetFolder(const char* windowsFolder) { g_folder = windowsFolder ? windowsFolder : ""; }

std::vector<ZPL_Colour> ZPL_ReadColours() {
  std::vector<ZPL_Colour> out;
  for (const std::string& l : Lines(InFolder("ZEPLOCONV.COL"))) {
    ZPL_Colour c{};
    // All four numbers must convert; text after the fourth is ignored.
    if (std::sscanf(l.c_str(), "%hd%f%f%f", &c.number, &c.r, &c.g, &c.b) == 4) out.push_back(c);
  }
  return out;
}

std::vector<ZPL_LineType> ZPL_ReadLineTypes() {
  std::vector<ZPL_LineType> out;
  for (const std::string& l : Lines(InFolder("ZEPLOCONV.LIN"))) {
    size_t p = l.find_first_not_of(" \t");
    if (p == std::string::npos) continue;
    const size_t end = l.find_first_of(" \t", p);
    const std::string token = l.substr(p, end == std::string::npos ? std::string::npos : end - p);
    // The name is the rest of the line, inner blanks included: "3  dash dot" gives number 3 and
    // name "dash dot". A number alone leaves the name empty and is dropped below.
    size_t q = end == std::string::npos ? l.size() : l.find_first_not_of(" \t", end);
    if (q == std::string::npos) q = l.size();
    std::string name = l.substr(q);
    name.resize(sjis::CutLength(name.c_str(), 39));
    if (token.empty() || name.empty()) continue;
    out.push_back({static_cast<short>(std::atoi(token.c_str())), name});
  }
  return out;
}

int ZPL_ReadTextMode() {
  int mode = 0;
  for (const std::string& l : Lines(InFolder("ZEPLOCONV.INI"))) {
    char key[257] = {};
    int value = 0;
    // Lines of 256 bytes or more are passed over, so a key fits the 257-byte buffer. Of several
    // matching lines the last one counts.
    if (l.size() < 256 && std::sscanf(l.c_str(), "%256s%d", key, &value) == 2 && std::strcmp(key, "ZEPLOTEXTMODE") == 0)
      mode = value;
  }
  return mode == 1 ? 1 : 0;
}

std::string ZPL_LayerTablePath(const std::string& drawing) {
  if (drawing.size() < 3) return drawing + "tzl";
  // Exactly three characters go, whatever the extension's length: "plan.zeplo" becomes
  // "plan.zetzl".
  return drawing.substr(0, drawing.size() - 3) + "tzl";
}

std::vector<ZPL_NamePair> ZPL_ReadLayerTable(const std::string& drawing) {
  std::vector<ZPL_NamePair> out;
  for (const std::string& l : Lines(ZPL_LayerTablePath(drawing))) {
    // Fields split at white space, so a name cannot hold a blank: "A B 7" gives name "A" and
    // number text "B", which is dropped below for want of a digit.
    std::istringstream in(l);
    std::string name, number;
    if (!(in >> name >> number)) continue;
    char* end = nullptr;
    const long n = std::strtol(number.c_str(), &end, 10);
    if (end == number.c_str()) continue;
    out.push_back({name, static_cast<int>(n)});
  }
  return out;
}

bool ZPL_WriteLayerTable(const std::string& drawing, const std::vector<ZPL_NamePair>& pairs) {
  kernel::SaveBeside save(ZPL_LayerTablePath(drawing).c_str());
  if (save.TempPath().empty()) return false;
  FILE* f = kernel::OpenStream(save.TempPath().c_str(), "wb");
  if (!f) return false;
  bool ok = std::fputs("#\n# Tekuma => ZEPLO-File LayerTable\n#\n\n", f) >= 0;
  for (const ZPL_NamePair& p : pairs) {
    // Brings the number to column 32 at eight-column tab stops: a 4-byte name gets 4 tabs, an
    // 8-byte name 3. Names of 32 bytes or more get one.
    const int tabs = 4 - static_cast<int>(p.name.size() / 8);
    ok =
        ok && std::fprintf(f, "%s%s%d\n", p.name.c_str(), std::string(tabs > 0 ? tabs : 1, '\t').c_str(), p.number) > 0;
  }
  // fclose stands first so that the stream is closed even after a failed write; an error in
  // flushing the buffered text also keeps Commit from running.
  ok = std::fclose(f) == 0 && ok;
  return ok && save.Commit();
}
