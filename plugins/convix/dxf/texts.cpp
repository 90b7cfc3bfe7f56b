// TEXT, ATTRIB and MTEXT: the text's conversion (replacement codes, the
// caret code, full-width forms, vertical styles, MTEXT's control codes), the
// project font of its style and height, made when none fits, and its place.
//
// Fonts are chosen through a copy of the project's font table that the
// import keeps in step with it: the names tried one after another and the
// nearest-size search (through an index by size) cost no pass over the
// table each.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/primdata.h"
#include "core/api/styles.h"
#include "core/geometry/sge_base.h"
#include "platform/base/sjis.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/blocks.h"
#include "plugins/convix/dxf/entities.h"
#include "plugins/convix/dxf/fontsearch.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/fullwidth.h"
#include "plugins/convix/maps.h"

namespace {

constexpr double kTwoPi = 6.283185307;
constexpr size_t kMaxMText = 65534;
bool Is(const char* a, const char* b) { return a[0] == b[0] && std::strcmp(a, b) == 0; }

std::string Name(const CAD_FontStruct& f) { return std::string(f.Name, strnlen(f.Name, sizeof f.Name)); }

// The name S followed by the number i as a font record holds it: S is cut,
// on a character boundary, so that the number always fits. (A number cut
// off would give a name already taken, again and again.)
std::string Numbered(const std::string& s, int i) {
  const std::string number = std::to_string(i);
  const size_t room = sizeof(CAD_FontStruct::Name) - 1 - number.size();
  const std::string stem = s.size() <= room ? s : s.substr(0, sjis::CutLength(s.c_str(), room));
  return stem + number;
}

// A decimal number without sign or leading zero, and nothing else.
bool PlainNumber(const char* s) {
  if (!*s || *s == '0') return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// The least number i whose name S followed by i (as Numbered makes it) is
// `name`, 0 when there is none: the name is then no font of the run S1,
// S2, ... (a smaller number is the one a run reaches first).
int NumberIn(const std::string& name, const std::string& s) {
  size_t digits = 0;
  while (digits < name.size() && digits < 9 && name[name.size() - 1 - digits] >= '0' &&
         name[name.size() - 1 - digits] <= '9')
    ++digits;
  for (size_t k = 1; k <= digits; ++k) {
    const std::string tail = name.substr(name.size() - k);
    if (PlainNumber(tail.c_str()) && Numbered(s, std::stoi(tail)) == name) return std::stoi(tail);
  }
  return 0;
}

// What a choice rested on, so that an answer kept while fonts are made can
// be seen to hold still: the name S the style gave, whether the font named
// S answered at once (then only a font of that name changes it), the name
// looked up for the table's search and whether a font of it answered
// (else the nearest font by fields, which any font made may change), and
// the run S1, S2, ... the first-near step looked at (its length, and
// whether one of it fitted: then fonts numbered past the run change
// nothing, the first fitting still coming first).
struct FontBasis {
  std::string s, keyName;
  bool early = false, byName = false, ranRun = false, runFound = false;
  size_t runLen = 0;
  bool askOnly = false;  // a check's choice: -1 where a font would be made
};

// A kept answer: the question (its style by number, its height, width
// factor, oblique angle and scales bit for bit), the font, its basis, and
// how many of the fonts made since the table was read it was checked
// against.
struct FontAnswer {
  uint64_t values[5];
  int style;
  short id;
  size_t seen;
  FontBasis basis;
};

// The indexes checked against the passes they stand for (tests).
struct IndexCheck {
  bool on = false;
  long checks = 0, differences = 0;
  void Note(bool same) {
    ++checks;
    if (!same) ++differences;
  }
};
IndexCheck g_check;

// Whether answers are kept while fonts are made (tests compare with their
// being forgotten at each font made), and how often a kept answer was found
// to hold past a font made since it was given.
bool g_keepAnswers = true;
long g_heldPastMade = 0;

// The project's fonts in table order, with the first font of each name.
struct FontIndex {
  int count = -1;
  std::vector<CAD_FontStruct> fonts;
  // The first font of each name, counted from the table's end: a font made
  // goes in front, and the others keep their numbers.
  std::unordered_map<std::string, size_t> byName;
  // The fonts S1, S2, ... of a name S up to the first missing, by position
  // from the table's end, and sorted by size, for the first of them near a
  // size and width.
  struct NameRun {
    std::vector<size_t> fromEnd;                    // in number order
    std::vector<std::pair<double, size_t>> bySize;  // size, place in number order
    bool linear = false;                            // a size that is no number
  };
  std::unordered_map<std::string, NameRun> runs;
  // The answers given, by their question, through an open-addressed table
  // of their positions. A drawing of many text sizes keeps thousands: in
  // pieces that stay where they are, not an array moved to new memory at
  // each doubling.
  std::deque<FontAnswer> answers;
  std::vector<int32_t> slots;  // -1 empty; a power of two long, at most half full
  // The fonts made since the answers were first kept: how many, the last
  // one made under each name (its place in that order), and for each name
  // S whose run S1, S2, ... an answer looked at, the numbers of the fonts
  // of its run made, with their places.
  size_t made = 0;
  std::unordered_map<std::string, size_t> lastMade;
  std::unordered_map<std::string, std::vector<std::pair<size_t, int>>> runMade;
  // The styles asked for, numbered; the last one asked for answers first.
  std::unordered_map<std::string, int> styles;
  std::string lastStyle;
  int lastStyleNumber = -1;
  // For a name S, the first number whose S1, S2, ... name was free when a
  // font was last made of it: names below it are taken (a made font takes
  // its name, and fonts are not removed while the table is as we read it),
  // so the search for a free name starts there.
  std::unordered_map<std::string, int> firstFree;
  short maxId = 0;
  // The nearest-size search by fields.
  DXF_FontSearch search;

  void Reindex() {
    byName.clear();
    runs.clear();
    ForgetAnswers();
    search.Clear();
    maxId = 0;
    for (size_t i = 0; i < fonts.size(); ++i) {
      byName.emplace(Name(fonts[i]), fonts.size() - 1 - i);
      if (fonts[i].Id > maxId) maxId = fonts[i].Id;
    }
  }
  void Sync() {
    const int n = CLI_CountFont();
    if (n == count) return;
    fonts.clear();
    for (int i = 0; i < n; ++i) {
      CAD_FontStruct f{};
      if (CLI_GetFont(static_cast<LONG>(i), &f) == 0) fonts.push_back(f);
    }
    count = n;
    firstFree.clear();
    Reindex();
  }
  // Takes S(n+1), S(n+2), ... into a run of n fonts, as far as they go.
  void Extend(const std::string& s, NameRun& run) {
    for (size_t i = run.fromEnd.size() + 1;; ++i) {
      auto f = byName.find(Numbered(s, static_cast<int>(i)));
      if (f == byName.end()) break;
      const double size = fonts[At(f->second)].Size;
      if (std::isnan(size)) run.linear = true;
      run.fromEnd.push_back(f->second);
      const std::pair<double, size_t> e{size, i - 1};
      run.bySize.insert(std::upper_bound(run.bySize.begin(), run.bySize.end(), e), e);
    }
  }
  NameRun& Run(const std::string& s) {
    auto it = runs.find(s);
    if (it != runs.end()) return it->second;
    NameRun& run = runs[s];
    Extend(s, run);
    return run;
  }
  // The first of S1, S2, ... within 2 of a size and 0.1 of a width. Sizes
  // sorted: those within 2 are one stretch around the size.
  const CAD_FontStruct* FirstNear(const std::string& s, double size, double width, FontBasis* basis) {
    NameRun& run = Run(s);
    basis->ranRun = true;
    basis->runLen = run.fromEnd.size();
    const CAD_FontStruct* found = FirstNearIn(run, size, width);
    basis->runFound = found != nullptr;
    return found;
  }
  const CAD_FontStruct* FirstNearIn(NameRun& run, double size, double width) {
    auto fits = [&](size_t fromEnd) {
      const CAD_FontStruct& f = fonts[At(fromEnd)];
      return std::fabs(f.Size - size) < 2.0 && std::fabs(f.Width - width) < 0.1;
    };
    if (run.linear) {
      for (size_t at : run.fromEnd)
        if (fits(at)) return &fonts[At(at)];
      return nullptr;
    }
    const auto& v = run.bySize;
    const size_t mid =
        static_cast<size_t>(std::lower_bound(v.begin(), v.end(), size,
                                             [](const std::pair<double, size_t>& e, double k) { return e.first < k; }) -
                            v.begin());
    auto near = [&](size_t i) { return std::fabs(v[i].first - size) < 2.0; };
    size_t a = 0, b = mid;
    while (a < b) {
      const size_t h = (a + b) / 2;
      if (near(h))
        b = h;
      else
        a = h + 1;
    }
    const size_t lo = a;
    a = mid, b = v.size();
    while (a < b) {
      const size_t h = (a + b) / 2;
      if (near(h))
        a = h + 1;
      else
        b = h;
    }
    size_t first = SIZE_MAX;
    for (size_t i = lo; i < a; ++i)
      if (v[i].second < first && fits(run.fromEnd[v[i].second])) first = v[i].second;
    const CAD_FontStruct* found = first == SIZE_MAX ? nullptr : &fonts[At(run.fromEnd[first])];
    if (g_check.on) {
      const CAD_FontStruct* pass = nullptr;
      for (size_t at : run.fromEnd)
        if (fits(at)) {
          pass = &fonts[At(at)];
          break;
        }
      g_check.Note(found == pass);
    }
    return found;
  }
  // A font of `name` went in front: the runs it belongs to take it.
  void RunsTake(const std::string& name) {
    for (auto it = runs.begin(); it != runs.end();) {
      const size_t number = static_cast<size_t>(NumberIn(name, it->first));
      NameRun& run = it->second;
      if (number == 0 || number > run.fromEnd.size() + 1) {
        ++it;
      } else if (number == run.fromEnd.size() + 1) {
        Extend(it->first, run);
        ++it;
      } else {
        it = runs.erase(it);  // a font of the run is now another: made again when asked
      }
    }
  }
  const CAD_FontStruct* Named(const std::string& name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : &fonts[At(it->second)];
  }
  // The table's own search: a name finds its font; else the font of the
  // key's kind nearest in size, then in width (through the index).
  const CAD_FontStruct* Scan(const CAD_FontStruct& key, FontBasis* basis) {
    if (key.Name[0]) {
      basis->keyName = Name(key);
      if (const CAD_FontStruct* f = Named(basis->keyName)) {
        basis->byName = true;
        return f;
      }
    }
    const bool byFields =
        !(key.FaceName[0] == 0 && key.SizeType == 0 && key.Frame == 0 && key.Size < 0.01 && key.Width < 0.01);
    if (!byFields) return nullptr;
    const CAD_FontStruct* found = search.Find(fonts, key);
    if (g_check.on) g_check.Note(found == DXF_FontSearch::Linear(fonts, key));
    return found;
  }
  bool Insert(const CAD_FontStruct& f) {
    CAD_FontStruct copy = f;
    if (CLI_SetFont(&copy, 0L) != 0) return false;
    fonts.insert(fonts.begin(), f);
    ++count;
    byName[Name(f)] = fonts.size() - 1;  // the first of its name now
    if (f.Id > maxId) maxId = f.Id;
    RunsTake(Name(f));
    if (g_keepAnswers)
      NoteMade(Name(f));
    else
      ForgetAnswers();
    search.Added(fonts);
    return true;
  }
  size_t At(size_t fromEnd) const { return fonts.size() - 1 - fromEnd; }

  void ForgetAnswers() {
    answers.clear();
    slots.clear();
    made = 0;
    lastMade.clear();
    runMade.clear();
  }
  // A font was made under `name`: noted as the last of its name and in
  // each run it is numbered in (a number whose stem S, cut as Numbered cuts
  // it, the name begins with).
  void NoteMade(const std::string& name) {
    lastMade[name] = made;
    for (auto& run : runMade)
      if (const int number = NumberIn(name, run.first)) run.second.emplace_back(made, number);
    ++made;
  }
  bool MadeSince(const std::string& name, size_t seen) const {
    auto it = lastMade.find(name);
    return it != lastMade.end() && it->second >= seen;
  }
  // Whether the fonts made since an answer was given or last checked leave
  // what it rested on as it was: no font of the name S (it would answer
  // first); for an answer past that step, one found by name (the nearest by
  // fields may be any font made), no font of that name, and no font of the
  // run it looked at numbered within it (it is another font now), or none
  // at all when none of the run fitted (one might now).
  bool Holds(const FontAnswer& a) const {
    const FontBasis& b = a.basis;
    if (MadeSince(b.s, a.seen)) return false;
    if (b.early) return true;
    if (!b.byName || MadeSince(b.keyName, a.seen)) return false;
    if (!b.ranRun) return true;
    auto it = runMade.find(b.s);
    if (it == runMade.end()) return true;
    for (auto m = it->second.rbegin(); m != it->second.rend() && m->first >= a.seen; ++m)
      if (!b.runFound || static_cast<size_t>(m->second) <= b.runLen) return false;
    return true;
  }
  int StyleNumber(const char* style) {
    if (lastStyleNumber >= 0 && std::strcmp(lastStyle.c_str(), style) == 0) return lastStyleNumber;
    lastStyle = style;
    lastStyleNumber = styles.emplace(lastStyle, static_cast<int>(styles.size())).first->second;
    return lastStyleNumber;
  }
  static size_t HashOf(int style, const uint64_t* v) {
    uint64_t h = static_cast<uint64_t>(style) * 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 5; ++i) h = (h ^ v[i]) * 0x100000001B3ull, h ^= h >> 29;
    return static_cast<size_t>(h);
  }
  // The slot of a question: its answer's, or the empty one where it goes.
  int32_t* SlotOf(int style, const uint64_t* v) {
    const size_t mask = slots.size() - 1;
    for (size_t i = HashOf(style, v) & mask;; i = (i + 1) & mask) {
      int32_t& at = slots[i];
      if (at < 0) return &at;
      const FontAnswer& a = answers[static_cast<size_t>(at)];
      if (a.style == style && std::memcmp(a.values, v, sizeof a.values) == 0) return &at;
    }
  }
  // The kept answer to a question that still holds, or null.
  const FontAnswer* Kept(int style, const uint64_t* v) {
    if (slots.empty()) return nullptr;
    const int32_t at = *SlotOf(style, v);
    if (at < 0) return nullptr;
    FontAnswer& a = answers[static_cast<size_t>(at)];
    if (a.seen != made) {
      if (!Holds(a)) return nullptr;
      a.seen = made;
      ++g_heldPastMade;
    }
    return &a;
  }
  void Keep(int style, const uint64_t* v, short id, FontBasis&& basis) {
    if ((answers.size() + 1) * 2 > slots.size()) {
      slots.assign(slots.size() < 64 ? 128 : slots.size() * 2, -1);
      for (size_t i = 0; i < answers.size(); ++i)
        *SlotOf(answers[i].style, answers[i].values) = static_cast<int32_t>(i);
    }
    int32_t* at = SlotOf(style, v);
    if (*at < 0) {
      *at = static_cast<int32_t>(answers.size());
      answers.push_back(FontAnswer{});
    }
    FontAnswer& a = answers[static_cast<size_t>(*at)];
    std::memcpy(a.values, v, sizeof a.values);
    a.style = style;
    a.id = id;
    a.seen = made;
    if (basis.ranRun) runMade.emplace(basis.s, std::vector<std::pair<size_t, int>>{});
    a.basis = std::move(basis);
  }
};
FontIndex g_fonts;

void SetName(CAD_FontStruct& f, const std::string& name) {
  std::memset(f.Name, 0, sizeof f.Name);
  // A name that fits is copied whole; a longer one is cut on a character
  // boundary.
  const size_t n = std::strlen(name.c_str());
  if (n < sizeof f.Name)
    std::memcpy(f.Name, name.c_str(), n);
  else
    sjis::CopyBounded(f.Name, sizeof f.Name, name.c_str());
}

bool BeginsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Whether a font name is one of the numbered names of a name S too long to
// hold its number whole.
bool OfLongName(const std::string& name, const std::string& s) {
  size_t digits = 0;
  while (digits < name.size() && name[name.size() - 1 - digits] >= '0' && name[name.size() - 1 - digits] <= '9')
    ++digits;
  if (digits == 0 || digits > 9) return false;
  const std::string number = name.substr(name.size() - digits);
  if (!PlainNumber(number.c_str())) return false;
  return Numbered(s, std::stoi(number)) == name;
}

bool InFontList(const std::string& name) {
  for (DXF_FontListEntry* e = DXF_GetFontList(); e; e = e->next)
    if (std::strcmp(e->Name, name.c_str()) == 0) return true;
  return false;
}

// The project font of a text: style S, height H, width factor W, oblique
// angle O, the key scaled by (sx, sy); what the choice rested on goes to
// `basis`.
short Choose(const char* style, double h, double w, double oblique, double sx, double sy, FontBasis* basis);

short ChooseFont(const char* style, double h, double w, double oblique, double sx, double sy) {
  g_fonts.Sync();
  // The same question gets the same answer while what it rested on stays.
  const double values[5] = {h, w, oblique, sx, sy};
  uint64_t v[5];
  std::memcpy(v, values, sizeof v);
  const int number = g_fonts.StyleNumber(style);
  if (const FontAnswer* a = g_fonts.Kept(number, v)) {
    if (g_check.on) {
      FontBasis ask;
      ask.askOnly = true;
      g_check.Note(Choose(style, h, w, oblique, sx, sy, &ask) == a->id);
    }
    return a->id;
  }
  const int count = g_fonts.count;
  FontBasis basis;
  const short id = Choose(style, h, w, oblique, sx, sy, &basis);
  if (g_fonts.count == count) g_fonts.Keep(number, v, id, std::move(basis));
  return id;
}

short Choose(const char* style, double h, double w, double oblique, double sx, double sy, FontBasis* basis) {
  std::string s = style;
  for (DXF_FontName* m = DXF_GetFontNames(); m; m = m->next)
    if (s == m->ExternalName) {
      s = m->FontName;
      break;
    }
  // The cut a font record's name makes.
  CAD_FontStruct probe{};
  SetName(probe, s);
  s = Name(probe);
  basis->s = s;
  if (const CAD_FontStruct* f = g_fonts.Named(s))
    if (f->SizeType != 1 || std::fabs(f->Size - h) <= 1.0) {
      basis->early = true;
      return f->Id;
    }
  CAD_FontStruct key{};
  key.SizeType = 1;
  SetName(key, s);
  key.Size = h * sy;
  key.Width = h * w / 2 * sx;
  const DXF_FontListEntry* entry = nullptr;
  for (DXF_FontListEntry* e = DXF_GetFontList(); e; e = e->next) {
    if (std::strncmp(e->Name, s.c_str(), s.size()) != 0) continue;  // names that do not begin with s
    const char* rest = e->Name + s.size();
    if (!*rest || (PlainNumber(rest) && std::fabs(e->Height - h) < 1.0 && std::fabs(e->WidthFactor - w) < 1.0 &&
                   ((e->Italic != 0) == (oblique != 0)))) {
      entry = e;
      break;
    }
  }
  if (entry) {
    SetName(key, entry->Name);
    sjis::CopyBounded(key.FaceName, sizeof key.FaceName, entry->FaceName);
    key.Size = entry->FontHeight;
    key.Width = entry->FontWidth;
  }
  if (Name(key) == s) {
    if (const CAD_FontStruct* f = g_fonts.FirstNear(s, key.Size, key.Width, basis))
      std::memcpy(key.Name, f->Name, sizeof key.Name);
  }
  const CAD_FontStruct* found = g_fonts.Scan(key, basis);
  if (found && std::fabs(found->Size - key.Size) <= 2.0 && std::fabs(found->Width - key.Width) <= 0.1 &&
      (BeginsWith(Name(*found), s) || OfLongName(Name(*found), s)))
    return found->Id;
  const short foundId = found ? found->Id : 0;
  // Ids from 256 on are not made: the text takes the best font found.
  const int id = g_fonts.maxId + 1;
  if (id >= 256) return foundId;
  if (basis->askOnly) return -1;
  CAD_FontStruct made = found ? *found : CAD_FontStruct{};
  made.Size = key.Size;
  made.LineSpace = key.Size;
  made.Width = key.Width;
  if (!found) made.SizeType = 1;
  if (entry) {
    SetName(made, entry->Name);
    std::memset(made.FaceName, 0, sizeof made.FaceName);
    sjis::CopyBounded(made.FaceName, sizeof made.FaceName, entry->FaceName);
    made.Italic = entry->Italic == 1 ? 1 : 0;
  } else {
    int& from = g_fonts.firstFree[s];
    for (int i = from > 0 ? from : 1;; ++i) {
      SetName(made, Numbered(s, i));
      if (!InFontList(Name(made)) && !g_fonts.Named(Name(made))) {
        from = i;
        break;
      }
    }
  }
  if (oblique != 0) made.Italic = 1;
  made.Id = static_cast<short>(id);
  if (!g_fonts.Insert(made)) return foundId;
  if (!entry) DXF_WriteFontListEntry(&made, h, w);
  return made.Id;
}

// Whether Replace changes the text: without codes, a text without the
// caret code is as it was.
bool Replaces(const std::string& text) { return DXF_AnyReplaceCodes() || text.find("^ ") != std::string::npos; }

// The replacement table's codes and the caret code "^ ".
std::string Replace(const std::string& text) {
  if (!Replaces(text)) return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    int n = 0;
    if (DXF_ReplaceCode* r = DXF_FindReplaceCode(text.c_str() + i, &n)) {
      out += r->Replacement;
      i += static_cast<size_t>(n);
    } else if (text[i] == '^' && i + 1 < text.size() && text[i + 1] == ' ') {
      out += '^';
      i += 2;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool FullWidthMode() {
  const DXF_ConvOptionsRec* o = DXF_GetOptions();
  return o && o->TextMode == 1;
}

bool Vertical(const char* style) {
  for (DXF_VerticalStyle* v = DXF_GetVerticalStyles(); v; v = v->next)
    if (Is(v->Name, style)) return true;
  return false;
}

// A line break after every character but the last.
std::string OnePerLine(const std::string& text) {
  std::string out;
  for (const char* p = text.c_str(); *p;) {
    const char* next = sjis::Next(p);
    out.append(p, static_cast<size_t>(next - p));
    if (*next) out += "\r\n";
    p = next;
  }
  return out;
}

// Keeps at most `max` bytes, cut on a character boundary.
std::string Cut(const std::string& s, size_t max) {
  if (s.size() <= max) return s;
  return s.substr(0, sjis::CutLength(s.c_str(), max));
}

void KeepText(void* parent, short font, const std::string& text, double x, double y, double angle,
              unsigned short flags) {
  DXF_AnonBlock* block = static_cast<DXF_AnonBlock*>(parent);
  if (!block) return;
  DXF_AnonText* r = new DXF_AnonText{};
  r->FontId = font;
  sjis::CopyBounded(r->Text, sizeof r->Text, text.c_str());
  r->X = x - DXF_ConvertState.DrawingOffsetX;
  r->Y = y - DXF_ConvertState.DrawingOffsetY;
  r->Angle = angle;
  r->Flags = flags;
  DXF_AppendAnon(block->Texts, r);
}

void Draw(long object, short color, short font, double x, double y, double angle, std::string& text,
          unsigned short flags) {
  if (!DXF_StartPrim(object, color, nullptr)) return;
  CLI_SetFont(font);
  CLI_DrawText(x - DXF_ConvertState.DrawingOffsetX, y - DXF_ConvertState.DrawingOffsetY, angle, &text[0], flags);
}

}  // namespace

void DXF_ResetFontIndex() { g_fonts = FontIndex{}; }
void DXF_CheckFontIndex(bool on) { g_check = IndexCheck{on, 0, 0}; }
void DXF_KeepFontAnswers(bool keep) {
  g_keepAnswers = keep;
  g_heldPastMade = 0;
}
long DXF_FontAnswersHeldPastMade() { return g_heldPastMade; }
long DXF_FontIndexChecks() { return g_check.checks; }
long DXF_FontIndexDifferences() { return g_check.differences; }

void DXF_ParseText(FILE* file, DXF_TextRec& r) {
  DXF_EntityTexts& t = r.t;
  std::string& text = r.text;
  bool &hasText = r.hasText, &has11 = r.has11, &has21 = r.has21, &has73 = r.has73;
  char(&style)[40] = r.style;
  double *const p = r.p, *const q = r.q;
  double &height = r.height, &widthFactor = r.widthFactor, &angle = r.angle, &oblique = r.oblique;
  int &h72 = r.h72, &v73 = r.v73;
  int code = 0;
  char value[kDxfValueSize];
  DXF_Ocs ocs;
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    switch (code) {
      case 1: text = value, hasText = true; break;
      case 7: DXF_CopyName(style, value); break;
      case 10: p[0] = DXF_Double(value); break;
      case 20: p[1] = DXF_Double(value); break;
      case 11: q[0] = DXF_Double(value), has11 = true; break;
      case 21: q[1] = DXF_Double(value), has21 = true; break;
      case 40: height = DXF_Double(value); break;
      case 41: widthFactor = DXF_Double(value); break;
      case 50: angle = DXF_Double(value) / 360.0 * kTwoPi; break;
      case 51: oblique = DXF_Double(value); break;
      case 72: h72 = DXF_Int(value); break;
      case 73: v73 = DXF_Int(value), has73 = true; break;
      case 8:
      case 62: t.Take(code, value); break;
      default: ocs.Take(code, value);
    }
  }
  // Its points and direction on the plan (a text seen from below runs the
  // other way: it is not drawn mirrored).
  ocs.ToWcs(p[0], p[1]);
  ocs.ToWcs(q[0], q[1]);
  angle = ocs.Angle(angle);
}

void DXF_ReadText(int mode, FILE* file, void* parent, long object) {
  DXF_ParseAndDraw(mode, file, parent, object, DXF_ParseText, DXF_DrawTextRec);
}

void DXF_DrawTextRec(int mode, void* parent, long object, DXF_TextRec& r) {
  DXF_EntityTexts& t = r.t;
  const std::string& text = r.text;
  const char* const style = r.style;
  const double *const p = r.p, *const q = r.q;
  const double height = r.height, widthFactor = r.widthFactor, angle = r.angle, oblique = r.oblique;
  const int h72 = r.h72, v73 = r.v73;
  const bool has11 = r.has11, has21 = r.has21, has73 = r.has73;
  if (!r.hasText || text.empty()) return;
  unsigned short horizontal = 1, vertical = 0x40;
  switch (h72) {
    case 0: horizontal = 1; break;
    case 1: horizontal = 2; break;
    case 2:
    case 3:
    case 5: horizontal = 4; break;
    case 4: horizontal = 2, vertical = 0x20; break;
    default: horizontal = 1;
  }
  if (has73) {
    if (v73 == 0 || v73 == 2)
      vertical = 0x20;
    else if (v73 == 1)
      vertical = 0x40;
    else if (v73 == 3)
      vertical = 0x10;
  }
  unsigned short flags = static_cast<unsigned short>(horizontal | vertical);
  double at[2] = {p[0], p[1]};
  if ((h72 != 0 || v73 != 0) && has11 && has21) at[0] = q[0], at[1] = q[1];

  // The form is the drawing's to change: the text is replaced in place, and
  // copied only when its shown form differs (most texts are drawn as read).
  if (Replaces(r.text)) r.text = Replace(r.text);
  const std::string& replaced = r.text;
  std::string converted;
  std::string* shown = &r.text;
  if (FullWidthMode()) converted = CVX_ToFullWidth(*shown), shown = &converted;
  if (Vertical(style)) {
    converted = OnePerLine(*shown);
    shown = &converted;
    flags = 0x12;
  }
  DXF_InsertRec* insert = mode == DXF_READ_INSERT ? DXF_InsertOf(parent) : nullptr;
  const double sx = insert ? std::fabs(insert->ScaleX) : 1.0, sy = insert ? std::fabs(insert->ScaleY) : 1.0;
  const short font = ChooseFont(style, height, widthFactor, oblique, sx, sy);
  DXF_ConvertedLayer* layer = DXF_ResolveLayer(t.Layer);
  if (mode == DXF_READ_ANON) return KeepText(parent, font, Cut(replaced, 255), at[0], at[1], angle, flags);
  if (mode == DXF_READ_ANON_INSERT) return;
  int color = 0;
  if (insert && DXF_FieldIs(t.Layer, "0")) {
    layer = DXF_FindConvertedLayerField(insert->Layer);
    if (!layer) return;
    color = layer->Color;
  } else {
    if (!layer) return;
    color = DXF_ColorNumber(t.Color, layer);
  }
  if (!DXF_MakeCurrent(layer)) return;
  if (mode == DXF_READ_INSERT && parent) DXF_TransformChain(PRIMDATA_POINT, at, 2, insert);
  Draw(object, DXF_ProjectColor(color), font, at[0], at[1], angle, *shown, flags);
}

std::string DXF_ConvertMText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const bool codes = DXF_AnyReplaceCodes();
  for (size_t i = 0; i < text.size() && out.size() < kMaxMText;) {
    const char* at = text.c_str() + i;
    int n = 0;
    if (DXF_ReplaceCode* r = codes ? DXF_FindReplaceCode(at, &n) : nullptr) {
      out += r->Replacement;
      i += static_cast<size_t>(n);
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (sjis::IsLead(c)) {
      // A lead byte that the text's end cut off is no character.
      if (i + 1 < text.size()) out.append(at, 2);
      i += 2;
      continue;
    }
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      out += text[i++];
      continue;
    }
    const char k = text[i + 1];
    if (k == 'O' || k == 'L' || k == 'l' || k == '~' || k == 'o') {
      i += 2;
    } else if (k == 'U' && i + 2 < text.size() && text[i + 2] == '+') {
      i += 3;
      if (DXF_ReplaceCode* r = codes ? DXF_FindReplaceCode(text.c_str() + i, &n) : nullptr) {
        out += r->Replacement;
        i += static_cast<size_t>(n);
      }
    } else if (k == 'P') {
      out += "\r\n";
      i += 2;
    } else if (k == '{' || k == '}' || k == '\\') {
      out += k;
      i += 2;
    } else {
      const size_t semi = text.find(';', i);
      i = semi == std::string::npos ? i + 2 : semi + 1;
    }
  }
  out = Cut(out, kMaxMText);
  return out;
}

void DXF_ReadMText(int mode, FILE* file, void* parent, long object) {
  DXF_MTextRec r;
  DXF_EntityTexts& t = r.t;
  std::string& text = r.text;
  std::string last;
  bool hasText = false, has71 = false;
  double *const p = r.p, *const d = r.d;
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    switch (code) {
      case 3:
        // The pieces grow the text to its bound, no further.
        if (text.size() < kMaxMText) text += value;
        break;
      case 1: last = value, hasText = true; break;
      case 7: DXF_CopyName(r.style, value); break;
      case 10: p[0] = DXF_Double(value); break;
      case 20: p[1] = DXF_Double(value); break;
      case 11: d[0] = DXF_Double(value); break;
      case 21: d[1] = DXF_Double(value); break;
      case 40: r.height = DXF_Double(value); break;
      case 71: r.attach = DXF_Int(value), has71 = true; break;
      case 8:
      case 62: t.Take(code, value); break;
    }
  }
  if (hasText) text += last;
  // Without an attachment point the text hangs from its top left corner.
  if (!has71) r.attach = 1;
  DXF_DrawMTextRec(mode, parent, object, r);
}

void DXF_DrawMTextRec(int mode, void* parent, long object, DXF_MTextRec& r) {
  DXF_EntityTexts& t = r.t;
  std::string& text = r.text;
  const char* const style = r.style;
  double *const p = r.p, *const d = r.d;
  const double height = r.height;
  const int attach = r.attach;
  if (text.empty()) return;
  if (text.size() > 2 * kMaxMText) text.resize(2 * kMaxMText);
  double angle = 0;
  if (d[0] != 0 || d[1] != 0) SGE_Angle2Pnt_02(0.0, 0.0, d[0], d[1], &angle);
  const unsigned short vertical = attach < 4 ? 0x10 : attach <= 6 ? 0x20 : 0x40;
  const int m = ((attach % 3) + 3) % 3;
  const unsigned short horizontal = m == 1 ? 1 : m == 2 ? 2 : 4;
  const unsigned short flags = static_cast<unsigned short>(vertical | horizontal);

  const std::string out = DXF_ConvertMText(text);
  const short font = ChooseFont(style, height, 1.0, 0.0, 1.0, 1.0);
  if (mode == DXF_READ_ANON) return KeepText(parent, font, Cut(out, 255), p[0], p[1], angle, flags);
  if (mode == DXF_READ_ANON_INSERT) return;
  std::string shown = FullWidthMode() ? Cut(CVX_ToFullWidth(out), kMaxMText) : out;
  DXF_InsertRec* insert = mode == DXF_READ_INSERT ? DXF_InsertOf(parent) : nullptr;
  DXF_ConvertedLayer* layer = nullptr;
  int color = 0;
  if (insert && DXF_FieldIs(t.Layer, "0")) {
    layer = DXF_FindConvertedLayerField(insert->Layer);
    if (!layer) return;
    color = layer->Color;
  } else {
    layer = DXF_FindConvertedLayerField(t.Layer);
    if (!layer) return;
    color = DXF_ColorNumber(t.Color, layer);
  }
  if (mode != DXF_READ_INSERT && !DXF_MakeCurrent(layer, true)) return;
  if (mode == DXF_READ_INSERT && parent)
    for (const DXF_InsertRec* r = insert; r; r = r->Outer) {
      if (r->ScaleX < 0) p[0] = -p[0];
      if (r->ScaleY < 0) p[1] = -p[1];
      p[0] += r->DX;
      p[1] += r->DY;
    }
  Draw(object, DXF_ProjectColor(color), font, p[0], p[1], angle, shown, flags);
}
