// The font table's search by fields (face, size kind, frame, nearest size,
// then nearest width), through an index that finds the font the table's own
// pass in table order finds, ties included.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/database/records.h"

class DXF_FontSearch {
 public:
  // The table's own pass over `fonts` (in table order): of the fonts of the
  // key's face (any when it names none), size kind (any when 0) and frame,
  // the one nearest in size and then in width, as the pass keeps them.
  static const CAD_FontStruct* Linear(const std::vector<CAD_FontStruct>& fonts, const CAD_FontStruct& key);
  // The same font, found through an index of `fonts`. The index holds
  // until Clear(): call it whenever the table changes.
  const CAD_FontStruct* Find(const std::vector<CAD_FontStruct>& fonts, const CAD_FontStruct& key);
  void Clear() { classes_.clear(); }
  // Records looked at by Find since the search was made (the index's cost).
  size_t visited = 0;

 private:
  // The fonts one kind of key compares, sorted by size.
  struct Class {
    bool linear = false;  // a size that is no number: the pass alone is exact
    std::vector<double> size, width;
    std::vector<int> fromEnd;  // position counted from the table's end
    std::vector<std::vector<int>> top;  // sparse table: where fromEnd is greatest
    int Top(int lo, int hi) const;
  };
  using ClassKey = std::tuple<bool, std::string, char, short>;
  Class& ClassOf(const std::vector<CAD_FontStruct>& fonts, const CAD_FontStruct& key);
  std::map<ClassKey, Class> classes_;
  std::vector<int> chain_, ties_;
};
