/*
 * The records that cross the engine's C interface: the entity record
 * RWE_ENTITY, the header-variable record RWE_HEADER, the block records
 * RWE_BLOCK_TBL and RWE_BLOCK_ENTRY, one record per symbol table and the
 * extended-data item RWE_EED.
 *
 * Every record is owned by the caller. The fields keep the order and the
 * widths the interface gives them; pointers and handles have their native
 * size, so byte offsets differ from those of a 32-bit build, and callers
 * must address fields by name only.
 *
 * Ownership of pointers:
 *  - A pointer the engine puts into a record points into the drawing (an
 *    entity's own handle, text or array, a table record's field, the
 *    header's buffers). It stays valid until that object changes or the
 *    drawing ends; the caller must neither write through it nor free it.
 *  - A pointer the caller passes in is read during the call only: texts and
 *    arrays are copied into the drawing, handle pointers are dereferenced
 *    once. The engine never keeps a caller's pointer.
 *
 * This header is plain C as well as C++.
 */
#ifndef KADRIX40_RWE_RECORDS_H
#define KADRIX40_RWE_RECORDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An object handle of a drawing: 64 bits, unsigned. */
typedef uint64_t RWE_HANDLE;

typedef struct RWE_POINT3D {
  double x, y, z;
} RWE_POINT3D;

typedef struct RWE_POINT2D {
  double x, y;
} RWE_POINT2D;

/* Entity type codes of RWE_ENTITY.type (the one definition of the engine). VERTEX exists only in the record:
 * vertices belong to their polyline. RWE_OTHER stands for every entity the
 * interface does not carry (SEQEND, BLOCK, ENDBLK, OLE2FRAME, IMAGE,
 * entities of classes the engine does not decode). */
typedef enum RWE_ENTITY_TYPE {
  RWE_NONE = 0,
  RWE_LINE = 1,
  RWE_POINT = 2,
  RWE_CIRCLE = 3,
  RWE_SHAPE = 4,
  RWE_TEXT = 5,
  RWE_ARC = 6,
  RWE_TRACE = 7,
  RWE_SOLID = 8,
  RWE_INSERT = 9,
  RWE_ATTDEF = 10,
  RWE_ATTRIB = 11,
  RWE_POLYLINE = 12,
  RWE_VERTEX = 13,
  RWE_3DFACE = 14,
  RWE_DIMENSION = 15,
  RWE_VIEWPORT = 16,
  RWE_ELLIPSE = 17,
  RWE_SPLINE = 18,
  RWE_RAY = 19,
  RWE_XLINE = 20,
  RWE_MTEXT = 21,
  RWE_LEADER = 22,
  RWE_TOLERANCE = 23,
  RWE_MLINE = 24,
  RWE_LWPOLYLINE = 25,
  RWE_HATCH = 26,
  RWE_3DSOLID = 28,
  RWE_REGION = 29,
  RWE_BODY = 30,
  RWE_OTHER = 31
} RWE_ENTITY_TYPE;

/* ---- Type parts of RWE_ENTITY ------------------------------------------ */

typedef struct RWE_LINE_PART {
  RWE_POINT3D start;
  RWE_POINT3D end;
} RWE_LINE_PART;

typedef struct RWE_POINT_PART {
  RWE_POINT3D location;
  double xAxisAngle;
} RWE_POINT_PART;

typedef struct RWE_CIRCLE_PART {
  RWE_POINT3D center;
  double radius;
} RWE_CIRCLE_PART;

typedef struct RWE_ARC_PART {
  RWE_POINT3D center;
  double radius;
  double startAngle;
  double endAngle;
} RWE_ARC_PART;

/* TRACE and SOLID: four corners; 3DFACE also its invisible-edge flags. */
typedef struct RWE_FACE_PART {
  RWE_POINT3D corner[4];
  int16_t invisibleEdges; /* 3DFACE only */
} RWE_FACE_PART;

typedef struct RWE_TEXT_PART {
  RWE_POINT3D insertion;
  double height;
  const char* text; /* required on input */
  double rotation;
  double widthFactor;
  double obliqueAngle;
  int16_t reserved; /* 0 */
  int16_t generation;
  uint8_t hJustify;
  uint8_t vJustify;
  RWE_POINT3D alignment;
  const RWE_HANDLE* style; /* none on input: style 0 */
} RWE_TEXT_PART;

typedef struct RWE_ATTDEF_PART {
  RWE_POINT3D insertion;
  double height;
  const char* text;   /* default value; required on input */
  const char* prompt; /* copied when given */
  const char* tag;    /* copied when given */
  int16_t flags;      /* the low 8 bits are kept */
  int16_t fieldLength;
  double rotation;
  double widthFactor;
  double obliqueAngle;
  int16_t reserved; /* 0 */
  int16_t generation;
  int16_t hJustify;
  int16_t vJustify;
  RWE_POINT3D alignment;
  const RWE_HANDLE* style; /* required on input */
} RWE_ATTDEF_PART;

typedef struct RWE_ATTRIB_PART {
  RWE_POINT3D insertion;
  double height;
  const char* text; /* the value; required on input */
  const char* tag;  /* copied when given */
  int16_t flags;    /* the low 8 bits are kept */
  int16_t fieldLength;
  double rotation;
  double widthFactor;
  double obliqueAngle;
  int16_t reserved; /* 0 */
  int16_t generation;
  int16_t hJustify;
  int16_t vJustify;
  RWE_POINT3D alignment;
  const RWE_HANDLE* style; /* none on input: style 0 */
} RWE_ATTRIB_PART;

typedef struct RWE_SHAPE_PART {
  RWE_POINT3D insertion;
  double size;
  int16_t shapeNumber;
  int16_t shapeIndex;
  const RWE_HANDLE* style; /* the text style holding the shape; required */
  double rotation;
  double widthFactor;
  double obliqueAngle;
} RWE_SHAPE_PART;

typedef struct RWE_INSERT_PART {
  int16_t attribsFollow;
  const RWE_HANDLE* block; /* required on input */
  RWE_POINT3D insertion;
  double xScale;
  double yScale;
  double zScale;
  double rotation;
  int16_t columnCount;
  int16_t rowCount;
  double columnSpacing;
  double rowSpacing;
  int16_t multiple;              /* 1 for a multiple insert */
  const RWE_HANDLE* firstAttrib; /* output */
  const RWE_HANDLE* lastAttrib;  /* output */
  const RWE_HANDLE* seqend;      /* output */
} RWE_INSERT_PART;

/* Polyline kinds of RWE_POLYLINE_PART.kind (the record's numbering, not
 * the DWG object types the model keeps). */
enum { RWE_PLKIND_2D = 0, RWE_PLKIND_3D = 1, RWE_PLKIND_MESH = 2, RWE_PLKIND_PFACE = 3 };

typedef struct RWE_POLYLINE_PART {
  int16_t kind;
  int16_t hasVertices; /* output */
  double zero[2];      /* output: 0; x and y of the point (0, 0, elevation) */
  double elevation;
  int16_t flags;
  double startWidth;
  double endWidth;
  int16_t mCount;
  int16_t nCount;
  int16_t mDensity;
  int16_t nDensity;
  int16_t curveType;
} RWE_POLYLINE_PART;

/* Vertex kinds of RWE_VERTEX_PART.kind. */
enum { RWE_VXKIND_2D = 1, RWE_VXKIND_3D = 2, RWE_VXKIND_PFACE = 3, RWE_VXKIND_FACE = 4 };

typedef struct RWE_VERTEX_PART {
  int16_t kind;
  RWE_POINT3D location; /* 0 for a face record */
  double startWidth;    /* 2-D only */
  double endWidth;      /* 2-D only */
  double bulge;         /* 2-D only */
  int16_t flags;        /* a face record gives 128 */
  double tangent;       /* 2-D only */
  int16_t faceIndex[4]; /* face records only */
} RWE_VERTEX_PART;

typedef struct RWE_DIMENSION_PART {
  const char* text; /* override; may be none */
  RWE_POINT3D defPoint;
  RWE_POINT3D textMidPoint;
  RWE_POINT3D cloneInsertion;
  RWE_POINT3D defPoint2; /* DXF 13 */
  RWE_POINT3D defPoint3; /* DXF 14 */
  RWE_POINT3D defPoint4; /* DXF 15 */
  RWE_POINT3D arcPoint;  /* DXF 16 */
  double leaderLength;
  double rotation;
  double horizontalDirection;
  double obliqueAngle;
  double textRotation;
  int16_t dimType;            /* 32 linear ... 38 ordinate, 102 ordinate of X type */
  int16_t ordinate;           /* from the first 8-bit ordinate value */
  const RWE_HANDLE* block;    /* required on input */
  const RWE_HANDLE* dimStyle; /* required on input */
  double measurement;
  int16_t attachment;
  uint8_t further1;
  uint8_t further2;
} RWE_DIMENSION_PART;

typedef struct RWE_VIEWPORT_PART {
  RWE_POINT3D center;
  double width;
  double height;
  int16_t status;
  int16_t number;
  /* Output: layer table indexes of the frozen layers, an array kept in
   * the drawing. Input: read during the call. */
  const int16_t* frozenLayers;
  int16_t frozenCount;
  const RWE_HANDLE* vxHandle; /* viewport entity header; required */
  double viewHeight;
  double lensLength;
  RWE_POINT2D viewCenter;
  RWE_POINT2D snapBase;
  RWE_POINT2D snapSpacing;
  RWE_POINT2D gridSpacing;
  int16_t circleZoom;
  int32_t statusFlags;
  RWE_POINT3D viewTarget;
  RWE_POINT3D viewDirection;
  const RWE_HANDLE* baseUcs; /* output */
  double twist;
  double frontClip;
  double backClip;
  double snapAngle;
  uint8_t renderMode;
  uint8_t ucsPerViewport;
  uint8_t ucsIcon;
  RWE_POINT3D ucsOrigin;
  RWE_POINT3D ucsXAxis;
  RWE_POINT3D ucsYAxis;
  double elevation;
  int16_t ucsOrthoType;
  const char* sheetName;
} RWE_VIEWPORT_PART;

typedef struct RWE_ELLIPSE_PART {
  RWE_POINT3D center;
  RWE_POINT3D majorAxis; /* end point relative to the centre */
  double ratio;
  double startParam;
  double endParam;
} RWE_ELLIPSE_PART;

typedef struct RWE_SPLINE_PART {
  int16_t dwgValue; /* kept for DWG */
  int32_t degree;
  int16_t knotCount;
  int16_t controlCount;
  int16_t fitCount;
  double fitTolerance;
  double controlTolerance;
  RWE_POINT3D startTangent;
  RWE_POINT3D endTangent;
  const RWE_POINT3D* fitPoints;
  const RWE_POINT3D* controlPoints;
  const double* weights;
  const double* knots;
  int16_t flags;     /* the low 8 bits are kept */
  int16_t dwgValue2; /* kept for DWG */
} RWE_SPLINE_PART;

/* RAY and XLINE; the type code tells them apart. */
typedef struct RWE_XLINE_PART {
  RWE_POINT3D basePoint;
  RWE_POINT3D direction;
} RWE_XLINE_PART;

typedef struct RWE_MTEXT_PART {
  RWE_POINT3D insertion;
  RWE_POINT3D xAxis;
  RWE_POINT3D extrusion; /* a second copy */
  double width;          /* reference rectangle */
  double height;
  const char* text;
  int16_t attachment;
  int16_t drawingDirection;
  const RWE_HANDLE* style; /* required on input */
  uint8_t lineSpacingStyle;
  double lineSpacingFactor;
} RWE_MTEXT_PART;

typedef struct RWE_LEADER_PART {
  int16_t vertexCount;
  const RWE_POINT3D* vertices;
  int16_t pathType;
  RWE_POINT3D horizontalDirection;
  RWE_POINT3D furtherVector;
  const RWE_HANDLE* dimStyle; /* required on input */
  int16_t arrowhead;
  int16_t annotationType;
  int16_t hookDirection;
  int16_t further;
  double textHeight;
  double textWidth;
  int16_t color;
} RWE_LEADER_PART;

typedef struct RWE_TOLERANCE_PART {
  RWE_POINT3D insertion;
  RWE_POINT3D xDirection;
  RWE_POINT3D furtherVector;
  const char* text;
  const RWE_HANDLE* dimStyle; /* required on input */
} RWE_TOLERANCE_PART;

typedef struct RWE_MLINE_PART {
  double scale;
  int16_t justification; /* the low 8 bits are kept */
  int16_t flags;
  RWE_POINT3D startPoint;
  int16_t vertexCount;
  int16_t lineCount; /* lines of the style */
  /* The drawing's multiline vertex records (point, direction, miter
   * direction, per style line its parameter lists). */
  const void* vertices;
  const RWE_HANDLE* style;
} RWE_MLINE_PART;

/* LWPOLYLINE flags of RWE_LWPOLYLINE_PART.flags. */
enum { RWE_LWPLINE_CLOSED = 1, RWE_LWPLINE_PLINEGEN = 128 };

typedef struct RWE_LWPOLYLINE_PART {
  double elevation;
  double thickness;
  double constantWidth;
  int16_t flags;
  const double* bulges;
  const double* startWidths;
  const double* endWidths;
  int32_t reserved; /* 0 */
  int32_t vertexCount;
  const RWE_POINT2D* vertices;
  int16_t bulgeCount;
  int16_t widthCount;
} RWE_LWPOLYLINE_PART;

typedef struct RWE_HATCH_PART {
  double elevation;
  const char* patternName;
  int16_t solidFill;
  int16_t associative;
  int32_t pathCount;
  /* The drawing's boundary path records; read only when pathCount > 0. */
  const void* paths;
  int16_t style;
  int16_t patternType;
  double patternAngle;
  double patternScale;
  int16_t defLineCount;
  /* The drawing's pattern definition line records; only when defLineCount
   * is not 0. */
  const void* defLines;
  double pixelSize;
  int16_t seedCount;
  const RWE_POINT2D* seeds;
} RWE_HATCH_PART;

/* ---- The entity record ------------------------------------------------- */

/* Entity mode of RWE_ENTITY.space. */
enum { RWE_SPACE_MODEL = 0, RWE_SPACE_PAPER = 1, RWE_SPACE_BLOCK = 2 };

typedef struct RWE_ENTITY {
  int16_t type;             /* RWE_ENTITY_TYPE */
  const RWE_HANDLE* handle; /* output; on input the handle of the entity to change */
  const RWE_HANDLE* layer;  /* none on input: the drawing's default layer */
  const RWE_HANDLE* ltype;  /* none on input: 0, by layer */
  double elevation;
  double thickness;
  int16_t color;
  double ltscale; /* 0.0 on input becomes 1.0 */
  int16_t space;  /* output: RWE_SPACE_... */
  RWE_POINT3D extrusion;
  int32_t hasEed; /* output: 1 when the entity has extended data */
  int16_t invisibility;
  const RWE_HANDLE* owner; /* output: the owner block record */
  int16_t lineweight;      /* hundredths of a mm; -1 by layer, -2 by block, -3 default */
  union {
    RWE_LINE_PART line;
    RWE_POINT_PART point;
    RWE_CIRCLE_PART circle;
    RWE_ARC_PART arc;
    RWE_FACE_PART face; /* TRACE, SOLID, 3DFACE */
    RWE_TEXT_PART text;
    RWE_ATTDEF_PART attdef;
    RWE_ATTRIB_PART attrib;
    RWE_SHAPE_PART shape;
    RWE_INSERT_PART insert;
    RWE_POLYLINE_PART polyline;
    RWE_VERTEX_PART vertex;
    RWE_DIMENSION_PART dimension;
    RWE_VIEWPORT_PART viewport;
    RWE_ELLIPSE_PART ellipse;
    RWE_SPLINE_PART spline;
    RWE_XLINE_PART xline; /* RAY, XLINE */
    RWE_MTEXT_PART mtext;
    RWE_LEADER_PART leader;
    RWE_TOLERANCE_PART tolerance;
    RWE_MLINE_PART mline;
    RWE_LWPOLYLINE_PART lwpolyline;
    RWE_HATCH_PART hatch;
    unsigned char bytes[344]; /* at least the type part of a 32-bit build */
  };
} RWE_ENTITY;

/* ---- The header-variable record ---------------------------------------- */

/* The header variables under their DXF names, mostly in alphabetical
 * order, with the R2000 additions at the end. A date is two 32-bit words:
 * the day number and the part of the day as the header keeps it. */
typedef struct RWE_HEADER {
  int32_t ACADMAINTVER; /* output only */
  char ACADVER[7];
  double ANGBASE;
  int8_t ANGDIR;
  int8_t ATTDIA;
  int16_t ATTMODE;
  int8_t ATTREQ;
  int16_t AUNITS;
  int16_t AUPREC;
  int16_t AXISMODE;
  RWE_POINT2D AXISUNIT;
  double BACKZ;
  int8_t BLIPMODE;
  int16_t CECOLOR;
  double CELTSCALE;
  const RWE_HANDLE* CELTYPE;
  double CHAMFERA;
  double CHAMFERB;
  double CHAMFERC;
  double CHAMFERD;
  const RWE_HANDLE* CLAYER;
  int16_t CMLJUST;
  const RWE_HANDLE* CMLSTYLE;
  double CMLSCALE;
  int16_t COORDS;
  int16_t CONSTANT1; /* always 1; not read back */
  int16_t CONSTANT5; /* always 5; not read back */
  int8_t DELOBJ;
  int8_t DIMALT;
  int16_t DIMALTD;
  int16_t DIMALTTD;
  double DIMALTF;
  int16_t DIMALTU;
  int16_t DIMALTZ;
  int16_t DIMALTTZ;
  const char* DIMAPOST;
  int8_t DIMASO;
  double DIMASZ;
  const char* DIMBLK;
  const char* DIMBLK1;
  const char* DIMBLK2;
  double DIMCEN;
  int16_t DIMCLRD;
  int16_t DIMCLRE;
  int16_t DIMCLRT; /* not read back */
  int16_t DIMDEC;
  int16_t DIMTDEC;
  double DIMDLE;
  double DIMDLI;
  double DIMEXE;
  double DIMEXO;
  int16_t DIMFIT;
  double DIMGAP;
  int16_t DIMJUST;
  double DIMLFAC;
  int8_t DIMLIM;
  const char* DIMPOST;
  double DIMRND;
  int16_t DIMSAH;
  double DIMSCALE;
  int8_t DIMSD1;
  int8_t DIMSD2;
  int8_t DIMSE1;
  int8_t DIMSE2;
  int8_t DIMSHO;
  int16_t DIMSAHR13;
  int8_t DIMSOXD;
  const RWE_HANDLE* DIMSTYLE;
  int16_t DIMTAD;
  double DIMTFAC;
  int8_t DIMTIH;
  int8_t DIMTIX;
  double DIMTM;
  int8_t DIMTOFL;
  int8_t DIMTOH;
  int8_t DIMTOL;
  int16_t DIMTOLJ;
  double DIMTP;
  double DIMTSZ;
  double DIMTVP;
  double DIMTXT;
  const RWE_HANDLE* DIMTXSTY;
  int8_t DIMUPT;
  int16_t DIMUNIT;
  int16_t DIMAUNIT;
  int16_t DIMZIN;
  int16_t DIMTZIN;
  int16_t DISPSILH;
  int16_t DRAGMODE;
  const char* DWGCODEPAGE;
  double ELEVATION;
  RWE_POINT3D EXTMAX;
  RWE_POINT3D EXTMIN;
  double FACETRES;
  int16_t FASTZOOM;
  double FILLETRAD;
  int16_t FILLMODE;
  double FRONTZ;
  int16_t GRIDMODE;
  RWE_POINT2D GRIDUNIT;
  int16_t HANDLING;
  const RWE_HANDLE* HANDSEED; /* not read back */
  RWE_POINT3D INSBASE;
  int16_t ISOLINES;
  double LENSLENGTH;
  int16_t LIMCHECK;
  RWE_POINT2D LIMMAX;
  RWE_POINT2D LIMMIN;
  double LTSCALE;
  int16_t LUNITS;
  int16_t LUPREC;
  int16_t MAXACTVP;
  int16_t MEASUREMENT; /* always 0; not read back */
  const char* MENU;
  int16_t MIRRTEXT;
  int16_t ORTHOMODE;
  int16_t OSMODE;
  int16_t PDMODE;
  double PDSIZE;
  double PELEVATION; /* not read back */
  RWE_POINT3D PEXTMAX;
  RWE_POINT3D PEXTMIN;
  int16_t PICKSTYLE;
  int16_t PLIMCHECK;
  RWE_POINT2D PLIMMAX;
  RWE_POINT2D PLIMMIN;
  int16_t PLINEGEN;
  double PLINEWID;
  int16_t PSLTSCALE;
  int8_t PROXYGRAPHICSBYTE; /* low byte of PROXYGRAPHICS */
  const RWE_HANDLE* PUCSNAME;
  RWE_POINT3D PUCSORG;
  RWE_POINT3D PUCSXDIR;
  RWE_POINT3D PUCSYDIR;
  int16_t QTEXTMODE;
  int16_t REGENMODE;
  int16_t PROXYGRAPHICS;
  int16_t SHADEDGE; /* not read back */
  int16_t SHADEDIF;
  double SKETCHINC;
  int16_t SKPOLY;
  double SNAPANG;
  RWE_POINT2D SNAPBASE;
  int16_t SNAPISOPAIR;
  int16_t SNAPMODE;
  int16_t SNAPSTYLE;
  RWE_POINT2D SNAPUNIT;
  int16_t SPLFRAME;
  int16_t SPLINESEGS;
  int16_t SPLINETYPE;
  int16_t SURFTAB1;
  int16_t SURFTAB2;
  int16_t SURFTYPE;
  int16_t SURFU;
  int16_t SURFV;
  RWE_POINT3D TARGET;
  int32_t TDCREATE[2];   /* day, part of the day */
  int32_t TDINDWG[2];    /* days, part of the day; not read back */
  int32_t TDUPDATE[2];   /* not read back */
  int32_t TDUSRTIMER[2]; /* not read back */
  double TEXTSIZE;
  int16_t TEXTQLTY;
  const RWE_HANDLE* TEXTSTYLE;
  double THICKNESS;
  int16_t TILEMODE;
  double TRACEWID;
  int16_t UCSFOLLOW;
  int16_t UCSICON;
  const RWE_HANDLE* UCSNAME;
  RWE_POINT3D UCSORG;
  RWE_POINT3D UCSXDIR; /* z is 0 and not read back */
  RWE_POINT3D UCSYDIR; /* z is 0 and not read back */
  int16_t UNITMODE;
  int16_t USERI1;
  int16_t USERI2;
  int16_t USERI3;
  int16_t USERI4;
  int16_t USERI5;
  double USERR1;
  double USERR2;
  double USERR3;
  double USERR4;
  double USERR5;
  int16_t USRTIMER; /* always 1; not read back */
  RWE_POINT2D VIEWCTR;
  RWE_POINT3D VIEWDIR;
  double VIEWSIZE;
  double VIEWTWIST;
  int16_t VISRETAIN;
  int16_t WORLDVIEW;
  int16_t TREEDEPTH;
  int16_t FLATLAND;
  int16_t CVPORT;
  RWE_POINT3D PINSBASE;
  char reserved[16]; /* neither filled nor read */
  int16_t DIMAZIN;
  int16_t DIMADEC;
  int16_t DIMFRAC;
  int16_t DIMDSEP;
  int16_t DIMTMOVE;
  const RWE_HANDLE* DIMLDRBLK;
  double DIMALTRND;
  int16_t CELWEIGHT;
  int16_t INSUNITS;
  int32_t CEPSNTYPE;
  const RWE_HANDLE* CPSNID;
  const char* FINGERPRINTGUID;
  const char* VERSIONGUID;
  int16_t DIMLWD;
  int16_t DIMLWE;
  int16_t LWDISPLAY;
  int16_t DIMLUNIT;
  const RWE_HANDLE* PUCSBASE;     /* not read back */
  int16_t PUCSORTHOVIEW;          /* not read back */
  const RWE_HANDLE* PUCSORTHOREF; /* not read back */
  RWE_POINT3D PUCSORGTOP;         /* the six not read back */
  RWE_POINT3D PUCSORGBOTTOM;
  RWE_POINT3D PUCSORGLEFT;
  RWE_POINT3D PUCSORGRIGHT;
  RWE_POINT3D PUCSORGFRONT;
  RWE_POINT3D PUCSORGBACK;
  const RWE_HANDLE* UCSBASE;     /* not read back */
  int16_t UCSORTHOVIEW;          /* not read back */
  const RWE_HANDLE* UCSORTHOREF; /* not read back */
  RWE_POINT3D UCSORGTOP;         /* the six not read back */
  RWE_POINT3D UCSORGBOTTOM;
  RWE_POINT3D UCSORGLEFT;
  RWE_POINT3D UCSORGRIGHT;
  RWE_POINT3D UCSORGFRONT;
  RWE_POINT3D UCSORGBACK;
} RWE_HEADER;

/* ---- Block records ----------------------------------------------------- */

/* Block flags of RWE_BLOCK_TBL.flags and RWE_BLOCK_ENTRY.flags. */
enum { RWE_BLOCK_XREF = 4, RWE_BLOCK_OVERLAY = 8, RWE_BLOCK_RESOLVED = 32 };

/* A block definition: CDBBlockTableDefault, CDBAddBlock, block iteration. */
typedef struct RWE_BLOCK_TBL {
  const RWE_HANDLE* handle; /* output */
  const char* path;         /* external reference; output: an upper-cased copy */
  const char* name;         /* required on input */
  const char* name2;        /* output: the name again */
  int16_t flags;            /* on input only XREF, OVERLAY and RESOLVED are kept */
  RWE_POINT3D basePoint;
} RWE_BLOCK_TBL;

/* A block-table entry: CDBGetBlockTable, CDBBlockTableGet. */
typedef struct RWE_BLOCK_ENTRY {
  const char* name;
  const RWE_HANDLE* handle;
  int16_t flags;
} RWE_BLOCK_ENTRY;

/* ---- Table records ----------------------------------------------------- */
/* Each begins with name, handle (output) and flags (8-bit; the viewport,
 * UCS and dimension-style records give 0 on output). */

typedef struct RWE_LAYER_TBL {
  const char* name;
  const RWE_HANDLE* handle;
  uint8_t flags;
  int16_t color; /* negative for a layer that is off */
  const RWE_HANDLE* ltype;
  int16_t lineweight; /* rounded to the nearest standard lineweight */
  const RWE_HANDLE* plotStyle;
  int16_t plotFlag;
} RWE_LAYER_TBL;

typedef struct RWE_LTYPE_DASH {
  double length;
  int16_t shapeNumber;
  double scale;
  double rotation;
  double xOffset;
  double yOffset;
  int16_t complexType;
  const RWE_HANDLE* style; /* output: the dash's text style */
} RWE_LTYPE_DASH;

typedef struct RWE_LTYPE_TBL {
  const char* name;
  const RWE_HANDLE* handle;
  uint8_t flags;
  const char* description;
  int16_t alignment;
  int16_t dashCount;
  double patternLength;
  /* Output: the drawing's copy of the dashes. Input: dashCount elements
   * read during the call (none when the pointer is none). */
  const RWE_LTYPE_DASH* dashes;
} RWE_LTYPE_TBL;

typedef struct RWE_STYLE_TBL {
  const char* name;
  const RWE_HANDLE* handle;
  uint8_t flags;
  double fixedHeight;
  double widthFactor;
  double obliqueAngle;
  uint8_t generation;
  double lastHeight;
  const char* fontFile;
  const char* bigFontFile;
} RWE_STYLE_TBL;

typedef struct RWE_APPID_TBL {
  const char* name;
  const RWE_HANDLE* handle;
  uint8_t flags;
} RWE_APPID_TBL;

typedef struct RWE_UCS_TBL {
  const char* name;
  const RWE_HANDLE* handle;
  uint8_t flags;
  RWE_POINT3D origin;
  RWE_POINT3D xAxis;
  RWE_POINT3D yAxis;
  double elevation;
} RWE_UCS_TBL;

typedef struct RWE_VIEW_TBL {
  const char* name;
  const RWE_HANDLE* handle;
  uint8_t flags;
  double height;
  double width;
  RWE_POINT2D center;
  RWE_POINT3D direction;
  RWE_POINT3D target;
  double lensLength;
  double frontClip;
  double backClip;
  double twist;
  int16_t viewMode;
  uint8_t ucsAssociated;
  RWE_POINT3D ucsOrigin;
  RWE_POINT3D ucsXAxis;
  RWE_POINT3D ucsYAxis;
  double elevation;
  uint8_t orthoType;
} RWE_VIEW_TBL;

typedef struct RWE_VPORT_TBL {
  const char* name;
  const RWE_HANDLE* handle;
  uint8_t flags;
  RWE_POINT2D lowerLeft;
  RWE_POINT2D upperRight;
  RWE_POINT2D viewCenter;
  RWE_POINT2D snapBase;
  RWE_POINT2D snapSpacing;
  RWE_POINT2D gridSpacing;
  RWE_POINT3D viewDirection;
  RWE_POINT3D viewTarget;
  double viewHeight;
  double aspectRatio;
  double lensLength;
  double frontClip;
  double backClip;
  double snapAngle;
  double twist;
  int16_t reserved1; /* 0 */
  int16_t reserved2; /* 0 */
  int16_t viewMode;
  int16_t circleZoom;
  int16_t fastZoom;
  int16_t ucsIcon;
  int16_t snapOn;
  int16_t gridOn;
  int16_t snapStyle;
  int16_t snapIsopair;
  int16_t renderMode;
  double ucsFollow; /* 0.0 or 1.0 */
  RWE_POINT3D ucsOrigin;
  RWE_POINT3D ucsXAxis;
  RWE_POINT3D ucsYAxis;
  uint8_t orthoType;
  double elevation;
} RWE_VPORT_TBL;

typedef struct RWE_DIMSTYLE_TBL {
  const char* name;
  const RWE_HANDLE* handle;
  uint8_t flags;
  const char* DIMPOST;
  const char* DIMAPOST;
  const char* DIMBLK;
  const char* DIMBLK1;
  const char* DIMBLK2;
  double DIMSCALE;
  double DIMASZ;
  double DIMEXO;
  double DIMDLI;
  double DIMEXE;
  double DIMRND;
  double DIMDLE;
  double DIMTP;
  double DIMTM;
  double DIMTXT;
  double DIMCEN;
  double DIMTSZ;
  double DIMALTF;
  double DIMLFAC;
  double DIMTVP;
  double DIMTFAC;
  double DIMGAP;
  int16_t DIMTOL;
  int16_t DIMLIM;
  int16_t DIMTIH;
  int16_t DIMTOH;
  int16_t DIMSE1;
  int16_t DIMSE2;
  int16_t DIMTAD;
  int16_t DIMZIN;
  int16_t DIMALT;
  int16_t DIMALTD;
  int16_t DIMTOFL;
  int16_t DIMSAH;
  int16_t DIMTIX;
  int16_t DIMSOXD;
  int16_t DIMCLRD;
  int16_t DIMCLRE;
  int16_t DIMCLRT;
  int16_t DIMUNIT;
  int16_t DIMDEC;
  int16_t DIMTDEC;
  int16_t DIMALTU;
  int16_t DIMALTTD;
  const RWE_HANDLE* DIMTXSTY;
  int16_t DIMAUNIT;
  int16_t DIMJUST;
  int16_t DIMSD1;
  int16_t DIMSD2;
  int16_t DIMTOLJ;
  int16_t DIMTZIN;
  int16_t DIMALTZ;
  int16_t DIMALTTZ;
  uint8_t DIMATFIT;
  int16_t DIMUPT;
  int16_t DIMFRAC;
  int16_t DIMLUNIT;
  int16_t DIMDSEP;
  int16_t DIMTMOVE;
  int16_t DIMLWD;
  int16_t DIMLWE;
} RWE_DIMSTYLE_TBL;

typedef struct RWE_MLINE_ELEMENT {
  double offset;
  int16_t color;
  int16_t ltypeIndex;
} RWE_MLINE_ELEMENT;

/* The multiline style has no flags byte after its handle. */
typedef struct RWE_MLINE_TBL {
  const char* name;
  const RWE_HANDLE* handle;
  double startAngle;
  double endAngle;
  int16_t flags;
  int16_t fillColor;
  const char* description;
  int32_t reserved[3]; /* 0 */
  int16_t elementCount;
  /* Output: the drawing's elements. Input: elementCount elements read
   * during the call. */
  const RWE_MLINE_ELEMENT* elements;
} RWE_MLINE_TBL;

typedef struct RWE_LAYOUT_TBL {
  const char* name;
  const RWE_HANDLE* handle;
  int16_t plotLayoutFlags;
  double margins[4]; /* left, bottom, right, top */
  RWE_POINT2D paperSize;
  RWE_POINT2D plotOrigin;
  RWE_POINT2D windowMin;
  RWE_POINT2D windowMax;
  int16_t paperUnits;
  int16_t plotRotation;
  int16_t plotType;
  int16_t scaleType;
  double realWorldUnits;
  double drawingUnits;
  double elevation;
  double scaleFactor;
  RWE_POINT2D paperImageOrigin;
  RWE_POINT3D insertionBase;
  RWE_POINT2D limitsMin;
  RWE_POINT2D limitsMax;
  RWE_POINT3D ucsOrigin;
  RWE_POINT3D ucsXAxis;
  RWE_POINT3D ucsYAxis;
  RWE_POINT3D extentsMin;
  RWE_POINT3D extentsMax;
  int16_t tabOrder;
  int16_t orthoType;
  int16_t layoutFlags;
  const RWE_HANDLE* blockRecord;
  const RWE_HANDLE* lastViewport;
  const RWE_HANDLE* baseUcs;
  const RWE_HANDLE* namedUcs;
} RWE_LAYOUT_TBL;

/* ---- Extended data ----------------------------------------------------- */

/* Group codes of RWE_EED.code. */
enum {
  RWE_EED_TEXT = 1000,
  RWE_EED_APPNAME = 1001,
  RWE_EED_CONTROL = 1002,
  RWE_EED_LAYER = 1003,
  RWE_EED_BINARY = 1004,
  RWE_EED_HANDLE = 1005,
  RWE_EED_POINT = 1010,
  RWE_EED_WORLDPOS = 1011,
  RWE_EED_WORLDDISP = 1012,
  RWE_EED_WORLDDIR = 1013,
  RWE_EED_REAL = 1040,
  RWE_EED_DISTANCE = 1041,
  RWE_EED_SCALE = 1042,
  RWE_EED_INT16 = 1070,
  RWE_EED_INT32 = 1071
};

enum {
  RWE_EED_TEXT_MAX = 255,  /* characters of a text item, without its zero */
  RWE_EED_BINARY_MAX = 127 /* bytes of a binary item */
};

/* One extended-data item. Texts (1000, 1001, 1003) are zero-terminated
 * within the 256 bytes; 1002 holds "{" or "}". */
typedef struct RWE_EED {
  int16_t code;
  union {
    char text[256];
    struct {
      int16_t count;
      uint8_t bytes[254];
    } binary;
    RWE_HANDLE handle;
    RWE_POINT3D point;
    double real;
    int16_t i16;
    int32_t i32;
  } value;
} RWE_EED;

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(RWE_EED) == 264, "RWE_EED keeps its size on every build");
#endif

#endif /* KADRIX40_RWE_RECORDS_H */
