/*
 * Keeps the settings of the drawing commands in one table of named sections and keys, and converts
 * them between live numbers, the text of the settings file and little-endian binary blocks.
 * DRW_Param gives commands access to the live values, so what they write there is what gets saved.
 * Block lists the fields of each numbered block once, and Codec walks that list to measure, write
 * or read; a parameter set is those blocks packed one after another with their lengths. The stairs
 * hold a second, fuller copy of their values, which has to be filled before a write and copied
 * back after a read. The name of the set in use is kept here and mirrored into the default lists.
 */
#include "core/commands/params.h"

#include <cstdlib>
#include <cstring>

#include "core/api/state.h"
#include "core/classlib/numtext.h"
#include "core/classlib/window.h"
#include "core/database/custmdata.h"
#include "platform/base/crtfmt.h"

namespace {

// Little-endian fields of the stored blocks.
void PutLE(char* p, uint64_t v, int n) {
  // The lowest byte goes first whatever the machine's own order: 0x0102 in two bytes becomes 02
  // 01.
  for (int i = 0; i < n; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint64_t GetLE(const char* p, int n) {
  uint64_t v = 0;
  // The cast to uint8_t comes first because char may be signed; a byte of FF would otherwise widen
  // to -1 and set all the higher bits.
  for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
  return v;
}
void PutF64(char* p, double d) {
  uint64_t u;
  // The bits are copied rather than the pointer cast, which keeps the value exact and avoids
  // aliasing and alignment trouble.
  std::memcpy(&u, &d, 8);
  PutLE(p, u, 8);
}
double GetF64(const char* p) {
  uint64_t u = GetLE(p, 8);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}
void PutU16(char* p, uint16_t v) { PutLE(p, v, 2); }
uint16_t GetU16(const char* p) { return static_cast<uint16_t>(GetLE(p, 2)); }
void PutU32(char* p, uint32_t v) { PutLE(p, v, 4); }
uint32_t GetU32(const char* p) { return static_cast<uint32_t>(GetLE(p, 4)); }

// 'n' one number (written with two decimals at least), 'l' a list ('f'
// real, 'd' whole number per value), 's' the preset number, 'h' a field of
// the record that the settings file does not keep.
struct Key {
  std::string name;
  char kind;
  // For 'l' and 'h' the length of this string is the number of values, one character for each; for
  // 'n' and 's' it is not consulted.
  std::string format;
  std::string def;
  // Whole numbers are held as doubles too, and are narrowed when they are written out.
  std::vector<double> values;
};
struct Section {
  std::string name;
  std::vector<Key> keys;
};

std::vector<double> Parse(const std::string& text, size_t count) {
  std::vector<double> out;
  size_t start = 0;
  // The test allows start to equal the size, so a trailing comma gives one more value: "5," reads
  // as 5 and 0. An empty text likewise gives a single 0, not an empty list. Pieces past count are
  // ignored.
  while (out.size() < count && start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    out.push_back(std::atof(piece.c_str()));  // a piece that is no number gives 0
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

size_t CountOf(const Key& k) { return k.kind == 'l' || k.kind == 'h' ? k.format.size() : 1; }

// The values of a key from a text: the text's values in order, any missing
// one taken from the default.
std::vector<double> ValuesOf(const Key& k, const std::string& text) {
  // With the default "500,60,60" the text "650,80" gives 650, 80 and 60. The result has exactly
  // CountOf values, which lets the codec index values and format together.
  std::vector<double> def = Parse(k.def, CountOf(k)), got = Parse(text, CountOf(k));
  def.resize(CountOf(k), 0.0);
  for (size_t i = 0; i < got.size() && i < def.size(); ++i) def[i] = got[i];
  if (k.kind == 'l')
    for (size_t i = 0; i < def.size(); ++i)
      if (k.format[i] == 'd') def[i] = static_cast<double>(static_cast<int32_t>(def[i]));
  // The preset number is cut to 16 bits, the width in which both the text and the blocks hold it.
  if (k.kind == 's') def[0] = static_cast<double>(static_cast<int16_t>(def[0]));
  return def;
}

std::string TextOf(const Key& k) {
  switch (k.kind) {
    case 'n': return strd(k.values[0], 2);
    case 's': return crt_format("%hd", static_cast<short>(k.values[0]));
    // List values are written with two decimals, so 60.126 comes back from the settings file as
    // 60.13. The plain commas match what Parse splits on.
    default: {
      std::string out;
      for (size_t i = 0; i < k.values.size(); ++i) {
        if (i) out += ",";
        out +=
            k.format[i] == 'd' ? crt_format("%d", static_cast<int>(k.values[i])) : crt_format("%.*f", 2, k.values[i]);
      }
      return out;
    }
  }
}

// The values stay empty here; Build fills them from the defaults once all sections are in place.
Key Num(const char* name, const char* def) { return {name, 'n', "f", def, {}}; }
Key List(const char* name, const char* format, const char* def) { return {name, 'l', format, def, {}}; }

// An element section: "param", "no" and the four presets.
Section Element(const char* name, const char* paramFormat, const char* paramDef, const char* typeFormat, const char* t1,
                const char* t2, const char* t3, const char* t4) {
  // The preset number starts at 1, and the presets are named type_1 to type_4, the names the block
  // code puts together again when it looks them up.
  Section s{name, {List("param", paramFormat, paramDef), {"no", 's', "d", "1", {}}}};
  const char* types[4] = {t1, t2, t3, t4};
  for (int i = 0; i < 4; ++i) s.keys.push_back(List(crt_format("%s_%d", "type", i + 1).c_str(), typeFormat, types[i]));
  return s;
}

std::vector<Section> Build() {
  // Sections are found by name, so their order here decides only the order of listing and of
  // writing to the settings file. The order inside stored sets is fixed separately in Block.
  std::vector<Section> t;
  t.push_back({"平行線１", {Num("distance", "100")}});
  t.push_back({"平行線２", {Num("distance", "100")}});
  t.push_back({"Ｗ線", {Num("interval", "100")}});
  t.push_back({"Ｗ線連続", {Num("interval", "100")}});
  t.push_back({"角度指定線", {Num("angle", "0.5235987755833"), Num("distance", "1000.0")}});
  t.push_back(Element("角柱個別(平面)", "fffff", "500,500,60,60,0", "ffff", "500,500,60,60", "600,600,60,60",
                      "700,700,60,60", "800,800,60,60"));
  t.push_back(Element("丸柱(平面)", "fff", "500,60,60", "fff", "500,60,60", "600,60,60", "700,60,60", "800,60,60"));
  t.push_back(Element("柱(断面)", "ffff", "500,60,0,0", "ff", "500,60", "600,60", "700,60", "800,60"));
  t.push_back(Element("角柱一括(平面)", "fffff", "500,500,60,60,0", "ffff", "500,500,60,60", "600,600,60,60",
                      "700,700,60,60", "800,800,60,60"));
  t.push_back(Element("梁(平面)", "ffff", "300,60,0,0", "ff", "300,60", "300,60", "350,60", "400,60"));
  // Block 9 holds this value between the "param" values and the preset number. As an 'h' key it
  // survives loading and saving a block but does not reach the settings file.
  t.back().keys.push_back({"fifth", 'h', "f", "0", {}});
  t.push_back(Element("梁(断面)", "fffff", "300,500,60,0,0", "ffff", "300,500,60,0", "300,600,60,0", "350,700,60,0",
                      "400,700,60,0"));
  t.push_back(Element("壁", "ffff", "100,60,0,0", "ff", "100,60", "120,60", "150,60", "180,60"));
  t.push_back(Element("折れ壁", "fff", "100,0,0", "f", "100", "120", "150", "180"));
  t.push_back(Element("間仕切り壁", "ff", "65,0", "ff", "65,0", "75,0", "90,0", "100,0"));
  t.push_back(Element("床(断面)", "ffff", "120,0,0,0", "ff", "120,0", "150,0", "180,0", "200,0"));
  for (const char* name : {"階段(折り返し)", "階段(折り返しＲ付き)"}) {
    t.push_back(Element(
        name, "dfdfdf", "10,3000,10,3000,0,0", "fffffffffffff", "10,10,0,1,1500,3000,200,3000,1500,3000,1200,1200,200",
        "10,10,1,1,1500,3000,200,1500,1500,3000,1400,1400,200", "13,5,2,1,1200,3500,200,1200,3500,1200,1200,1200,200",
        "10,10,3,1,1500,3000,200,1500,1500,3000,1200,1200,200"));
    // The working values of the stair (counts, lengths, angle), kept whole
    // in the parameter block; "param" holds those the settings file keeps.
    t.back().keys.push_back({"work", 'h', "ffffffffffffff", "10,10,0,1,1500,3000,200,3000,1500,3000,1200,1200,200,0", {}});
  }
  t.push_back(Element("階段(片方向)", "dfff", "15,4000,1000,0", "ffffff", "15,1,1000,4000,1000,1200",
                      "10,1,1000,3000,1000,1200", "20,1,1000,5000,1000,1200", "5,1,1000,1500,1000,1200"));
  // Seven places: the six values of a preset and, last, the angle.
  t.back().keys.push_back({"work", 'h', "fffffff", "15,1,1000,4000,1000,1200,0", {}});
  t.push_back(Element("開口(平面)", "ffd", "800,0,1", "fd", "800,0", "900,0", "1000,0", "1200,0"));
  t.push_back(Element("片側開き(平面)", "fffffd", "800,0,30,10,0,1", "ffffdd", "800,0,30,10,0,0", "1000,0,30,10,0,0",
                      "800,800,30,10,0,0", "800,400,30,10,0,0"));
  t.push_back(Element("スイング(平面)", "fffffd", "800,0,30,10,0,1", "ffffd", "800,0,30,10,0", "800,800,30,10,0",
                      "900,900,30,10,0", "800,400,30,10,0"));
  t.push_back(Element("引違い(平面)", "ffffdd", "800,30,10,0,1,1", "dfffdd", "0,800,30,10,1,0", "1,1600,30,10,1,0",
                      "2,2400,30,10,1,0", "3,3200,30,10,1,0"));
  t.push_back(Element("折戸(平面)", "ffffdd", "800,30,10,0,1,1", "dfffdd", "0,800,30,10,1,0", "0,1000,30,10,1,0",
                      "1,1000,30,10,1,0", "1,1500,30,10,1,0"));
  for (const char* name : {"ＦＩＸ窓(平面)", "回転ドア(平面)"})
    t.push_back(
        Element(name, "ffffd", "600,30,10,0,1", "fffd", "600,30,10,0", "800,30,10,0", "1000,30,10,0", "2000,30,10,0"));
  t.push_back(
      Element("開口(立面)", "fffd", "800,1800,0,1", "dff", "0,800,1800", "0,900,2000", "1,800,1900", "1,1000,2000"));
  t.push_back(Element("片側開き(立面)", "fffd", "800,1800,0,1", "ddff", "0,0,800,1800", "1,0,800,1800", "2,1,1600,1800",
                      "3,1,1600,1800"));
  t.push_back(
      Element("ＦＩＸ窓(立面)", "fffd", "600,600,0,1", "dff", "0,600,600", "1,800,400", "2,600,1800", "2,600,1800"));
  t.push_back(Element("引違い(立面)", "fffd", "1200,1200,0,1", "dff", "0,1200,1200", "1,1800,1800", "2,2400,2000",
                      "3,3200,2000"));
  t.push_back(Element("面格子(立面)", "ffdfd", "800,800,8,0,1", "dffd", "0,800,800,8", "0,1400,1400,14",
                      "1,1400,1400,14", "2,1400,1400,9"));
  t.push_back(Element("ガラリ(立面)", "ffdfd", "600,600,12,0,1", "dffd", "0,600,600,12", "0,1200,1200,24",
                      "1,800,400,16", "2,600,1800,12"));
  t.push_back({"補助線", {Num("param", "500")}});
  t.push_back({"通り芯(個別)", {Num("param", "500")}});
  t.push_back({"トレース", {Num("distance", "100")}});
  // The format has one character, so just the 120 of this default is taken. The arc sections below
  // take two of their three numbers in the same way.
  t.push_back(Element("床(平面)", "f", "120,0", "f", "120", "150", "180", "200"));
  t.push_back({"仕上線", {List("param", "ff", "25,0")}});
  t.push_back({"仕上線(断面)", {List("param", "ff", "25,0")}});
  t.push_back({"天井線", {List("param", "ff", "350,0")}});
  t.push_back({"角処理/丸め", {Num("SunpoParam", "100.0")}});
  t.push_back({"角処理/角取り", {Num("SunpoParam", "100.0")}});
  t.push_back(Element("円弧梁", "ff", "300,60,0", "ffd", "300,60,0", "300,60,1", "350,60,1", "400,60,0"));
  // One value for each of the four presets; ArcKinds writes it as the fourth double of its preset.
  t.back().keys.push_back({"spare", 'h', "ffff", "0,0,0,0", {}});
  t.push_back(Element("円弧壁", "ff", "120,60,0", "ffd", "120,60,0", "120,0,0", "150,60,1", "180,60,0"));
  t.back().keys.push_back({"spare", 'h', "ffff", "0,0,0,0", {}});
  t.push_back(Element("円弧間仕切", "ff", "65,60,0", "ffd", "65,60,0", "75,0,1", "95,0,1", "100,0,0"));
  t.back().keys.push_back({"spare", 'h', "ffff", "0,0,0,0", {}});
  t.push_back(Element("円弧床", "ff", "120,0,0", "ffd", "120,0,0", "150,0,1", "180,0,1", "200,0,0"));
  t.back().keys.push_back({"spare", 'h', "ffff", "0,0,0,0", {}});
  t.push_back(Element("円弧ＦＩＸ窓", "ffffd", "600,30,10,0,1", "fffdd", "600,30,10,0,0", "800,30,10,0,0",
                      "1000,30,10,0,0", "2000,30,10,0,0"));
  t.push_back({"段違い線", {Num("SunpoParam", "3000.0")}});
  // Runs last, since until now each key has its default text but no values.
  for (Section& s : t)
    for (Key& k : s.keys) k.values = ValuesOf(k, k.def);
  return t;
}

std::vector<Section>& Table() {
  // Built on the first call. No section or key is added or removed afterwards, so pointers to a
  // key's values stay good.
  static std::vector<Section> t = Build();
  return t;
}

Section* FindSection(const std::string& name) {
  for (Section& s : Table())
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<double>& V(const char* section, const char* key) {
  std::vector<double>* v = DRW_Param(section, key);
  if (!v) std::abort();  // the block table names only keys of the section table
  return *v;
}

// Walks one block: measuring, writing or reading the same fields in the
// same order.
class Codec {
 public:
  enum Mode { kMeasure, kWrite, kRead };
  // The buffer may be null for measuring, since data is touched only in the other two modes.
  Codec(Mode mode, char* data) : m_mode(mode), m_data(data) {}
  // The position advances in each mode, so a measured length is exactly what a write fills and a
  // read consumes.
  void D(std::vector<double>& v, size_t i) {
    if (m_mode == kWrite) PutF64(m_data + m_pos, v[i]);
    if (m_mode == kRead) v[i] = GetF64(m_data + m_pos);
    m_pos += 8;
  }
  void S(std::vector<double>& v, size_t i) {
    // The fraction is dropped on the way to 16 bits, so 12.5 is stored as 12. Going through
    // int16_t in both directions keeps the sign: -1 is stored as FF FF and read back as -1.
    if (m_mode == kWrite) PutU16(m_data + m_pos, static_cast<uint16_t>(static_cast<int16_t>(v[i])));
    if (m_mode == kRead) v[i] = static_cast<int16_t>(GetU16(m_data + m_pos));
    m_pos += 2;
  }
  void L(std::vector<double>& v, size_t i) {
    if (m_mode == kWrite) PutU32(m_data + m_pos, static_cast<uint32_t>(static_cast<int32_t>(v[i])));
    if (m_mode == kRead) v[i] = static_cast<int32_t>(GetU32(m_data + m_pos));
    m_pos += 4;
  }
  // A read steps over the padding without looking at it.
  void Pad(int n) {
    if (m_mode == kWrite) std::memset(m_data + m_pos, 0, static_cast<size_t>(n));
    m_pos += n;
  }
  // The values of a list key by its format: reals as doubles, whole numbers
  // as 16-bit integers.
  void Values(const char* section, const char* key) {
    std::vector<double>& v = V(section, key);
    const std::string& f = FindKeyFormat(section, key);
    // A whole number takes 2 bytes and a real 8, so a "ffd" list takes 18 bytes.
    for (size_t i = 0; i < v.size(); ++i) f[i] == 'd' ? S(v, i) : D(v, i);
  }
  // The element's "param" values, its preset number and its four presets in
  // an area of the given size.
  void Element(const char* section, int area, bool withParam = true) {
    // A caller that passes withParam as false either writes "param" itself or leaves it out of the
    // block. For "壁" the whole comes to 162 bytes: 32 for four reals, 2 for the number and an area
    // of 128.
    if (withParam) Values(section, "param");
    S(V(section, "no"), 0);
    Presets(section, area);
  }
  void Presets(const char* section, int area) {
    int start = m_pos;
    for (int i = 1; i <= 4; ++i) Values(section, crt_format("type_%d", i).c_str());
    // The area must be at least as large as the four presets, because Pad cannot take a negative
    // count. The presets of "角柱個別(平面)" fill 128 bytes exactly; those of "壁" use 64, and 64 are
    // padded.
    Pad(area - (m_pos - start));
  }
  int Length() const { return m_pos; }

 private:
  static const std::string& FindKeyFormat(const char* section, const char* key) {
    // V has already run for the same names, so the section is known to exist.
    for (Key& k : FindSection(section)->keys)
      if (k.name == key) return k.format;
    std::abort();
  }
  Mode m_mode;
  char* m_data;
  int m_pos = 0;
};

// A stair's block: its counts (16-bit), lengths, angle, preset number and
// four presets of doubles.
void Stairs(Codec& c, const char* s, int counts, int lengths) {
  std::vector<double>& w = V(s, "work");
  for (int i = 0; i < counts; ++i) c.S(w, i);
  // The one beyond the lengths is the angle. A turning stair has 4 counts, 9 lengths and the
  // angle, which are the 14 places of its "work" key and take 88 bytes.
  for (int i = counts; i < counts + lengths + 1; ++i) c.D(w, i);
  c.S(V(s, "no"), 0);
  for (int n = 1; n <= 4; ++n) {
    std::vector<double>& p = V(s, crt_format("type_%d", n).c_str());
    // All preset values are doubles here, so a turning stair's presets take 4 x 13 x 8 = 416
    // bytes, with no padding after them.
    for (size_t i = 0; i < p.size(); ++i) c.D(p, i);
  }
}

// The arc elements' block: per kind the preset number and four presets of
// four doubles (thickness, offset, type and a spare).
void ArcKinds(Codec& c) {
  for (const char* s : {"円弧梁", "円弧壁", "円弧間仕切", "円弧床"}) {
    c.S(V(s, "no"), 0);
    std::vector<double>& spare = V(s, "spare");
    for (int n = 1; n <= 4; ++n) {
      std::vector<double>& p = V(s, crt_format("type_%d", n).c_str());
      // Each preset takes 32 bytes, its third value included as a double although the format marks
      // it as a whole number. With the preset number a kind comes to 130 bytes, the block to 520.
      c.D(p, 0), c.D(p, 1), c.D(p, 2), c.D(spare, static_cast<size_t>(n - 1));
    }
  }
}

// The stair's working values from its current preset and "param".
void StairWork(const char* s, bool straight) {
  std::vector<double>& w = V(s, "work");
  int no = static_cast<int>(V(s, "no")[0]);
  // The number comes from the settings file and may be anything, so one outside 1 to 4 falls back
  // to the first preset. The stored number itself is not changed.
  if (no < 1 || no > 4) no = 1;
  const std::vector<double>& preset = V(s, crt_format("type_%d", no).c_str());
  // The preset goes in first and "param" over it, so where both give a value "param" wins. A
  // preset is one value shorter than "work": the angle comes from "param" alone.
  for (size_t i = 0; i < preset.size() && i < w.size(); ++i) w[i] = preset[i];
  const std::vector<double>& p = V(s, "param");
  // param: 段数１, 段数１長, 段数２, 段数２長, 段数３, angle (straight:
  // 段数, 段数長, Ｐ１, angle) into their working places.
  static const int turn[6] = {0, 5, 1, 9, 2, 13}, line[4] = {0, 3, 2, 6};
  const int* at = straight ? line : turn;
  // For a turning stair a "param" of 12, 2800, 8 and so on puts 12 in place 0, 2800 in place 5 and
  // 8 in place 1.
  for (size_t i = 0; i < p.size() && i < (straight ? 4u : 6u); ++i) w[static_cast<size_t>(at[i])] = p[i];
}
// "param" holds the working values the settings file keeps; the block
// carries them in their working places.
void StairParamToWork(const char* s, bool straight) {
  // Unlike StairWork this applies no preset, so the working values that "param" does not cover,
  // such as those read from a block, are kept.
  std::vector<double>& w = V(s, "work");
  const std::vector<double>& p = V(s, "param");
  static const int turn[6] = {0, 5, 1, 9, 2, 13}, line[4] = {0, 3, 2, 6};
  const int* at = straight ? line : turn;
  for (size_t i = 0; i < p.size() && i < (straight ? 4u : 6u); ++i) w[static_cast<size_t>(at[i])] = p[i];
}
void StairWorkToParam(const char* s, bool straight) {
  const std::vector<double>& w = V(s, "work");
  std::vector<double>& p = V(s, "param");
  // The same places as in the two functions above, used the other way round. The three copies must
  // stay equal, or values would move to other places on each save and load.
  static const int turn[6] = {0, 5, 1, 9, 2, 13}, line[4] = {0, 3, 2, 6};
  const int* at = straight ? line : turn;
  for (size_t i = 0; i < p.size() && i < (straight ? 4u : 6u); ++i) p[i] = w[static_cast<size_t>(at[i])];
}
void StairsFromSettings() {
  StairWork("階段(折り返し)", false);
  StairWork("階段(折り返しＲ付き)", false);
  StairWork("階段(片方向)", true);
}
void StairsParamToWork() {
  StairParamToWork("階段(折り返し)", false);
  StairParamToWork("階段(折り返しＲ付き)", false);
  StairParamToWork("階段(片方向)", true);
}
void StairsWorkToParam() {
  StairWorkToParam("階段(折り返し)", false);
  StairWorkToParam("階段(折り返しＲ付き)", false);
  StairWorkToParam("階段(片方向)", true);
}

// The 29 blocks of a set, in their order.
void Block(int i, Codec& c) {
  // The case number is the block's index in the stored lengths, and the order of calls inside a
  // case is the byte layout. Changing either changes how sets already stored are read.
  switch (i) {
    case 0: c.D(V("平行線１", "distance"), 0); break;
    case 1: c.D(V("平行線２", "distance"), 0); break;
    // An empty block still has its index, with a length of 0, so the numbers after it do not
    // shift.
    case 2: break;  // the perpendicular line keeps nothing
    case 3: c.D(V("Ｗ線", "interval"), 0); break;
    case 4: c.D(V("Ｗ線連続", "interval"), 0); break;
    case 5: c.Element("角柱個別(平面)", 128); break;
    case 6: c.Element("丸柱(平面)", 128); break;
    case 7: c.Element("柱(断面)", 128); break;
    case 8: c.Element("角柱一括(平面)", 128); break;
    case 9:
      // The steps of Element are split up here to fit the extra double in after "param"; the block
      // comes to 32 + 8 + 2 + 128 = 170 bytes.
      c.Values("梁(平面)", "param");
      c.D(V("梁(平面)", "fifth"), 0);
      c.Element("梁(平面)", 128, false);
      break;
    case 10: c.Element("梁(断面)", 128); break;
    case 11: c.Element("壁", 128); break;
    case 12: c.Element("折れ壁", 128); break;
    case 13: c.Element("間仕切り壁", 128); break;
    case 14: c.Element("床(断面)", 128); break;
    case 15: Stairs(c, "階段(折り返し)", 4, 9); break;
    case 16: Stairs(c, "階段(折り返しＲ付き)", 4, 9); break;
    case 17: Stairs(c, "階段(片方向)", 2, 4); break;
    case 18:
      // The sections follow one another without separators, so their order in this list is part of
      // the layout. Together they take 1586 bytes.
      for (const char* s : {"開口(平面)", "片側開き(平面)", "スイング(平面)", "引違い(平面)", "折戸(平面)",
                            "ＦＩＸ窓(平面)", "回転ドア(平面)"})
        c.Element(s, 190);
      break;
    case 19:
      for (const char* s :
           {"開口(立面)", "片側開き(立面)", "ＦＩＸ窓(立面)", "引違い(立面)", "面格子(立面)", "ガラリ(立面)"})
        c.Element(s, 110);
      break;
    case 20: c.D(V("補助線", "param"), 0); break;
    case 21: break;  // the batch grid axes keep nothing
    case 22: c.D(V("通り芯(個別)", "param"), 0); break;
    case 23:
      c.D(V("トレース", "distance"), 0);
      // The section's own "param" is left out of the block, so loading a set does not change it.
      c.Element("床(平面)", 128, false);
      c.Values("仕上線", "param");
      c.Values("仕上線(断面)", "param");
      c.Values("天井線", "param");
      break;
    case 24: ArcKinds(c); break;
    case 25:
      // Only the first of the five "param" values is stored; the other four keep what the settings
      // file or the command gave them.
      c.D(V("円弧ＦＩＸ窓", "param"), 0);
      c.Element("円弧ＦＩＸ窓", 152, false);
      break;
    case 26: c.D(V("角処理/丸め", "SunpoParam"), 0); break;
    case 27: c.D(V("角処理/角取り", "SunpoParam"), 0); break;
    case 28:
      c.D(V("角度指定線", "angle"), 0);
      c.D(V("角度指定線", "distance"), 0);
      break;
    // An index out of range handles no field, so DRW_BlockLength answers 0 for it.
    default: break;
  }
}

std::string& CurrentName() {
  static std::string name;
  return name;
}

}  // namespace

// Hidden 'h' keys are found too, and an unknown name gives null. The pointer to the vector stays
// good, but resetting or reading the settings assigns new contents, so a reference to a single
// value should be fetched again after that.
std::vector<double>* DRW_Param(const char* section, const char* key) {
  Section* s = FindSection(section);
  if (!s) return nullptr;
  for (Key& k : s->keys)
    if (k.name == key) return &k.values;
  return nullptr;
}

// Lists the keys that the settings file keeps, in table order.
std::vector<std::pair<std::string, std::string>> DRW_ParamKeys() {
  std::vector<std::pair<std::string, std::string>> out;
  for (Section& s : Table())
    for (Key& k : s.keys)
      if (k.kind != 'h') out.emplace_back(s.name, k.name);
  return out;
}

void DRW_ResetCommandSettings() {
  // Hidden keys go back to their defaults as well, which reading the settings file does not do.
  // The file itself is not written.
  for (Section& s : Table())
    for (Key& k : s.keys) k.values = ValuesOf(k, k.def);
  StairsFromSettings();
}

void DRW_ReadCommandSettings() {
  for (Section& s : Table())
    for (Key& k : s.keys) {
      if (k.kind == 'h') continue;
      // The default text is passed along for a key the file lacks. A key that is there but has too
      // few values is completed by ValuesOf.
      std::string text = CustmData.GetProfileString(s.name.c_str(), k.name.c_str(), k.def.c_str());
      k.values = ValuesOf(k, text);
    }
  // The working values are not in the settings file, so they are rebuilt from the preset and
  // "param" just read.
  StairsFromSettings();
  // The set in use is the one the default-parameter file's load named
  // ("DefaultParam", "標準" when the key is missing); without the file none.
  const char* inUse = APP_DefaultLists().CurrentSet;
  // The length is bounded, so a name that fills its array without a terminator is not read past
  // the end.
  CurrentName().assign(inUse, strnlen(inUse, kParamSetNameSize - 1));
}

void DRW_WriteCommandSettings() {
  // A section at a time: the settings file is replaced (and flushed) once
  // per section rather than once per key, and ends the same.
  for (Section& s : Table()) {
    std::vector<std::pair<std::string, std::string>> keys;
    for (Key& k : s.keys)
      if (k.kind != 'h') keys.emplace_back(k.name, TextOf(k));
    CustmData.WriteProfileKeys(s.name.c_str(), keys);
  }
}

// The buffer must have room for DRW_BlockLength(i) bytes. A result of 0 means a refused call or
// one of the empty blocks, 2 and 21.
int DRW_SaveBlock(int i, char* out) {
  if (!out || i < 0 || i >= kParamBlocks) return 0;
  // Blocks carry the stairs' working values, so changes made to "param" must be copied over before
  // anything is written.
  StairsParamToWork();
  Codec c(Codec::kWrite, out);
  Block(i, c);
  return c.Length();
}

int DRW_LoadBlock(int i, const char* in, int length) {
  // The length must match exactly, because a block has no field marks by which a shorter or longer
  // one could be read.
  if (!in || i < 0 || i >= kParamBlocks || length != DRW_BlockLength(i)) return 0;
  // Casting const away is sound because the codec writes to the buffer only in kWrite mode.
  Codec c(Codec::kRead, const_cast<char*>(in));
  Block(i, c);
  StairsWorkToParam();
  return length;
}

int DRW_BlockLength(int i) {
  Codec c(Codec::kMeasure, nullptr);
  Block(i, c);
  return c.Length();
}

int DRW_ParamSetTotal() {
  int total = 0;
  for (int i = 0; i < kParamBlocks; ++i) total += DRW_BlockLength(i);
  return total;
}

int DRW_PackParamSet(short* lengths, char* data, int area) {
  // The whole set is measured before anything is written, so that a set
  // that would not fit the area leaves the record as it was.
  if (DRW_ParamSetTotal() > area) return -1;
  StairsParamToWork();
  int at = 0;
  for (int i = 0; i < kParamBlocks; ++i) {
    Codec c(Codec::kWrite, data + at);
    Block(i, c);
    // The longest block, 18, has 1586 bytes, so a length fits a short.
    lengths[i] = static_cast<short>(c.Length());
    at += c.Length();
  }
  // The spare slots are zeroed so that the sum checked in DRW_DecodeParamSet counts just the real
  // blocks.
  for (int i = kParamBlocks; i < kParamSetLengths; ++i) lengths[i] = 0;
  return at;
}

int DRW_UnpackParamSet(short* lengths, char* data) {
  int at = 0;
  for (int i = 0; i < kParamBlocks; ++i) {
    const int stored = lengths[i];
    // A negative length or one running past the area ends the walk with -1; the blocks before it
    // have been taken over by then.
    if (stored < 0 || at + stored > kParamSetArea) return -1;
    // A block of another length than the present layout is passed over and its settings stay,
    // while the position still moves by the stored length. With stored lengths 8, 8, 0 and 16,
    // block 3 expects 8 and is skipped, and block 4 is read from offset 32 as it should be.
    if (stored == DRW_BlockLength(i)) {
      Codec c(Codec::kRead, data + at);
      Block(i, c);
    }
    at += stored;
  }
  StairsWorkToParam();
  return at;
}

std::vector<APP_DefaultParamSet>& DRW_ParamSets() { return APP_DefaultLists().Sets; }

// Writing through this reference changes only the name held here; the default lists follow at the
// next store or choice.
std::string& DRW_CurrentSetName() { return CurrentName(); }

namespace {

// The file's lists carry the name of the set in use as well.
void ShareCurrentName() {
  char* to = APP_DefaultLists().CurrentSet;
  // Clearing the whole field and copying one byte less than its size leaves the name terminated,
  // with no remains of a longer one.
  std::memset(to, 0, APP_PARAM_SET_NAME);
  std::strncpy(to, CurrentName().c_str(), APP_PARAM_SET_NAME - 1);
}

// The stored name may fill its array without a terminator, so its length is bounded by the array
// size.
bool Named(const APP_DefaultParamSet& s, const std::string& name) {
  return name == std::string(s.Name, strnlen(s.Name, sizeof s.Name));
}

}  // namespace

int DRW_StoreCurrentSet() {
  static_assert(sizeof(APP_DefaultParamSet::Blocks) == kParamSetArea, "the file's set holds the whole area");
  static_assert(APP_PARAM_LENGTHS == kParamSetLengths && APP_PARAM_SET_NAME == kParamSetNameSize,
                "the file's set is the commands' set");
  // The file names the set in use even when its values could not be packed.
  ShareCurrentName();
  // Only a set of the current name is filled: none (a first run without
  // the file has no name) makes no set.
  for (APP_DefaultParamSet& s : DRW_ParamSets()) {
    if (!Named(s, CurrentName())) continue;
    // The values are packed into a separate zeroed set, so a failed pack leaves the stored one as
    // it was and the bytes after the last block are zero.
    APP_DefaultParamSet fresh{};
    if (DRW_PackParamSet(fresh.Lengths, fresh.Blocks) < 0) {
      if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO("ﾊﾞｯﾌｧｻｲｽﾞが足りません。", nullptr);
      return -1;
    }
    std::memcpy(fresh.Name, s.Name, sizeof fresh.Name);
    s = fresh;
    // Only the first set of that name is filled. Having no such set also gives 0, so the result
    // tells just whether packing failed.
    return 0;
  }
  return 0;
}

int DRW_ChooseSet(const char* name) {
  CurrentName() = name ? name : "";
  // The name is cut to leave room for the terminator. Otherwise a longer name would not equal its
  // own stored, shortened form, and each choice would add another set.
  if (CurrentName().size() >= kParamSetNameSize) CurrentName().resize(kParamSetNameSize - 1);
  ShareCurrentName();
  for (APP_DefaultParamSet& s : DRW_ParamSets())
    if (Named(s, CurrentName())) {
      // A set that was added but not yet filled has lengths of 0, so no block is read from it.
      DRW_UnpackParamSet(s.Lengths, s.Blocks);
      return 1;
    }
  // A new name: a set of it is added, filled at the next pack.
  if (!CurrentName().empty()) {
    APP_DefaultParamSet fresh{};
    std::strncpy(fresh.Name, CurrentName().c_str(), kParamSetNameSize - 1);
    DRW_ParamSets().push_back(fresh);
  }
  // 0 means that no stored set was applied, whether a new one was added or the name was empty.
  return 0;
}

// The record is the name, then two bytes for each length, then the whole data area, so its size
// does not depend on how much of the area is used.
void DRW_EncodeParamSet(const DRW_ParamSet& set, char* out) {
  std::memcpy(out, set.Name, kParamSetNameSize);
  for (int i = 0; i < kParamSetLengths; ++i)
    PutU16(out + kParamSetNameSize + 2 * i, static_cast<uint16_t>(set.Lengths[i]));
  std::memcpy(out + kParamSetNameSize + 2 * kParamSetLengths, set.Data, kParamSetArea);
}

bool DRW_DecodeParamSet(const char* in, size_t size, DRW_ParamSet* out) {
  if (!in || size < static_cast<size_t>(kParamSetRecordSize)) return false;
  std::memcpy(out->Name, in, kParamSetNameSize);
  // The terminator is forced, since the record may hold a name that fills the field.
  out->Name[kParamSetNameSize - 1] = '\0';
  int total = 0;
  for (int i = 0; i < kParamSetLengths; ++i) {
    out->Lengths[i] = static_cast<int16_t>(GetU16(in + kParamSetNameSize + 2 * i));
    // On a refusal the output is already partly overwritten, so the caller must not use it after
    // false.
    if (out->Lengths[i] < 0) return false;
    total += out->Lengths[i];
  }
  // Each length may be in range while their sum is not, so the total is compared with the area as
  // well.
  if (total > kParamSetArea) return false;
  std::memcpy(out->Data, in + kParamSetNameSize + 2 * kParamSetLengths, kParamSetArea);
  return true;
}

namespace paramsets_fuzz {
int FuzzOne(const uint8_t* data, size_t size) {
  static DRW_ParamSet set;
  if (!DRW_DecodeParamSet(reinterpret_cast<const char*>(data), size, &set)) return 0;
  // Unpacking a damaged set must stay inside it; the values it gives are
  // put back afterwards.
  DRW_ParamSet keep{};
  // The live settings are packed before the decoded set is unpacked over them, because unpacking
  // writes straight into the table.
  DRW_PackParamSet(keep.Lengths, keep.Data);
  DRW_UnpackParamSet(set.Lengths, set.Data);
  DRW_UnpackParamSet(keep.Lengths, keep.Data);
  return 0;
}
}  // namespace paramsets_fuzz
