/*
 * Reads the text form of a STEP file (ISO 10303-21) into a Model, by recursive descent with one
 * token of lookahead. Lexer cuts the bytes into tokens, and Parser fills the header, hands each
 * record to Model::Add and SetAttrs, and at the end unsets references without a target. Faults
 * become messages in the model and make the result false, but reading goes on at the next record
 * where it can, so the model may hold usable data even then. DecodeString turns the escapes of a
 * text into characters and gives them in code page 932.
 */
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/base/encoding.h"
#include "plugins/elemkit/ifc/step/step.h"

namespace step {

namespace {

// Bounds the recursion of Param, so that a file of endless opening brackets can't use up the
// stack.
constexpr int kMaxDepth = 32;          // nested lists and typed values
// Applied to quoted texts and binaries, at 1,048,576 bytes; Next stops keywords at 256 characters
// and numbers at 64.
constexpr size_t kMaxToken = 1 << 20;  // a keyword, number or text
// The model keeps numbers in 32 bits. They are parsed in 64 bits and compared with this before the
// cast, which would otherwise turn 4294967297 into 1.
constexpr uint64_t kMaxInstanceId = 0xFFFFFFFFu;

// Gives -1 for anything else, including the '\0' that stands for a place past the end of the text
// in DecodeString.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The caller must pass a valid code point, at most 0x10FFFF and no surrogate; nothing is checked
// here. For example 0x3042 takes the third branch and gives E3 81 82.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18 & 0x07));
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// text holds the content without its marks: no # on a name, no dots on an enumeration, no outer
// quotes on a text. Escapes and doubled apostrophes inside a text are still undecoded. line is
// where the token starts, even if a text runs over several lines.
struct Token {
  enum Kind { End, Keyword, Name, Equals, Open, Close, Comma, Semi, Dollar, Star, Str, EnumLit, Number, Bin, Bad };
  Kind kind = End;
  std::string text;
  int line = 0;
};

// Reads the caller's buffer in place, so the buffer must outlive the lexer; it needs no final
// zero, as reads are checked against m_end.
class Lexer {
 public:
  Lexer(const char* data, size_t size) : m_p(data), m_end(data + size) {}

  // Each call either moves m_p forward or returns End, and End is returned again on later calls.
  // The skipping loops of the parser rely on this to finish.
  Token Next() {
    Skip();
    Token t;
    t.line = m_line;
    if (m_p >= m_end) return t;
    char c = *m_p;
    auto single = [&](Token::Kind k) {
      ++m_p;
      t.kind = k;
      return t;
    };
    switch (c) {
      case '=': return single(Token::Equals);
      case '(': return single(Token::Open);
      case ')': return single(Token::Close);
      case ',': return single(Token::Comma);
      case ';': return single(Token::Semi);
      case '$': return single(Token::Dollar);
      case '*': return single(Token::Star);
      default: break;
    }
    if (c == '\'') return Quoted(t);
    if (c == '"') return Delimited(t, '"', Token::Bin);
    if (c == '.') {
      const char* s = m_p + 1;
      const char* q = s;
      while (q < m_end && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
      // Tells .T. from .5: an enumeration needs a closing dot and must not start with a digit.
      // What fails the test falls through to the number branch, which also accepts a leading dot.
      if (q < m_end && *q == '.' && q > s && !std::isdigit(static_cast<unsigned char>(*s))) {
        t.kind = Token::EnumLit;
        t.text.assign(s, q);
        m_p = q + 1;
        return t;
      }
    }
    if (c == '#') {
      ++m_p;
      t.kind = Token::Name;
      while (m_p < m_end && std::isdigit(static_cast<unsigned char>(*m_p)) && t.text.size() < 20) t.text += *m_p++;
      if (t.text.empty()) t.kind = Token::Bad;
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      // A number, unless it is the dash of a keyword (handled below).
      const char* q = m_p;
      if (*q == '-' || *q == '+') ++q;
      if (q < m_end && (std::isdigit(static_cast<unsigned char>(*q)) || *q == '.')) {
        t.kind = Token::Number;
        // A sign belongs to the number at its start or right after E, so 1.5E-3 is one token while
        // 1-2 splits into 1 and -2, which the parser then reports for the missing comma.
        while (m_p < m_end && t.text.size() < 64 &&
               (std::isdigit(static_cast<unsigned char>(*m_p)) || *m_p == '.' || *m_p == 'E' || *m_p == 'e' ||
                ((*m_p == '-' || *m_p == '+') && (t.text.empty() || t.text.back() == 'E' || t.text.back() == 'e'))))
          t.text += *m_p++;
        return t;
      }
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '!') {
      t.kind = Token::Keyword;
      // The dash is accepted so that ISO-10303-21 and END-ISO-10303-21 come out as single
      // keywords.
      while (m_p < m_end && t.text.size() < 256 &&
             (std::isalnum(static_cast<unsigned char>(*m_p)) || *m_p == '_' || *m_p == '-' || *m_p == '!'))
        t.text += *m_p++;
      return t;
    }
    t.kind = Token::Bad;
    t.text = c;
    ++m_p;
    return t;
  }

  int Line() const { return m_line; }

 private:
  void Skip() {
    while (m_p < m_end) {
      if (*m_p == '\n') {
        ++m_line;
        ++m_p;
      } else if (*m_p == ' ' || *m_p == '\r' || *m_p == '\t') {
        ++m_p;
      } else if (*m_p == '/' && m_p + 1 < m_end && m_p[1] == '*') {
        m_p += 2;
        while (m_p < m_end && !(*m_p == '*' && m_p + 1 < m_end && m_p[1] == '/')) {
          if (*m_p == '\n') ++m_line;
          ++m_p;
        }
        // The loop stops either at the closing mark, which is two characters long, or at the end
        // of the data when the comment is never closed.
        m_p = m_p < m_end ? m_p + 2 : m_end;
      } else {
        break;
      }
    }
  }
  Token Quoted(Token& t) {
    ++m_p;
    t.kind = Token::Str;
    while (m_p < m_end) {
      if (*m_p == '\'') {
        if (m_p + 1 < m_end && m_p[1] == '\'') {
          // Both apostrophes are kept, because DecodeString is what joins a pair. Joining here as
          // well would make two apostrophes of the text, written as four, into one.
          t.text += "''";
          m_p += 2;
          continue;
        }
        ++m_p;
        return t;
      }
      if (*m_p == '\n') ++m_line;
      if (t.text.size() >= kMaxToken) break;
      t.text += *m_p++;
    }
    t.kind = Token::Bad;  // unterminated, or longer than any text we keep
    return t;
  }
  Token Delimited(Token& t, char end, Token::Kind kind) {
    ++m_p;
    t.kind = kind;
    while (m_p < m_end && *m_p != end && t.text.size() < kMaxToken) t.text += *m_p++;
    if (m_p >= m_end || *m_p != end)
      t.kind = Token::Bad;
    else
      ++m_p;
    return t;
  }

  const char* m_p;
  const char* m_end;
  int m_line = 1;
};

// m_tok is the token under examination and not yet consumed; the constructor loads the first one.
// Methods leave it on the first token they didn't use.
class Parser {
 public:
  Parser(Model& model, const char* data, size_t size) : m_model(model), m_lex(data, size) { Advance(); }

  bool Run(bool headerOnly) {
    if (!Expect(Token::Keyword, "ISO-10303-21") || !Expect(Token::Semi, nullptr)) {
      Fail("the file does not begin with ISO-10303-21;");
      return false;
    }
    if (!Expect(Token::Keyword, "HEADER") || !Expect(Token::Semi, nullptr)) {
      Fail("no HEADER section");
      return false;
    }
    if (!Header()) return false;
    // ReadFile may have passed only the start of the file in this case, so a missing DATA section
    // must not count as a fault.
    if (headerOnly) return m_ok;
    if (!Expect(Token::Keyword, "DATA")) {
      Fail("no DATA section");
      return false;
    }
    if (m_tok.kind == Token::Open) {  // a DATA section's parameters
      Value ignored;
      Param(ignored, 0);
    }
    if (!Expect(Token::Semi, nullptr)) {
      Fail("DATA is not followed by ;");
      Recover();
    }
    Data();
    // Has to wait until the whole section is read, since a record may refer to one further down.
    Resolve();
    return m_ok;
  }

 private:
  void Advance() { m_tok = m_lex.Next(); }
  // Keywords match in either case; a null text accepts any token of the kind.
  bool Is(Token::Kind k, const char* text) const {
    return m_tok.kind == k && (!text || strcasecmp(m_tok.text.c_str(), text) == 0);
  }
  // On a mismatch nothing is consumed, so the caller can try another kind or report the line of
  // the offending token.
  bool Expect(Token::Kind k, const char* text) {
    if (!Is(k, text)) return false;
    Advance();
    return true;
  }
  // Takes the line from the current token, so it has to be called before Recover moves on.
  void Fail(const std::string& what) {
    m_ok = false;
    m_model.Message("line " + std::to_string(m_tok.line) + ": " + what);
  }
  // Past the next ';' outside any text: the next record.
  void Recover() {
    while (m_tok.kind != Token::End && m_tok.kind != Token::Semi) Advance();
    // End is not passed over: the loops in Header and Data test for it and stop there.
    if (m_tok.kind == Token::Semi) Advance();
  }

  // One parameter; false after a syntax fault (already reported).
  bool Param(Value& v, int depth) {
    // A parameter of a record has depth 1 and each list or typed value adds one, so an item inside
    // 32 nested lists would have depth 33 and is refused.
    if (depth > kMaxDepth) {
      Fail("lists nested deeper than " + std::to_string(kMaxDepth));
      return false;
    }
    switch (m_tok.kind) {
      case Token::Dollar:
        v = Value();
        Advance();
        return true;
      case Token::Star:
        v.kind = Value::Derived;
        Advance();
        return true;
      case Token::Name: {
        // A number too large for 64 bits comes back as the greatest value, so it fails the range
        // check too.
        uint64_t id = std::strtoull(m_tok.text.c_str(), nullptr, 10);
        if (id == 0 || id > kMaxInstanceId) {
          Fail("instance name #" + m_tok.text + " out of range");
          // The syntax is intact, so the fault is reported and the record kept with this value
          // unset. Broken encodings and bad numbers are also reported without giving up the
          // record.
          v = Value();
        } else {
          v = Value::Instance(static_cast<uint32_t>(id));
        }
        Advance();
        return true;
      }
      case Token::Str: {
        std::string s;
        if (!DecodeString(m_tok.text, s)) {
          m_ok = false;
          m_model.Message("line " + std::to_string(m_tok.line) + ": a text with a broken encoding");
        }
        v = Value::Text(s);
        Advance();
        return true;
      }
      case Token::EnumLit:
        if (strcasecmp(m_tok.text.c_str(), "T") == 0)
          v = Value::Bool(true);
        else if (strcasecmp(m_tok.text.c_str(), "F") == 0)
          v = Value::Bool(false);
        else if (strcasecmp(m_tok.text.c_str(), "U") == 0) {
          // Logical values hold 1 for true, 0 for false and -1 for unknown, so a plain test for
          // non-zero takes unknown as true.
          v = Value();
          v.kind = Value::Logical;
          v.i = -1;
        } else
          v = Value::Enumeration(m_tok.text);
        Advance();
        return true;
      case Token::Number: {
        const std::string& n = m_tok.text;
        // A point or exponent makes a real: 5 is read as an integer, but 5. and 1E3 as reals.
        if (n.find_first_of(".Ee") == std::string::npos) {
          // strtoll sets errno on overflow but doesn't clear it on success, so an old ERANGE would
          // be taken for a fault of this number.
          errno = 0;
          long long x = std::strtoll(n.c_str(), nullptr, 10);
          if (errno == ERANGE) Fail("integer " + n + " out of range");
          v = Value::Int(x);
        } else {
          char* end = nullptr;
          double x = std::strtod(n.c_str(), &end);
          // Catches text left over after the number: 1.2.3 stops at the second point, is reported,
          // and keeps the value 1.2.
          if (!end || *end) Fail("bad number " + n);
          v = Value::Num(x);
        }
        Advance();
        return true;
      }
      case Token::Bin:
        v.kind = Value::Binary;
        v.s = m_tok.text;
        Advance();
        return true;
      case Token::Keyword: {  // a typed value
        // Copied, because Advance replaces the token while the name is still needed for the
        // messages and the value.
        std::string type = m_tok.text;
        Advance();
        if (!Expect(Token::Open, nullptr)) {
          Fail("typed value " + type + " without (");
          return false;
        }
        Value inner;
        if (!Param(inner, depth + 1)) return false;
        if (!Expect(Token::Close, nullptr)) {
          Fail("typed value " + type + " not closed");
          return false;
        }
        v = Value::TypedValue(type, std::move(inner));
        return true;
      }
      case Token::Open: {
        Advance();
        v = Value::Of({});
        // The empty list is handled before the loop, which demands an item after each comma; (1,)
        // is therefore reported as a missing parameter.
        if (Expect(Token::Close, nullptr)) return true;
        for (;;) {
          Value item;
          if (!Param(item, depth + 1)) return false;
          v.items.push_back(std::move(item));
          if (Expect(Token::Comma, nullptr)) continue;
          if (Expect(Token::Close, nullptr)) return true;
          Fail("a list item is followed by neither , nor )");
          return false;
        }
      }
      default:
        Fail(m_tok.kind == Token::Bad
                 ? "an unreadable token" + (m_tok.text.empty() ? "" : " '" + m_tok.text.substr(0, 20) + "'")
                 : "a parameter is missing");
        return false;
    }
  }

  // The parameters of a record after its name; false after a fault.
  bool Params(std::vector<Value>& out) {
    if (!Expect(Token::Open, nullptr)) {
      Fail("( expected");
      return false;
    }
    if (Expect(Token::Close, nullptr)) return true;
    for (;;) {
      Value v;
      if (!Param(v, 1)) return false;
      out.push_back(std::move(v));
      if (Expect(Token::Comma, nullptr)) continue;
      if (Expect(Token::Close, nullptr)) return true;
      Fail("a parameter is followed by neither , nor )");
      return false;
    }
  }

  // A missing parameter or one of another kind reads as empty, here and in Texts. A FILE_NAME
  // record with three parameters thus leaves its last four fields empty without a fault.
  static std::string Text(const std::vector<Value>& p, size_t k) {
    return k < p.size() && p[k].kind == Value::String ? p[k].s : std::string();
  }
  static std::vector<std::string> Texts(const std::vector<Value>& p, size_t k) {
    std::vector<std::string> out;
    if (k < p.size() && p[k].kind == Value::List)
      for (const Value& v : p[k].items)
        if (v.kind == Value::String) out.push_back(v.s);
    return out;
  }

  bool Header() {
    // Qualified because inside this class Header is the method.
    step::Header& h = m_model.header;
    while (!Is(Token::Keyword, "ENDSEC")) {
      if (m_tok.kind == Token::End) {
        Fail("the header section does not end");
        return false;
      }
      if (m_tok.kind != Token::Keyword) {
        Fail("a header record expected");
        Recover();
        continue;
      }
      std::string name = m_tok.text;
      Advance();
      std::vector<Value> p;
      if (!Params(p)) {
        Recover();
        continue;
      }
      // The record is used even without its semicolon. Records with other names than those below
      // are parsed to get past them and then dropped.
      if (!Expect(Token::Semi, nullptr)) Fail("; expected after " + name);
      if (strcasecmp(name.c_str(), "FILE_DESCRIPTION") == 0) {
        h.description = Texts(p, 0);
        h.implementationLevel = Text(p, 1);
      } else if (strcasecmp(name.c_str(), "FILE_NAME") == 0) {
        h.name = Text(p, 0);
        h.timeStamp = Text(p, 1);
        h.author = Texts(p, 2);
        h.organization = Texts(p, 3);
        h.preprocessorVersion = Text(p, 4);
        h.originatingSystem = Text(p, 5);
        h.authorization = Text(p, 6);
      } else if (strcasecmp(name.c_str(), "FILE_SCHEMA") == 0) {
        h.schemas = Texts(p, 0);
      }
    }
    Advance();
    if (!Expect(Token::Semi, nullptr)) Fail("; expected after ENDSEC");
    return true;
  }

  void Data() {
    while (!Is(Token::Keyword, "ENDSEC")) {
      if (m_tok.kind == Token::End) {
        Fail("the data section does not end");
        return;
      }
      if (m_tok.kind != Token::Name) {
        Fail("an instance #n= expected");
        Recover();
        continue;
      }
      // Line and number are taken before Advance replaces the token.
      int line = m_tok.line;
      uint64_t id = std::strtoull(m_tok.text.c_str(), nullptr, 10);
      Advance();
      if (id == 0 || id > kMaxInstanceId || !Expect(Token::Equals, nullptr)) {
        Fail("a bad instance name");
        Recover();
        continue;
      }
      if (m_tok.kind == Token::Open) {
        // The number stays undefined in the model, so Resolve later reports and unsets references
        // to it.
        Fail("#" + std::to_string(id) + ": complex instances are not read");
        Recover();
        continue;
      }
      if (m_tok.kind != Token::Keyword) {
        Fail("#" + std::to_string(id) + ": an entity name expected");
        Recover();
        continue;
      }
      std::string entity = m_tok.text;
      Advance();
      std::vector<Value> p;
      if (!Params(p)) {
        Recover();
        continue;
      }
      if (!Expect(Token::Semi, nullptr)) {
        Fail("#" + std::to_string(id) + ": ; expected");
        // The instance is still added, but skipping to the next semicolon can take the following
        // record with it: in "#1=A() #2=B();" the second one is lost.
        Recover();
      }
      Instance* inst = m_model.Add(static_cast<uint32_t>(id), entity, line);
      // Add returned its scratch instance; SetAttrs then drops the values, and the first
      // definition stands.
      if (inst->id == 0) m_ok = false;  // defined twice
      m_model.SetAttrs(*inst, std::move(p));
    }
    Advance();
    if (!Expect(Token::Semi, nullptr)) Fail("; expected after ENDSEC");
    // The closing keyword is looked at but not consumed, and what follows it is not read.
    if (!Is(Token::Keyword, "END-ISO-10303-21")) Fail("END-ISO-10303-21 missing");
  }

  // References to instances the file lacks read as unset.
  void ResolveValue(Value& v, const Instance& owner, int depth) {
    if (v.kind == Value::Ref && !m_model.Find(static_cast<uint32_t>(v.i))) {
      // Counts each such reference but names the first 20. With 25 of them, Resolve adds a line
      // giving 25 as the total.
      if (m_unresolved++ < 20)
        m_model.Message("line " + std::to_string(owner.line) + ": #" + std::to_string(owner.id) + " refers to #" +
                        std::to_string(v.i) + ", which is not defined");
      m_ok = false;
      v = Value();
    }
    // Param stops at depth 32 counted from 1, so values read from a file reach depth 31 here, and
    // this limit doesn't cut them off.
    if (depth < kMaxDepth + 2)
      for (Value& x : v.items) ResolveValue(x, owner, depth + 1);
  }
  void Resolve() {
    // Instances() gives const access; the cast is allowed because the model itself was passed in
    // as non-const.
    for (const Instance& i : m_model.Instances())
      for (Value& v : const_cast<Instance&>(i).attrs) ResolveValue(v, i, 0);
    if (m_unresolved > 20) m_model.Message(std::to_string(m_unresolved) + " references in all are not defined");
  }

  Model& m_model;
  Lexer m_lex;
  Token m_tok;
  bool m_ok = true;
  size_t m_unresolved = 0;
};

}  // namespace

// Builds the text in UTF-8 first and converts it at the end. A false result means something was
// malformed or couldn't be represented; sjis is filled all the same and can be used.
bool DecodeString(const std::string& in, std::string& sjis) {
  std::string utf8;
  bool ok = true;
  for (size_t k = 0; k < in.size();) {
    char c = in[k];
    if (c == '\'') {  // '' inside the text
      utf8 += '\'';
      k += k + 1 < in.size() && in[k + 1] == '\'' ? 2 : 1;
      continue;
    }
    if (c != '\\') {
      unsigned char u = static_cast<unsigned char>(c);
      if (u < 0x80)
        utf8 += c;
      else {
        // The byte is taken as the code point of the same number, U+0080 to U+00FF, so the text
        // stays readable although it counts as a fault.
        AppendUtf8(utf8, u);
        ok = false;
      }  // bytes outside basic ASCII are not ISO 10303-21
      ++k;
      continue;
    }
    // Gives '\0' past the end, so the tests below can look ahead without checking the length.
    auto at = [&](size_t n) { return k + n < in.size() ? in[k + n] : '\0'; };
    if (at(1) == '\\') {
      utf8 += '\\';
      k += 2;
    } else if ((at(1) == 'X' || at(1) == 'x') && at(2) == '\\' && Hex(at(3)) >= 0 && Hex(at(4)) >= 0) {
      // \X\E4 gives 14 * 16 + 4 = 228, that is U+00E4, and takes up five characters.
      AppendUtf8(utf8, static_cast<uint32_t>(Hex(at(3)) * 16 + Hex(at(4))));
      k += 5;
    } else if ((at(1) == 'X' || at(1) == 'x') && (at(2) == '2' || at(2) == '4') && at(3) == '\\') {
      const size_t width = at(2) == '2' ? 4 : 8;
      k += 4;
      for (;;) {
        if (k + 3 < in.size() && in[k] == '\\' && (in[k + 1] == 'X' || in[k + 1] == 'x') && in[k + 2] == '0' &&
            in[k + 3] == '\\') {
          k += 4;
          break;
        }
        // Fewer digits are left than one character needs; the remainder is dropped.
        if (k + width > in.size()) {
          ok = false;
          k = in.size();
          break;
        }
        uint32_t cp = 0;
        bool hex = true;
        for (size_t j = 0; j < width; ++j) {
          int h = Hex(in[k + j]);
          if (h < 0) hex = false;
          cp = cp << 4 | static_cast<uint32_t>(h < 0 ? 0 : h);
        }
        // Surrogates are refused even in pairs, since each group must be a full character. After a
        // bad group the rest of the text is dropped, while what was decoded before it is kept.
        if (!hex || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
          ok = false;
          k = in.size();
          break;
        }
        AppendUtf8(utf8, cp);
        k += width;
      }
    } else if (at(1) == 'S' && at(2) == '\\' && at(3) != '\0') {
      // \S\d means the character 0x80 above d: 0x64 + 0x80 = 0xE4.
      AppendUtf8(utf8, static_cast<unsigned char>(at(3)) + 0x80u);
      k += 4;
    } else if (at(1) == 'P' && at(2) != '\0' && at(3) == '\\') {
      k += 4;  // a code page: only ISO 8859-1 is read
    } else {
      // An escape not known here keeps its backslash as plain text, and reading goes on with the
      // character after it.
      ok = false;
      utf8 += '\\';
      ++k;
    }
  }
  if (enc::IsValidUtf8ForCp932(utf8)) {
    sjis = enc::Utf8ToCp932(utf8);
    return ok;
  }
  // One '?' for each character Shift-JIS lacks.
  sjis.clear();
  // Goes on by whole characters: bytes of the form 10xxxxxx belong to the one before them. The
  // result is false even when the escapes were sound, because this path is taken when the text as
  // a whole didn't convert.
  for (size_t k = 0; k < utf8.size();) {
    size_t n = 1;
    while (k + n < utf8.size() && (static_cast<unsigned char>(utf8[k + n]) & 0xC0) == 0x80) ++n;
    const std::string one = utf8.substr(k, n);
    sjis += enc::IsValidUtf8ForCp932(one) ? enc::Utf8ToCp932(one) : std::string("?");
    k += n;
  }
  return false;
}

bool ReadText(Model& model, const char* data, size_t size, bool headerOnly) {
  // The old content goes first, so a failed reading can't leave it mixed with the new.
  model.Clear();
  Parser p(model, data, size);
  return p.Run(headerOnly);
}

bool ReadFile(Model& model, const std::string& linuxPath, bool headerOnly) {
  std::ifstream in(linuxPath, std::ios::binary);
  if (!in) {
    model.Clear();
    model.Message(linuxPath + ": cannot be opened (" + std::strerror(errno) + ")");
    return false;
  }
  std::string bytes;
  if (headerOnly) {
    // The header lies in the first part of the file; no need to hold the rest.
    bytes.resize(1 << 20);
    in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the 1,048,576 bytes asked for fills part of the buffer; without the cut
    // the lexer would meet the zero bytes behind it.
    bytes.resize(static_cast<size_t>(in.gcount()));
  } else {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return ReadText(model, bytes.data(), bytes.size(), headerOnly);
}

}  // namespace step
