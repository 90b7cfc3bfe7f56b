// The ISO 10303-21 model, writer and reader: tokens both ways, header records,
// header-only and whole reads, faults reported with their line, the
// inverse relations, and the corpus under mutation.
#include <gtest/gtest.h>

#include <string>

#include "plugins/elemkit/fuzz.h"
#include "plugins/elemkit/ifc/step/step.h"
#include "tools/fuzz/fuzz.h"

namespace {

using step::Value;

// The schema can be chosen so that a test can build a header naming another one; the rest stays
// fixed.
std::string Head(const std::string& schema = "IFC151ADDENDUM1") {
  return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('d'),'2;1');\n"
         "FILE_NAME('n','t',('a'),('o'),'p','s','z');\nFILE_SCHEMA(('" +
         schema + "'));\nENDSEC;\n";
}
// Wraps records into a whole file. Each record has to bring its own semicolon and line end.
std::string File(const std::string& data) { return Head() + "DATA;\n" + data + "ENDSEC;\nEND-ISO-10303-21;\n"; }

TEST(StepValues, RealsAndTextsAreWrittenAsTheExchangeStructureWritesThem) {
  // A real keeps its point even without decimals, as in "250.", and also before an exponent, as in
  // "1.E-05". That point is what tells it from an integer in the file.
  struct {
    double v;
    const char* text;
  } reals[] = {{0, "0."}, {1, "1."}, {-250, "-250."}, {0.001, "0.001"}, {1e-05, "1.E-05"}, {2500.5, "2500.5"}};
  for (const auto& r : reals) EXPECT_EQ(step::FormatReal(r.v), r.text) << r.v;
  // The quote and the backslash have a meaning inside a text, so each is written twice.
  EXPECT_EQ(step::EncodeString("it's \\"), "'it''s \\\\'");
  // Shift-JIS goes out as UCS-2 in one group per run: 通 U+901A, ｴ U+FF74.
  EXPECT_EQ(step::EncodeString("通1'"), "'\\X2\\901A\\X0\\1'''");
  // Two neighbouring characters share one group, with four hex digits each, instead of opening a
  // group apiece.
  EXPECT_EQ(step::EncodeString("ｴﾚ"), "'\\X2\\FF74FF9A\\X0\\'");
  std::string out;
  // A value built from nothing is written as $, and the names of enumerations and types go out in
  // capitals however they were given.
  step::AppendValue(out, Value::Of({Value(), Value::Enumeration("solidwall"), Value::Bool(true), Value::Bool(false),
                                    Value::Instance(7), Value::Int(-3),
                                    Value::TypedValue("IfcPositiveLengthMeasure", Value::Num(1))}));
  EXPECT_EQ(out, "($,.SOLIDWALL.,.T.,.F.,#7,-3,IFCPOSITIVELENGTHMEASURE(1.))");
}

TEST(StepValues, TextsComeBackFromEveryEncoding) {
  // The flag is the expected return value. A character without a Shift-JIS form leaves "?" and
  // returns false: \S\A means A (41 hex) plus 80 hex, which is Á. A group cut short or half a
  // surrogate pair is also false.
  const struct {
    const char* in;
    const char* sjis;
    bool ok;
  } cases[] = {{"\\X2\\901A\\X0\\1''", "通1'", true},
               {"a\\\\b", "a\\b", true},
               {"\\X\\E9", "?", false},  // é has no Shift-JIS form
               {"\\X4\\0000901A\\X0\\", "通", true},
               {"\\S\\A", "?", false},
               {"\\X2\\90", "", false},
               {"\\X2\\D800\\X0\\", "", false}};
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(step::DecodeString(c.in, out), c.ok) << c.in;
    // Where decoding fails and no text is expected, whatever is left in the output is not checked.
    if (c.ok || *c.sjis) {
      EXPECT_EQ(out, c.sjis) << c.in;
    }
  }
}

TEST(StepModel, WrittenModelReadsBackWithItsNumbersHeaderAndValues) {
  step::Model m;
  m.header.description = {"Tkmd IFC-Out"};
  m.header.name = "Test File";
  m.header.author = {"Tekuma Rel.4.0"};
  m.header.schemas = {"IFC151ADDENDUM1"};
  // Type names may be given in mixed case; the written text below has them in capitals.
  uint32_t z = m.Create("IfcDirection", {Value::Reals({0, 0, 1})});
  uint32_t p = m.Create("IFCCARTESIANPOINT", {Value::Reals({1000, -250, 0})});
  uint32_t a = m.Create("IFCAXIS2PLACEMENT3D", {Value::Instance(p), Value::Instance(z), Value()});
  uint32_t g =
      m.Create("IFCGRIDAXIS", {Value::Text("Axis-1(通1')"), Value(), Value::Text("通1'"), Value(), Value::Bool(true)});
  // Numbers are handed out from 1 in the order of creation, so a record can refer to the ones made
  // before it.
  EXPECT_EQ(std::vector<uint32_t>({z, p, a, g}), std::vector<uint32_t>({1, 2, 3, 4}));
  const std::string text = step::WriteText(m);
  EXPECT_NE(text.find("#1=IFCDIRECTION((0.,0.,1.));\n#2=IFCCARTESIANPOINT((1000.,-250.,0.));\n"
                      "#3=IFCAXIS2PLACEMENT3D(#2,#1,$);\n"),
            std::string::npos);
  EXPECT_NE(text.find("FILE_SCHEMA(('IFC151ADDENDUM1'));"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);

  step::Model r;
  ASSERT_TRUE(step::ReadText(r, text.data(), text.size(), false)) << (r.messages.empty() ? "" : r.messages[0]);
  // The schema was set in capitals and is asked for in small letters, so the comparison must
  // ignore case.
  EXPECT_TRUE(r.HasSchema("ifc151addendum1"));
  EXPECT_EQ(r.header.author, std::vector<std::string>{"Tekuma Rel.4.0"});
  ASSERT_EQ(r.Instances().size(), 4u);
  // Attributes are found by their schema name: AxisTag is the third value given to IFCGRIDAXIS
  // above.
  const step::Value* tag = r.Attr(4, "AxisTag");
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->s, "通1'");
  EXPECT_EQ(r.Attr(3, "Location")->AsRef(), 2u);
  EXPECT_TRUE(r.Attr(3, "RefDirection")->IsUnset());
  EXPECT_EQ(r.Find(2)->attrs[0].items[1].AsReal(), -250.0);
  // Writing the model that was read must give the same text again, so a loss in the header, the
  // numbers or a value shows here even if no check above names it.
  EXPECT_EQ(step::WriteText(r), text);
}

TEST(StepRead, HeaderOnlyStopsAtTheHeaderAndNamesTheSchema) {
  step::Model m;
  // The data section is broken on purpose: the read succeeds only if it ends before that part.
  const std::string text = Head("IFC2X3") + "DATA;\n#1=IFCWALL(garbage\n";
  EXPECT_TRUE(step::ReadText(m, text.data(), text.size(), true));
  EXPECT_FALSE(m.HasSchema("IFC151ADDENDUM1"));
  EXPECT_TRUE(m.HasSchema("IFC2X3"));
  EXPECT_TRUE(m.Instances().empty());
}

TEST(StepRead, FaultsAreNamedByLineAndTheRestIsRead) {
  step::Model m;
  const std::string text = File(
      "#1=IFCDIRECTION((0.,0.,1.));\n"
      "#2=IFCWALL('w',#99);\n"
      "#3=IFCBEAM(1,,2);\n"
      "#1=IFCDIRECTION((1.,0.,0.));\n"
      "#4=IFCCARTESIANPOINT((1.,2.));\n");
  // The result is false as soon as there is a fault, yet the model keeps the good records, so a
  // caller can still use them.
  EXPECT_FALSE(step::ReadText(m, text.data(), text.size(), false));
  // #3 is skipped, the second #1 dropped, #99 unresolved reads unset.
  ASSERT_EQ(m.Instances().size(), 3u);
  EXPECT_TRUE(m.Find(2)->attrs[1].IsUnset());
  // The first definition of a number wins: its first part is 0, where the second #1 would have
  // given 1.
  EXPECT_EQ(m.Find(1)->attrs[0].items[0].AsReal(), 0.0);
  std::string all;
  // Joined into one text, so that the checks do not depend on the order of the messages.
  for (const std::string& s : m.messages) all += s + "\n";
  EXPECT_NE(all.find("line 9: "), std::string::npos) << all;  // #3
  EXPECT_NE(all.find("#1 is defined twice"), std::string::npos) << all;
  EXPECT_NE(all.find("#2 refers to #99"), std::string::npos) << all;
}

TEST(StepRead, NonFilesAndDeepNestingAreRefused) {
  step::Model m;
  const std::string none = "PK\x03\x04 not a step file";
  EXPECT_FALSE(step::ReadText(m, none.data(), none.size(), true));
  ASSERT_FALSE(m.messages.empty());
  EXPECT_NE(m.messages[0].find("ISO-10303-21"), std::string::npos);
  // The brackets are balanced, so the depth of 100 is the only thing to refuse.
  std::string deep = File("#1=IFCX(" + std::string(100, '(') + std::string(100, ')') + ");\n");
  EXPECT_FALSE(step::ReadText(m, deep.data(), deep.size(), false));
  EXPECT_TRUE(m.Instances().empty());
}

TEST(StepModel, InversesFindContainsAndOpenings) {
  step::Model m;
  const std::string text = File(
      "#1=IFCBUILDINGSTOREY('s',$,(),(),(),$,$,$,$,.BUILDINGSTOREY.,0.,$,$,$);\n"
      "#2=IFCWALL('w',$,(),(),(),$,$,$,$,$,.SOLIDWALL.,$,$,$);\n"
      "#3=IFCOPENINGELEMENT('o',$,(),(),(),$,$,$,$,.OPENING.,$);\n"
      "#4=IFCRELVOIDSELEMENT('v',$,(),.T.,.T.,#2,#3);\n"
      "#5=IFCRELCONTAINS('c',$,(),.T.,.F.,#1,(#2,#3),.BUILDINGSTOREYCONTAINER.,.T.);\n"
      "#6=IFCRELCONTAINS('d',$,(),.T.,.F.,#1,(#3),.BUILDINGSTOREYCONTAINER.,.T.);\n");
  ASSERT_TRUE(step::ReadText(m, text.data(), text.size(), false));
  // The answer is the relations that name the storey as the container, #5 and #6, and not the
  // elements inside them.
  EXPECT_EQ(m.Contains(1), std::vector<uint32_t>({5, 6}));
  // The wall stands only on the contained side of #5, which does not count.
  EXPECT_TRUE(m.Contains(2).empty());
  EXPECT_EQ(m.HasOpenings(2), std::vector<uint32_t>({4}));
  EXPECT_EQ(m.InstancesOf("IfcRelContains").size(), 2u);
  // HasOpenings gave the relation #4; the opening itself is one step further, through this
  // attribute.
  EXPECT_EQ(m.Attr(4, "RelatedOpeningElement")->AsRef(), 3u);
  EXPECT_EQ(m.Attr(1, "Elevation")->AsReal(), 0.0);
  // A name that the type does not have gives a null pointer, unlike an attribute that is there but
  // unset, which gives a value whose IsUnset is true.
  EXPECT_EQ(m.Attr(1, "NoSuchAttribute"), nullptr);
}

// ELK_MUTANTS in the environment asks for a longer run by hand.
TEST(StepFuzz, CorpusReadsWithoutFault) {
  // The variable counts tenfold here: 50 asks for 500 mutants, and without it 400 are run.
  EXPECT_EQ(
      fuzz::CheckCorpora(ELEMKIT_CORPUS,
                         {{"step", elkfuzz::FuzzStep,
                           size_t(std::getenv("ELK_MUTANTS") ? 10 * std::atoi(std::getenv("ELK_MUTANTS")) : 400)}}),
      "");
}

}  // namespace
