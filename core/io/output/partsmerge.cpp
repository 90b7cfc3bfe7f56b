// The merge of a part's setting file into "Parts.Set": every style of the
// part either is in "Parts.Set" already (the same record but for its id,
// after its own references were mapped) or is added under the next free
// id; the part's prims then refer to the ids their styles have there. Each
// reference is mapped once, by the id it had before the merge, so a colour
// renumbered 1 -> 3 and another 3 -> 4 never chain.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/api/styles.h"
#include "core/classlib/input.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/io/output/fileoutput.h"

namespace {

// Records equal but for their ids.
template <class R>
bool SameButId(R a, R b) {
  a.Id = 0;
  b.Id = 0;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Tables {
  std::vector<CAD_ColorStruct> colors;
  std::vector<CAD_FontStruct> fonts;
  std::vector<CAD_LStyleStruct> lstyles;
  std::vector<CAD_PatternStruct> patterns;
};

// The current project's four tables.
Tables ReadCurrent() {
  Tables t;
  for (LONG i = 0, n = CLI_CountColor(); i < n; ++i) {
    CAD_ColorStruct r{};
    if (CLI_GetColor(i, &r) == 0) t.colors.push_back(r);
  }
  for (LONG i = 0, n = CLI_CountFont(); i < n; ++i) {
    CAD_FontStruct r{};
    if (CLI_GetFont(i, &r) == 0) t.fonts.push_back(r);
  }
  for (LONG i = 0, n = CLI_CountLStyle(); i < n; ++i) {
    CAD_LStyleStruct r{};
    if (CLI_GetLStyle(i, &r) == 0) t.lstyles.push_back(r);
  }
  for (LONG i = 0, n = CLI_CountPattern(); i < n; ++i) {
    CAD_PatternStruct r{};
    if (CLI_GetPattern(i, &r) == 0) t.patterns.push_back(r);
  }
  return t;
}

using Map = std::map<int, int>;
int Mapped(const Map& m, int id) {
  auto it = m.find(id);
  return it == m.end() ? id : it->second;
}

// The id a style of the part gets in "Parts.Set"; -1 when it would pass
// the prims' one byte.
template <class R, class Find, class Add>
int Place(R record, const std::vector<R>& present, short maxId, Find find, Add add, int limit = 255) {
  for (const R& p : present)
    if (SameButId(p, record)) return p.Id <= limit ? p.Id : -1;
  const int found = find(record);
  if (found > 0) return found <= limit ? found : -1;
  const int id = maxId + 1;
  if (id > limit) return -1;
  record.Id = static_cast<int16_t>(id);
  add(record);
  return id;
}

}  // namespace

int FILE_MergePartsSettings(const char* copiedPart, const char* partsSet, const char* partSettingsCopy,
                            std::string* why) {
  if (why) why->clear();
  const LONG keptWindow = CurWindow ? FileWindowList.GetCurWindow() : 0;
  const LONG keptFile = CurFile ? CurFile->GetFileId() : 0;
  // The part's own tables, read through a project of their own.
  Tables part;
  const LONG setFile = FileWindowList.InsertFile();
  if (setFile > 0 && FileWindowList.SetCurFile(setFile) == 0) {
    if (CurFile->LoadSetFile(partSettingsCopy) == 0) part = ReadCurrent();
  }
  if (setFile > 0) FileWindowList.DeleteFile(setFile);

  int result = 1;
  const LONG file = FileWindowList.InsertFile();
  const LONG window = file > 0 ? FileWindowList.InsertWindow(file) : 0;
  auto restore = [&] {
    if (window > 0) FileWindowList.DeleteWindow(window);
    if (file > 0) FileWindowList.DeleteFile(file);
    if (keptFile > 0 && FileWindowList.FindFile(keptFile)) FileWindowList.SetCurFile(keptFile);
    if (keptWindow > 0 && FileWindowList.FindWindow(keptWindow)) FileWindowList.SetCurWindow(keptWindow);
  };
  if (window <= 0 || FileWindowList.SetCurFile(file) != 0) {
    restore();
    return 1;
  }
  Mouse.Wait();
  if (CurFile->LoadProjectFile(copiedPart, 1) != 0) {
    Mouse.Arrow();
    restore();
    return 0;
  }
  CAD_FileData* f = CurFile;
  f->LoadSetFile(partsSet);
  Tables present = ReadCurrent();
  Map colors, fonts, lstyles, patterns;
  auto refuse = [&](const char* what) {
    if (why)
      *why =
          std::string("Parts.Setの") + what + "の番号が部品に記録できる範囲を超えるため、部品の設定を統合できません。";
    result = 0;
  };
  for (const CAD_ColorStruct& c : part.colors) {
    const int id = Place(
        c, present.colors, CLI_GetColorMaxId(),
        [](CAD_ColorStruct r) -> int {
          // A colour of the same name is the same colour.
          if (!r.Name[0]) return 0;
          for (LONG i = 0, n = CLI_CountColor(); i < n; ++i) {
            CAD_ColorStruct p{};
            if (CLI_GetColor(i, &p) == 0 && std::strncmp(p.Name, r.Name, sizeof p.Name) == 0) return p.Id;
          }
          return 0;
        },
        [](CAD_ColorStruct r) { CLI_SetColor(&r, -1); });
    if (id < 0) {
      refuse("色");
      break;
    }
    if (id != c.Id) colors[c.Id] = id;
  }
  auto none = [](auto) { return 0; };
  for (size_t i = 0; result && i < part.fonts.size(); ++i) {
    CAD_FontStruct r = part.fonts[i];
    r.Color = static_cast<int16_t>(Mapped(colors, r.Color));
    r.FillColor = static_cast<int16_t>(Mapped(colors, r.FillColor));
    const int id = Place(r, present.fonts, CLI_GetFontMaxId(), none, [](CAD_FontStruct x) { CLI_SetFont(&x, 0); });
    if (id < 0)
      refuse("フォント");
    else if (id != r.Id)
      fonts[r.Id] = id;
  }
  for (size_t i = 0; result && i < part.lstyles.size(); ++i) {
    CAD_LStyleStruct r = part.lstyles[i];
    r.Color = static_cast<char>(Mapped(colors, static_cast<unsigned char>(r.Color)));
    r.Font = static_cast<int16_t>(Mapped(fonts, r.Font));
    const int id =
        Place(r, present.lstyles, CLI_GetLStyleMaxId(), none, [](CAD_LStyleStruct x) { CLI_SetLStyle(&x, 0); });
    if (id < 0)
      refuse("線種");
    else if (id != r.Id)
      lstyles[r.Id] = id;
  }
  for (size_t i = 0; result && i < part.patterns.size(); ++i) {
    CAD_PatternStruct r = part.patterns[i];
    r.Color = static_cast<int16_t>(Mapped(colors, r.Color));
    r.FillColor = static_cast<int16_t>(Mapped(colors, r.FillColor));
    r.LStyle = static_cast<int16_t>(Mapped(lstyles, r.LStyle));
    // A prim keeps its pattern in two bytes.
    const int id = Place(
        r, present.patterns, CLI_GetPatternMaxId(), none, [](CAD_PatternStruct x) { CLI_SetPattern(&x, 0); }, 32767);
    if (id < 0)
      refuse("ハッチングパターン");
    else if (id != r.Id)
      patterns[r.Id] = id;
  }
  if (result) {
    for (LONG i = 0, n = f->CountPrim(); i < n; ++i) {
      CAD_PrimRec p{};
      if (f->GetPrim(i, &p) != 0) continue;
      p.Color = static_cast<uint8_t>(Mapped(colors, p.Color));
      p.Back = static_cast<uint8_t>(Mapped(colors, p.Back));
      p.LStyle = static_cast<uint8_t>(Mapped(lstyles, p.LStyle));
      p.Font = static_cast<uint8_t>(Mapped(fonts, p.Font));
      p.Pattern = static_cast<int16_t>(Mapped(patterns, p.Pattern));
      f->PutPrim(i, &p);
    }
    if (f->SaveProjectFile(copiedPart) != 0 || f->SaveSetFile(partsSet) != 0) {
      if (why) *why = std::string("出力先ファイル ") + copiedPart + " が作成できません。";
      result = 0;
    }
  }
  Mouse.Arrow();
  restore();
  return result;
}
