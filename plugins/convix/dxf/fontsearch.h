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
  void Clear() {
    classes_.clear();
    last_ = nullptr;
  }
  // The table gained `fonts.front()` (a font goes in front): the index
  // takes it in without being made again.
  void Added(const std::vector<CAD_FontStruct>& fonts);
  // Records looked at by Find since the search was made (the index's cost).
  size_t visited = 0;

 private:
  // The fonts one kind of key compares, sorted by size.
  struct Class {
    // What the class compares: a face (unless any), a size kind (0 any), a frame.
    bool anyFace = true;
    std::string face;
    char sizeType = 0;
    short frame = 0;
    bool linear = false;  // a size that is no number: the pass alone is exact
    std::vector<double> size, width;
    std::vector<int> fromEnd;  // position counted from the table's end
    std::vector<std::vector<int>> top;  // sparse table: where fromEnd is greatest
    int Top(int lo, int hi) const;
    void MakeTop();
    bool Takes(const CAD_FontStruct& r) const;
    bool Asks(const CAD_FontStruct& key) const;
  };
  using ClassKey = std::tuple<bool, std::string, char, short>;
  Class& ClassOf(const std::vector<CAD_FontStruct>& fonts, const CAD_FontStruct& key);
  std::map<ClassKey, Class> classes_;
  Class* last_ = nullptr;  // the class last asked for
  std::vector<int> chain_, ties_;
};
