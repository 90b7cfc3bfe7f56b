// Public DXF files of other writers (R12 to R2000, ASCII and binary,
// Japanese, damaged), read where they lie: each is read by the engine and
// compared field by field with what ezdxf reads from it, then written as
// R13, R14 and R2000 in both forms, and every written file is judged by
// ezdxf: ezdxf.readfile reads it, ezdxf.recover has nothing to mend, a
// binary file passes a strict binary reader, and its entities and texts are
// the ones ezdxf read from the original. One ezdxf process judges them all.
//
// The folder is given by TEKUMA_DXF_SAMPLES, or found beside the source
// tree (shared/dxf-samples); without it the test is skipped, or fails when CI is set.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/dxf/dxf_internal.h"
#include "engine/dxf/tests/compare.h"
#include "engine/tests/fixture.h"

namespace {

const std::string kData = TEKUMA_TEST_DATA;

bool IsDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string SamplesDir() {
  if (const char* e = std::getenv("TEKUMA_DXF_SAMPLES")) return IsDir(e) ? e : "";
  // The data folder is engine/dxf/tests/data of the tree.
  const std::string root = kData + "/../../../..";
  for (const char* up : {"/../shared/dxf-samples", "/../../shared/dxf-samples"})
    if (IsDir(root + up)) return root + up;
  return "";
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

std::string Unhex(const std::string& h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out += char(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

// The folder of the judge's file list (set by the test).
std::string g_dir;
std::string Path0() { return g_dir; }

// What ezdxf said of one file.
struct Verdict {
  std::string read, recover, strict;
  std::map<std::string, std::string> facts;
  std::vector<std::string> dump;  // model-space entities, UTF-8
};

std::map<std::string, Verdict> Judge(const std::vector<std::string>& files) {
  std::string list = Path0() + "/judge.list";
  {
    std::ofstream out(list);
    for (const std::string& f : files) out << f << "\n";
  }
  std::map<std::string, Verdict> v;
  FILE* p = popen(("xargs -d '\\n' -a '" + list + "' /usr/bin/python3 " + kData + "/judge_dxf.py 2>/dev/null").c_str(),
                  "r");
  if (!p) return v;
  std::string line;
  char buf[65536];
  while (fgets(buf, sizeof buf, p)) {
    line += buf;
    if (line.empty() || line.back() != '\n') continue;
    line.pop_back();
    std::vector<std::string> f = Split(line, '\t');
    line.clear();
    if (f.size() < 4) continue;
    Verdict& r = v[f[0]];
    r.read = f[1], r.recover = f[2], r.strict = f[3];
    for (size_t i = 4; i < f.size(); ++i) {
      size_t eq = f[i].find('=');
      if (eq != std::string::npos) r.facts[f[i].substr(0, eq)] = f[i].substr(eq + 1);
    }
    if (r.facts.count("dump") && !r.facts["dump"].empty()) r.dump = Split(Unhex(r.facts["dump"]), '\x1f');
  }
  pclose(p);
  return v;
}

// Two entity lines agree (the second may be the engine's): the same fields, numbers within a relative 1e-6
// (ASCII files keep seven significant digits), texts byte for byte.
bool Agree(const std::string& a, const std::string& b) {
  std::vector<std::string> x = Split(a, '\x1e'), y = Split(b, '\x1e');
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    // The engine names no kind it keeps only as its groups; ezdxf gives no
    // layer ("*") of some kinds it keeps as bare groups.
    if (x[i] == y[i] || (i == 0 && y[i] == "?") || x[i] == "*") continue;
    char* ea;
    char* eb;
    double da = std::strtod(x[i].c_str(), &ea), db = std::strtod(y[i].c_str(), &eb);
    if (*ea || *eb || x[i].empty() || y[i].empty()) return false;
    if (std::fabs(da - db) > 1e-6 * std::fmax(1.0, std::fmax(std::fabs(da), std::fabs(db)))) return false;
  }
  return true;
}

// Differences between two entity lists, at most a few described.
std::vector<std::string> Differences(const std::vector<std::string>& want, const std::vector<std::string>& got) {
  std::vector<std::string> out;
  auto show = [](const std::string& s) {
    std::string t = s;
    for (char& c : t)
      if (c == '\x1e') c = '|';
    return t;
  };
  if (want.size() != got.size())
    out.push_back(std::to_string(want.size()) + " entities, " + std::to_string(got.size()) + " read");
  for (size_t i = 0; i < want.size() && i < got.size() && out.size() < 4; ++i)
    if (!Agree(want[i], got[i])) out.push_back("entity " + std::to_string(i) + ": " + show(want[i]) + " / " + show(got[i]));
  return out;
}

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// The engine's model-space entities in the judge's form (kind, layer, main
// values; texts as the file's bytes).
std::vector<std::string> EngineDump(CRweDrawing* d, std::vector<bool>* kept) {
  static const std::map<int, const char*> kKinds = {
      {RWE_LINE, "LINE"},         {RWE_POINT, "POINT"},     {RWE_CIRCLE, "CIRCLE"},       {RWE_SHAPE, "SHAPE"},
      {RWE_TEXT, "TEXT"},         {RWE_ARC, "ARC"},         {RWE_TRACE, "TRACE"},         {RWE_SOLID, "SOLID"},
      {RWE_INSERT, "INSERT"},     {RWE_ATTDEF, "ATTDEF"},   {RWE_POLYLINE, "POLYLINE"},   {RWE_3DFACE, "3DFACE"},
      {RWE_DIMENSION, "DIMENSION"}, {RWE_VIEWPORT, "VIEWPORT"}, {RWE_ELLIPSE, "ELLIPSE"}, {RWE_SPLINE, "SPLINE"},
      {RWE_RAY, "RAY"},           {RWE_XLINE, "XLINE"},     {RWE_MTEXT, "MTEXT"},         {RWE_LEADER, "LEADER"},
      {RWE_TOLERANCE, "TOLERANCE"}, {RWE_MLINE, "MLINE"},   {RWE_LWPOLYLINE, "LWPOLYLINE"}, {RWE_HATCH, "HATCH"},
      {RWE_3DSOLID, "3DSOLID"},   {RWE_REGION, "REGION"},   {RWE_BODY, "BODY"}};
  std::vector<std::string> out;
  for (CRweEntity* e = d->blocks.model.first; e; e = e->next) {
    // Kinds kept as the groups of their file (written to that release only).
    kept->push_back(dynamic_cast<CRwe3dSolid*>(e) != nullptr || dynamic_cast<CRweOle2Frame*>(e) != nullptr);
    auto k = kKinds.find(e->GetType());
    std::vector<std::string> f{k != kKinds.end() ? k->second : "?"};
    const char* layer = d->layers.NameOfHandle(e->layer);
    f.push_back(layer ? layer : "0");
    auto p3 = [&f](const CRweVector3& v, int n) {
      const double c[3] = {v.x, v.y, v.z};
      for (int i = 0; i < n; ++i) f.push_back(Num(c[i]));
    };
    switch (e->GetType()) {
      case RWE_LINE:
        p3(static_cast<CRweLine*>(e)->start, 3);
        p3(static_cast<CRweLine*>(e)->end, 3);
        break;
      case RWE_CIRCLE:
        p3(static_cast<CRweCircle*>(e)->center, 3);
        f.push_back(Num(static_cast<CRweCircle*>(e)->radius));
        break;
      case RWE_ARC:
        p3(static_cast<CRweArc*>(e)->center, 3);
        f.push_back(Num(static_cast<CRweArc*>(e)->radius));
        break;
      case RWE_POINT: p3(static_cast<CRwePoint*>(e)->location, 3); break;
      case RWE_TEXT:
      case RWE_ATTDEF:
      case RWE_MTEXT: {
        auto* t = static_cast<CRweAttdef*>(e);
        p3(t->insertion, 2);
        f.push_back(t->text ? t->text : "");
        break;
      }
      case RWE_INSERT: {
        auto* i = static_cast<CRweInsert*>(e);
        p3(i->insertion, 2);
        CRweBlockRecord* b = d->blocks.FindByHandle(i->block);
        f.push_back(b && b->name ? b->name : "");
        break;
      }
      case RWE_DIMENSION: {
        auto* m = static_cast<CRweDimension*>(e);
        static const std::map<int, int> kDxf = {{RWE_DIM_LINEAR, 0},    {RWE_DIM_ALIGNED, 1}, {RWE_DIM_ANGULAR2L, 2},
                                                {RWE_DIM_DIAMETER, 3},  {RWE_DIM_RADIUS, 4},  {RWE_DIM_ANGULAR3P, 5},
                                                {RWE_DIM_ORDINATE, 6}};
        f.push_back(std::to_string(kDxf.count(m->kind) ? kDxf.at(m->kind) : -1));
        f.push_back(Num(m->dimRotation * 180.0 / 3.14159265358979323846));
        break;
      }
      default: break;
    }
    std::string line;
    for (size_t i = 0; i < f.size(); ++i) line += (i ? "\x1e" : "") + f[i];
    out.push_back(line);
  }
  return out;
}

class DxfSamples : public EngineTest {};

TEST_F(DxfSamples, EveryRoundTripOpensInEzdxf) {
  const std::string samples = SamplesDir();
  if (samples.empty() && std::getenv("CI"))
    FAIL()
        << "CI is set and the DXF sample folder (TEKUMA_DXF_SAMPLES or shared/dxf-samples beside the tree) is missing";
  if (samples.empty()) GTEST_SKIP() << "no DXF sample folder (set TEKUMA_DXF_SAMPLES or put shared/dxf-samples "
                                       "beside the tree); the sample round trips are not checked";
  g_dir = dir;
  std::vector<std::string> names;
  {
    std::ifstream m(samples + "/manifest.tsv");
    std::string line;
    while (std::getline(m, line))
      if (!line.empty() && line[0] != '#') names.push_back(Split(line, '\t')[0]);
  }
  ASSERT_GE(names.size(), 20u) << samples << "/manifest.tsv";

  struct Out {
    std::string path;
    int version, binary;
  };
  struct Sample {
    std::string name, path, refusal;
    std::vector<Out> outs;
    std::vector<std::string> engine;  // the engine's reading
    std::vector<bool> kept;           // its entities kept as their groups
    int version = 0;                  // the release the file is of
  };
  std::vector<Sample> all;
  std::vector<std::string> files;
  for (const std::string& name : names) {
    Sample s{name, samples + "/" + name, "", {}, {}, {}, 0};
    files.push_back(s.path);
    int32_t n = CDBStartFileReading(s.path.c_str());
    if (n < 0) {
      s.refusal = RWE_Registry().Message();
      if (s.refusal.empty()) s.refusal = "(no reason given)";
    } else {
      s.engine = EngineDump(Drawing(n), &s.kept);
      s.version = Drawing(n)->header.DXFVERSION;
      for (int v = 13; v <= 15; ++v)
        for (int b = 0; b < 2; ++b) {
          Out o{dir + "/" + name + ".R" + std::to_string(v) + (b ? "b" : "a") + ".dxf", v, b};
          int32_t r = v == 13 ? CDBSaveAsDxf13(n, o.path.c_str(), b)
                      : v == 14 ? CDBSaveAsDxf14(n, o.path.c_str(), b)
                                : CDBSaveAsDxf15(n, o.path.c_str(), b);
          EXPECT_EQ(r, 0) << o.path;
          s.outs.push_back(o);
          files.push_back(o.path);
        }
      CDBEndOperation(n);
    }
    all.push_back(s);
  }
  std::map<std::string, Verdict> verdicts = Judge(files);
  ASSERT_FALSE(verdicts.empty()) << "ezdxf gave no verdicts";

  int compared = 0, japanese = 0, refused = 0;
  for (const Sample& s : all) {
    SCOPED_TRACE(s.name);
    const Verdict& in = verdicts[s.path];
    bool ezdxfReads = in.read == "ok";
    if (!s.refusal.empty()) {
      // The engine refuses only what ezdxf cannot read either, with a
      // reason.
      EXPECT_FALSE(ezdxfReads) << "the engine refused a file ezdxf reads: " << s.refusal;
      std::printf("%-40s refused by the engine (%s) and by ezdxf.readfile\n", s.name.c_str(), s.refusal.c_str());
      ++refused;
      continue;
    }
    int clean = 0;
    // The engine's reading of the original is ezdxf's.
    if (ezdxfReads)
      for (const std::string& d : Differences(in.dump, s.engine)) ADD_FAILURE() << "engine's reading: " << d;
    for (const Out& o : s.outs) {
      SCOPED_TRACE(o.path);
      auto it = verdicts.find(o.path);
      ASSERT_NE(it, verdicts.end());
      const Verdict& v = it->second;
      EXPECT_EQ(v.recover, "ok");
      EXPECT_EQ(v.strict, "ok");
      clean += v.recover == "ok" && v.strict == "ok" && (!ezdxfReads || v.read == "ok");
      // What ezdxf reads of the original it reads of the copy: its
      // entities, their layers, points and texts, in the file's code page.
      if (!ezdxfReads) continue;
      EXPECT_EQ(v.read, "ok");
      EXPECT_EQ(v.facts.count("encoding") ? v.facts.at("encoding") : "", in.facts.at("encoding"));
      // Kinds kept as their groups go to their own release only.
      std::vector<std::string> want;
      for (size_t i = 0; i < in.dump.size(); ++i)
        if (o.version == s.version || i >= s.kept.size() || !s.kept[i]) want.push_back(in.dump[i]);
      for (const std::string& d : Differences(want, v.dump)) ADD_FAILURE() << d;
      ++compared;
      if (in.facts.at("encoding") == "cp932") ++japanese;
    }
    // File by file, what was shown.
    std::printf("%-40s %d of %zu round trips clean%s%s\n", s.name.c_str(), clean, s.outs.size(),
                ezdxfReads ? ", their entities and texts as ezdxf reads the original" : " (ezdxf.readfile refuses "
                                                                                        "the original; recover only)",
                ezdxfReads ? (", " + in.facts.at("encoding")).c_str() : "");
  }
  // Nearly every sample is read and written; the Japanese one among them.
  EXPECT_GE(compared, 20 * 6);
  EXPECT_GE(japanese, 6);
  EXPECT_LE(refused, 3);
}

}  // namespace

namespace {

// What the engine writes of each sample, damaged ones included, reads back
// to the drawing it wrote: the same table records with their names,
// handles and values, the same block records.
TEST_F(DxfSamples, WhatTheEngineWritesReadsBackToTheSameDrawing) {
  const std::string samples = SamplesDir();
  if (samples.empty() && std::getenv("CI"))
    FAIL()
        << "CI is set and the DXF sample folder (TEKUMA_DXF_SAMPLES or shared/dxf-samples beside the tree) is missing";
  if (samples.empty()) GTEST_SKIP() << "no DXF sample folder (set TEKUMA_DXF_SAMPLES or put shared/dxf-samples "
                                       "beside the tree)";
  std::ifstream m(samples + "/manifest.tsv");
  std::string line;
  int compared = 0;
  while (std::getline(m, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string name = Split(line, '\t')[0];
    SCOPED_TRACE(name);
    int32_t n = CDBStartFileReading((samples + "/" + name).c_str());
    if (n < 0) continue;  // the ezdxf test above says which are refused
    for (int binary = 0; binary < 2; ++binary) {
      std::string out = Path(binary ? "back.bin.dxf" : "back.dxf");
      // R2000 output of a drawing of any release: what it holds is kept.
      ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), binary), 0);
      int32_t b = CDBStartFileReading(out.c_str());
      ASSERT_GE(b, 0) << RWE_Registry().Message();
      DrawingDiff diff(Drawing(n), Drawing(b), binary ? 0.0 : 1e-6);
      CRweDrawing* a = Drawing(n);
      diff.TablesAndBlocks([a](const CRweBlockRecord& r) { return RWE_DxfSkipBlock(a, r, 15); });
      // No layer more: an entity without one lies on "0".
      EXPECT_EQ(Drawing(b)->layers.count, Drawing(n)->layers.count);
      for (const std::string& l : diff.lines) ADD_FAILURE() << l;
      ++compared;
      CDBEndOperation(b);
    }
    CDBEndOperation(n);
  }
  EXPECT_GE(compared, 40);
}

}  // namespace
