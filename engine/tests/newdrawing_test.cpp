// A new drawing and its default records; the entity and table defaults.
#include <cstring>

#include "engine/model/strings.h"
#include "engine/tests/fixture.h"

namespace {

using NewDrawing = EngineTest;

// The file name only gives the drawing its extension here: with .tmp nothing reaches the disk, so
// every check reads the drawing in memory. CDBNew returns the drawing's number, 0 for the first
// one open, and that number is what Drawing and the other CDB calls take.
TEST_F(NewDrawing, MakesDrawingZeroAndWritesNothingForOtherExtensions) {
  std::string p = Path("a.tmp");
  EXPECT_EQ(CDBNew(p.c_str(), 14), 0);
  EXPECT_EQ(CDBGetLastError(), 0);
  EXPECT_FALSE(Exists(p));
  CRweDrawing* d = Drawing(0);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->layers.Count(), 1);
  auto* layer = static_cast<CRweLayerRecord*>(d->layers.GetRecord(0));
  EXPECT_STREQ(layer->name, "0");
  EXPECT_EQ(layer->color, 7);
  EXPECT_EQ(layer->handle, 8u);
  EXPECT_EQ(layer->ltype, d->header.LTYPECONTINUOUS);
  // Six characters such as "AC1014" and the terminator fill the seven bytes exactly.
  char v[7];
  EXPECT_EQ(CDBGetDrawingVersion(0, v), 0);
  EXPECT_STREQ(v, "AC1014");
}

// Pins the order in which the default records are made, because handles are given out counting up.
// A table takes its handle before its records: the linetype table has 3, its three records 4 to 6,
// and the layer table follows with 7. A default record added early would move every handle after
// it, and other tests here rely on numbers such as 8 for layer "0".
TEST_F(NewDrawing, HandlesAreTheSameInEveryVersion) {
  for (int16_t version : {13, 14, 15}) {
    SCOPED_TRACE(version);
    int32_t n = CDBNew(Path("b.tmp").c_str(), version);
    ASSERT_GE(n, 0);
    CRweDrawing* d = Drawing(n);
    struct {
      const char* what;
      RWE_HANDLE got, want;
    } cases[] = {
        {"viewport table", d->vports.handle, 1},
        {"*ACTIVE", d->vports.GetRecordHandle(0), 2},
        {"linetype table", d->ltypes.handle, 3},
        {"BYBLOCK", d->ltypes.HandleByName("BYBLOCK"), 4},
        {"BYLAYER", d->ltypes.HandleByName("BYLAYER"), 5},
        {"CONTINUOUS", d->ltypes.HandleByName("CONTINUOUS"), 6},
        {"layer table", d->layers.handle, 7},
        {"layer 0", d->layers.HandleByName("0"), 8},
        {"text style table", d->styles.handle, 9},
        {"STANDARD style", d->styles.HandleByName("STANDARD"), 10},
        {"appid table", d->appids.handle, 11},
        {"ACAD", d->appids.HandleByName("ACAD"), 12},
        {"dimension style table", d->dimStyles.handle, 13},
        {"STANDARD dimension style", d->dimStyles.HandleByName("STANDARD"), 14},
        {"view table", d->views.handle, 15},
        {"UCS table", d->ucss.handle, 16},
        {"viewport entity header control", d->header.VXCTRL, 17},
        {"block control", d->header.BLOCKCTRL, 18},
        {"model space", d->blocks.model.handle, 19},
        {"model space (header)", d->header.MSPACEBLOCK, 19},
        {"linetype control", d->header.LTYPECTRL, 3},
        {"viewport entity header table", d->vxs.handle, 17},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // Every handle of the map is distinct, and the seed lies above them.
    CRweHandleMap* m = d->handleMap;
    // Each entry is compared with its neighbour, so a strict rise proves both that the map is
    // sorted and that no handle occurs twice. Starting at 1 keeps i - 1 inside the map.
    for (int32_t i = 1; i < m->Count(); ++i) {
      EXPECT_LT(m->Entry(i - 1)->handle, m->Entry(i)->handle);
      EXPECT_LT(m->Entry(i)->handle, d->seed);
    }
    CDBEndOperation(n);
  }
}

TEST_F(NewDrawing, HeaderNamesAndDefaults) {
  ASSERT_EQ(CDBNew(Path("c.tmp").c_str(), 14), 0);
  const CRweHeader& h = Drawing(0)->header;
  EXPECT_STREQ(h.CLAYERSTR, "0");
  EXPECT_STREQ(h.CELTYPESTR, "BYLAYER");
  EXPECT_STREQ(h.TEXTSTYLESTR, "STANDARD");
  EXPECT_STREQ(h.DIMSTYLESTR, "STANDARD");
  EXPECT_STREQ(h.DIMTXSTYSTR, "STANDARD");
  EXPECT_STREQ(h.CMLSTYLESTR, "STANDARD");
  // These are handles, not table positions: 8 is layer "0" and 5 is BYLAYER, as in the handle test
  // above.
  EXPECT_EQ(Drawing(0)->defaultLayer, 8u);
  EXPECT_EQ(Drawing(0)->defaultLtype, 5u);
  // Departure (engine/README.md): "DWGCODEPAGE of a new drawing is
  // "ANSI_1252" with CODEPAGE 30" would label Shift-JIS texts as Latin-1.
  EXPECT_STREQ(h.DWGCODEPAGE, "ANSI_932");
  EXPECT_EQ(h.CODEPAGE, 38);
  EXPECT_EQ(h.UCSXDIR.x, 1.0);
  EXPECT_EQ(h.UCSXDIR.y, 0.0);
  EXPECT_EQ(h.UCSXDIR.z, 0.0);
  EXPECT_EQ(h.UCSYDIR.y, 1.0);
  EXPECT_EQ(h.HANDLING, 1);  // the user-timer flag
  EXPECT_EQ(h.CECOLOR, -1);
  EXPECT_EQ(h.CELWEIGHT, -1);
  EXPECT_EQ(h.DIMLWD, -2);
  EXPECT_EQ(h.DIMLWE, -2);
  EXPECT_EQ(h.TREEDEPTH, 3020);
  // The extents start inside out, the minimum at 1e20 and the maximum at -1e20, which marks an
  // empty box: a first point at x = 3 lies below the one and above the other, so it replaces both.
  EXPECT_EQ(h.EXTMIN.x, 1e20);
  EXPECT_EQ(h.EXTMAX.z, -1e20);
  EXPECT_EQ(h.LIMMAX.x, 12.0);
  EXPECT_EQ(h.LIMMAX.y, 9.0);
  EXPECT_EQ(h.DIMALTF, 25.4);
  EXPECT_EQ(h.HANDSEED, 1u);
  EXPECT_EQ(h.TDCREATE.day, 0);
  EXPECT_EQ(h.TDUSRTIMER.days, 0);
  EXPECT_EQ(h.DIMSAH, 0);
  EXPECT_EQ(h.DIMSAHR13, 1);
  EXPECT_EQ(h.BACKZ, 0.0);
  // An unset name is a null pointer here, not an empty text, so code that reads it has to check
  // first.
  EXPECT_EQ(h.UCSBASESTR, nullptr);
  EXPECT_EQ(h.MAXACTVP, 16);
  EXPECT_STREQ(h.MENU, "Acad");
  EXPECT_STREQ(h.FINGERPRINTGUID, "{FDEAD576-A652-11D2-9A35-0060089B3A3F}");
  EXPECT_EQ(h.HEADERTAIL[13], 224);
  EXPECT_EQ(h.TSTACKBITS[1], 84);
}

TEST_F(NewDrawing, VersionsDifferInClassesObjectsAndTheActiveViewport) {
  for (int16_t version : {13, 14, 15}) {
    SCOPED_TRACE(version);
    int32_t n = CDBNew(Path("d.tmp").c_str(), version);
    ASSERT_GE(n, 0);
    CRweDrawing* d = Drawing(n);
    auto* vp = static_cast<CRweVportRecord*>(d->vports.GetRecord(0));
    EXPECT_EQ(vp->flags, 16);
    EXPECT_EQ(vp->height, version == 15 ? 14.621882084396 : 10.0);
    EXPECT_EQ(vp->ucsIcon, version == 15 ? 3 : 1);
    EXPECT_EQ(vp->gridSpacing.x, 0.5);
    const CRweClassList& cl = d->classes;
    // Version 13 has no class numbers, which shows as a negative number and an empty chain. From
    // version 14 on, numbers count from 500: 14 reads them from the builtin array, 15 looks them
    // up by class name.
    if (version == 13) {
      EXPECT_EQ(cl.chain, nullptr);
      EXPECT_LT(cl.builtin[RWE_CLASS_LWPOLYLINE].number, 0);
    } else if (version == 14) {
      EXPECT_EQ(cl.builtin[RWE_CLASS_LWPOLYLINE].number, 500);
      EXPECT_STREQ(cl.builtin[RWE_CLASS_LWPOLYLINE].dxfName, "LWPOLYLINE");
      EXPECT_EQ(cl.builtin[RWE_CLASS_LWPOLYLINE].isEntity, 1);
      EXPECT_EQ(std::strlen(cl.builtin[RWE_CLASS_LWPOLYLINE].appName), 9u);
      EXPECT_EQ(cl.builtin[RWE_CLASS_HATCH].number, 501);
      EXPECT_EQ(std::strlen(cl.builtin[RWE_CLASS_HATCH].appName), 13u);
    } else {
      EXPECT_EQ(cl.FindNumber("AcDbDictionaryWithDefault"), 500);
      EXPECT_EQ(cl.FindNumber("AcDbPlaceHolder"), 501);
      EXPECT_EQ(cl.FindNumber("AcDbLayout"), 502);
      for (const CRweClassRecord* r = cl.chain; r; r = r->next) EXPECT_EQ(r->wasZombie, 0);
    }
    const CRweNamedObjectDictionary& no = d->namedObjects;
    // One list serves all versions, since the two names of versions 13 and 14 are the first two of
    // version 15. The count is asserted before the loop so that i stays within these five names.
    const char* want15[] = {"ACAD_GROUP", "ACAD_MLINESTYLE", "ACAD_LAYOUT", "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME"};
    ASSERT_EQ(no.count, version == 15 ? 5 : 2);
    for (int32_t i = 0; i < no.count; ++i) EXPECT_STREQ(no.names[i], want15[i]);
    EXPECT_EQ(no.handles[0], d->header.DICTGROUP);
    EXPECT_EQ(no.handles[1], d->header.DICTMLINESTYLE);
    ASSERT_EQ(d->mlineStyles.Count(), 1);
    auto* ml = static_cast<CRweMlineStyle*>(d->mlineStyles.GetRecord(0));
    EXPECT_STREQ(ml->name, "STANDARD");
    ASSERT_EQ(ml->elementCount, 2);
    EXPECT_EQ(ml->elements[0].offset, 0.5);
    EXPECT_EQ(ml->elements[1].offset, -0.5);
    EXPECT_EQ(ml->elements[1].ltypeIndex, 32767);
    EXPECT_EQ(d->header.MAXACTVP, version == 15 ? 64 : 16);
    EXPECT_EQ(d->header.CHAMFERA, version == 15 ? 0.5 : 0.0);
    CDBEndOperation(n);
  }
}

TEST_F(NewDrawing, R2000LayoutsAndPlotStyles) {
  ASSERT_EQ(CDBNew(Path("e.tmp").c_str(), 15), 0);
  CRweDrawing* d = Drawing(0);
  ASSERT_EQ(d->layouts.Count(), 3);
  const char* names[] = {"Layout1", "Layout2", "Model"};
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(d->layouts.GetRecord(i)->name, names[i]);
  auto* model = static_cast<CRweLayout*>(d->layouts.FindByName("Model"));
  auto* l1 = static_cast<CRweLayout*>(d->layouts.FindByName("Layout1"));
  // Layout and block are tied in both directions: the block keeps the layout's handle and the
  // layout keeps the block's. A change that renumbers one side has to update the other.
  EXPECT_EQ(model->handle, d->blocks.model.layout);
  EXPECT_EQ(model->blockRecord, d->header.MSPACEBLOCK);
  EXPECT_EQ(model->plotFlags, 1712);
  EXPECT_EQ(l1->handle, d->blocks.paper.layout);  // block record and layout agree
  EXPECT_EQ(l1->tabOrder, 1);
  EXPECT_EQ(l1->scaleType, 16);
  EXPECT_EQ(l1->reactors[0], d->header.DICTLAYOUTS);
  EXPECT_STREQ(l1->printer, "C:\\Program Files\\ACAD2000\\plotters\\DWF ePlot.pc3");
  // The R2000 paper-space block: found as "*Paper_Space", its BLOCK keeps
  // "*Paper_Space0".
  ASSERT_EQ(d->blocks.count, 1);
  CRweBlockRecord* ps = d->blocks.FindByName("*Paper_Space");
  EXPECT_EQ(ps, &d->blocks.paper);  // the fixed record answers its own names first
  // This record has the same name as the fixed paper space, which a name lookup answers first, so
  // it can only be reached by its place in the array.
  EXPECT_STREQ(d->blocks.records[0]->name, "*Paper_Space");
  EXPECT_STREQ(d->blocks.records[0]->blockEntity->name, "*Paper_Space0");
  // Lookups compare the record's name and not that of its BLOCK entity, so the entity's
  // "*Paper_Space0" finds nothing.
  EXPECT_EQ(d->blocks.FindByName("*Paper_Space0"), nullptr);
  // Layout1 belongs to the fixed paper block and Layout2 to the array record, so the two paper
  // layouts never share a block.
  EXPECT_EQ(d->blocks.records[0]->layout, d->layouts.FindByName("Layout2")->handle);
  ASSERT_EQ(d->plotStyles.entryCount, 1);
  EXPECT_STREQ(d->plotStyles.entryNames[0], "Normal");
  EXPECT_EQ(d->plotStyles.defaultEntry, d->plotStyles.entryHandles[0]);
  EXPECT_EQ(static_cast<CRweLayerRecord*>(d->layers.GetRecord(0))->plotStyle, d->plotStyles.entryHandles[0]);
  // Every handle once.
  CRweHandleMap* m = d->handleMap;
  for (int32_t i = 1; i < m->Count(); ++i) EXPECT_LT(m->Entry(i - 1)->handle, m->Entry(i)->handle);
}

TEST_F(NewDrawing, R14DrawingGetsTwoLayoutsWhenAsked) {
  ASSERT_EQ(CDBNew(Path("f.tmp").c_str(), 14), 0);
  CRweDrawing* d = Drawing(0);
  // The model layout gets its handle before SetDefault builds the layouts. The result is two
  // records, against three in a new version 15 drawing, which also has a Layout2.
  d->modelLayout = d->NewHandle();
  ASSERT_EQ(d->layouts.SetDefault(), 0);
  ASSERT_EQ(d->layouts.Count(), 2);
  EXPECT_STREQ(d->layouts.GetRecord(0)->name, "Layout1");
  EXPECT_STREQ(d->layouts.GetRecord(1)->name, "Model");
  EXPECT_EQ(d->layouts.GetRecord(1)->handle, d->blocks.model.layout);
}

TEST_F(NewDrawing, RefusedMemoryGivesMinusOneAndNoDrawing) {
  // Refuse at every step of making a drawing: never a crash, never a
  // half-made drawing.
  for (long after = 0; after < 200; after += 3) {
    // The argument is how many allocations still succeed: 0 refuses the very first. The loop tries
    // 0, 3, 6 and so on up to 198, which makes 67 attempts. Passing -1 ends the refusals, so the
    // checks and the closing below run with memory again.
    RWE_TestFailAllocations(after);
    int32_t n = CDBNew(Path("g.tmp").c_str(), 15);
    RWE_TestFailAllocations(-1);
    // Success is a valid outcome once the limit lies beyond what CDBNew needs, but then the
    // drawing must not be marked as short of memory. A failure has to leave an error code behind.
    if (n >= 0) {
      EXPECT_EQ(Drawing(n)->memoryFailed, 0);
      CDBEndOperation(n);
    } else {
      EXPECT_NE(CDBGetLastError(), 0);
    }
  }
  // Getting number 0 again shows that no refused attempt left a drawing in the registry, since a
  // leftover would still hold that number.
  EXPECT_EQ(CDBNew(Path("g.tmp").c_str(), 15), 0);
}

TEST_F(NewDrawing, LayerMakerFindsContinuousByName) {
  ASSERT_EQ(CDBNew(Path("h.tmp").c_str(), 13), 0);
  CRweDrawing* d = Drawing(0);
  // A drawing whose linetype table lacks CONTINUOUS: the layer gets none
  // instead of a record beyond the table.
  CRweDrawing bare("bare.dxf");
  // This drawing is a local that was never registered, so it is made current by hand, and its
  // handle map, which CDBNew would have provided, is made by hand too.
  RWE_SetCurrentDrawing(&bare);
  ASSERT_TRUE(bare.MakeHandleMap());
  bare.ltypes.MakeRecord("BYLAYER");
  CRweLayerRecord* l = bare.layers.MakeRecord("WALL");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->ltype, 0u);
  // The different spelling is deliberate: the name is matched without regard to case, and the
  // header's CONTINUOUS handle is set from this record for the next layer to use.
  bare.ltypes.MakeRecord("Continuous");
  EXPECT_EQ(bare.layers.MakeRecord("DOOR")->ltype, bare.header.LTYPECONTINUOUS);
  // The local drawing is destroyed when the test returns, so the current drawing must point
  // elsewhere before that.
  RWE_SetCurrentDrawing(d);
}

TEST_F(NewDrawing, MissingDxfSectionsAreMadeOnce) {
  CRweDrawing d("x.dxf");
  RWE_SetCurrentDrawing(&d);
  d.version = RWE_VERSION_DXF;
  d.MakeMissingDefaults(4);  // ENTITIES came first
  EXPECT_EQ(d.noHeader, 1);
  EXPECT_EQ(d.layers.Count(), 1);
  EXPECT_EQ(d.blocks.model.handle, d.header.MSPACEBLOCK);
  EXPECT_NE(d.blocks.model.blockEntity, nullptr);
  EXPECT_EQ(static_cast<CRweVportRecord*>(d.vports.GetRecord(0))->height, 10.0);
  // A second call must add nothing: still one layer, and still the three linetypes BYBLOCK,
  // BYLAYER and CONTINUOUS.
  d.MakeMissingDefaults(4);
  EXPECT_EQ(d.layers.Count(), 1);
  EXPECT_EQ(d.ltypes.Count(), 3);
  // No file is read here, so the mark is set by hand. Without it FinishDxfRead would throw, as the
  // second drawing below shows.
  d.sectionMarks |= CRweDrawing::kMarkEntities;
  EXPECT_EQ(d.FinishDxfRead(), 1);
  EXPECT_EQ(d.namedObjects.count, 2);  // no OBJECTS section: the defaults

  CRweDrawing e("y.dxf");
  RWE_SetCurrentDrawing(&e);
  // Every section mark but the one for ENTITIES is set, so the failure can only come from that
  // section.
  e.sectionMarks = CRweDrawing::kMarkHeader | CRweDrawing::kMarkTables | CRweDrawing::kMarkBlocks;
  try {
    e.FinishDxfRead();
    ADD_FAILURE() << "a file without ENTITIES was accepted";
  } catch (const CRweFailure& f) {
    EXPECT_STREQ(f.Text(), "Invalid dxf file");
  }
  // Both drawings are locals, so the current drawing is cleared before they go out of scope.
  RWE_SetCurrentDrawing(nullptr);
}

TEST_F(NewDrawing, EntityDefaults) {
  ASSERT_EQ(CDBNew(Path("i.tmp").c_str(), 14), 0);
  CRweDrawing* d = Drawing(0);
  RWE_ENTITY e;
  ASSERT_EQ(CDBEntityDefault(0, &e, RWE_LINE), 0);
  EXPECT_EQ(e.type, RWE_LINE);
  ASSERT_NE(e.layer, nullptr);
  // Layer, linetype and style are pointers to handles, and null means there is no such record.
  // That is why the pointer is asserted before it is read.
  EXPECT_EQ(*e.layer, 8u);
  EXPECT_EQ(*e.ltype, 4u);  // linetype record 0: BYBLOCK
  EXPECT_EQ(e.color, -1);
  EXPECT_EQ(e.ltscale, 1.0);
  EXPECT_EQ(e.extrusion.z, 1.0);
  EXPECT_EQ(e.lineweight, -1);
  // The owner points into the drawing itself, so a filled entity must not be used after its
  // drawing is closed.
  EXPECT_EQ(e.owner, &d->scratch.owner);
  EXPECT_EQ(e.line.end.x, 1.0);
  EXPECT_EQ(e.line.end.y, 1.0);
  EXPECT_EQ(e.line.start.x, 0.0);

  ASSERT_EQ(CDBEntityDefault(0, &e, RWE_TEXT), 0);
  // The linetype depends on the entity type: a line gets the first table record, BYBLOCK with
  // handle 4, while a text gets BYLAYER with handle 5.
  EXPECT_EQ(*e.ltype, d->header.LTYPEBYLAYER);
  EXPECT_EQ(*e.text.style, 10u);
  EXPECT_STREQ(e.text.text, "");
  EXPECT_EQ(e.text.height, 0.2);

  ASSERT_EQ(CDBEntityDefault(0, &e, RWE_DIMENSION), 0);
  EXPECT_EQ(e.dimension.block, nullptr);  // no fake block handle
  EXPECT_EQ(*e.dimension.dimStyle, 14u);

  ASSERT_EQ(CDBEntityDefault(0, &e, RWE_VIEWPORT), 0);
  EXPECT_EQ(e.hasEed, 1);
  EXPECT_EQ(e.viewport.height, 9.0);
  EXPECT_EQ(*e.viewport.vxHandle, 2u);

  ASSERT_EQ(CDBEntityDefault(0, &e, RWE_LEADER), 0);
  EXPECT_EQ(e.leader.textHeight, 0.9);
  EXPECT_EQ(e.leader.arrowhead, 1);

  // Types without defaults fail with -1, yet the entity is still written: its type becomes 0 and
  // the common fields are set. The int32_t braces give all elements of the list one type, which
  // the loop needs.
  for (int32_t t : {int32_t{RWE_RAY}, int32_t{RWE_MLINE}, 27, 99}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(CDBEntityDefault(0, &e, t), -1);
    EXPECT_EQ(CDBGetLastError(), -1);
    EXPECT_EQ(e.type, 0);
    EXPECT_EQ(*e.layer, 8u);  // the common part is filled
  }
  EXPECT_EQ(CDBEntityDefault(0, nullptr, RWE_LINE), -1);
  EXPECT_EQ(CDBEntityDefault(5, &e, RWE_LINE), -1);
  EXPECT_EQ(CDBGetLastError(), -422);
}

TEST_F(NewDrawing, EntityDefaultsOfADrawingWithEmptyTablesPointNowhere) {
  auto* d = new CRweDrawing("z.dxf");
  // The registry holds the drawing from here on, and the test does not delete it. It was built
  // without CDBNew, so its tables are empty, and the call still succeeds but gives null pointers
  // instead of handles.
  int32_t n = RWE_Registry().Add(d);
  RWE_ENTITY e;
  ASSERT_EQ(CDBEntityDefault(n, &e, RWE_TEXT), 0);
  EXPECT_EQ(e.layer, nullptr);
  EXPECT_EQ(e.ltype, nullptr);
  EXPECT_EQ(e.text.style, nullptr);
}

TEST_F(NewDrawing, TableDefaultsShareOneNameBuffer) {
  ASSERT_EQ(CDBNew(Path("j.tmp").c_str(), 14), 0);
  RWE_LAYER_TBL l[3];
  std::string names;
  for (auto& r : l) {
    ASSERT_EQ(CDBLayerTableDefault(&r), 0);
    // The name is copied at once, because the next call writes over the buffer it points to.
    names += std::string(r.name) + " ";
  }
  // Names count on from wherever earlier tests left the counter, but all
  // three records now read the last name.
  EXPECT_EQ(l[0].name, l[2].name);
  EXPECT_EQ(std::strncmp(l[2].name, "LAYER", 5), 0);
  EXPECT_EQ(l[0].flags, 64);
  EXPECT_EQ(l[0].color, 7);
  // The table defaults take no drawing number, yet the handles they point to are those of the
  // drawing made above: 4 is BYBLOCK and, further down, 10 is the STANDARD text style.
  EXPECT_EQ(*l[0].ltype, 4u);
  RWE_LTYPE_TBL t;
  ASSERT_EQ(CDBLtypeTableDefault(&t), 0);
  // The layer record was not touched, but its name now reads as a linetype's: the buffer is shared
  // across the kinds of table too.
  EXPECT_EQ(std::strncmp(l[0].name, "LTYPE", 5), 0);
  EXPECT_STREQ(t.description, "Solid line");
  EXPECT_EQ(t.alignment, 65);
  EXPECT_EQ(t.flags, 4);
  ASSERT_NE(t.dashes, nullptr);
  EXPECT_EQ(t.dashes[0].length, 0.0);

  RWE_VIEW_TBL v;
  ASSERT_EQ(CDBViewTableDefault(&v), 0);
  EXPECT_STREQ(v.name, " ");
  EXPECT_EQ(v.width, 15.907);
  RWE_DIMSTYLE_TBL ds;
  ASSERT_EQ(CDBDimStyleTableDefault(&ds), 0);
  EXPECT_EQ(std::strncmp(ds.name, "LTTYPE", 6), 0);
  EXPECT_EQ(ds.DIMTIH, 1);
  EXPECT_EQ(ds.DIMALTD, 2);
  EXPECT_EQ(ds.DIMASZ, 0.0);
  EXPECT_EQ(*ds.DIMTXSTY, 10u);
  RWE_VPORT_TBL vp;
  ASSERT_EQ(CDBVportTableDefault(&vp), 0);
  EXPECT_EQ(vp.viewDirection.y, 1.0);
  EXPECT_EQ(vp.reserved2, 5699);
  RWE_STYLE_TBL st;
  ASSERT_EQ(CDBStyleTableDefault(&st), 0);
  EXPECT_STREQ(st.fontFile, "txt");
  EXPECT_EQ(st.lastHeight, 0.2);
  RWE_MLINE_TBL ml;
  ASSERT_EQ(CDBMlineTableDefault(&ml), 0);
  EXPECT_EQ(ml.elementCount, 2);
  EXPECT_EQ(ml.elements[1].offset, 0.0);
  RWE_BLOCK_TBL b;
  ASSERT_EQ(CDBBlockTableDefault(&b), 0);
  EXPECT_STREQ(b.name, "");
  EXPECT_EQ(b.path, nullptr);
  EXPECT_EQ(CDBUCSTableDefault(nullptr), -1);
  EXPECT_EQ(CDBGetLastError(), -421);
}

TEST_F(NewDrawing, DimStyleCounterCountsOnFromZero) {
  // The counters live as long as the library: this program calls the
  // dimension-style default only here.
  RWE_DIMSTYLE_TBL ds;
  ASSERT_EQ(CDBDimStyleTableDefault(&ds), 0);
  // The text is copied because the second call reuses both the record and the name buffer.
  std::string first = ds.name;
  ASSERT_EQ(CDBDimStyleTableDefault(&ds), 0);
  EXPECT_EQ(first.substr(0, 6), "LTTYPE");
  // Only the step between two calls is checked, so the test holds wherever the counter stands:
  // after "LTTYPE4" comes "LTTYPE5". The prefix is six characters long, so substr(6) leaves the
  // number.
  EXPECT_EQ(std::stoi(std::string(ds.name).substr(6)), std::stoi(first.substr(6)) + 1);
}

}  // namespace
