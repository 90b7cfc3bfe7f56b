#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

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

void AppendStringList(std::string& out, const std::vector<std::string>& list) {
  out += '(';
  for (size_t k = 0; k < list.size(); ++k) {
    if (k) out += ',';
    out += EncodeString(list[k]);
  }
  out += ')';
}

}  // namespace

namespace {

// The real's text appended to `out`, without a string of its own (the
// writer appends some hundred thousand of them).
void AppendReal(std::string& out, double v) {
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
  std::string out = "'";
  // Plain ASCII (identifiers, names) needs no conversion.
  bool plain = true;
  for (char c : sjis) plain = plain && c >= 0x20 && c < 0x7F;
  if (plain) {
    for (char c : sjis) {
      if (c == '\'')
        out += "''";
      else if (c == '\\')
        out += "\\\\";
      else
        out += c;
    }
    return out + '\'';
  }
  std::vector<uint32_t> cps = CodePoints(enc::Cp932ToUtf8(sjis));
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
  return out;
}

void AppendValue(std::string& out, const Value& v) {
  switch (v.kind) {
    case Value::Unset: out += '$'; break;
    case Value::Derived: out += '*'; break;
    case Value::Integer: out += std::to_string(v.i); break;
    case Value::Real: AppendReal(out, v.r); break;
    case Value::String: out += EncodeString(v.s); break;
    case Value::Enum:
      out += '.';
      out += v.s;
      out += '.';
      break;
    case Value::Logical: out += v.i > 0 ? ".T." : v.i == 0 ? ".F." : ".U."; break;
    case Value::Ref:
      out += '#';
      out += std::to_string(v.i);
      break;
    case Value::Binary: out += "\"" + v.s + "\""; break;
    case Value::Typed:
      out += v.s;
      out += '(';
      if (!v.items.empty()) AppendValue(out, v.items[0]);
      out += ')';
      break;
    case Value::List:
      out += '(';
      for (size_t k = 0; k < v.items.size(); ++k) {
        if (k) out += ',';
        AppendValue(out, v.items[k]);
      }
      out += ')';
      break;
  }
}

std::string WriteText(const Model& model) {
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
  // About 80 bytes an instance: room made once, not by doubling copies.
  out.reserve(out.size() + model.Instances().size() * 96 + 64);
  for (const Instance& i : model.Instances()) {
    out += '#';
    out += std::to_string(i.id);
    out += '=';
    out += i.entity;
    out += '(';
    for (size_t k = 0; k < i.attrs.size(); ++k) {
      if (k) out += ',';
      AppendValue(out, i.attrs[k]);
    }
    out += ");\n";
  }
  out += "ENDSEC;\nEND-ISO-10303-21;\n";
  return out;
}

bool WriteFile(Model& model, const std::string& linuxPath) {
  const std::string text = WriteText(model);
  std::FILE* f = std::fopen(linuxPath.c_str(), "wb");
  if (!f) {
    model.Message(linuxPath + ": cannot be created (" + std::strerror(errno) + ")");
    return false;
  }
  bool whole = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  whole = std::fflush(f) == 0 && whole;
  whole = std::fclose(f) == 0 && whole;
  if (!whole) model.Message(linuxPath + ": could not be written whole");
  return whole;
}

}  // namespace step
