// tekuma_helpgen MENU.rc COMMANDTEXT.cpp MENUMASK.cpp OUTDIR
//
// Writes the help's pages, OUTDIR/index.html, from what the program itself
// shows: the main menu (menu 128 of the resource source) with every item of
// every menu of the bar, each item's keys (the default accelerators and the
// undo keys beside them), its short name and its help text from the command
// texts (Japanese literals are u8: the page is UTF-8 whatever the
// execution character set). Every item has an anchor "c<id>", so that the help of a command
// opens at its place. The sources are UTF-8; so is the page.
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Escape(const std::string& t) {
  std::string o;
  for (char c : t) {
    if (c == '&')
      o += "&amp;";
    else if (c == '<')
      o += "&lt;";
    else if (c == '>')
      o += "&gt;";
    else if (c == '"')
      o += "&quot;";
    else
      o += c;
  }
  return o;
}

// A menu text as a person reads it: no access-key part "(&F)", no "&", no
// keys after a tab.
std::string Plain(std::string t) {
  const size_t tab = t.find("\\t");
  if (tab != std::string::npos) t.resize(tab);
  static const std::regex access(R"(\(&.\))");
  t = std::regex_replace(t, access, "");
  std::string o;
  for (char c : t)
    if (c != '&') o += c;
  return o;
}

struct Item {
  int depth = 0;
  bool popup = false;
  std::string text;
  int id = 0;
};

// The items of menu 128, in order, with their depth below the bar.
std::vector<Item> MenuItems(const std::string& rc) {
  std::vector<Item> items;
  const size_t start = rc.find("menu 128 {");
  if (start == std::string::npos) return items;
  std::istringstream in(rc.substr(start + 10));
  static const std::regex popup(R"rx(^\s*popup\s+"([^"]*)"\s*\{)rx");
  static const std::regex item(R"rx(^\s*item\s+"([^"]*)"\s+(\d+))rx");
  int depth = 0;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, popup)) {
      items.push_back({depth, true, Plain(m[1]), 0});
      ++depth;
    } else if (std::regex_search(line, m, item)) {
      items.push_back({depth, false, Plain(m[1]), std::stoi(m[2])});
    } else if (line.find('}') != std::string::npos) {
      if (depth == 0) break;
      --depth;
    }
  }
  return items;
}

// The text of a table of the source from its head to its end ("};"), ""
// when it is not there.
std::string Table(const std::string& src, const char* head) {
  const size_t start = src.find(head);
  const size_t end = start == std::string::npos ? start : src.find("};", start);
  return end == std::string::npos ? std::string() : src.substr(start, end - start);
}

struct Text {
  std::string help, tip;
};

std::map<int, Text> CommandTexts(const std::string& src) {
  std::map<int, Text> out;
  const std::string table = Table(src, "kTexts[] = {");
  static const std::regex row(R"rx(\{(\d+), "([^"]*)", "([^"]*)"\})rx");
  for (std::sregex_iterator it(table.begin(), table.end(), row), stop; it != stop; ++it)
    out[std::stoi((*it)[1])] = {(*it)[2], (*it)[3]};
  return out;
}

std::string KeyName(int key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
  if (key >= 0x70 && key <= 0x7B) return "F" + std::to_string(key - 0x6F);
  static const std::map<int, const char*> names = {
      {0x08, "BackSpace"}, {0x09, "Tab"}, {0x0D, "Enter"}, {0x1B, "Esc"}, {0x21, "PageUp"},
      {0x22, "PageDown"},  {0x23, "End"}, {0x24, "Home"},  {0x25, u8"←"}, {0x26, u8"↑"},
      {0x27, u8"→"},       {0x28, u8"↓"}, {0x2E, "Delete"}};
  auto it = names.find(key);
  return it == names.end() ? "" : it->second;
}

// The keys of each command: the default accelerators ({id, flags, key},
// flags 1 Ctrl, 2 Shift, 4 Alt) and the undo keys beside them.
std::map<int, std::vector<std::string>> Keys(const std::string& src) {
  std::map<int, std::vector<std::string>> out;
  {
    const std::string table = Table(src, "kDefaults[] = {");
    static const std::regex row(R"rx(\{(\d+), (\d+), ('(.)'|0x([0-9A-Fa-f]+))\})rx");
    for (std::sregex_iterator it(table.begin(), table.end(), row), stop; it != stop; ++it) {
      const int id = std::stoi((*it)[1]), flags = std::stoi((*it)[2]);
      const int key =
          (*it)[4].matched ? static_cast<unsigned char>((*it)[4].str()[0]) : std::stoi((*it)[5], nullptr, 16);
      const std::string name = KeyName(key);
      if (name.empty()) continue;
      out[id].push_back(std::string(flags & 4 ? "Alt+" : "") + (flags & 2 ? "Shift+" : "") +
                        (flags & 1 ? "Ctrl+" : "") + name);
    }
  }
  {
    const std::string table = Table(src, "const ACCEL common[] = {");
    static const std::regex row(R"rx(\{([A-Z_ |]+), '(.)', (\d+)\})rx");
    for (std::sregex_iterator it(table.begin(), table.end(), row), stop; it != stop; ++it) {
      const std::string mods = (*it)[1];
      out[std::stoi((*it)[3])].push_back(std::string(mods.find("FSHIFT") != std::string::npos ? "Shift+" : "") +
                                         (mods.find("FCONTROL") != std::string::npos ? "Ctrl+" : "") + (*it)[2].str());
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s MENU.rc COMMANDTEXT.cpp MENUMASK.cpp OUTDIR\n", argv[0]);
    return 2;
  }
  const std::vector<Item> items = MenuItems(ReadAll(argv[1]));
  const std::map<int, Text> texts = CommandTexts(ReadAll(argv[2]));
  const std::map<int, std::vector<std::string>> keys = Keys(ReadAll(argv[3]));
  if (items.empty() || texts.empty() || keys.empty()) {
    std::fprintf(stderr, "helpgen: the menu, the command texts or the keys were not found\n");
    return 1;
  }
  std::ostringstream page;
  page << u8"<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>Tekuma ヘルプ 目次</title>\n"
       << "<style>body{font-family:sans-serif;margin:2em;max-width:60em}table{border-collapse:collapse;width:100%}"
       << "td,th{border-bottom:1px solid #ccc;padding:.3em .6em;text-align:left;vertical-align:top}"
       << "th{background:#eee}.cascade td{font-weight:bold;background:#f6f6f6}kbd{font-family:monospace}</style>\n"
       << u8"</head>\n<body>\n<h1>Tekuma ヘルプ</h1>\n"
       << u8"<p>メニューバーの各メニューとその項目です。項目ごとにキー、名前、説明を示します。"
       << u8"灰色で表示される項目は、いまは使えないか、まだ用意されていない機能です。</p>\n";
  page << u8"<h2>目次</h2>\n<ul class=\"menus\">\n";
  int bar = 0;
  for (const Item& it : items)
    if (it.popup && it.depth == 0) page << "<li><a href=\"#m" << ++bar << "\">" << Escape(it.text) << "</a></li>\n";
  page << "</ul>\n";
  bar = 0;
  bool open = false;
  for (const Item& it : items) {
    if (it.popup && it.depth == 0) {
      if (open) page << "</table>\n";
      page << "<h2 id=\"m" << ++bar << "\">" << Escape(it.text) << "</h2>\n"
           << u8"<table>\n<tr><th>項目</th><th>キー</th><th>名前</th><th>説明</th></tr>\n";
      open = true;
      continue;
    }
    if (it.popup) {
      page << "<tr class=\"cascade\"><td colspan=\"4\">" << std::string(size_t(it.depth - 1) * 2, ' ')
           << Escape(it.text) << u8" ▸</td></tr>\n";
      continue;
    }
    std::string k;
    auto ks = keys.find(it.id);
    if (ks != keys.end())
      for (const std::string& one : ks->second)
        k += (k.empty() ? "" : " ") + std::string("<kbd>") + Escape(one) + "</kbd>";
    auto t = texts.find(it.id);
    page << "<tr id=\"c" << it.id << "\"><td>" << Escape(it.text) << "</td><td>" << k << "</td><td>"
         << (t != texts.end() ? Escape(t->second.tip) : "") << "</td><td>"
         << (t != texts.end() ? Escape(t->second.help) : "") << "</td></tr>\n";
  }
  if (open) page << "</table>\n";
  page << "</body>\n</html>\n";
  const std::string out = std::string(argv[4]) + "/index.html";
  const std::string temp = out + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f << page.str();
    if (!f.flush()) {
      std::fprintf(stderr, "helpgen: %s cannot be written\n", temp.c_str());
      return 1;
    }
  }
  if (std::rename(temp.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "helpgen: %s cannot be written\n", out.c_str());
    return 1;
  }
  return 0;
}
