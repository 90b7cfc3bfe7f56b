#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/base/encoding.h"
#include "plugins/elemkit/ifc/step/step.h"

namespace step {

namespace {

// The code points of a UTF-8 text (the converter's own output: well formed).
std::vector<uint32_t> CodePoints(const std::string& utf8) {
  std::vector<uint32_t> out;
  for (size_t k = 0; k < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[k]);
    int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    ++k;
    for (int j = 0; j < n && k < utf8.size(); ++j, ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[k]) & 0x3F);
    out.push_back(cp);
  }
  return out;
}

// The text gathered in a buffer of its own and handed on in large pieces
// (a string's own appends check and grow per character, and a model's
// text takes some million of them).
class Sink {
 public:
  explicit Sink(const std::function<void(const char*, size_t)>& put) : m_put(put), m_buf(new char[kSize]) {}
  ~Sink() { Flush(); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  Sink& operator+=(char c) {
    if (m_n == kSize) Flush();
    m_buf[m_n++] = c;
    return *this;
  }
  Sink& operator+=(const char* t) { return append(t, std::strlen(t)); }
  Sink& operator+=(const std::string& t) { return append(t.data(), t.size()); }
  Sink& append(const char* p, size_t k) {
    if (m_n + k > kSize) {
      Flush();
      if (k > kSize) {
        m_put(p, k);
        return *this;
      }
    }
    std::memcpy(m_buf.get() + m_n, p, k);
    m_n += k;
    return *this;
  }
  Sink& append(const char* p, const char* end) { return append(p, static_cast<size_t>(end - p)); }
  // Room for k bytes at the end of the buffer (k well below its size),
  // then the count of those written there.
  char* Room(size_t k) {
    if (m_n + k > kSize) Flush();
    return m_buf.get() + m_n;
  }
  void Advance(size_t n) { m_n += n; }
  void Flush() {
    if (m_n) m_put(m_buf.get(), m_n);
    m_n = 0;
  }

 private:
  static constexpr size_t kSize = 1 << 16;  // a file's write is as large
  const std::function<void(const char*, size_t)>& m_put;
  std::unique_ptr<char[]> m_buf;
  size_t m_n = 0;
};

// A text between quotes appended to `out`, without a string of its own.
template <class Out>
void AppendString(Out& out, std::string_view sjis) {
  out += '\'';
  // Plain ASCII (identifiers, names) needs no conversion.
  bool plain = true, doubled = false;
  for (char c : sjis) {
    plain = plain && c >= 0x20 && c < 0x7F;
    doubled = doubled || c == '\'' || c == '\\';
  }
  if (plain && !doubled) {
    out.append(sjis.data(), sjis.size());
    out += '\'';
    return;
  }
  if (plain) {
    for (char c : sjis) {
      if (c == '\'' || c == '\\') out += c;
      out += c;
    }
    out += '\'';
    return;
  }
  std::vector<uint32_t> cps = CodePoints(enc::Cp932ToUtf8(std::string(sjis)));
  for (size_t k = 0; k < cps.size();) {
    uint32_t c = cps[k];
    if (c >= 0x20 && c < 0x7F) {
      if (c == '\'')
        out += "''";
      else if (c == '\\')
        out += "\\\\";
      else
        out += static_cast<char>(c);
      ++k;
      continue;
    }
    // A run of characters beyond printable ASCII in one \X2\ group.
    out += "\\X2\\";
    for (; k < cps.size() && !(cps[k] >= 0x20 && cps[k] < 0x7F); ++k) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(cps[k] & 0xFFFF));
      out += hex;
    }
    out += "\\X0\\";
  }
  out += '\'';
}

void AppendStringList(std::string& out, const std::vector<std::string>& list) {
  out += '(';
  for (size_t k = 0; k < list.size(); ++k) {
    if (k) out += ',';
    AppendString(out, list[k]);
  }
  out += ')';
}

template <class Out, class Int>
void AppendInt(Out& out, Int v) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}
// Into the buffer itself: numbers are most of what the data section holds.
template <class Int>
void AppendInt(Sink& out, Int v) {
  char* at = out.Room(24);
  out.Advance(static_cast<size_t>(std::to_chars(at, at + 24, v).ptr - at));
}

// The real's text appended to `out`, without a string of its own (the
// writer appends some hundred thousand of them).
template <class Out>
void AppendReal(Out& out, double v) {
  if (!std::isfinite(v)) v = 0.0;
  if (v == 0.0) {
    out += "0.";
    return;
  }
  // The shortest text that reads back as the same double.
  char buf[40];
  char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  char* e = std::find(buf, end, 'e');
  const bool point = std::find(buf, e, '.') != e;
  // Reals of the exchange structure carry a point: before the exponent, or at the end.
  out.append(buf, e);
  if (!point) out += '.';
  if (e != end) {
    out += 'E';
    out.append(e + 1, end);
  }
}

}  // namespace

std::string FormatReal(double v) {
  std::string s;
  AppendReal(s, v);
  return s;
}

std::string EncodeString(const std::string& sjis) {
  std::string out;
  AppendString(out, sjis);
  return out;
}

namespace {

template <class Out>
void Append(Out& out, const Value& v) {
  switch (v.kind) {
    case Value::Unset: out += '$'; break;
    case Value::Derived: out += '*'; break;
    case Value::Integer: AppendInt(out, v.i); break;
    case Value::Real: AppendReal(out, v.r); break;
    case Value::String: AppendString(out, v.s.view()); break;
    case Value::Enum:
      out += '.';
      out.append(v.s.data(), v.s.size());
      out += '.';
      break;
    case Value::Logical: out += v.i > 0 ? ".T." : v.i == 0 ? ".F." : ".U."; break;
    case Value::Ref:
      out += '#';
      AppendInt(out, v.i);
      break;
    case Value::Binary:
      out += '"';
      out.append(v.s.data(), v.s.size());
      out += '"';
      break;
    case Value::Typed:
      out.append(v.s.data(), v.s.size());
      out += '(';
      if (!v.items.empty()) Append(out, v.items[0]);
      out += ')';
      break;
    case Value::List:
      out += '(';
      for (size_t k = 0; k < v.items.size(); ++k) {
        if (k) out += ',';
        Append(out, v.items[k]);
      }
      out += ')';
      break;
  }
}

}  // namespace

void AppendValue(std::string& out, const Value& v) { Append(out, v); }

void WriteText(const Model& model, const std::function<void(const char*, size_t)>& put) {
  const Header& h = model.header;
  std::string out = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(";
  AppendStringList(out, h.description);
  out += ',' + EncodeString(h.implementationLevel) + ");\nFILE_NAME(";
  out += EncodeString(h.name) + ',' + EncodeString(h.timeStamp) + ',';
  AppendStringList(out, h.author);
  out += ',';
  AppendStringList(out, h.organization);
  out += ',' + EncodeString(h.preprocessorVersion) + ',' + EncodeString(h.originatingSystem) + ',' +
         EncodeString(h.authorization) + ");\nFILE_SCHEMA(";
  AppendStringList(out, h.schemas);
  out += ");\nENDSEC;\nDATA;\n";
  Sink data(put);
  data += out;
  for (const Instance& i : model.Instances()) {
    data += '#';
    AppendInt(data, i.id);
    data += '=';
    data += i.entity.str();
    data += '(';
    for (size_t k = 0; k < i.attrs.size(); ++k) {
      if (k) data += ',';
      Append(data, i.attrs[k]);
    }
    data.append(");\n", 3);
  }
  data += "ENDSEC;\nEND-ISO-10303-21;\n";
}

std::string WriteText(const Model& model) {
  std::string out;
  // About 80 bytes an instance: room made once, not by doubling copies.
  out.reserve(model.Instances().size() * 96 + 1024);
  WriteText(model, [&](const char* p, size_t n) { out.append(p, n); });
  return out;
}

bool WriteFile(Model& model, const std::string& linuxPath) {
  std::FILE* f = std::fopen(linuxPath.c_str(), "wb");
  if (!f) {
    model.Message(linuxPath + ": cannot be created (" + std::strerror(errno) + ")");
    return false;
  }
  bool whole = true;
  WriteText(model, [&](const char* p, size_t n) { whole = whole && std::fwrite(p, 1, n, f) == n; });
  whole = std::fflush(f) == 0 && whole;
  whole = std::fclose(f) == 0 && whole;
  if (!whole) model.Message(linuxPath + ": could not be written whole");
  return whole;
}

}  // namespace step
