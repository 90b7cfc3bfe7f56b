// tekuma_rc: compiles a module's resource text into a C++ source that
// registers the resources under that module when it is loaded.
//
//   tekuma_rc <input.rc> <output.cpp> [<output.d>]
//
// The resource text (UTF-8; texts become CP932). Commas are optional
// separators; comments run from // to the end of the line or sit in /* */.
// A NAME is an identifier, a "text" or a number; an identifier given by
// `define` stands for its number. Numbers are decimal or 0x hexadecimal.
//
//   define IDC_RANGE 110
//
//   dialog NAME x y cx cy {          // dialog units
//     style WS_POPUP | WS_CAPTION    // default WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
//     exstyle WS_EX_TOOLWINDOW
//     caption "text"
//     font 8 "ＭＳ ゴシック"          // points, face name (adds DS_SETFONT)
//     menu NAME
//     class "window class"
//     control ID CLASS "text" x y cx cy [style EXPR] [exstyle EXPR]
//   }
//   CLASS is button, edit, static, listbox, combobox, scrollbar or a "class
//   name" such as "msctls_progress32". A control's style is
//   WS_CHILD|WS_VISIBLE with EXPR ORed in; `NOT X` in EXPR removes X.
//
//   menu NAME {
//     popup "&File" [flags] { item "&Open...\tCtrl+O" 101 [flags]  separator ... }
//     item "text" ID [flags]
//   }   flags: grayed disabled checked menubreak menubarbreak help
//
//   accelerators NAME {
//     KEY ID [virtkey] [shift] [control] [alt] [noinvert]
//   }   KEY: "a" (a character; "^C" its control character), a number, or a
//       VK_ name (which implies virtkey). With virtkey, "a" means the key A.
//
//   toolbar NAME cx cy { button ID  separator ... }
//   (the buttons of a tool bar whose pictures, cx by cy pixels each, are the
//   bitmap of the same NAME; stored as u16 version 1, cx, cy, count, then
//   the ids, 0 for a separator)
//
//   strings { ID "text"  ID "text" ... }
//   bitmap NAME "file.bmp"      icon NAME "file.ico"      cursor NAME "file.cur"
//   data KIND NAME "file"       (KIND a number or a name; rcdata is 10)
// Files are taken from the resource text's folder.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/encoding.h"
#include "platform/base/sjis.h"

#include "tools/rc/rc.h"

namespace {

std::string g_file;

// What ends a compilation: the message, with the text's name and line.
struct RcError {
  std::string text;
};

[[noreturn]] void Fail(int line, const std::string& msg) {
  throw RcError{g_file + ":" + std::to_string(line) + ": error: " + msg};
}

struct Token {
  enum Kind { kEnd, kIdent, kNumber, kString, kPunct } kind = kEnd;
  std::string text;  // identifier, CP932 string, or the punctuation
  long long number = 0;
  int line = 0;
};

class Lexer {
 public:
  explicit Lexer(const std::string& src) : s_(src) {}

  std::vector<Token> All() {
    std::vector<Token> out;
    for (;;) {
      Token t = Next();
      out.push_back(t);
      if (t.kind == Token::kEnd) return out;
    }
  }

 private:
  Token Next() {
    Skip();
    Token t;
    t.line = line_;
    if (i_ >= s_.size()) return t;
    char c = s_[i_];
    if (c == '"') return String();
    if (c == '-' || (c >= '0' && c <= '9')) {
      bool neg = c == '-';
      if (neg) ++i_;
      size_t start = i_;
      int base = 10;
      if (s_.compare(i_, 2, "0x") == 0 || s_.compare(i_, 2, "0X") == 0) {
        base = 16;
        i_ += 2;
        start = i_;
      }
      while (i_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[i_])) &&
             (base == 16 || std::isdigit(static_cast<unsigned char>(s_[i_]))))
        ++i_;
      if (i_ == start) Fail(line_, "bad number");
      t.kind = Token::kNumber;
      t.number = std::strtoll(s_.substr(start, i_ - start).c_str(), nullptr, base);
      if (neg) t.number = -t.number;
      if (i_ < s_.size() && (s_[i_] == 'L' || s_[i_] == 'l')) ++i_;
      return t;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t start = i_;
      while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
      t.kind = Token::kIdent;
      t.text = s_.substr(start, i_ - start);
      return t;
    }
    if (std::strchr("{}|()", c)) {
      t.kind = Token::kPunct;
      t.text = std::string(1, c);
      ++i_;
      return t;
    }
    Fail(line_, std::string("unexpected character '") + c + "'");
  }

  void Skip() {
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == '\n') {
        ++line_;
        ++i_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
        ++i_;
      } else if (s_.compare(i_, 2, "//") == 0) {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      } else if (s_.compare(i_, 2, "/*") == 0) {
        size_t e = s_.find("*/", i_ + 2);
        if (e == std::string::npos) Fail(line_, "unterminated comment");
        for (size_t k = i_; k < e; ++k)
          if (s_[k] == '\n') ++line_;
        i_ = e + 2;
      } else if (i_ == 0 && s_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        i_ = 3;  // a byte-order mark
      } else {
        return;
      }
    }
  }

  Token String() {
    Token t;
    t.kind = Token::kString;
    t.line = line_;
    ++i_;
    std::string out, run;
    auto flush = [&] {
      if (run.empty()) return;
      if (!enc::IsValidUtf8ForCp932(run)) Fail(line_, "text has characters that code page 932 lacks: " + run);
      out += enc::Utf8ToCp932(run);
      run.clear();
    };
    for (;;) {
      if (i_ >= s_.size() || s_[i_] == '\n') Fail(t.line, "unterminated text");
      char c = s_[i_++];
      if (c == '"') break;
      if (c != '\\') {
        run += c;
        continue;
      }
      if (i_ >= s_.size()) Fail(t.line, "unterminated text");
      char e = s_[i_++];
      switch (e) {
        case 'n': run += '\n'; break;
        case 't': run += '\t'; break;
        case 'r': run += '\r'; break;
        case 'a': run += '\b'; break;  // RC's \a: the right-alignment mark of menu texts
        case '0': run += '\0'; break;
        case '\\': run += '\\'; break;
        case '"': run += '"'; break;
        case 'x': {
          if (i_ + 2 > s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_])) ||
              !std::isxdigit(static_cast<unsigned char>(s_[i_ + 1])))
            Fail(t.line, "bad \\x escape");
          flush();
          out += static_cast<char>(std::strtol(s_.substr(i_, 2).c_str(), nullptr, 16));
          i_ += 2;
          break;
        }
        default: Fail(t.line, std::string("unknown escape \\") + e);
      }
    }
    flush();
    t.text = out;
    return t;
  }

  const std::string& s_;
  size_t i_ = 0;
  int line_ = 1;
};

const std::map<std::string, uint32_t>& Constants() {
  static const std::map<std::string, uint32_t> m = {
      // Window styles.
      {"WS_OVERLAPPED", 0},
      {"WS_POPUP", 0x80000000u},
      {"WS_CHILD", 0x40000000u},
      {"WS_MINIMIZE", 0x20000000u},
      {"WS_VISIBLE", 0x10000000u},
      {"WS_DISABLED", 0x08000000u},
      {"WS_CLIPSIBLINGS", 0x04000000u},
      {"WS_CLIPCHILDREN", 0x02000000u},
      {"WS_MAXIMIZE", 0x01000000u},
      {"WS_CAPTION", 0x00C00000u},
      {"WS_BORDER", 0x00800000u},
      {"WS_DLGFRAME", 0x00400000u},
      {"WS_VSCROLL", 0x00200000u},
      {"WS_HSCROLL", 0x00100000u},
      {"WS_SYSMENU", 0x00080000u},
      {"WS_THICKFRAME", 0x00040000u},
      {"WS_SIZEBOX", 0x00040000u},
      {"WS_GROUP", 0x00020000u},
      {"WS_TABSTOP", 0x00010000u},
      {"WS_MINIMIZEBOX", 0x00020000u},
      {"WS_MAXIMIZEBOX", 0x00010000u},
      {"WS_OVERLAPPEDWINDOW", 0x00CF0000u},
      {"WS_POPUPWINDOW", 0x80880000u},
      {"WS_EX_DLGMODALFRAME", 0x1},
      {"WS_EX_NOPARENTNOTIFY", 0x4},
      {"WS_EX_TOPMOST", 0x8},
      {"WS_EX_ACCEPTFILES", 0x10},
      {"WS_EX_TRANSPARENT", 0x20},
      {"WS_EX_MDICHILD", 0x40},
      {"WS_EX_TOOLWINDOW", 0x80},
      {"WS_EX_WINDOWEDGE", 0x100},
      {"WS_EX_CLIENTEDGE", 0x200},
      {"WS_EX_CONTEXTHELP", 0x400},
      {"WS_EX_RIGHT", 0x1000},
      {"WS_EX_STATICEDGE", 0x20000},
      {"WS_EX_APPWINDOW", 0x40000},
      // Dialog styles.
      {"DS_ABSALIGN", 0x1},
      {"DS_SYSMODAL", 0x2},
      {"DS_3DLOOK", 0x4},
      {"DS_FIXEDSYS", 0x8},
      {"DS_NOFAILCREATE", 0x10},
      {"DS_LOCALEDIT", 0x20},
      {"DS_SETFONT", 0x40},
      {"DS_MODALFRAME", 0x80},
      {"DS_NOIDLEMSG", 0x100},
      {"DS_SETFOREGROUND", 0x200},
      {"DS_CONTROL", 0x400},
      {"DS_CENTER", 0x800},
      {"DS_CENTERMOUSE", 0x1000},
      {"DS_CONTEXTHELP", 0x2000},
      // Edit.
      {"ES_LEFT", 0},
      {"ES_CENTER", 0x1},
      {"ES_RIGHT", 0x2},
      {"ES_MULTILINE", 0x4},
      {"ES_UPPERCASE", 0x8},
      {"ES_LOWERCASE", 0x10},
      {"ES_PASSWORD", 0x20},
      {"ES_AUTOVSCROLL", 0x40},
      {"ES_AUTOHSCROLL", 0x80},
      {"ES_NOHIDESEL", 0x100},
      {"ES_OEMCONVERT", 0x400},
      {"ES_READONLY", 0x800},
      {"ES_WANTRETURN", 0x1000},
      {"ES_NUMBER", 0x2000},
      // Button.
      {"BS_PUSHBUTTON", 0},
      {"BS_DEFPUSHBUTTON", 0x1},
      {"BS_CHECKBOX", 0x2},
      {"BS_AUTOCHECKBOX", 0x3},
      {"BS_RADIOBUTTON", 0x4},
      {"BS_3STATE", 0x5},
      {"BS_AUTO3STATE", 0x6},
      {"BS_GROUPBOX", 0x7},
      {"BS_USERBUTTON", 0x8},
      {"BS_AUTORADIOBUTTON", 0x9},
      {"BS_OWNERDRAW", 0xB},
      {"BS_LEFTTEXT", 0x20},
      {"BS_TEXT", 0},
      {"BS_ICON", 0x40},
      {"BS_BITMAP", 0x80},
      {"BS_LEFT", 0x100},
      {"BS_RIGHT", 0x200},
      {"BS_CENTER", 0x300},
      {"BS_TOP", 0x400},
      {"BS_BOTTOM", 0x800},
      {"BS_VCENTER", 0xC00},
      {"BS_PUSHLIKE", 0x1000},
      {"BS_MULTILINE", 0x2000},
      {"BS_NOTIFY", 0x4000},
      {"BS_FLAT", 0x8000},
      // Static.
      {"SS_LEFT", 0},
      {"SS_CENTER", 0x1},
      {"SS_RIGHT", 0x2},
      {"SS_ICON", 0x3},
      {"SS_BLACKRECT", 0x4},
      {"SS_GRAYRECT", 0x5},
      {"SS_WHITERECT", 0x6},
      {"SS_BLACKFRAME", 0x7},
      {"SS_GRAYFRAME", 0x8},
      {"SS_WHITEFRAME", 0x9},
      {"SS_SIMPLE", 0xB},
      {"SS_LEFTNOWORDWRAP", 0xC},
      {"SS_OWNERDRAW", 0xD},
      {"SS_BITMAP", 0xE},
      {"SS_ETCHEDHORZ", 0x10},
      {"SS_ETCHEDVERT", 0x11},
      {"SS_ETCHEDFRAME", 0x12},
      {"SS_NOPREFIX", 0x80},
      {"SS_NOTIFY", 0x100},
      {"SS_CENTERIMAGE", 0x200},
      {"SS_SUNKEN", 0x1000},
      // List box.
      {"LBS_NOTIFY", 0x1},
      {"LBS_SORT", 0x2},
      {"LBS_NOREDRAW", 0x4},
      {"LBS_MULTIPLESEL", 0x8},
      {"LBS_OWNERDRAWFIXED", 0x10},
      {"LBS_OWNERDRAWVARIABLE", 0x20},
      {"LBS_HASSTRINGS", 0x40},
      {"LBS_USETABSTOPS", 0x80},
      {"LBS_NOINTEGRALHEIGHT", 0x100},
      {"LBS_MULTICOLUMN", 0x200},
      {"LBS_WANTKEYBOARDINPUT", 0x400},
      {"LBS_EXTENDEDSEL", 0x800},
      {"LBS_DISABLENOSCROLL", 0x1000},
      {"LBS_NOSEL", 0x4000},
      {"LBS_STANDARD", 0xA00003u},
      // Combo box.
      {"CBS_SIMPLE", 0x1},
      {"CBS_DROPDOWN", 0x2},
      {"CBS_DROPDOWNLIST", 0x3},
      {"CBS_OWNERDRAWFIXED", 0x10},
      {"CBS_OWNERDRAWVARIABLE", 0x20},
      {"CBS_AUTOHSCROLL", 0x40},
      {"CBS_OEMCONVERT", 0x80},
      {"CBS_SORT", 0x100},
      {"CBS_HASSTRINGS", 0x200},
      {"CBS_NOINTEGRALHEIGHT", 0x400},
      {"CBS_DISABLENOSCROLL", 0x800},
      {"CBS_UPPERCASE", 0x2000},
      {"CBS_LOWERCASE", 0x4000},
      // Scroll bar, progress bar.
      {"SBS_HORZ", 0},
      {"SBS_VERT", 0x1},
      {"PBS_SMOOTH", 0x1},
      {"PBS_VERTICAL", 0x4},
      // Up-down control.
      {"UDS_WRAP", 0x1},
      {"UDS_SETBUDDYINT", 0x2},
      {"UDS_ALIGNRIGHT", 0x4},
      {"UDS_ALIGNLEFT", 0x8},
      {"UDS_AUTOBUDDY", 0x10},
      {"UDS_ARROWKEYS", 0x20},
      {"UDS_HORZ", 0x40},
      {"UDS_NOTHOUSANDS", 0x80},
      {"TVS_HASBUTTONS", 0x1},
      {"TVS_HASLINES", 0x2},
      {"TVS_LINESATROOT", 0x4},
      {"TVS_EDITLABELS", 0x8},
      {"TVS_DISABLEDRAGDROP", 0x10},
      {"TVS_SHOWSELALWAYS", 0x20},
      // List view.
      {"LVS_ICON", 0x0},
      {"LVS_REPORT", 0x1},
      {"LVS_SMALLICON", 0x2},
      {"LVS_LIST", 0x3},
      {"LVS_SINGLESEL", 0x4},
      {"LVS_SHOWSELALWAYS", 0x8},
      {"LVS_SORTASCENDING", 0x10},
      {"LVS_SORTDESCENDING", 0x20},
      {"LVS_SHAREIMAGELISTS", 0x40},
      {"LVS_NOLABELWRAP", 0x80},
      {"LVS_AUTOARRANGE", 0x100},
      {"LVS_EDITLABELS", 0x200},
      {"LVS_NOSCROLL", 0x2000},
      {"LVS_NOCOLUMNHEADER", 0x4000},
      {"LVS_NOSORTHEADER", 0x8000},
  };
  return m;
}

const std::map<std::string, uint32_t>& VirtualKeys() {
  static const std::map<std::string, uint32_t> m = [] {
    std::map<std::string, uint32_t> k = {
        {"VK_BACK", 0x08},    {"VK_TAB", 0x09},      {"VK_CLEAR", 0x0C}, {"VK_RETURN", 0x0D},    {"VK_SHIFT", 0x10},
        {"VK_CONTROL", 0x11}, {"VK_MENU", 0x12},     {"VK_PAUSE", 0x13}, {"VK_ESCAPE", 0x1B},    {"VK_SPACE", 0x20},
        {"VK_PRIOR", 0x21},   {"VK_NEXT", 0x22},     {"VK_END", 0x23},   {"VK_HOME", 0x24},      {"VK_LEFT", 0x25},
        {"VK_UP", 0x26},      {"VK_RIGHT", 0x27},    {"VK_DOWN", 0x28},  {"VK_INSERT", 0x2D},    {"VK_DELETE", 0x2E},
        {"VK_HELP", 0x2F},    {"VK_MULTIPLY", 0x6A}, {"VK_ADD", 0x6B},   {"VK_SEPARATOR", 0x6C}, {"VK_SUBTRACT", 0x6D},
        {"VK_DECIMAL", 0x6E}, {"VK_DIVIDE", 0x6F}};
    for (int i = 0; i <= 9; ++i) k["VK_NUMPAD" + std::to_string(i)] = 0x60 + static_cast<uint32_t>(i);
    for (int i = 1; i <= 24; ++i) k["VK_F" + std::to_string(i)] = 0x6F + static_cast<uint32_t>(i);
    return k;
  }();
  return m;
}

// A resource name or kind: a number, or a text.
struct Name {
  bool isId = false;
  uint16_t id = 0;
  std::string text;
  bool Same(const Name& o) const {
    if (isId != o.isId) return false;
    if (isId) return id == o.id;
    // ASCII letters without regard to case; double-byte characters exactly.
    if (text.size() != o.text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
      unsigned char a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(o.text[i]);
      if (sjis::IsLead(a)) {
        if (i + 1 >= text.size() || a != b || text[i + 1] != o.text[i + 1]) return false;
        ++i;
      } else if (std::toupper(a) != std::toupper(b)) {
        return false;
      }
    }
    return true;
  }
};

Name IdName(uint16_t id) {
  Name n;
  n.isId = true;
  n.id = id;
  return n;
}

struct Resource {
  Name kind, name;
  std::vector<uint8_t> data;
};

class Compiler {
 public:
  Compiler(std::vector<Token> toks, std::string folder) : t_(std::move(toks)), folder_(std::move(folder)) {}

  void Run() {
    while (Peek().kind != Token::kEnd) Item();
    for (auto& s : strings_) {
      std::vector<uint8_t> data;
      bytes::Writer w(data);
      for (int i = 0; i < 16; ++i) {
        auto it = s.second.find(i);
        Str(w, it == s.second.end() ? std::string() : it->second, 0);
      }
      Add(IdName(6), IdName(static_cast<uint16_t>(s.first)), std::move(data), 0);
    }
  }

  const std::vector<Resource>& Resources() const { return res_; }
  const std::vector<std::string>& Files() const { return files_; }

 private:
  const Token& Peek() const { return t_[pos_]; }
  Token Take() {
    const Token& t = t_[pos_];
    if (t.kind != Token::kEnd) ++pos_;
    return t;
  }
  bool IsWord(const char* w) const { return Peek().kind == Token::kIdent && Peek().text == w; }
  bool IsPunct(const char* p) const { return Peek().kind == Token::kPunct && Peek().text == p; }
  void Expect(const char* p) {
    if (!IsPunct(p)) Fail(Peek().line, std::string("expected '") + p + "'");
    Take();
  }
  std::string Text() {
    if (Peek().kind != Token::kString) Fail(Peek().line, "expected a \"text\"");
    return Take().text;
  }

  long long Number() {
    Token t = Take();
    if (t.kind == Token::kNumber) return t.number;
    if (t.kind == Token::kIdent) {
      auto d = defines_.find(t.text);
      if (d != defines_.end()) return d->second;
      auto c = Constants().find(t.text);
      if (c != Constants().end()) return c->second;
      Fail(t.line, "unknown name " + t.text);
    }
    Fail(t.line, "expected a number");
  }
  int16_t Coord() {
    int line = Peek().line;
    long long v = Number();
    if (v < -32768 || v > 32767) Fail(line, "coordinate out of range");
    return static_cast<int16_t>(v);
  }
  uint16_t Id() {
    int line = Peek().line;
    long long v = Number();
    if (v < -32768 || v > 65535) Fail(line, "id out of range");
    return static_cast<uint16_t>(v);  // -1 is 0xFFFF, as for static texts
  }

  Name ResName() {
    Token t = Take();
    Name n;
    if (t.kind == Token::kNumber || (t.kind == Token::kIdent && defines_.count(t.text))) {
      n.isId = true;
      long long v = t.kind == Token::kNumber ? t.number : defines_[t.text];
      if (v <= 0 || v > 65535) Fail(t.line, "resource id out of range");
      n.id = static_cast<uint16_t>(v);
    } else if (t.kind == Token::kIdent || t.kind == Token::kString) {
      if (t.text.empty()) Fail(t.line, "empty resource name");
      n.text = t.text;
    } else {
      Fail(t.line, "expected a resource name");
    }
    return n;
  }

  // EXPR: terms joined by '|'; NOT term removes bits.
  void Expr(uint32_t& set, uint32_t& clear) {
    for (;;) {
      bool neg = false;
      if (IsWord("NOT") || IsWord("not")) {
        Take();
        neg = true;
      }
      uint32_t v;
      if (IsPunct("(")) {
        Take();
        uint32_t s = 0, c = 0;
        Expr(s, c);
        Expect(")");
        v = s & ~c;
      } else {
        v = static_cast<uint32_t>(Number());
      }
      if (neg) {
        clear |= v;
        set &= ~v;
      } else {
        set |= v;
        clear &= ~v;
      }
      if (!IsPunct("|")) return;
      Take();
    }
  }
  uint32_t Style(uint32_t base) {
    uint32_t set = 0, clear = 0;
    Expr(set, clear);
    return (base | set) & ~clear;
  }

  static void Str(bytes::Writer& w, const std::string& s, int line) {
    if (s.size() > 0xFFFF) Fail(line, "text too long");
    w.U16(static_cast<uint16_t>(s.size()));
    w.Bytes(s.data(), s.size());
  }

  void Add(Name kind, Name name, std::vector<uint8_t> data, int line) {
    for (const Resource& r : res_)
      if (r.kind.Same(kind) && r.name.Same(name))
        Fail(line, "resource defined twice: " + (name.isId ? std::to_string(name.id) : name.text));
    res_.push_back({std::move(kind), std::move(name), std::move(data)});
  }

  std::vector<uint8_t> ReadFile(const std::string& rel, int line) {
    std::string path = (!rel.empty() && rel[0] == '/') ? rel : folder_ + rel;
    // Only a regular file is read; an empty name or a folder is refused
    // with the reason, as is a read that fails part-way.
    if (rel.empty()) Fail(line, "cannot read \"\": no file named");
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) Fail(line, "cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
      Fail(line, "cannot read " + path + ": " + std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) Fail(line, "cannot read " + path + ": " + std::strerror(errno));
    std::vector<uint8_t> d;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + n);
    bool failed = std::ferror(f) != 0;
    int err = errno;
    std::fclose(f);
    if (failed) Fail(line, "cannot read " + path + ": " + std::strerror(err));
    files_.push_back(path);
    return d;
  }

  void Item() {
    Token t = Take();
    if (t.kind != Token::kIdent) Fail(t.line, "expected a resource statement");
    const std::string& w = t.text;
    if (w == "define") {
      Token n = Take();
      if (n.kind != Token::kIdent) Fail(n.line, "expected a name to define");
      defines_[n.text] = Number();
    } else if (w == "dialog") {
      Dialog(t.line);
    } else if (w == "menu") {
      Name name = ResName();
      std::vector<uint8_t> data;
      bytes::Writer wr(data);
      MenuItems(wr, 0);
      Add(IdName(4), name, std::move(data), t.line);
    } else if (w == "accelerators") {
      Accelerators(t.line);
    } else if (w == "toolbar") {
      Name name = ResName();
      long long cx = Number(), cy = Number();
      if (cx <= 0 || cx > 256 || cy <= 0 || cy > 256) Fail(t.line, "bad tool-bar button size");
      std::vector<uint16_t> ids;
      Expect("{");
      while (!IsPunct("}")) {
        Token k = Take();
        if (k.kind == Token::kIdent && k.text == "button") {
          uint16_t id = Id();
          if (id == 0) Fail(k.line, "a button needs an id above 0");
          ids.push_back(id);
        } else if (k.kind == Token::kIdent && k.text == "separator") {
          ids.push_back(0);
        } else {
          Fail(k.line, "expected button or separator");
        }
      }
      Take();
      if (ids.size() > 0xFFFF) Fail(t.line, "too many buttons");
      std::vector<uint8_t> data;
      bytes::Writer wr(data);
      wr.U16(1);
      wr.U16(static_cast<uint16_t>(cx));
      wr.U16(static_cast<uint16_t>(cy));
      wr.U16(static_cast<uint16_t>(ids.size()));
      for (uint16_t id : ids) wr.U16(id);
      Add(IdName(241), name, std::move(data), t.line);
    } else if (w == "strings") {
      Expect("{");
      while (!IsPunct("}")) {
        int line = Peek().line;
        uint16_t id = Id();
        std::string s = Text();
        auto& block = strings_[(id >> 4) + 1];
        if (block.count(id & 15)) Fail(line, "string defined twice: " + std::to_string(id));
        block[id & 15] = s;
      }
      Take();
    } else if (w == "bitmap") {
      Name name = ResName();
      std::vector<uint8_t> f = ReadFile(Text(), t.line);
      if (f.size() < 14 + 12 || f[0] != 'B' || f[1] != 'M') Fail(t.line, "not a .bmp file");
      Add(IdName(2), name, std::vector<uint8_t>(f.begin() + 14, f.end()), t.line);
    } else if (w == "icon" || w == "cursor") {
      Icon(w == "cursor", t.line);
    } else if (w == "data") {
      Name kind = ResName();
      if (!kind.isId) {
        std::string k = kind.text;
        for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (k == "RCDATA") kind = IdName(10);
      }
      Name name = ResName();
      Add(kind, name, ReadFile(Text(), t.line), t.line);
    } else {
      Fail(t.line, "unknown statement " + w);
    }
  }

  void Dialog(int line) {
    Name name = ResName();
    int16_t x = Coord(), y = Coord(), cx = Coord(), cy = Coord();
    uint32_t style = 0x80000000u | 0x00C00000u | 0x00080000u | 0x80u;
    uint32_t exStyle = 0;
    uint16_t points = 0;
    std::string font, caption, menu, cls;
    struct Ctl {
      uint16_t id;
      uint32_t style, exStyle;
      int16_t x, y, cx, cy;
      std::string cls, text;
    };
    std::vector<Ctl> ctls;
    Expect("{");
    while (!IsPunct("}")) {
      Token k = Take();
      if (k.kind != Token::kIdent) Fail(k.line, "expected a dialog statement");
      if (k.text == "style") {
        style = Style(0);
      } else if (k.text == "exstyle") {
        exStyle = Style(0);
      } else if (k.text == "caption") {
        caption = Text();
      } else if (k.text == "font") {
        long long p = Number();
        if (p <= 0 || p > 1000) Fail(k.line, "bad point size");
        points = static_cast<uint16_t>(p);
        font = Text();
      } else if (k.text == "menu") {
        Name m = ResName();
        menu = m.isId ? "#" + std::to_string(m.id) : m.text;
      } else if (k.text == "class") {
        cls = Text();
      } else if (k.text == "control") {
        Ctl c;
        c.id = Id();
        Token ct = Take();
        if (ct.kind == Token::kString) {
          c.cls = ct.text;
        } else if (ct.kind == Token::kIdent &&
                   (ct.text == "button" || ct.text == "edit" || ct.text == "static" || ct.text == "listbox" ||
                    ct.text == "combobox" || ct.text == "scrollbar")) {
          c.cls = ct.text;
        } else {
          Fail(ct.line, "expected a control class");
        }
        c.text = Text();
        c.x = Coord();
        c.y = Coord();
        c.cx = Coord();
        c.cy = Coord();
        c.style = 0x40000000u | 0x10000000u;
        c.exStyle = 0;
        for (;;) {
          if (IsWord("style")) {
            Take();
            c.style = Style(c.style);
          } else if (IsWord("exstyle")) {
            Take();
            c.exStyle = Style(0);
          } else {
            break;
          }
        }
        ctls.push_back(c);
      } else {
        Fail(k.line, "unknown dialog statement " + k.text);
      }
    }
    Take();
    if (!font.empty()) style |= 0x40u;  // DS_SETFONT
    if (ctls.size() > 0xFFFF) Fail(line, "too many controls");
    std::vector<uint8_t> data;
    bytes::Writer w(data);
    w.U32(style);
    w.U32(exStyle);
    w.I16(x);
    w.I16(y);
    w.I16(cx);
    w.I16(cy);
    w.U16(points);
    Str(w, font, line);
    Str(w, caption, line);
    Str(w, menu, line);
    Str(w, cls, line);
    w.U16(static_cast<uint16_t>(ctls.size()));
    for (const Ctl& c : ctls) {
      w.U16(c.id);
      w.U32(c.style);
      w.U32(c.exStyle);
      w.I16(c.x);
      w.I16(c.y);
      w.I16(c.cx);
      w.I16(c.cy);
      Str(w, c.cls, line);
      Str(w, c.text, line);
    }
    Add(IdName(5), name, std::move(data), line);
  }

  uint16_t MenuFlags() {
    uint16_t f = 0;
    for (;;) {
      if (IsWord("grayed"))
        f |= 0x1;
      else if (IsWord("disabled"))
        f |= 0x2;
      else if (IsWord("checked"))
        f |= 0x8;
      else if (IsWord("menubarbreak"))
        f |= 0x20;
      else if (IsWord("menubreak"))
        f |= 0x40;
      else if (IsWord("help"))
        f |= 0x4000;
      else
        return f;
      Take();
    }
  }

  void MenuItems(bytes::Writer& w, int depth) {
    if (depth > 16) Fail(Peek().line, "menus nested too deep");
    Expect("{");
    // Items are counted first, then written: the count leads the list.
    std::vector<uint8_t> body;
    bytes::Writer b(body);
    uint16_t count = 0;
    while (!IsPunct("}")) {
      Token k = Take();
      if (k.kind != Token::kIdent) Fail(k.line, "expected popup, item or separator");
      if (k.text == "separator") {
        b.U16(0x800);
        b.U16(0);
        Str(b, std::string(), k.line);
      } else if (k.text == "item") {
        std::string text = Text();
        uint16_t id = Id();
        b.U16(MenuFlags());
        b.U16(id);
        Str(b, text, k.line);
      } else if (k.text == "popup") {
        std::string text = Text();
        b.U16(static_cast<uint16_t>(MenuFlags() | 0x10));
        b.U16(0);
        Str(b, text, k.line);
        MenuItems(b, depth + 1);
      } else {
        Fail(k.line, "expected popup, item or separator");
      }
      ++count;
    }
    Take();
    w.U16(count);
    w.Bytes(body.data(), body.size());
  }

  void Accelerators(int line) {
    Name name = ResName();
    Expect("{");
    struct A {
      uint8_t f;
      uint16_t key, cmd;
    };
    std::vector<A> v;
    while (!IsPunct("}")) {
      Token k = Take();
      A a{0, 0, 0};
      std::string keyText;
      if (k.kind == Token::kString) {
        keyText = k.text;
        if (keyText.size() == 2 && keyText[0] == '^') {
          char c = static_cast<char>(std::toupper(static_cast<unsigned char>(keyText[1])));
          if (c < '@' || c > '_') Fail(k.line, "bad control character " + keyText);
          a.key = static_cast<uint16_t>(c - '@');
          keyText.clear();
        } else if (keyText.size() == 1) {
          a.key = static_cast<uint8_t>(keyText[0]);
        } else {
          Fail(k.line, "an accelerator key text is one character");
        }
      } else if (k.kind == Token::kNumber) {
        a.key = static_cast<uint16_t>(k.number);
      } else if (k.kind == Token::kIdent && VirtualKeys().count(k.text)) {
        a.key = static_cast<uint16_t>(VirtualKeys().at(k.text));
        a.f |= 0x01;
      } else {
        Fail(k.line, "expected an accelerator key");
      }
      a.cmd = Id();
      for (;;) {
        if (IsWord("virtkey"))
          a.f |= 0x01;
        else if (IsWord("noinvert"))
          a.f |= 0x02;
        else if (IsWord("shift"))
          a.f |= 0x04;
        else if (IsWord("control"))
          a.f |= 0x08;
        else if (IsWord("alt"))
          a.f |= 0x10;
        else if (IsWord("ascii")) {
        } else
          break;
        Take();
      }
      if ((a.f & 0x01) && keyText.size() == 1)
        a.key = static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(keyText[0])));
      v.push_back(a);
    }
    Take();
    if (v.empty()) Fail(line, "an accelerator table needs an entry");
    std::vector<uint8_t> data;
    bytes::Writer w(data);
    for (size_t i = 0; i < v.size(); ++i) {
      w.U8(static_cast<uint8_t>(v[i].f | (i + 1 == v.size() ? 0x80 : 0)));
      w.U8(0);
      w.U16(v[i].key);
      w.U16(v[i].cmd);
      w.U16(0);
    }
    Add(IdName(9), name, std::move(data), line);
  }

  // .ico / .cur: the directory, then the images; each image becomes an
  // RT_ICON / RT_CURSOR resource and the directory the group resource.
  void Icon(bool cursor, int line) {
    Name name = ResName();
    std::vector<uint8_t> f = ReadFile(Text(), line);
    bytes::Reader r(f.data(), f.size());
    r.U16();
    uint16_t type = r.U16();
    uint16_t count = r.U16();
    if (!r.Ok() || type != (cursor ? 2 : 1) || count == 0) Fail(line, cursor ? "not a .cur file" : "not a .ico file");
    std::vector<uint8_t> group;
    bytes::Writer g(group);
    g.U16(0);
    g.U16(cursor ? 2 : 1);
    g.U16(count);
    for (uint16_t i = 0; i < count; ++i) {
      uint8_t width = r.U8(), height = r.U8(), colours = r.U8();
      r.U8();
      uint16_t a = r.U16(), b = r.U16();  // planes and bits, or the hotspot
      uint32_t size = r.U32(), offset = r.U32();
      if (!r.Ok() || offset > f.size() || size > f.size() - offset) Fail(line, "damaged icon directory");
      const uint8_t* img = f.data() + offset;
      uint16_t planes = 1, bits = 32;
      if (size >= 16 && std::memcmp(img, "\x89PNG", 4) != 0) {
        planes = static_cast<uint16_t>(img[12] | img[13] << 8);
        bits = static_cast<uint16_t>(img[14] | img[15] << 8);
      }
      uint16_t id = cursor ? ++nextCursor_ : ++nextIcon_;
      std::vector<uint8_t> data;
      bytes::Writer w(data);
      if (cursor) {
        w.U16(a);
        w.U16(b);
        g.U16(width ? width : 256);
        g.U16(static_cast<uint16_t>((height ? height : 256) * 2));
        g.U16(planes);
        g.U16(bits);
        g.U32(size + 4);
      } else {
        g.U8(width);
        g.U8(height);
        g.U8(colours);
        g.U8(0);
        g.U16(a ? a : planes);
        g.U16(b ? b : bits);
        g.U32(size);
      }
      g.U16(id);
      w.Bytes(img, size);
      Add(IdName(cursor ? 1 : 3), IdName(id), std::move(data), line);
    }
    Add(IdName(cursor ? 12 : 14), name, std::move(group), line);
  }

  std::vector<Token> t_;
  size_t pos_ = 0;
  std::string folder_;
  std::map<std::string, long long> defines_;
  std::map<int, std::map<int, std::string>> strings_;
  std::vector<Resource> res_;
  std::vector<std::string> files_;
  uint16_t nextIcon_ = 0, nextCursor_ = 0;
};

[[maybe_unused]] std::string CText(const std::string& s) {
  std::string out = "\"";
  char buf[8];
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '_' || c == ' ' || c == '-' || c == '.') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

[[maybe_unused]] std::string DepEscape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == ' ' || c == '#') o += '\\';
    if (c == '$') o += '$';
    o += c;
  }
  return o;
}

[[maybe_unused]] void WriteIfChanged(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::stringstream old;
    old << in.rdbuf();
    if (old.str() == text) return;
  }
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.flush();
  if (!out) {
    int err = errno ? errno : EIO;
    std::fprintf(stderr, "tekuma_rc: cannot write %s: %s\n", path.c_str(), std::strerror(err));
    std::exit(1);
  }
}

}  // namespace

namespace rc_tool {

bool Compile(const std::string& text, const std::string& folder, std::string& error, size_t* resources) {
  try {
    Compiler c(Lexer(text).All(), folder);
    c.Run();
    if (resources) *resources = c.Resources().size();
    return true;
  } catch (const RcError& e) {
    error = e.text;
    return false;
  }
}

}  // namespace rc_tool

namespace rc_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  std::string error;
  // Files named by the text are looked for in a folder that does not exist.
  rc_tool::Compile(std::string(reinterpret_cast<const char*>(data), size), "/nonexistent-tekuma-rc/", error, nullptr);
  return 0;
}

}  // namespace rc_fuzz

#ifndef TEKUMA_RC_LIBRARY
int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: tekuma_rc <input.rc> <output.cpp> [<output.d>]\n");
    return 2;
  }
  g_file = argv[1];
  errno = 0;
  std::ifstream in(g_file, std::ios::binary);
  struct stat st;
  int err = !in                                ? (errno ? errno : ENOENT)
            : ::stat(g_file.c_str(), &st) != 0 ? errno
            : S_ISDIR(st.st_mode)              ? EISDIR
                                               : 0;
  if (err) {
    std::fprintf(stderr, "tekuma_rc: cannot read %s: %s\n", g_file.c_str(), std::strerror(err));
    return 1;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string src = ss.str();
  std::string folder;
  size_t slash = g_file.rfind('/');
  if (slash != std::string::npos) folder = g_file.substr(0, slash + 1);

  std::unique_ptr<Compiler> compiled;
  try {
    compiled.reset(new Compiler(Lexer(src).All(), folder));
    compiled->Run();
  } catch (const RcError& e) {
    std::fprintf(stderr, "%s\n", e.text.c_str());
    return 1;
  }
  Compiler& c = *compiled;

  std::ostringstream o;
  o << "// Generated by tekuma_rc from " << g_file << "; do not edit.\n"
    << "#include \"platform/kernel/resource.h\"\n\nnamespace {\n\n";
  const auto& rs = c.Resources();
  for (size_t i = 0; i < rs.size(); ++i) {
    o << "const unsigned char kData" << i << "[] = {";
    const auto& d = rs[i].data;
    if (d.empty()) o << "0";
    for (size_t k = 0; k < d.size(); ++k) {
      if (k % 16 == 0) o << "\n   ";
      o << " " << static_cast<unsigned>(d[k]) << ",";
    }
    o << "\n};\n";
  }
  if (!rs.empty()) {
    o << "\nconst res::Entry kEntries[] = {\n";
    for (size_t i = 0; i < rs.size(); ++i) {
      const Resource& r = rs[i];
      o << "    {" << (r.kind.isId ? r.kind.id : 0) << ", " << (r.kind.isId ? "nullptr" : CText(r.kind.text)) << ", "
        << (r.name.isId ? r.name.id : 0) << ", " << (r.name.isId ? "nullptr" : CText(r.name.text)) << ", kData" << i
        << ", " << r.data.size() << "},\n";
    }
    o << "};\n\n"
      << "struct Registration {\n"
      << "  Registration() { res::RegisterModule(kEntries, sizeof kEntries / sizeof kEntries[0]); }\n"
      << "  ~Registration() { res::UnregisterModule(kEntries); }\n"
      << "} registration;\n";
  }
  o << "\n}  // namespace\n";
  WriteIfChanged(argv[2], o.str());

  if (argc == 4) {
    std::ostringstream dep;
    dep << DepEscape(argv[2]) << ":";
    dep << " " << DepEscape(g_file);
    for (const std::string& f : c.Files()) dep << " " << DepEscape(f);
    dep << "\n";
    WriteIfChanged(argv[3], dep.str());
  }
  return 0;
}
#endif  // TEKUMA_RC_LIBRARY
