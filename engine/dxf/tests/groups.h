// Groups written out as a DXF's bytes, in ASCII with LF or CR LF line ends
// or in binary (two-byte codes, values in the kind the code has), for the
// tests that read the same entities in every form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/dxf/dxf_codes.h"

namespace dxf_test {

struct Group {
  int code;
  std::string value;
};
using Groups = std::vector<Group>;

// kBinaryR12: binary with the one-byte codes of an R12 file (255 and two
// bytes for a wider code).
enum Form { kLf, kCrLf, kBinary, kBinaryR12 };

inline std::string Encode(const Groups& gs, Form form) {
  std::string out;
  for (const Group& g : gs) {
    if (form == kLf || form == kCrLf) {
      const char* end = form == kLf ? "\n" : "\r\n";
      char code[16];
      std::snprintf(code, sizeof code, "%3d", g.code);
      out += std::string(code) + end + g.value + end;
      continue;
    }
    if (form == kBinaryR12 && g.code < 255) {
      out += char(g.code);
    } else {
      if (form == kBinaryR12) out += char(255);
      out += char(g.code & 0xFF);
      out += char((g.code >> 8) & 0xFF);
    }
    switch (RWE_DxfKindOf(g.code)) {
      case RWE_DXF_REAL: {
        double d = std::strtod(g.value.c_str(), nullptr);
        out.append(reinterpret_cast<const char*>(&d), 8);
        break;
      }
      case RWE_DXF_INT16: {
        int16_t v = int16_t(std::atoi(g.value.c_str()));
        out.append(reinterpret_cast<const char*>(&v), 2);
        break;
      }
      case RWE_DXF_INT32: {
        int32_t v = int32_t(std::atol(g.value.c_str()));
        out.append(reinterpret_cast<const char*>(&v), 4);
        break;
      }
      default: out += g.value + '\0';
    }
  }
  return out;
}

}  // namespace dxf_test
