// Hand-written DXF texts for the reader's tests: sections, tables, blocks
// and records from their code and value lines.
#pragma once

#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "plugins/convix/tests/convixfixture.h"

namespace convixtest {

using L = std::vector<std::string>;

// A file of an ENTITIES section alone.
inline std::string Entities(const L& body, const std::string& end = "\r\n") {
  // The body goes in unchecked between the section's opening and its ENDSEC, so it must hold whole
  // code and value pairs.
  L all = {"0", "SECTION", "2", "ENTITIES"};
  all.insert(all.end(), body.begin(), body.end());
  all.insert(all.end(), {"0", "ENDSEC", "0", "EOF"});
  return Dxf(all, end);
}
// Coordinates go out with six decimals: 0.5 becomes "0.500000". The extra pairs follow the end
// point and so belong to this LINE, until one with code 0 starts another record.
inline L Line(const std::string& layer, double x1, double y1, double x2, double y2, const L& extra = {}) {
  L l = {"0", "LINE", "8", layer, "10", std::to_string(x1), "20", std::to_string(y1), "11", std::to_string(x2),
         "21", std::to_string(y2)};
  l.insert(l.end(), extra.begin(), extra.end());
  return l;
}
// Joins the parts in order with nothing between them. A part with an odd number of strings would
// turn every later code into a value.
inline L Cat(std::initializer_list<L> parts) {
  L all;
  for (const L& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// A TABLES section with a LAYER table of (name, line type, colour).
inline L Tables(const std::vector<std::tuple<std::string, std::string, int>>& layers, const L& ltypes = {}) {
  L t = {"0", "SECTION", "2", "TABLES"};
  // With no line types given, the LTYPE table is left out altogether, not written empty.
  if (!ltypes.empty()) {
    t.insert(t.end(), {"0", "TABLE", "2", "LTYPE"});
    t.insert(t.end(), ltypes.begin(), ltypes.end());
    t.insert(t.end(), {"0", "ENDTAB"});
  }
  t.insert(t.end(), {"0", "TABLE", "2", "LAYER", "70", "1"});
  // The colour is the tuple's last member but goes out before the line type: ("WALL", "DASHED", 3)
  // gives 2 WALL, 70 0, 62 3, 6 DASHED.
  for (auto& l : layers)
    t.insert(t.end(), {"0", "LAYER", "2", std::get<0>(l), "70", "0", "62", std::to_string(std::get<2>(l)), "6",
                       std::get<1>(l)});
  t.insert(t.end(), {"0", "ENDTAB", "0", "ENDSEC"});
  return t;
}
// Adds only the EOF record, so each section must bring its own ENDSEC, as those from Tables,
// Blocks and Section do.
inline std::string File(std::initializer_list<L> sections) {
  L all = Cat(sections);
  all.insert(all.end(), {"0", "EOF"});
  return Dxf(all);
}
inline L Section(const std::string& name, const L& body) {
  L s = {"0", "SECTION", "2", name};
  s.insert(s.end(), body.begin(), body.end());
  s.insert(s.end(), {"0", "ENDSEC"});
  return s;
}

// Each pair is a block's name and the records inside it. The base point is 0, 0, so an INSERT's
// point is where the block's origin lands.
inline L Blocks(const std::vector<std::pair<std::string, L>>& blocks) {
  L b = {"0", "SECTION", "2", "BLOCKS"};
  for (auto& blk : blocks) {
    b.insert(b.end(), {"0", "BLOCK", "8", "0", "2", blk.first, "70", "0", "10", "0", "20", "0"});
    b.insert(b.end(), blk.second.begin(), blk.second.end());
    b.insert(b.end(), {"0", "ENDBLK"});
  }
  b.insert(b.end(), {"0", "ENDSEC"});
  return b;
}

}  // namespace convixtest
