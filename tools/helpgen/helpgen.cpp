// tekuma_helpgen MENU.rc COMMANDTEXT.cpp MENUMASK.cpp OUTDIR
//
// Writes the help's pages into OUTDIR from what the program itself shows:
// the main menu (menu 128 of the resource source), the command texts and the
// keys (the default accelerators and the undo keys beside them).
//   index.html     the first page: every menu of the bar, and the command list;
//   menu-<n>.html  the n-th menu of the bar: each item with its keys, short
//                  name and help text, at the anchor "c<id>";
//   c<id>.html     one command: where the menus have it, its name, help text
//                  and keys (the page a dialog's help opens);
//   commands.html  every command of the command texts, in their order.
// Japanese literals are u8: the pages are UTF-8 whatever the execution
// character set. The sources are UTF-8 too.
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
  int bar = 0;       // the bar menu it belongs to, from 1
  std::string path;  // "汎用作図 → 線 → ２点"
};

// The items of menu 128, in order, with their depth below the bar and the
// menus that lead to them.
std::vector<Item> MenuItems(const std::string& rc) {
  std::vector<Item> items;
  const size_t start = rc.find("menu 128 {");
  if (start == std::string::npos) return items;
  std::istringstream in(rc.substr(start + 10));
  static const std::regex popup(R"rx(^\s*popup\s+"([^"]*)"\s*\{)rx");
  static const std::regex item(R"rx(^\s*item\s+"([^"]*)"\s+(\d+))rx");
  std::vector<std::string> open;  // the menus around the line
  int bar = 0;
  auto pathOf = [&open](const std::string& last) {
    std::string p;
    for (const std::string& o : open) p += o + u8" → ";
    return p + last;
  };
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, popup)) {
      if (open.empty()) ++bar;
      const std::string text = Plain(m[1]);
      items.push_back({int(open.size()), true, text, 0, bar, pathOf(text)});
      open.push_back(text);
    } else if (std::regex_search(line, m, item)) {
      const std::string text = Plain(m[1]);
      items.push_back({int(open.size()), false, text, std::stoi(m[2]), bar, pathOf(text)});
    } else if (line.find('}') != std::string::npos) {
      if (open.empty()) break;
      open.pop_back();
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
  int id = 0;
  std::string help, tip;
};

// The command texts in their table's order (the id 0 that ends it left out).
std::vector<Text> CommandTexts(const std::string& src) {
  std::vector<Text> out;
  const std::string table = Table(src, "kTexts[] = {");
  static const std::regex row(R"rx(\{(\d+), "([^"]*)", "([^"]*)"\})rx");
  for (std::sregex_iterator it(table.begin(), table.end(), row), stop; it != stop; ++it)
    if (const int id = std::stoi((*it)[1])) out.push_back({id, (*it)[2], (*it)[3]});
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

const char kStyle[] =
    "<style>body{font-family:sans-serif;margin:2em;max-width:60em}table{border-collapse:collapse;width:100%}"
    "td,th{border-bottom:1px solid #ccc;padding:.3em .6em;text-align:left;vertical-align:top}"
    "th{background:#eee}.cascade td{font-weight:bold;background:#f6f6f6}kbd{font-family:monospace}"
    "dt{font-weight:bold;margin-top:.6em}nav{margin-bottom:1em}</style>\n";

std::string Head(const std::string& title) {
  return u8"<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>Tekuma ヘルプ " +
         Escape(title) + "</title>\n" + kStyle + "</head>\n<body>\n";
}

const char kTail[] = "</body>\n</html>\n";

std::string Nav() {
  return u8"<nav><a href=\"index.html\">目次</a> | <a href=\"commands.html\">コマンド一覧</a></nav>\n";
}

std::string KeysHtml(const std::map<int, std::vector<std::string>>& keys, int id) {
  std::string k;
  auto ks = keys.find(id);
  if (ks != keys.end())
    for (const std::string& one : ks->second)
      k += (k.empty() ? "" : " ") + std::string("<kbd>") + Escape(one) + "</kbd>";
  return k;
}

// Writes a page beside its final name and renames it into place; false
// (said on stderr) when it cannot be written.
bool WritePage(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string out = dir + "/" + name, temp = out + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f.flush()) {
      std::fprintf(stderr, "helpgen: %s cannot be written\n", temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "helpgen: %s cannot be written\n", out.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s MENU.rc COMMANDTEXT.cpp MENUMASK.cpp OUTDIR\n", argv[0]);
    return 2;
  }
  const std::vector<Item> items = MenuItems(ReadAll(argv[1]));
  const std::vector<Text> texts = CommandTexts(ReadAll(argv[2]));
  const std::map<int, std::vector<std::string>> keys = Keys(ReadAll(argv[3]));
  if (items.empty() || texts.empty() || keys.empty()) {
    std::fprintf(stderr, "helpgen: the menu, the command texts or the keys were not found\n");
    return 1;
  }
  const std::string dir = argv[4];
  std::map<int, const Text*> textOf;
  for (const Text& t : texts) textOf[t.id] = &t;
  std::vector<std::string> bars;  // the bar's menus, in order
  for (const Item& it : items)
    if (it.popup && it.depth == 0) bars.push_back(it.text);

  // The first page: the menus of the bar.
  std::ostringstream index;
  index << Head(u8"目次") << u8"<h1>Tekuma ヘルプ</h1>\n"
        << u8"<p>メニューバーの各メニューとその項目です。項目ごとにキー、名前、説明を示します。"
        << u8"灰色で表示される項目は、いまは使えないか、まだ用意されていない機能です。"
        << u8"ダイアログで F1 キーを押すと、そのコマンドのページが開きます。</p>\n"
        << u8"<h2>目次</h2>\n<ul class=\"menus\">\n";
  for (size_t b = 0; b < bars.size(); ++b)
    index << "<li><a href=\"menu-" << b + 1 << ".html\">" << Escape(bars[b]) << "</a></li>\n";
  index << u8"</ul>\n<p><a href=\"commands.html\">コマンド一覧</a>: すべてのコマンドの名前と説明です。</p>\n" << kTail;
  if (!WritePage(dir, "index.html", index.str())) return 1;

  // A page for each menu of the bar.
  for (size_t b = 0; b < bars.size(); ++b) {
    std::ostringstream page;
    page << Head(bars[b]) << Nav() << "<h1>" << Escape(bars[b]) << "</h1>\n"
         << u8"<table>\n<tr><th>項目</th><th>キー</th><th>名前</th><th>説明</th></tr>\n";
    for (const Item& it : items) {
      if (it.bar != int(b + 1) || it.depth == 0) continue;
      if (it.popup) {
        page << "<tr class=\"cascade\"><td colspan=\"4\">" << std::string(size_t(it.depth - 1) * 2, ' ')
             << Escape(it.text) << u8" ▸</td></tr>\n";
        continue;
      }
      auto t = textOf.find(it.id);
      page << "<tr id=\"c" << it.id << "\"><td><a href=\"c" << it.id << ".html\">" << Escape(it.text) << "</a></td><td>"
           << KeysHtml(keys, it.id) << "</td><td>" << (t != textOf.end() ? Escape(t->second->tip) : "") << "</td><td>"
           << (t != textOf.end() ? Escape(t->second->help) : "") << "</td></tr>\n";
    }
    page << "</table>\n" << kTail;
    if (!WritePage(dir, "menu-" + std::to_string(b + 1) + ".html", page.str())) return 1;
  }

  // A page for each command: those of the command texts and the menus' own.
  std::map<int, std::vector<const Item*>> placesOf;
  for (const Item& it : items)
    if (!it.popup && it.id) placesOf[it.id].push_back(&it);
  std::vector<int> ids;
  for (const Text& t : texts) ids.push_back(t.id);
  for (const auto& p : placesOf)
    if (!textOf.count(p.first)) ids.push_back(p.first);
  for (int id : ids) {
    auto t = textOf.find(id);
    auto places = placesOf.find(id);
    std::string name = t != textOf.end() ? t->second->tip : places->second.front()->text;
    std::ostringstream page;
    page << Head(name) << Nav() << "<h1 id=\"c" << id << "\">" << Escape(name) << "</h1>\n<dl>\n";
    if (places != placesOf.end()) {
      page << u8"<dt>メニュー</dt>\n";
      for (const Item* it : places->second)
        page << "<dd><a href=\"menu-" << it->bar << ".html#c" << id << "\">" << Escape(it->path) << "</a></dd>\n";
    }
    if (t != textOf.end())
      page << u8"<dt>名前</dt>\n<dd>" << Escape(t->second->tip) << u8"</dd>\n<dt>説明</dt>\n<dd>"
           << Escape(t->second->help) << "</dd>\n";
    const std::string k = KeysHtml(keys, id);
    if (!k.empty()) page << u8"<dt>キー</dt>\n<dd>" << k << "</dd>\n";
    page << "</dl>\n" << kTail;
    if (!WritePage(dir, "c" + std::to_string(id) + ".html", page.str())) return 1;
  }

  // Every command in the order of the command texts.
  std::ostringstream list;
  list << Head(u8"コマンド一覧") << Nav() << u8"<h1>コマンド一覧</h1>\n"
       << u8"<table>\n<tr><th>名前</th><th>キー</th><th>説明</th></tr>\n";
  for (const Text& t : texts)
    list << "<tr id=\"c" << t.id << "\"><td><a href=\"c" << t.id << ".html\">" << Escape(t.tip) << "</a></td><td>"
         << KeysHtml(keys, t.id) << "</td><td>" << Escape(t.help) << "</td></tr>\n";
  list << "</table>\n" << kTail;
  return WritePage(dir, "commands.html", list.str()) ? 0 : 1;
}
