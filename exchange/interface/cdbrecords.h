// The records that cross the boundary of the exchange library: entities,
// block starts, the header and its single variables, the table records, the
// extended-data cursor and value, the file information and the font records.
// The drawing converter includes this header too, so both sides agree.
//
// Records that hold pointers keep the library's field order and types with
// native pointers and natural alignment: their sizes and offsets are those of
// this build, and code that clears or copies "a record" uses its sizeof.
// Records without pointers keep their exact layouts (checked below). Bytes
// that travel in files are never written by dumping one of these records.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Results ----------------------------------------------------------
enum : short {
  KDW_FAIL = -123,      // a call failed; the reason is the last error
  KDW_NO_BLOCK = -132,  // no further block definition
  KDW_NO_ENTITY = -133  // no further entity or viewport
};

// Open modes of a drawing file.
enum CDB_OPEN_MODE { CDB_OPEN_READ = 0, CDB_OPEN_WRITE = 1, CDB_OPEN_READWRITE = 2, CDB_OPEN_CREATE = 3 };

// ---- Entity type codes ------------------------------------------------
enum : short {
  CDB_LINE = 1,
  CDB_POINT = 2,
  CDB_CIRCLE = 3,
  CDB_SHAPE = 4,
  CDB_TEXT = 7,
  CDB_ARC = 8,
  CDB_TRACE = 9,
  CDB_SOLID = 11,
  CDB_BLOCK = 12,
  CDB_ENDBLK = 13,
  CDB_INSERT = 14,
  CDB_ATTDEF = 15,
  CDB_ATTRIB = 16,
  CDB_SEQEND = 17,
  CDB_POLYLINE = 19,
  CDB_VERTEX = 20,
  CDB_3DLINE = 21,
  CDB_3DFACE = 22,
  CDB_DIMENSION = 23,
  CDB_VIEWPORT = 24,
  CDB_ELLIPSE = 35,
  CDB_SPLINE = 36,
  CDB_REGION = 37,
  CDB_3DSOLID = 38,
  CDB_BODY = 39,
  CDB_RAY = 40,
  CDB_XLINE = 41,
  CDB_MTEXT = 44,
  CDB_LEADER = 45,
  CDB_TOLERANCE = 46,
  CDB_MLINE = 47,
  CDB_OLE2FRAME = 500
};

// ---- Table records ----------------------------------------------------
// Bit 7 of a flags byte marks an entry deleted (it keeps its index).
enum : unsigned char { CDB_FLAG_DELETED = 0x80 };

struct CDB_LAYER_TBL_type {
  char* name;  // capacity 32
  char reserved1[4];
  unsigned char flags;
  char reserved2[1];
  int16_t color;  // negative: the layer is off
  int16_t ltype;  // LTYPE index
  char reserved3[32];
};

struct CDB_LTYPE_TBL_type {
  char* name;  // capacity 32
  char reserved1[4];
  unsigned char flags;
  char reserved2[4];
  char* description;  // capacity 48
  int16_t alignment;  // 65, 'A'
  int16_t dash_count;
  double pattern_length;
  char reserved3[4];
  double* dashes;  // dash_count lengths, or null
  char reserved4[44];
};

struct CDB_STYLE_TBL_type {
  char* name;  // capacity 32
  char reserved1[4];
  unsigned char flags;
  char reserved2[4];
  double height;
  double width_factor;
  double oblique;
  unsigned char generation;
  double last_height;
  char* font_file;     // capacity 64
  char* bigfont_file;  // capacity 64
  char reserved3[20];
};

struct CDB_APPID_TBL_type {
  char* name;  // capacity 32
  char reserved1[8];
  unsigned char flags;
  char reserved2[22];
};

struct CDB_VPORT_TBL_type {
  char* name;  // capacity 32
  char reserved1[8];
  unsigned char flags;
  char reserved2[2];
  double lower_left[2];
  double upper_right[2];
  double view_center[2];
  double snap_base[2];
  double snap_spacing[2];
  double grid_spacing[2];
  double view_dir[3];
  double target[3];
  double view_height;
  double aspect;
  double lens_length;
  double front_clip;
  double back_clip;
  double snap_angle;  // degrees
  double twist;       // degrees
  int16_t status;     // VIEWPORT entities only
  int16_t id;         // VIEWPORT entities only
  int16_t view_mode;
  int16_t circle_zoom;
  int16_t fast_zoom;
  int16_t ucs_icon;
  int16_t snap_on;
  int16_t grid_on;
  int16_t snap_style;
  int16_t snap_isopair;
  char reserved3[18];
};

struct CDB_DIMSTYLE_TBL_type {
  char* name;  // capacity 32
  char reserved1[8];
  unsigned char flags;
  char* dimpost;   // capacity 16
  char* dimapost;  // capacity 16
  char* dimblk;    // capacity 33
  char* dimblk1;   // capacity 33
  char* dimblk2;   // capacity 33
  char reserved2[2];
  int16_t reserved_word;  // the default sets 4
  double dimscale, dimasz, dimexo, dimdli, dimexe, dimrnd, dimdle, dimtp, dimtm, dimtxt, dimcen, dimtsz, dimaltf,
      dimlfac, dimtvp, dimtfac, dimgap;
  int16_t dimtol, dimlim, dimtih, dimtoh, dimse1, dimse2, dimtad, dimzin, dimalt, dimaltd, dimtofl, dimsah, dimtix,
      dimsoxd, dimclrd, dimclre, dimclrt;
  char reserved3[10];
  int16_t reserved_word2;  // the default sets 0
  char reserved4[44];
};

struct CDB_VIEW_TBL_type {
  char* name;  // capacity 32
  char reserved1[10];
  unsigned char flags;
  double view_height;
  double view_width;
  double view_center[2];
  double view_dir[3];
  double target[3];
  double lens_length;
  double front_clip;
  double back_clip;
  double twist;
  int16_t view_mode;
  char reserved2[18];
};

struct CDB_UCS_TBL_type {
  char* name;  // capacity 32
  char reserved1[8];
  unsigned char flags;
  double origin[3];
  double x_axis[3];
  double y_axis[3];
  char reserved2[20];
};

struct CDB_BLOCK_TBL {
  unsigned char flags;
  char reserved[52];
  char* name;  // capacity 32
};

// The multiline style of R13 drawings; its fields are the R13 engine's.
struct CDB_MLINESTYLE_TBL_type {
  unsigned char bytes[50];
};

// ---- Entity record ----------------------------------------------------
struct CDB_COMMON_ENTITY_type {
  int16_t type;
  char* handle;  // hexadecimal text, or null
  int16_t layer;
  char reserved1[4];
  int16_t ltype;  // -1 by layer, -2 by block
  char reserved2[52];
  double elevation;
  double thickness;
  int16_t color;  // -1 by layer
  double ltscale;
  int16_t paperspace;
  double extrusion[3];
  int16_t eed_size;
  unsigned char* eed;  // extended data in the DWG R12 coding, or null
  int16_t invisible;
  char reserved3[60];
};

struct CDB_LINE_ENTITY_type : CDB_COMMON_ENTITY_type {
  char reserved[6];
  double start[3];
  double end[3];
};
struct CDB_POINT_ENTITY_type : CDB_COMMON_ENTITY_type {
  double point[3];
  double xaxis_angle;
};
struct CDB_CIRCLE_ENTITY_type : CDB_COMMON_ENTITY_type {
  double center[3];
  double radius;
};
struct CDB_SHAPE_ENTITY_type : CDB_COMMON_ENTITY_type {
  double point[3];
  double size;
  int16_t shape_number;  // -1: not found
  int16_t style;         // -1: not found
  char reserved1[4];
  double rotation;
  double width_factor;
  double oblique;
  char reserved2[2];
};
struct CDB_TEXT_ENTITY_type : CDB_COMMON_ENTITY_type {
  double point[3];
  double height;
  char* value;
  double rotation;
  double width_factor;
  double oblique;
  int16_t style;
  int16_t generation;
  int8_t halign;
  int8_t valign;
  double align_point[3];
  char reserved[4];
};
struct CDB_ARC_ENTITY_type : CDB_COMMON_ENTITY_type {
  double center[3];
  double radius;
  double start_angle;
  double end_angle;
};
struct CDB_TRACE_ENTITY_type : CDB_COMMON_ENTITY_type {
  double corner1[3], corner2[3], corner3[3], corner4[3];
};
typedef CDB_TRACE_ENTITY_type CDB_SOLID_ENTITY_type;
struct CDB_STARTBLOCK_ENTITY_type : CDB_COMMON_ENTITY_type {
  char reserved[4];
  char* xref_path;
  char* name;
  char* name2;
  int16_t flags;  // bit 128: deleted
  double base_point[3];
};
struct CDB_INSERT_ENTITY_type : CDB_COMMON_ENTITY_type {
  int16_t attribs_follow;
  int16_t block;
  char reserved1[4];
  double point[3];
  double xscale, yscale, zscale;
  double rotation;
  int16_t columns;
  int16_t rows;
  double column_spacing;
  double row_spacing;
  char reserved2[20];
};
struct CDB_ATTDEF_ENTITY_type : CDB_COMMON_ENTITY_type {
  double point[3];
  double height;
  char* value;
  char* prompt;
  char* tag;
  int16_t flags;
  int16_t field_length;
  double rotation;
  double width_factor;
  double oblique;
  int16_t style, generation, halign, valign;
  double align_point[3];
  char reserved[4];
};
struct CDB_ATTRIB_ENTITY_type : CDB_COMMON_ENTITY_type {
  double point[3];
  double height;
  char* value;
  char* tag;
  int16_t flags;
  int16_t field_length;
  double rotation;
  double width_factor;
  double oblique;
  int16_t style, generation, halign, valign;
  double align_point[3];
  char reserved[6];
};
struct CDB_POLYLINE_ENTITY_type : CDB_COMMON_ENTITY_type {
  char reserved1[2];
  int16_t vertices_follow;
  double point[3];
  int16_t flags;
  double start_width;
  double end_width;
  char reserved2[16];
  int16_t mcount, ncount, mdensity, ndensity, curve_type;
  char reserved3[20];
};
struct CDB_VERTEX_ENTITY_type : CDB_COMMON_ENTITY_type {
  double point[3];
  char reserved[8];
  double start_width;
  double end_width;
  double bulge;
  int16_t flags;
  double tangent;
  int16_t face1, face2, face3, face4;
};
struct CDB_3DFACE_ENTITY_type : CDB_COMMON_ENTITY_type {
  double corner1[3], corner2[3], corner3[3], corner4[3];
  int16_t invisible_edges;
};
struct CDB_DIMENSION_ENTITY_type : CDB_COMMON_ENTITY_type {
  char* text;
  int16_t block;
  char reserved1[4];
  int16_t dimstyle;
  char reserved2[4];
  double def_point[3];
  double text_point[3];
  double clone_point[3];
  double def_point2[3], def_point3[3], def_point4[3], def_point5[3];
  double leader_length;
  double angle;
  double horizontal_dir;
  double oblique;
  double text_rotation;
  int16_t dimtype;
  char reserved3[12];
};
struct CDB_VIEWPORT_ENTITY_type : CDB_COMMON_ENTITY_type {
  CDB_VPORT_TBL_type vport;
  double center[3];
  double width;
  double height;
  int16_t appid;
  char app_text[6];     // "MVIEW"
  int16_t eed_version;  // 16
  char reserved1[4];
  int16_t hidden_plot;
  int16_t* frozen_layers;
  int16_t frozen_count;
  char reserved2[6];
  // R13: the drawing's number of the viewport (DXF 68 and 69 replace it),
  // and the reference to its entity header (DWG).
  int16_t viewport_status;
  int16_t viewport_id;
  int16_t entity_header_code;
  uint32_t entity_header;
};

// Members of the types only R13 drawings have; the R13 engine fills them.
struct CDB_ELLIPSE_ENTITY_type : CDB_COMMON_ENTITY_type {
  char reserved[4];
  double center[3];
  double major_axis[3];
  double ratio;
  double start_param;
  double end_param;
};
struct CDB_SPLINE_ENTITY_type : CDB_COMMON_ENTITY_type {
  char reserved[4];
  int16_t flags, degree, knot_count, control_count, fit_count;
  double knot_tolerance;
  double control_tolerance;
  double fit_tolerance;
  double start_tangent[3];
  double end_tangent[3];
  double* fit_points;      // fit_count points of x, y, z
  double* control_points;  // control_count points of x, y, z, weight
  double* knots;
  // R13: how the DWG body gave the curve (1 control points, 2 fit points;
  // 0 from DXF) and whether the control points carry weights of their own.
  int16_t scenario;
  int16_t weights_present;
};
// REGION, 3DSOLID and BODY: the modeler's text, kept whole and never read.
struct CDB_REGION_ENTITY_type : CDB_COMMON_ENTITY_type {
  char reserved[6];
  int16_t modeler_version;
  // From DXF the lines each followed by CR LF, from DWG the bytes as the
  // file stores them; null when there is none.
  char* acis_data;
};
typedef CDB_REGION_ENTITY_type CDB_3DSOLID_ENTITY_type;
typedef CDB_REGION_ENTITY_type CDB_BODY_ENTITY_type;
struct CDB_RAY_ENTITY_type : CDB_COMMON_ENTITY_type {
  char reserved[4];
  double point[3];
  double direction[3];
};
typedef CDB_RAY_ENTITY_type CDB_XLINE_ENTITY_type;
struct CDB_MTEXT_ENTITY_type : CDB_COMMON_ENTITY_type {
  char reserved1[4];
  double point[3];
  double x_direction[3];
  double point3[3];
  double ref_width;
  double height;
  char* text;
  int16_t attachment;
  int16_t direction;
  int16_t style;
  double extents_height;
  double extents_width;
  char* style_handle;  // the STYLE record's handle text, or null
};
struct CDB_LEADER_ENTITY_type : CDB_COMMON_ENTITY_type {
  char reserved[4];
  int16_t vertex_count;
  double* vertices;
  int16_t path_type;
  double point1[3];
  double point2[3];
  int16_t dimstyle;
  char* dimstyle_name;
  int16_t arrowhead;
  int16_t creation;
  int16_t hook_direction;
  int16_t hook_flag;
  double text_height;
  double text_width;
  int16_t color;
};
struct CDB_TOLERANCE_ENTITY_type : CDB_COMMON_ENTITY_type {
  char reserved1[4];
  double point[3];
  double direction[3];
  double point3[3];
  char* text;
  int16_t dimstyle;
  char reserved2[16];
  char* dimstyle_name;
  // R13: the text height and the gap between text and frame (DWG only).
  double height;
  double gap;
};
// One vertex of a multiline: its position first, then the direction of the
// segment that starts there and of the mitre, and its elements' parameters.
struct CDB_MLINE_VERTEX_type {
  double vertex[3];
  double direction[3];
  double miter[3];
  void* elements;  // CDB_MLINE_ELEMENT_type[element_count], or null
};
// One element (line of the style) at one vertex: where its dashes break
// and where its area fill does.
struct CDB_MLINE_ELEMENT_type {
  int16_t segment_count;
  double* segments;  // null when the count is below 1
  int16_t fill_count;
  double* fills;  // null when the count is below 1
};
struct CDB_MLINE_ENTITY_type : CDB_COMMON_ENTITY_type {
  char reserved[4];
  double scale;
  int16_t justification;
  int16_t flags;
  double start[3];
  int16_t vertex_count;
  int16_t element_count;
  void* vertex_data;  // CDB_MLINE_VERTEX_type[vertex_count], or null
  int16_t mlinestyle;
  char* style_handle;  // the MLINESTYLE object's handle text, or null
};
struct CDB_OLE2FRAME_ENTITY_type : CDB_COMMON_ENTITY_type {
  char reserved[4];
  int16_t version;
  int32_t data_length;
  unsigned char* data;
};

union CDB_ENTITY {
  CDB_COMMON_ENTITY_type common;
  CDB_LINE_ENTITY_type line;
  CDB_POINT_ENTITY_type point;
  CDB_CIRCLE_ENTITY_type circle;
  CDB_SHAPE_ENTITY_type shape;
  CDB_TEXT_ENTITY_type text;
  CDB_ARC_ENTITY_type arc;
  CDB_TRACE_ENTITY_type trace;
  CDB_SOLID_ENTITY_type solid;
  CDB_STARTBLOCK_ENTITY_type block;
  CDB_COMMON_ENTITY_type endblk;
  CDB_INSERT_ENTITY_type insert;
  CDB_ATTDEF_ENTITY_type attdef;
  CDB_ATTRIB_ENTITY_type attrib;
  CDB_COMMON_ENTITY_type seqend;
  CDB_POLYLINE_ENTITY_type polyline;
  CDB_VERTEX_ENTITY_type vertex;
  CDB_3DFACE_ENTITY_type face3d;
  CDB_DIMENSION_ENTITY_type dimension;
  CDB_VIEWPORT_ENTITY_type viewport;
  CDB_ELLIPSE_ENTITY_type ellipse;
  CDB_SPLINE_ENTITY_type spline;
  CDB_REGION_ENTITY_type region;
  CDB_RAY_ENTITY_type ray;
  CDB_XLINE_ENTITY_type xline;
  CDB_MTEXT_ENTITY_type mtext;
  CDB_LEADER_ENTITY_type leader;
  CDB_TOLERANCE_ENTITY_type tolerance;
  CDB_MLINE_ENTITY_type mline;
  CDB_OLE2FRAME_ENTITY_type ole2frame;
};

// The bytes that belong to an entity of the type (what is cleared and
// copied): the size of its member, the common header for an unknown type.
size_t KDW_EntityRecordSize(int type);

// ---- Header record and single variables ------------------------------
struct CDB_HEADER_type {
  char* acadver;
  double angbase;
  int16_t angdir;
  int16_t attdia;
  int16_t attmode;
  int16_t attreq;
  int16_t aunits;
  int16_t auprec;
  int16_t axismode;
  double axisunit[2];
  int16_t blipmode;
  int16_t cecolor;
  double celtscale;
  int16_t celtype;
  int32_t hceltype;
  double chamfera;
  double chamferb;
  double chamferc;
  double chamferd;
  int16_t clayer;
  int32_t hclayer;
  int16_t cmljust;
  int32_t hcmlstyle;
  int16_t cmlstyle;
  double cmlscale;
  int16_t coords;
  double corrected;
  int16_t delobj;
  int16_t dimalt;
  int16_t dimaltd;
  int16_t dimalttd;
  double dimaltf;
  int16_t dimaltu;
  int16_t dimaltz;
  int16_t dimalttz;
  char* dimapost;
  int16_t dimaso;
  double dimasz;
  char* dimblk;
  char* dimblk1;
  char* dimblk2;
  double dimcen;
  int16_t dimclrd;
  int16_t dimclre;
  int16_t dimclrt;
  int16_t dimdec;
  int16_t dimtdec;
  double dimdle;
  double dimdli;
  double dimexe;
  double dimexo;
  int16_t dimfit;
  double dimgap;
  int16_t dimjust;
  double dimlfac;
  int16_t dimlim;
  char* dimpost;
  double dimrnd;
  int16_t dimsah;
  double dimscale;
  int16_t dimsd1;
  int16_t dimsd2;
  int16_t dimse1;
  int16_t dimse2;
  int16_t dimsho;
  int16_t dimsoh;
  int16_t dimsoxd;
  int16_t dimstyle;
  int32_t hdimstyle;
  int16_t dimtad;
  double dimtfac;
  int16_t dimtih;
  int16_t dimtix;
  double dimtm;
  int16_t dimtofl;
  int16_t dimtoh;
  int16_t dimtol;
  int16_t dimtolj;
  double dimtp;
  double dimtsz;
  double dimtvp;
  double dimtxt;
  int32_t hdimtxsty;
  int16_t dimtxsty;
  int16_t dimupt;
  int16_t dimunit;
  int16_t dimaunit;
  int16_t dimzin;
  int16_t dimtzin;
  int16_t dispsilh;
  int16_t dragmode;
  char* dwgcodepage;
  double elevation;
  double extmax[3];
  double extmin[3];
  int16_t fastzoom;
  double filletrad;
  int16_t fillmode;
  int16_t gridmode;
  double gridunit[2];
  int16_t handling;
  char* handseed;
  double insbase[3];
  int16_t limcheck;
  double limmax[2];
  double limmin[2];
  double ltscale;
  int16_t lunits;
  int16_t luprec;
  int16_t maxactvp;
  char* menu;
  int16_t mirrtext;
  int16_t orthomode;
  int16_t osmode;
  int16_t pdmode;
  double pdsize;
  double pelevation;
  double pextmax[3];
  double pextmin[3];
  int16_t pickstyle;
  int16_t plimcheck;
  double plimmax[2];
  double plimmin[2];
  int16_t plinegen;
  double plinewid;
  int16_t psltscale;
  int16_t pucsname;
  int32_t hpucsname;
  double pucsorg[3];
  double pucsxdir[3];
  double pucsydir[3];
  int16_t qtextmode;
  int16_t regenmode;
  int16_t saveimages;
  int16_t shadedge;
  int16_t shadedif;
  double sketchinc;
  int16_t skpoly;
  double snapang;
  double snapbase[2];
  int16_t snapisopair;
  int16_t snapmode;
  int16_t snapstyle;
  double snapunit[2];
  int16_t splframe;
  int16_t splinesegs;
  int16_t splinetype;
  int16_t surftab1;
  int16_t surftab2;
  int16_t surftype;
  int16_t surfu;
  int16_t surfv;
  double tdcreate;
  double tdindwg;
  double tdupdate;
  double tdusrtimer;
  double textsize;
  int16_t textstyle;
  int32_t htextstyle;
  double thickness;
  int16_t tilemode;
  double tracewid;
  int16_t ucsname;
  int32_t hucsname;
  double ucsorg[3];
  double ucsxdir[3];
  double ucsydir[3];
  int16_t unitmode;
  int16_t userivar1;
  int16_t userivar2;
  int16_t userivar3;
  int16_t userivar4;
  int16_t userivar5;
  double userrvar1;
  double userrvar2;
  double userrvar3;
  double userrvar4;
  double userrvar5;
  int16_t usrtimer;
  double viewctr[2];
  double viewdir[3];
  double viewsize;
  int16_t visretain;
  int16_t worldview;
  int16_t treedepth;
  int16_t flatland;
  int16_t cvport;
  double pinsbase[3];
  int32_t seedbytepos;
  int32_t seedbitpos;
  int32_t seedcode;
  int32_t layercode;
};

// Kinds of a variable looked up by name.
enum : short {
  CDB_VAR_NONE = 0,
  CDB_VAR_SHORT = 2,
  CDB_VAR_REAL = 4,
  CDB_VAR_POINT2D = 5,
  CDB_VAR_POINT3D = 6,
  CDB_VAR_TEXT = 7,
  CDB_VAR_HANDLE = 8
};

union CDB_VAR_VALUE_type {
  int16_t shortval;
  double realval;
  double point2d[2];
  double point3d[3];
  char text[256];
  int32_t handle;
};

// ---- Extended data ----------------------------------------------------
struct CDB_EED_type {
  unsigned char* data;  // the entity's extended data (not a copy)
  int16_t size;
  int16_t position;
};

union CDB_EED_VALUES {
  char text[512];
  int16_t shortval;
  unsigned char control;
  double point[3];
  double realval;
  int32_t longval;
  unsigned char bytes[512];
};

// ---- File information and fonts ---------------------------------------
struct CDB_FILE_INFO_type {
  int32_t release;  // 1 "AC1009", 2 "AC1012", 3 another "AC10" word
  int32_t form;     // 4 ASCII DXF, 5 binary DXF, 6 DWG
  char version[24];
};

#pragma pack(push, 1)
struct user_compGlyfData {
  int16_t scaleType;
  int16_t argument1;
  int16_t argument2;
  double scale;
  double xScale;
  double yScale;
  double scale01;
  double scale10;
};
struct FNT_POINT {
  int16_t x;
  int16_t y;
  int16_t onCurve;
};
#pragma pack(pop)

static_assert(sizeof(CDB_VAR_VALUE_type) == 256, "variable value layout");
static_assert(sizeof(CDB_EED_VALUES) == 512, "extended-data value layout");
static_assert(sizeof(user_compGlyfData) == 46 && offsetof(user_compGlyfData, scale10) == 38, "glyph data layout");
static_assert(sizeof(FNT_POINT) == 6, "font point layout");
