#include "exchange/r12/r12header.h"

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12put.h"
#include "exchange/r12/r12tables.h"
#include "platform/base/bytes.h"
#include "platform/base/sjis.h"

namespace {

// How a variable sits in the header block.
enum Kind {
  K_I16,
  K_I8,  // one byte, widened with its sign
  K_F64,
  K_P2,
  K_P3,
  K_T,  // a character slot of the block's width
  K_MENU1,
  K_MENU2,
  K_ACADVER,
  K_CELTYPE,    // 32767 by layer, 32766 by block
  K_TREEDEPTH,  // 0 stands for 3020
  K_CODEPAGE,   // a number in the block, a name in DXF
  K_SEED,       // 8 bytes in the block, hexadecimal text in DXF
  K_NAME        // a table index in the block, a record name in DXF
};

struct Var {
  int offset;
  int width;
  Kind kind;
  size_t member;
  const char* dxf;
};

const Var kVars[] = {
    {0, 6, K_ACADVER, offsetof(CDB_HEADER_type, acadver), "$ACADVER"},
    {94, 24, K_P3, offsetof(CDB_HEADER_type, insbase), "$INSBASE"},
    {118, 2, K_I16, offsetof(CDB_HEADER_type, plinegen), "$PLINEGEN"},
    {120, 24, K_P3, offsetof(CDB_HEADER_type, extmin), "$EXTMIN"},
    {144, 24, K_P3, offsetof(CDB_HEADER_type, extmax), "$EXTMAX"},
    {168, 16, K_P2, offsetof(CDB_HEADER_type, limmin), "$LIMMIN"},
    {184, 16, K_P2, offsetof(CDB_HEADER_type, limmax), "$LIMMAX"},
    {200, 16, K_P2, offsetof(CDB_HEADER_type, viewctr), nullptr},
    {224, 8, K_F64, offsetof(CDB_HEADER_type, viewsize), nullptr},
    {232, 2, K_I16, offsetof(CDB_HEADER_type, snapmode), nullptr},
    {234, 16, K_P2, offsetof(CDB_HEADER_type, snapunit), nullptr},
    {250, 16, K_P2, offsetof(CDB_HEADER_type, snapbase), nullptr},
    {266, 8, K_F64, offsetof(CDB_HEADER_type, snapang), nullptr},
    {274, 2, K_I16, offsetof(CDB_HEADER_type, snapstyle), nullptr},
    {276, 2, K_I16, offsetof(CDB_HEADER_type, snapisopair), nullptr},
    {278, 2, K_I16, offsetof(CDB_HEADER_type, gridmode), nullptr},
    {280, 16, K_P2, offsetof(CDB_HEADER_type, gridunit), nullptr},
    {296, 2, K_I16, offsetof(CDB_HEADER_type, orthomode), "$ORTHOMODE"},
    {298, 2, K_I16, offsetof(CDB_HEADER_type, regenmode), "$REGENMODE"},
    {300, 2, K_I16, offsetof(CDB_HEADER_type, fillmode), "$FILLMODE"},
    {302, 2, K_I16, offsetof(CDB_HEADER_type, qtextmode), "$QTEXTMODE"},
    {304, 2, K_I16, offsetof(CDB_HEADER_type, dragmode), "$DRAGMODE"},
    {306, 8, K_F64, offsetof(CDB_HEADER_type, ltscale), "$LTSCALE"},
    {314, 8, K_F64, offsetof(CDB_HEADER_type, textsize), "$TEXTSIZE"},
    {322, 8, K_F64, offsetof(CDB_HEADER_type, tracewid), "$TRACEWID"},
    {330, 2, K_NAME, offsetof(CDB_HEADER_type, clayer), "$CLAYER"},
    {342, 2, K_I16, offsetof(CDB_HEADER_type, psltscale), "$PSLTSCALE"},
    {344, 2, K_TREEDEPTH, offsetof(CDB_HEADER_type, treedepth), "$TREEDEPTH"},
    {356, 2, K_I16, offsetof(CDB_HEADER_type, lunits), "$LUNITS"},
    {358, 2, K_I16, offsetof(CDB_HEADER_type, luprec), "$LUPREC"},
    {360, 2, K_I16, offsetof(CDB_HEADER_type, axismode), nullptr},
    {362, 16, K_P2, offsetof(CDB_HEADER_type, axisunit), nullptr},
    {378, 8, K_F64, offsetof(CDB_HEADER_type, sketchinc), "$SKETCHINC"},
    {386, 8, K_F64, offsetof(CDB_HEADER_type, filletrad), "$FILLETRAD"},
    {394, 2, K_I16, offsetof(CDB_HEADER_type, aunits), "$AUNITS"},
    {396, 2, K_I16, offsetof(CDB_HEADER_type, auprec), "$AUPREC"},
    {398, 2, K_NAME, offsetof(CDB_HEADER_type, textstyle), "$TEXTSTYLE"},
    {400, 2, K_I16, offsetof(CDB_HEADER_type, osmode), "$OSMODE"},
    {402, 2, K_I16, offsetof(CDB_HEADER_type, attmode), "$ATTMODE"},
    {404, 15, K_MENU1, offsetof(CDB_HEADER_type, menu), "$MENU"},
    {419, 8, K_F64, offsetof(CDB_HEADER_type, dimscale), "$DIMSCALE"},
    {427, 8, K_F64, offsetof(CDB_HEADER_type, dimasz), "$DIMASZ"},
    {435, 8, K_F64, offsetof(CDB_HEADER_type, dimexo), "$DIMEXO"},
    {443, 8, K_F64, offsetof(CDB_HEADER_type, dimdli), "$DIMDLI"},
    {451, 8, K_F64, offsetof(CDB_HEADER_type, dimexe), "$DIMEXE"},
    {459, 8, K_F64, offsetof(CDB_HEADER_type, dimtp), "$DIMTP"},
    {467, 8, K_F64, offsetof(CDB_HEADER_type, dimtm), "$DIMTM"},
    {475, 8, K_F64, offsetof(CDB_HEADER_type, dimtxt), "$DIMTXT"},
    {483, 8, K_F64, offsetof(CDB_HEADER_type, dimcen), "$DIMCEN"},
    {491, 8, K_F64, offsetof(CDB_HEADER_type, dimtsz), "$DIMTSZ"},
    {499, 1, K_I8, offsetof(CDB_HEADER_type, dimtol), "$DIMTOL"},
    {500, 1, K_I8, offsetof(CDB_HEADER_type, dimlim), "$DIMLIM"},
    {501, 1, K_I8, offsetof(CDB_HEADER_type, dimtih), "$DIMTIH"},
    {502, 1, K_I8, offsetof(CDB_HEADER_type, dimtoh), "$DIMTOH"},
    {503, 1, K_I8, offsetof(CDB_HEADER_type, dimse1), "$DIMSE1"},
    {504, 1, K_I8, offsetof(CDB_HEADER_type, dimse2), "$DIMSE2"},
    {505, 1, K_I8, offsetof(CDB_HEADER_type, dimtad), "$DIMTAD"},
    {506, 2, K_I16, offsetof(CDB_HEADER_type, limcheck), "$LIMCHECK"},
    {508, 45, K_MENU2, offsetof(CDB_HEADER_type, menu), "$MENU"},
    {553, 8, K_F64, offsetof(CDB_HEADER_type, elevation), "$ELEVATION"},
    {561, 8, K_F64, offsetof(CDB_HEADER_type, thickness), "$THICKNESS"},
    {569, 24, K_P3, offsetof(CDB_HEADER_type, viewdir), nullptr},
    {739, 2, K_I16, offsetof(CDB_HEADER_type, blipmode), "$BLIPMODE"},
    {741, 1, K_I8, offsetof(CDB_HEADER_type, dimzin), "$DIMZIN"},
    {742, 8, K_F64, offsetof(CDB_HEADER_type, dimrnd), "$DIMRND"},
    {750, 8, K_F64, offsetof(CDB_HEADER_type, dimdle), "$DIMDLE"},
    {758, 33, K_T, offsetof(CDB_HEADER_type, dimblk), "$DIMBLK"},
    {793, 2, K_I16, offsetof(CDB_HEADER_type, coords), "$COORDS"},
    {795, 2, K_I16, offsetof(CDB_HEADER_type, cecolor), "$CECOLOR"},
    {797, 2, K_CELTYPE, offsetof(CDB_HEADER_type, celtype), "$CELTYPE"},
    {799, 8, K_F64, offsetof(CDB_HEADER_type, tdcreate), "$TDCREATE"},
    {807, 8, K_F64, offsetof(CDB_HEADER_type, tdupdate), "$TDUPDATE"},
    {815, 8, K_F64, offsetof(CDB_HEADER_type, tdindwg), "$TDINDWG"},
    {823, 8, K_F64, offsetof(CDB_HEADER_type, tdusrtimer), "$TDUSRTIMER"},
    {831, 2, K_I16, offsetof(CDB_HEADER_type, usrtimer), "$USRTIMER"},
    {833, 2, K_I16, offsetof(CDB_HEADER_type, fastzoom), nullptr},
    {835, 2, K_I16, offsetof(CDB_HEADER_type, skpoly), "$SKPOLY"},
    {851, 8, K_F64, offsetof(CDB_HEADER_type, angbase), "$ANGBASE"},
    {859, 2, K_I16, offsetof(CDB_HEADER_type, angdir), "$ANGDIR"},
    {861, 2, K_I16, offsetof(CDB_HEADER_type, pdmode), "$PDMODE"},
    {863, 8, K_F64, offsetof(CDB_HEADER_type, pdsize), "$PDSIZE"},
    {871, 8, K_F64, offsetof(CDB_HEADER_type, plinewid), "$PLINEWID"},
    {879, 2, K_I16, offsetof(CDB_HEADER_type, userivar1), "$USERI1"},
    {881, 2, K_I16, offsetof(CDB_HEADER_type, userivar2), "$USERI2"},
    {883, 2, K_I16, offsetof(CDB_HEADER_type, userivar3), "$USERI3"},
    {885, 2, K_I16, offsetof(CDB_HEADER_type, userivar4), "$USERI4"},
    {887, 2, K_I16, offsetof(CDB_HEADER_type, userivar5), "$USERI5"},
    {889, 8, K_F64, offsetof(CDB_HEADER_type, userrvar1), "$USERR1"},
    {897, 8, K_F64, offsetof(CDB_HEADER_type, userrvar2), "$USERR2"},
    {905, 8, K_F64, offsetof(CDB_HEADER_type, userrvar3), "$USERR3"},
    {913, 8, K_F64, offsetof(CDB_HEADER_type, userrvar4), "$USERR4"},
    {921, 8, K_F64, offsetof(CDB_HEADER_type, userrvar5), "$USERR5"},
    {929, 1, K_I8, offsetof(CDB_HEADER_type, dimalt), "$DIMALT"},
    {930, 1, K_I8, offsetof(CDB_HEADER_type, dimaltd), "$DIMALTD"},
    {931, 1, K_I8, offsetof(CDB_HEADER_type, dimaso), "$DIMASO"},
    {932, 1, K_I8, offsetof(CDB_HEADER_type, dimsho), "$DIMSHO"},
    {933, 16, K_T, offsetof(CDB_HEADER_type, dimpost), "$DIMPOST"},
    {949, 16, K_T, offsetof(CDB_HEADER_type, dimapost), "$DIMAPOST"},
    {965, 8, K_F64, offsetof(CDB_HEADER_type, dimaltf), "$DIMALTF"},
    {973, 8, K_F64, offsetof(CDB_HEADER_type, dimlfac), "$DIMLFAC"},
    {981, 2, K_I16, offsetof(CDB_HEADER_type, splinesegs), "$SPLINESEGS"},
    {983, 2, K_I16, offsetof(CDB_HEADER_type, splframe), "$SPLFRAME"},
    {985, 2, K_I16, offsetof(CDB_HEADER_type, attreq), "$ATTREQ"},
    {987, 2, K_I16, offsetof(CDB_HEADER_type, attdia), "$ATTDIA"},
    {989, 8, K_F64, offsetof(CDB_HEADER_type, chamfera), "$CHAMFERA"},
    {997, 8, K_F64, offsetof(CDB_HEADER_type, chamferb), "$CHAMFERB"},
    {1005, 2, K_I16, offsetof(CDB_HEADER_type, mirrtext), "$MIRRTEXT"},
    {1017, 2, K_CODEPAGE, offsetof(CDB_HEADER_type, dwgcodepage), "$DWGCODEPAGE"},
    {1019, 24, K_P3, offsetof(CDB_HEADER_type, ucsorg), "$UCSORG"},
    {1043, 24, K_P3, offsetof(CDB_HEADER_type, ucsxdir), "$UCSXDIR"},
    {1067, 24, K_P3, offsetof(CDB_HEADER_type, ucsydir), "$UCSYDIR"},
    {1149, 1, K_I8, offsetof(CDB_HEADER_type, dimtofl), "$DIMTOFL"},
    {1150, 33, K_T, offsetof(CDB_HEADER_type, dimblk1), "$DIMBLK1"},
    {1183, 33, K_T, offsetof(CDB_HEADER_type, dimblk2), "$DIMBLK2"},
    {1216, 1, K_I8, offsetof(CDB_HEADER_type, dimsah), "$DIMSAH"},
    {1217, 1, K_I8, offsetof(CDB_HEADER_type, dimtix), "$DIMTIX"},
    {1218, 1, K_I8, offsetof(CDB_HEADER_type, dimsoxd), "$DIMSOXD"},
    {1219, 8, K_F64, offsetof(CDB_HEADER_type, dimtvp), "$DIMTVP"},
    {1260, 2, K_I16, offsetof(CDB_HEADER_type, handling), "$HANDLING"},
    {1262, 8, K_SEED, offsetof(CDB_HEADER_type, handseed), "$HANDSEED"},
    {1270, 2, K_I16, offsetof(CDB_HEADER_type, surfu), "$SURFU"},
    {1272, 2, K_I16, offsetof(CDB_HEADER_type, surfv), "$SURFV"},
    {1274, 2, K_I16, offsetof(CDB_HEADER_type, surftype), "$SURFTYPE"},
    {1276, 2, K_I16, offsetof(CDB_HEADER_type, surftab1), "$SURFTAB1"},
    {1278, 2, K_I16, offsetof(CDB_HEADER_type, surftab2), "$SURFTAB2"},
    {1290, 2, K_I16, offsetof(CDB_HEADER_type, flatland), nullptr},
    {1292, 2, K_I16, offsetof(CDB_HEADER_type, splinetype), "$SPLINETYPE"},
    {1296, 2, K_NAME, offsetof(CDB_HEADER_type, ucsname), "$UCSNAME"},
    {1308, 2, K_I16, offsetof(CDB_HEADER_type, worldview), "$WORLDVIEW"},
    {1324, 2, K_NAME, offsetof(CDB_HEADER_type, dimstyle), "$DIMSTYLE"},
    {1329, 2, K_I16, offsetof(CDB_HEADER_type, dimclrd), "$DIMCLRD"},
    {1331, 2, K_I16, offsetof(CDB_HEADER_type, dimclre), "$DIMCLRE"},
    {1333, 2, K_I16, offsetof(CDB_HEADER_type, dimclrt), "$DIMCLRT"},
    {1335, 2, K_I16, offsetof(CDB_HEADER_type, shadedge), "$SHADEDGE"},
    {1337, 2, K_I16, offsetof(CDB_HEADER_type, shadedif), "$SHADEDIF"},
    {1341, 2, K_I16, offsetof(CDB_HEADER_type, unitmode), "$UNITMODE"},
    {1503, 8, K_F64, offsetof(CDB_HEADER_type, dimtfac), "$DIMTFAC"},
    {1511, 24, K_P3, offsetof(CDB_HEADER_type, pucsorg), "$PUCSORG"},
    {1535, 24, K_P3, offsetof(CDB_HEADER_type, pucsxdir), "$PUCSXDIR"},
    {1559, 24, K_P3, offsetof(CDB_HEADER_type, pucsydir), "$PUCSYDIR"},
    {1583, 2, K_NAME, offsetof(CDB_HEADER_type, pucsname), "$PUCSNAME"},
    {1585, 2, K_I16, offsetof(CDB_HEADER_type, tilemode), "$TILEMODE"},
    {1587, 2, K_I16, offsetof(CDB_HEADER_type, plimcheck), "$PLIMCHECK"},
    {1589, 2, K_I16, offsetof(CDB_HEADER_type, cvport), nullptr},
    {1591, 24, K_P3, offsetof(CDB_HEADER_type, pextmin), "$PEXTMIN"},
    {1615, 24, K_P3, offsetof(CDB_HEADER_type, pextmax), "$PEXTMAX"},
    {1639, 16, K_P2, offsetof(CDB_HEADER_type, plimmin), "$PLIMMIN"},
    {1655, 16, K_P2, offsetof(CDB_HEADER_type, plimmax), "$PLIMMAX"},
    {1671, 24, K_P3, offsetof(CDB_HEADER_type, pinsbase), "$PINSBASE"},
    {1705, 2, K_I16, offsetof(CDB_HEADER_type, maxactvp), "$MAXACTVP"},
    {1707, 8, K_F64, offsetof(CDB_HEADER_type, dimgap), "$DIMGAP"},
    {1715, 8, K_F64, offsetof(CDB_HEADER_type, pelevation), "$PELEVATION"},
    {1723, 2, K_I16, offsetof(CDB_HEADER_type, visretain), "$VISRETAIN"},
};

// The lookup's kinds follow the member's type.
enum LookKind { L_S, L_R, L_P2, L_P3, L_T };
struct Look {
  const char* name;
  size_t member;
  LookKind kind;
};

const Look kLookups[] = {
    {"acadver", offsetof(CDB_HEADER_type, acadver), L_T},
    {"angbase", offsetof(CDB_HEADER_type, angbase), L_R},
    {"angdir", offsetof(CDB_HEADER_type, angdir), L_S},
    {"attdia", offsetof(CDB_HEADER_type, attdia), L_S},
    {"attmode", offsetof(CDB_HEADER_type, attmode), L_S},
    {"attreq", offsetof(CDB_HEADER_type, attreq), L_S},
    {"aunits", offsetof(CDB_HEADER_type, aunits), L_S},
    {"auprec", offsetof(CDB_HEADER_type, auprec), L_S},
    {"axismode", offsetof(CDB_HEADER_type, axismode), L_S},
    {"axisunit", offsetof(CDB_HEADER_type, axisunit), L_P2},
    {"blipmode", offsetof(CDB_HEADER_type, blipmode), L_S},
    {"cecolor", offsetof(CDB_HEADER_type, cecolor), L_S},
    {"celtype", offsetof(CDB_HEADER_type, celtype), L_S},
    {"chamfera", offsetof(CDB_HEADER_type, chamfera), L_R},
    {"chamferb", offsetof(CDB_HEADER_type, chamferb), L_R},
    {"clayer", offsetof(CDB_HEADER_type, clayer), L_S},
    {"coords", offsetof(CDB_HEADER_type, coords), L_S},
    {"dimalt", offsetof(CDB_HEADER_type, dimalt), L_S},
    {"dimaltd", offsetof(CDB_HEADER_type, dimaltd), L_S},
    {"dimaltf", offsetof(CDB_HEADER_type, dimaltf), L_R},
    {"dimapost", offsetof(CDB_HEADER_type, dimapost), L_T},
    {"dimaso", offsetof(CDB_HEADER_type, dimaso), L_S},
    {"dimasz", offsetof(CDB_HEADER_type, dimasz), L_R},
    {"dimblk", offsetof(CDB_HEADER_type, dimblk), L_T},
    {"dimblk1", offsetof(CDB_HEADER_type, dimblk1), L_T},
    {"dimblk2", offsetof(CDB_HEADER_type, dimblk2), L_T},
    {"dimcen", offsetof(CDB_HEADER_type, dimcen), L_R},
    {"dimclrd", offsetof(CDB_HEADER_type, dimclrd), L_S},
    {"dimclre", offsetof(CDB_HEADER_type, dimclre), L_S},
    {"dimclrt", offsetof(CDB_HEADER_type, dimclrt), L_S},
    {"dimdle", offsetof(CDB_HEADER_type, dimdle), L_R},
    {"dimdli", offsetof(CDB_HEADER_type, dimdli), L_R},
    {"dimexe", offsetof(CDB_HEADER_type, dimexe), L_R},
    {"dimexo", offsetof(CDB_HEADER_type, dimexo), L_R},
    {"dimgap", offsetof(CDB_HEADER_type, dimgap), L_R},
    {"dimlfac", offsetof(CDB_HEADER_type, dimlfac), L_R},
    {"dimlim", offsetof(CDB_HEADER_type, dimlim), L_S},
    {"dimpost", offsetof(CDB_HEADER_type, dimpost), L_T},
    {"dimrnd", offsetof(CDB_HEADER_type, dimrnd), L_R},
    {"dimsah", offsetof(CDB_HEADER_type, dimsah), L_S},
    {"dimscale", offsetof(CDB_HEADER_type, dimscale), L_R},
    {"dimse1", offsetof(CDB_HEADER_type, dimse1), L_S},
    {"dimse2", offsetof(CDB_HEADER_type, dimse2), L_S},
    {"dimsho", offsetof(CDB_HEADER_type, dimsho), L_S},
    {"dimsoxd", offsetof(CDB_HEADER_type, dimsoxd), L_S},
    {"dimstyle", offsetof(CDB_HEADER_type, dimstyle), L_S},
    {"dimtad", offsetof(CDB_HEADER_type, dimtad), L_S},
    {"dimtfac", offsetof(CDB_HEADER_type, dimtfac), L_R},
    {"dimtih", offsetof(CDB_HEADER_type, dimtih), L_S},
    {"dimtix", offsetof(CDB_HEADER_type, dimtix), L_S},
    {"dimtm", offsetof(CDB_HEADER_type, dimtm), L_R},
    {"dimtofl", offsetof(CDB_HEADER_type, dimtofl), L_S},
    {"dimtoh", offsetof(CDB_HEADER_type, dimtoh), L_S},
    {"dimtol", offsetof(CDB_HEADER_type, dimtol), L_S},
    {"dimtp", offsetof(CDB_HEADER_type, dimtp), L_R},
    {"dimtsz", offsetof(CDB_HEADER_type, dimtsz), L_R},
    {"dimtvp", offsetof(CDB_HEADER_type, dimtvp), L_R},
    {"dimtxt", offsetof(CDB_HEADER_type, dimtxt), L_R},
    {"dimzin", offsetof(CDB_HEADER_type, dimzin), L_S},
    {"dragmode", offsetof(CDB_HEADER_type, dragmode), L_S},
    {"dwgcodepage", offsetof(CDB_HEADER_type, dwgcodepage), L_T},
    {"elevation", offsetof(CDB_HEADER_type, elevation), L_R},
    {"extmax", offsetof(CDB_HEADER_type, extmax), L_P3},
    {"extmin", offsetof(CDB_HEADER_type, extmin), L_P3},
    {"fastzoom", offsetof(CDB_HEADER_type, fastzoom), L_S},
    {"filletrad", offsetof(CDB_HEADER_type, filletrad), L_R},
    {"fillmode", offsetof(CDB_HEADER_type, fillmode), L_S},
    {"gridmode", offsetof(CDB_HEADER_type, gridmode), L_S},
    {"gridunit", offsetof(CDB_HEADER_type, gridunit), L_P2},
    {"handling", offsetof(CDB_HEADER_type, handling), L_S},
    {"handseed", offsetof(CDB_HEADER_type, handseed), L_T},
    {"insbase", offsetof(CDB_HEADER_type, insbase), L_P3},
    {"limcheck", offsetof(CDB_HEADER_type, limcheck), L_S},
    {"limmax", offsetof(CDB_HEADER_type, limmax), L_P2},
    {"limmin", offsetof(CDB_HEADER_type, limmin), L_P2},
    {"ltscale", offsetof(CDB_HEADER_type, ltscale), L_R},
    {"lunits", offsetof(CDB_HEADER_type, lunits), L_S},
    {"luprec", offsetof(CDB_HEADER_type, luprec), L_S},
    {"maxactvp", offsetof(CDB_HEADER_type, maxactvp), L_S},
    {"menu", offsetof(CDB_HEADER_type, menu), L_T},
    {"mirrtext", offsetof(CDB_HEADER_type, mirrtext), L_S},
    {"orthomode", offsetof(CDB_HEADER_type, orthomode), L_S},
    {"osmode", offsetof(CDB_HEADER_type, osmode), L_S},
    {"pdmode", offsetof(CDB_HEADER_type, pdmode), L_S},
    {"pdsize", offsetof(CDB_HEADER_type, pdsize), L_R},
    {"pelevation", offsetof(CDB_HEADER_type, pelevation), L_R},
    {"pextmax", offsetof(CDB_HEADER_type, pextmax), L_P3},
    {"pextmin", offsetof(CDB_HEADER_type, pextmin), L_P3},
    {"plimcheck", offsetof(CDB_HEADER_type, plimcheck), L_S},
    {"plimmax", offsetof(CDB_HEADER_type, plimmax), L_P2},
    {"plimmin", offsetof(CDB_HEADER_type, plimmin), L_P2},
    {"plinegen", offsetof(CDB_HEADER_type, plinegen), L_S},
    {"plinewid", offsetof(CDB_HEADER_type, plinewid), L_R},
    {"psltscale", offsetof(CDB_HEADER_type, psltscale), L_S},
    {"pucsname", offsetof(CDB_HEADER_type, pucsname), L_S},
    {"pucsorg", offsetof(CDB_HEADER_type, pucsorg), L_P3},
    {"pucsxdir", offsetof(CDB_HEADER_type, pucsxdir), L_P3},
    {"pucsydir", offsetof(CDB_HEADER_type, pucsydir), L_P3},
    {"qtextmode", offsetof(CDB_HEADER_type, qtextmode), L_S},
    {"regenmode", offsetof(CDB_HEADER_type, regenmode), L_S},
    {"shadedge", offsetof(CDB_HEADER_type, shadedge), L_S},
    {"shadedif", offsetof(CDB_HEADER_type, shadedif), L_S},
    {"sketchinc", offsetof(CDB_HEADER_type, sketchinc), L_R},
    {"skpoly", offsetof(CDB_HEADER_type, skpoly), L_S},
    {"snapang", offsetof(CDB_HEADER_type, snapang), L_R},
    {"snapbase", offsetof(CDB_HEADER_type, snapbase), L_P2},
    {"snapisopair", offsetof(CDB_HEADER_type, snapisopair), L_S},
    {"snapmode", offsetof(CDB_HEADER_type, snapmode), L_S},
    {"snapstyle", offsetof(CDB_HEADER_type, snapstyle), L_S},
    {"snapunit", offsetof(CDB_HEADER_type, snapunit), L_P2},
    {"splframe", offsetof(CDB_HEADER_type, splframe), L_S},
    {"splinesegs", offsetof(CDB_HEADER_type, splinesegs), L_S},
    {"splinetype", offsetof(CDB_HEADER_type, splinetype), L_S},
    {"surftab1", offsetof(CDB_HEADER_type, surftab1), L_S},
    {"surftab2", offsetof(CDB_HEADER_type, surftab2), L_S},
    {"surftype", offsetof(CDB_HEADER_type, surftype), L_S},
    {"surfu", offsetof(CDB_HEADER_type, surfu), L_S},
    {"surfv", offsetof(CDB_HEADER_type, surfv), L_S},
    {"tdcreate", offsetof(CDB_HEADER_type, tdcreate), L_R},
    {"tdindwg", offsetof(CDB_HEADER_type, tdindwg), L_R},
    {"tdupdate", offsetof(CDB_HEADER_type, tdupdate), L_R},
    {"tdusrtimer", offsetof(CDB_HEADER_type, tdusrtimer), L_R},
    {"textsize", offsetof(CDB_HEADER_type, textsize), L_R},
    {"textstyle", offsetof(CDB_HEADER_type, textstyle), L_S},
    {"thickness", offsetof(CDB_HEADER_type, thickness), L_R},
    {"tilemode", offsetof(CDB_HEADER_type, tilemode), L_S},
    {"tracewid", offsetof(CDB_HEADER_type, tracewid), L_R},
    {"ucsname", offsetof(CDB_HEADER_type, ucsname), L_S},
    {"ucsorg", offsetof(CDB_HEADER_type, ucsorg), L_P3},
    {"ucsxdir", offsetof(CDB_HEADER_type, ucsxdir), L_P3},
    {"ucsydir", offsetof(CDB_HEADER_type, ucsydir), L_P3},
    {"unitmode", offsetof(CDB_HEADER_type, unitmode), L_S},
    {"userivar1", offsetof(CDB_HEADER_type, userivar1), L_S},
    {"userivar2", offsetof(CDB_HEADER_type, userivar2), L_S},
    {"userivar3", offsetof(CDB_HEADER_type, userivar3), L_S},
    {"userivar4", offsetof(CDB_HEADER_type, userivar4), L_S},
    {"userivar5", offsetof(CDB_HEADER_type, userivar5), L_S},
    {"userrvar1", offsetof(CDB_HEADER_type, userrvar1), L_R},
    {"userrvar2", offsetof(CDB_HEADER_type, userrvar2), L_R},
    {"userrvar3", offsetof(CDB_HEADER_type, userrvar3), L_R},
    {"userrvar4", offsetof(CDB_HEADER_type, userrvar4), L_R},
    {"userrvar5", offsetof(CDB_HEADER_type, userrvar5), L_R},
    {"usrtimer", offsetof(CDB_HEADER_type, usrtimer), L_S},
    {"viewctr", offsetof(CDB_HEADER_type, viewctr), L_P2},
    {"viewdir", offsetof(CDB_HEADER_type, viewdir), L_P3},
    {"viewsize", offsetof(CDB_HEADER_type, viewsize), L_R},
    {"visretain", offsetof(CDB_HEADER_type, visretain), L_S},
    {"treedepth", offsetof(CDB_HEADER_type, treedepth), L_S},
    {"worldview", offsetof(CDB_HEADER_type, worldview), L_S},
    {"flatland", offsetof(CDB_HEADER_type, flatland), L_S},
    {"cvport", offsetof(CDB_HEADER_type, cvport), L_S},
    {"pinsbase", offsetof(CDB_HEADER_type, pinsbase), L_P3},
};

// The drawing's code page by the number DWG files carry, as AutoCAD
// numbers them (0 to 44); the names are those DXF files carry. Number 17
// and 18 are two code pages: a table that joined them under one name put
// every later number one too low, so that dos932 stood at 21 (Greek to
// other programs) and number 22, Japanese to them, read as mac-roman.
const char* const kCodePages[] = {
    "undefined", "ascii",     "iso8859-1", "iso8859-2", "iso8859-3", "iso8859-4", "iso8859-5", "iso8859-6",
    "iso8859-7", "iso8859-8", "iso8859-9", "dos437",    "dos850",    "dos852",    "dos855",    "dos857",
    "dos860",    "dos861",    "dos863",    "dos864",    "dos865",    "dos869",    "dos932",    "mac-roman",
    "big5",      "ksc5601",   "johab",     "dos866",    "ANSI_1250", "ANSI_1251", "ANSI_1252", "gb2312",
    "ANSI_1253", "ANSI_1254", "ANSI_1255", "ANSI_1256", "ANSI_1257", "ANSI_874",  "ANSI_932",  "ANSI_936",
    "ANSI_949",  "ANSI_950",  "ANSI_1361", "ANSI_1200", "ANSI_1258"};
constexpr int kCodePageCount = int(sizeof kCodePages / sizeof kCodePages[0]);

// The name older files of this library carry for number 17.
struct CodePageAlias {
  const char* name;
  int16_t number;
};
const CodePageAlias kCodePageAliases[] = {{"dos861dos863", 17}};

// The name a DXF file carries for a code page, such that other programs
// (AutoCAD, ezdxf, GDAL) decode the texts as the bytes are: the Windows
// name of the same bytes where there is one (ezdxf knows those alone and
// takes any other name for Western European), else the table's own.
const char* DxfCodePageName(int16_t number) {
  switch (number) {
    case 1:  // seven-bit texts read alike in any of them
    case 2:  // ISO 8859-1's characters stand at the same bytes in 1252
    case 30: return "ANSI_1252";
    case 22:  // DOS and Windows Japanese are both code page 932
    case 38: return "ANSI_932";
    case 24: return "ANSI_950";
    case 25: return "ANSI_949";
    case 26: return "ANSI_1361";
    case 31: return "ANSI_936";
    default: return kCodePages[number];
  }
}

// The text members and their capacities, terminator included.
struct TextMember {
  size_t member;
  int capacity;
};
const TextMember kTextMembers[9] = {
    {offsetof(CDB_HEADER_type, acadver), 7},  {offsetof(CDB_HEADER_type, dimapost), 16},
    {offsetof(CDB_HEADER_type, dimpost), 16}, {offsetof(CDB_HEADER_type, dimblk), 33},
    {offsetof(CDB_HEADER_type, dimblk1), 33}, {offsetof(CDB_HEADER_type, dimblk2), 33},
    {offsetof(CDB_HEADER_type, menu), 60},    {offsetof(CDB_HEADER_type, handseed), 30},
    {offsetof(CDB_HEADER_type, dwgcodepage), 40}};

template <class T>
T& At(CDB_HEADER_type& r, size_t member) {
  return *reinterpret_cast<T*>(reinterpret_cast<char*>(&r) + member);
}

int Capacity(size_t member) {
  for (const TextMember& t : kTextMembers)
    if (t.member == member) return t.capacity;
  return 0;
}

// The slot's text up to its first zero byte, at most `width` bytes.
void SlotText(const unsigned char* slot, int width, char* out, int capacity) {
  int n = 0;
  while (n < width && slot[n]) ++n;
  sjis::CopyBounded(out, size_t(capacity), reinterpret_cast<const char*>(slot), size_t(n));
}

bool EqualNoCase(const char* a, const char* b) { return sjis::CompareNoCase(a, b) == 0; }

}  // namespace

CR12Header::CR12Header(CR12Drawing* owner) : m_owner(owner) {
  std::memset(static_cast<void*>(&m_record), 0, sizeof m_record);
  for (int i = 0; i < 9; ++i) {
    m_texts[i] = new char[kTextMembers[i].capacity]();
    At<char*>(m_record, kTextMembers[i].member) = m_texts[i];
  }
  std::memset(m_names, 0, sizeof m_names);
}

CR12Header::~CR12Header() {
  for (char* t : m_texts) delete[] t;
}

short CR12Header::LookupVariable(const char* name, CDB_VAR_VALUE_type* value) {
  if (!name || !value) return 0;
  for (const Look& l : kLookups) {
    if (!EqualNoCase(name, l.name)) continue;
    if (std::strncmp(l.name, "userrvar", 8) == 0) {
      // The user reals travel as shorts through the setter, and so here.
      double v = At<double>(m_record, l.member);
      value->shortval = int16_t(v < -32768.0 ? -32768 : v > 32767.0 ? 32767 : int(v));
      return CDB_VAR_SHORT;
    }
    switch (l.kind) {
      case L_S: value->shortval = At<int16_t>(m_record, l.member); return CDB_VAR_SHORT;
      case L_R: value->realval = At<double>(m_record, l.member); return CDB_VAR_REAL;
      case L_P2:
        std::memcpy(value->point2d, &At<double>(m_record, l.member), 2 * sizeof(double));
        return CDB_VAR_POINT2D;
      case L_P3:
        std::memcpy(value->point3d, &At<double>(m_record, l.member), 3 * sizeof(double));
        return CDB_VAR_POINT3D;
      case L_T: {
        const char* t = At<char*>(m_record, l.member);
        sjis::CopyBounded(value->text, sizeof value->text, t ? t : "");
        return CDB_VAR_TEXT;
      }
    }
  }
  return 0;
}

void CR12Header::SeedText(const unsigned char* b, char* out) {
  char hex[17];
  for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02X", b[i]);
  const char* p = hex;
  while (*p == '0' && p[1]) ++p;
  std::strcpy(out, p);
}

int CR12Header::ReadDwgHeader() {
  CDrawingFile* f = m_owner ? m_owner->GetInputFile() : nullptr;
  if (!f) return 0;
  const int32_t keep = f->GetPos();
  if (!f->SetPos(0, 0)) return 0;
  // Bytes beyond the end of a shorter file count as 0.
  unsigned char block[kR12HeaderBlockSize] = {};
  if (!f->Read(block, sizeof block)) return 0;
  char seed[20];
  SeedText(block + 1262, seed);
  DecodeHeaderBlock(block, seed);
  f->SetPos(keep, 0);
  return 1;
}

void CR12Header::DecodeHeaderBlock(const unsigned char* block, const char* handseed) {
  CDB_HEADER_type& r = m_record;
  for (const Var& v : kVars) {
    const unsigned char* p = block + v.offset;
    bytes::Reader rd(p, size_t(v.width));
    switch (v.kind) {
      case K_I16:
      case K_NAME: At<int16_t>(r, v.member) = rd.I16(); break;
      case K_I8: At<int16_t>(r, v.member) = int8_t(p[0]); break;
      case K_F64: At<double>(r, v.member) = rd.F64(); break;
      case K_P2:
      case K_P3:
        for (int i = 0; i < v.width / 8; ++i) (&At<double>(r, v.member))[i] = rd.F64();
        break;
      case K_T: SlotText(p, v.width, At<char*>(r, v.member), Capacity(v.member)); break;
      case K_MENU1: {
        // The menu runs over two slots: 15 characters here, 45 further on.
        unsigned char joined[60] = {};
        std::memcpy(joined, p, 15);
        int n = 0;
        while (n < 15 && joined[n]) ++n;
        if (n == 15) std::memcpy(joined + 15, block + 508, 45);
        SlotText(joined, 60, r.menu, 60);
        break;
      }
      case K_MENU2: break;
      case K_ACADVER: SlotText(p, 6, r.acadver, 7); break;
      case K_CELTYPE: {
        int16_t t = rd.I16();
        r.celtype = t == 32767 ? int16_t(-1) : t == 32766 ? int16_t(-2) : t;
        break;
      }
      case K_TREEDEPTH: {
        int16_t t = rd.I16();
        r.treedepth = t == 0 ? int16_t(3020) : t;
        break;
      }
      case K_CODEPAGE: {
        int16_t number = rd.I16();
        char name[40];
        ConvertCodePage(&number, name, 1);
        sjis::CopyBounded(r.dwgcodepage, 40, name);
        break;
      }
      case K_SEED: sjis::CopyBounded(r.handseed, 30, handseed ? handseed : ""); break;
    }
  }
}

int CR12Header::ReadDxfHeader() {
  CDrawingFile* f = m_owner ? m_owner->GetInputFile() : nullptr;
  if (!f) return 0;
  unsigned char block[kR12HeaderBlockSize] = {};
  char seed[30] = "";
  char value[kDxfValueSize];
  short code;
  auto put16 = [&](int offset, int16_t v) {
    block[offset] = uint8_t(v);
    block[offset + 1] = uint8_t(uint16_t(v) >> 8);
  };
  auto putF = [&](int offset, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; ++i) block[offset + i] = uint8_t(u >> (8 * i));
  };
  auto readText = [&](char* out, size_t size) {
    std::unique_ptr<char[]> t(m_owner->ReadDxfText());
    if (t) sjis::CopyBounded(out, size, t.get());
    return t != nullptr;
  };
  // The open took only R12 files.
  std::memcpy(block, "AC1009", 6);
  m_owner->SetVersionWord("AC1009");
  // The section ends at a group 0 (its ENDSEC), a SECTION, or the file's end.
  int ok = m_owner->ReadDxfGroup(&code, value);
  while (ok && code != 0 && !EqualNoCase(value, "SECTION")) {
    const Var* var = nullptr;
    for (const Var& v : kVars)
      if (v.dxf && v.kind != K_MENU2 && EqualNoCase(value, v.dxf)) {
        var = &v;
        break;
      }
    if (var) {
      switch (var->kind) {
        case K_ACADVER:
          // The version the open checked is the one kept: a later $ACADVER
          // does not replace it.
          m_owner->ReadDxfGroup(&code, value);
          break;
        case K_P3:
        case K_P2: {
          double p[3] = {};
          const int n = var->kind == K_P3 ? 3 : 2;
          if (n == 3 ? m_owner->ReadDxfPoint3(p) : m_owner->ReadDxfPoint2(p))
            for (int i = 0; i < n; ++i) putF(var->offset + 8 * i, p[i]);
          break;
        }
        case K_CELTYPE: readText(m_names[kLtypeName], 256); break;
        case K_I16:
        case K_TREEDEPTH:
        case K_I8: {
          short s = 0;
          if (m_owner->ReadDxfShort(&s)) {
            if (var->kind == K_I8)
              block[var->offset] = uint8_t(s);
            else
              put16(var->offset, s);
          }
          break;
        }
        case K_F64: {
          double d = 0;
          if (m_owner->ReadDxfReal(&d)) putF(var->offset, d);
          break;
        }
        case K_T:
        case K_MENU1: {
          char t[kDxfValueSize] = "";
          if (readText(t, sizeof t)) {
            // DXF fills only the menu's first slot.
            const int width = var->kind == K_MENU1 ? 15 : var->width;
            std::memset(block + var->offset, 0, size_t(width));
            std::memcpy(block + var->offset, t, std::min<size_t>(size_t(width), std::strlen(t)));
          }
          break;
        }
        case K_SEED: readText(seed, sizeof seed); break;
        case K_CODEPAGE: readText(m_names[kCodePageName], 256); break;
        case K_NAME: {
          const size_t m = var->member;
          const int which = m == offsetof(CDB_HEADER_type, clayer)      ? kLayerName
                            : m == offsetof(CDB_HEADER_type, textstyle) ? kTextStyleName
                            : m == offsetof(CDB_HEADER_type, dimstyle)  ? kDimstyleName
                            : m == offsetof(CDB_HEADER_type, ucsname)   ? kUcsName
                                                                        : kPucsName;
          readText(m_names[which], 256);
          break;
        }
        case K_MENU2: break;
      }
    }
    ok = m_owner->ReadDxfGroup(&code, value);
  }
  DecodeHeaderBlock(block, seed);
  return 1;
}

int CR12Header::ResolveTableNames() {
  CDB_HEADER_type& r = m_record;
  auto find = [&](int kind, const char* name) -> int16_t {
    CR12Table* t = m_owner ? m_owner->GetTable(kind) : nullptr;
    return t ? t->Find(name) : int16_t(-1);
  };
  const char* lt = m_names[kLtypeName];
  r.celtype = EqualNoCase(lt, "BYLAYER") ? int16_t(-1) : EqualNoCase(lt, "BYBLOCK") ? int16_t(-2) : find(3, lt);
  r.clayer = m_names[kLayerName][0] ? find(1, m_names[kLayerName]) : int16_t(-1);
  r.dimstyle = EqualNoCase(m_names[kDimstyleName], "*UNNAMED") ? int16_t(-1) : find(8, m_names[kDimstyleName]);
  r.ucsname = m_names[kUcsName][0] ? find(5, m_names[kUcsName]) : int16_t(-1);
  r.pucsname = m_names[kPucsName][0] ? find(5, m_names[kPucsName]) : int16_t(-1);
  r.textstyle = m_names[kTextStyleName][0] ? find(2, m_names[kTextStyleName]) : int16_t(-1);
  sjis::CopyBounded(r.dwgcodepage, 40, m_names[kCodePageName]);
  return 1;
}

int CR12Header::ConvertCodePage(int16_t* number, char* name, uint8_t toName) {
  if (!number || !name) return 0;
  if (toName) {
    // A number the table does not hold names no code page.
    std::strcpy(name, *number >= 0 && *number < kCodePageCount ? kCodePages[*number] : "undefined");
    return 1;
  }
  // Names in any case: AutoCAD writes "ANSI_932", older files "dos932".
  for (int i = 0; i < kCodePageCount; ++i)
    if (kCodePages[i][0] && EqualNoCase(kCodePages[i], name)) {
      *number = int16_t(i);
      return 1;
    }
  for (const CodePageAlias& a : kCodePageAliases)
    if (EqualNoCase(a.name, name)) {
      *number = a.number;
      return 1;
    }
  return 0;
}

const char* CR12Header::DxfCodePage(const char* name) {
  int16_t number = 0;
  char own[40] = "";
  sjis::CopyBounded(own, sizeof own, name ? name : "");
  // A name no table holds goes out as it came.
  return ConvertCodePage(&number, own, 0) && number > 0 ? DxfCodePageName(number) : (name ? name : "");
}

char* CR12Header::NextHandle() {
  // Seeds of up to 16 digits: counted in 64 bits so no handle repeats. The
  // seed this left stands in m_seedText: the next call needs no parse while
  // nobody changed it.
  uint64_t v = 0;
  if (m_seedCached && std::strcmp(m_record.handseed, m_seedText) == 0) {
    // The seed is this function's own text (lower case, no leading zeros):
    // counted up in place, which changes its last digits only.
    if (m_seedValue + 1 > m_seedValue && ((m_seedValue + 1) & m_seedValue) != 0) {
      char* end = m_record.handseed + std::strlen(m_record.handseed);
      char* p = end - 1;
      for (; *p == 'f'; --p) *p = '0';  // a carry stops before the first digit: not all are f
      *p = *p == '9' ? 'a' : char(*p + 1);
      std::memcpy(m_seedText, m_record.handseed, size_t(end - m_record.handseed) + 1);
      ++m_seedValue;
      return m_record.handseed;
    }
    v = m_seedValue;
  } else {
    for (const char* p = m_record.handseed; *p; ++p) {
      const int d = (*p >= '0' && *p <= '9')   ? *p - '0'
                    : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10
                    : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10
                                               : -1;
      if (d < 0) break;
      v = v << 4 | uint64_t(d);
    }
  }
  ++v;
  // Lower-case hexadecimal without leading zeros.
  char digits[17];
  int n = 0;
  uint64_t w = v;
  do {
    digits[n++] = "0123456789abcdef"[w & 15];
    w >>= 4;
  } while (w);
  for (int i = 0; i < n; ++i) m_record.handseed[i] = digits[n - 1 - i];
  m_record.handseed[n] = 0;
  std::memcpy(m_seedText, m_record.handseed, size_t(n) + 1);
  m_seedValue = v;
  m_seedCached = true;
  return m_record.handseed;
}

// ================================================================ writing

namespace {

// The text into a slot of `width` bytes, zero-padded, cut on a character
// boundary (the header's buffers are no longer than their slots).
void PutSlot(unsigned char* slot, int width, const char* text) {
  std::memset(slot, 0, size_t(width));
  if (!text) return;
  const size_t n = sjis::CutLength(text, size_t(width));
  std::memcpy(slot, text, n);
}

int HexDigit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The seed's digits without leading zeros into 8 bytes, right-aligned; 0
// when they do not fit or are not hexadecimal.
int SeedBytes(const char* seed, unsigned char* out8) {
  std::memset(out8, 0, 8);
  const char* p = seed ? seed : "";
  while (*p == '0') ++p;
  const size_t n = std::strlen(p);
  if (n > 16) return 0;
  for (size_t i = 0; i < n; ++i)
    if (HexDigit(p[i]) < 0) return 0;
  // Digit i from the right goes to byte 7 - i / 2.
  for (size_t i = 0; i < n; ++i) {
    const int d = HexDigit(p[n - 1 - i]);
    out8[7 - i / 2] |= uint8_t(i % 2 ? d << 4 : d);
  }
  return 1;
}

}  // namespace

int CR12Header::FillDwgImage(unsigned char* image) {
  CDB_HEADER_type& r = m_record;
  int ok = 1;
  for (const Var& v : kVars) {
    unsigned char* p = image + v.offset;
    switch (v.kind) {
      case K_I16:
      case K_NAME:
      case K_TREEDEPTH: Put16(p, At<int16_t>(r, v.member)); break;
      case K_I8: p[0] = uint8_t(At<int16_t>(r, v.member)); break;
      case K_F64: PutF64(p, At<double>(r, v.member)); break;
      case K_P2:
      case K_P3:
        for (int i = 0; i < v.width / 8; ++i) PutF64(p + 8 * i, (&At<double>(r, v.member))[i]);
        break;
      case K_T: PutSlot(p, v.width, At<char*>(r, v.member)); break;
      case K_MENU1:
      case K_MENU2: {
        // The menu's first 15 bytes here, the next 45 at 508.
        const char* m = r.menu ? r.menu : "";
        const size_t n = std::strlen(m);
        std::memset(p, 0, size_t(v.width));
        const size_t from = v.kind == K_MENU1 ? 0 : 15;
        if (n > from) std::memcpy(p, m + from, std::min(n - from, size_t(v.width)));
        break;
      }
      case K_ACADVER: break;  // the fixed version word
      case K_CELTYPE:
        Put16(p, r.celtype == -1 ? int16_t(32767) : r.celtype == -2 ? int16_t(32766) : r.celtype);
        break;
      case K_CODEPAGE: {
        int16_t number = 0;
        char name[40] = "";
        sjis::CopyBounded(name, sizeof name, r.dwgcodepage ? r.dwgcodepage : "");
        if (!ConvertCodePage(&number, name, 0)) number = 0;
        Put16(p, number);
        break;
      }
      case K_SEED:
        if (!SeedBytes(r.handseed, p)) ok = 0;
        break;
    }
  }
  return ok;
}

void CR12Header::SetDwgFixedFields(unsigned char* image) {
  static const unsigned char kFixed[14] = {0, 0, 0, 0, 0, 0, 1, 3, 0, 5, 0, 0xCD, 0, 0};
  std::memcpy(image, "AC1009", 6);
  std::memcpy(image + 6, kFixed, sizeof kFixed);
  std::memset(image + 20, 0, 74);
  image[332] = 0x0F;
  static const unsigned char kFixed2[4] = {5, 0, 1, 0};
  std::memcpy(image + 1310, kFixed2, 4);
  static const int kZero[][2] = {{216, 8},   {333, 9},   {346, 2},     {348, 8},   {593, 144}, {791, 2},
                                 {837, 14},  {1007, 10}, {1091, 58},   {1227, 33}, {1280, 10}, {1294, 2},
                                 {1298, 10}, {1314, 10}, {1326, 3},    {1339, 2},  {1343, 160}, {1695, 10},
                                 {1725, 2}};
  for (const auto& z : kZero) std::memset(image + z[0], 0, size_t(z[1]));
}

int CR12Header::WriteDwg(int32_t* position, unsigned char* image) {
  CDrawingFile* f = m_owner ? m_owner->GetDrawingFile() : nullptr;
  if (!f || !position || !image) return 0;
  if (!FillDwgImage(image)) return 0;
  SetDwgFixedFields(image);
  if (!f->WriteBlock(image, kR12HeaderBlockSize)) return 0;
  *position += kR12HeaderBlockSize;
  return 1;
}

CR12TableRecord* CR12Header::FindViewport(const char* name) {
  CR12Table* t = m_owner ? m_owner->GetTable(KDW_R12_VPORT) : nullptr;
  if (!t || !name) return nullptr;
  for (int i = 0; i < t->Count(); ++i) {
    CR12TableRecord* r = t->GetAt(int16_t(i));
    const char* n = r ? r->NameText() : nullptr;
    if (n && EqualNoCase(n, name)) return r;
  }
  return nullptr;
}

int CR12Header::FinishDwg(const KDW_R12SectionInfo& info, int32_t blocksSize, unsigned char* image) {
  CDrawingFile* f = m_owner ? m_owner->GetDrawingFile() : nullptr;
  if (!f || !image) return 0;
  Put32(image + 20, info.entitiesStart);
  Put32(image + 24, info.entitiesEnd);
  Put32(image + 28, info.blocksStart);
  Put32(image + 32, KDW_SetTopByte(blocksSize, 0x40));
  Put32(image + 36, info.closingOffset);
  Put32(image + 40, KDW_SetTopByte(0, 0x80));
  static const int kDescriptor[10] = {44, 54, 64, 74, 84, 1007, 1280, 1298, 1314, 1695};
  for (int k = 0; k < 10; ++k) {
    unsigned char* p = image + kDescriptor[k];
    Put16(p, info.tables[k].size);
    Put32(p + 2, int32_t(info.tables[k].count));  // the count widened with its sign
    Put32(p + 6, info.tables[k].offset);
  }
  if (CR12TableRecord* active = FindViewport("*ACTIVE")) {
    const CDB_VPORT_TBL_type& v = *static_cast<const CDB_VPORT_TBL_type*>(active->Data());
    // DWG holds angles in radians; the record in degrees.
    const double toRad = 3.141592653589793 / 180.0;
    PutF64(image + 200, v.view_center[0]);
    PutF64(image + 208, v.view_center[1]);
    PutF64(image + 224, v.view_height);
    Put16(image + 232, v.snap_on);
    PutF64(image + 234, v.snap_spacing[0]);
    PutF64(image + 242, v.snap_spacing[1]);
    PutF64(image + 250, v.snap_base[0]);
    PutF64(image + 258, v.snap_base[1]);
    PutF64(image + 266, v.snap_angle * toRad);
    Put16(image + 274, v.snap_style);
    Put16(image + 276, v.snap_isopair);
    Put16(image + 278, v.grid_on);
    PutF64(image + 280, v.grid_spacing[0]);
    PutF64(image + 288, v.grid_spacing[1]);
    PutF64(image + 348, v.aspect);
    for (int i = 0; i < 3; ++i) PutF64(image + 569 + 8 * i, v.view_dir[i]);
    Put16(image + 791, v.circle_zoom);
    Put16(image + 833, v.fast_zoom);
    for (int i = 0; i < 3; ++i) PutF64(image + 1091 + 8 * i, v.target[i]);
    PutF64(image + 1115, v.lens_length);
    PutF64(image + 1123, v.twist * toRad);
    PutF64(image + 1131, v.front_clip);
    PutF64(image + 1139, v.back_clip);
    Put16(image + 1147, v.view_mode);
    Put16(image + 1294, v.ucs_icon);
  }
  Put16(image + 1725, int16_t(KDW_DwgCrc(image, 1725)));
  if (!f->FlushWrite()) return 0;
  try {
    if (f->Seek(0, CDrawingFile::begin) != 0) return 0;
  } catch (...) {
    return 0;
  }
  return f->WriteBlock(image, kR12HeaderBlockSize) && f->FlushWrite() ? 1 : 0;
}

void CR12Header::SetAllVariables(const CDB_HEADER_type* header) {
  if (!header) return;
  char* own[9];
  for (int i = 0; i < 9; ++i) own[i] = At<char*>(m_record, kTextMembers[i].member);
  std::memcpy(static_cast<void*>(&m_record), header, sizeof m_record);
  for (int i = 0; i < 9; ++i) {
    const size_t m = kTextMembers[i].member;
    const char* in = *reinterpret_cast<char* const*>(reinterpret_cast<const char*>(header) + m);
    At<char*>(m_record, m) = own[i];
    if (in && in != own[i]) sjis::CopyBounded(own[i], size_t(kTextMembers[i].capacity), in);
  }
}

short CR12Header::SetVariableValue(const char* name, const CDB_VAR_VALUE_type* value) {
  if (!name || !value) return 0;
  for (const Look& l : kLookups) {
    if (!EqualNoCase(name, l.name)) continue;
    if (std::strncmp(l.name, "userrvar", 8) == 0) {
      At<double>(m_record, l.member) = double(value->shortval);
      return CDB_VAR_SHORT;
    }
    switch (l.kind) {
      case L_S: At<int16_t>(m_record, l.member) = value->shortval; return CDB_VAR_SHORT;
      case L_R: At<double>(m_record, l.member) = value->realval; return CDB_VAR_REAL;
      case L_P2:
        std::memcpy(&At<double>(m_record, l.member), value->point2d, 2 * sizeof(double));
        return CDB_VAR_POINT2D;
      case L_P3:
        std::memcpy(&At<double>(m_record, l.member), value->point3d, 3 * sizeof(double));
        return CDB_VAR_POINT3D;
      case L_T: {
        // Cut to the variable's buffer on a character boundary.
        char text[sizeof value->text + 1];
        std::memcpy(text, value->text, sizeof value->text);
        text[sizeof value->text] = 0;
        sjis::CopyBounded(At<char*>(m_record, l.member), size_t(Capacity(l.member)), text);
        return CDB_VAR_TEXT;
      }
    }
  }
  return 0;
}

namespace {

// The DXF HEADER section's variables in their order; the value groups
// follow from the variable's kind (reals 40, shorts 70 but for the two
// listed here, points 10/20/30).
struct DxfVar {
  const char* name;
  short code;
};
const DxfVar kDxfOrder[136] = {
    {"$ACADVER", 1},    {"$INSBASE", 10},   {"$EXTMIN", 10},    {"$EXTMAX", 10},    {"$LIMMIN", 10},
    {"$LIMMAX", 10},    {"$ORTHOMODE", 70}, {"$REGENMODE", 70}, {"$FILLMODE", 70},  {"$QTEXTMODE", 70},
    {"$MIRRTEXT", 70},  {"$DRAGMODE", 70},  {"$LTSCALE", 40},   {"$OSMODE", 70},    {"$ATTMODE", 70},
    {"$TEXTSIZE", 40},  {"$TRACEWID", 40},  {"$TEXTSTYLE", 7},  {"$CLAYER", 8},     {"$CELTYPE", 6},
    {"$CECOLOR", 62},   {"$DIMSCALE", 40},  {"$DIMASZ", 40},    {"$DIMEXO", 40},    {"$DIMDLI", 40},
    {"$DIMRND", 40},    {"$DIMDLE", 40},    {"$DIMEXE", 40},    {"$DIMTP", 40},     {"$DIMTM", 40},
    {"$DIMTXT", 40},    {"$DIMCEN", 40},    {"$DIMTSZ", 40},    {"$DIMTOL", 70},    {"$DIMLIM", 70},
    {"$DIMTIH", 70},    {"$DIMTOH", 70},    {"$DIMSE1", 70},    {"$DIMSE2", 70},    {"$DIMTAD", 70},
    {"$DIMZIN", 70},    {"$DIMBLK", 1},     {"$DIMASO", 70},    {"$DIMSHO", 70},    {"$DIMPOST", 1},
    {"$DIMAPOST", 1},   {"$DIMALT", 70},    {"$DIMALTD", 70},   {"$DIMALTF", 40},   {"$DIMLFAC", 40},
    {"$DIMTOFL", 70},   {"$DIMTVP", 40},    {"$DIMTIX", 70},    {"$DIMSOXD", 70},   {"$DIMSAH", 70},
    {"$DIMBLK1", 1},    {"$DIMBLK2", 1},    {"$DIMSTYLE", 2},   {"$DIMCLRD", 70},   {"$DIMCLRE", 70},
    {"$DIMCLRT", 70},   {"$DIMTFAC", 40},   {"$DIMGAP", 40},    {"$LUNITS", 70},    {"$LUPREC", 70},
    {"$SKETCHINC", 40}, {"$FILLETRAD", 40}, {"$AUNITS", 70},    {"$AUPREC", 70},    {"$MENU", 1},
    {"$ELEVATION", 40}, {"$PELEVATION", 40}, {"$THICKNESS", 40}, {"$LIMCHECK", 70}, {"$BLIPMODE", 70},
    {"$CHAMFERA", 40},  {"$CHAMFERB", 40},  {"$SKPOLY", 70},    {"$TDCREATE", 40},  {"$TDUPDATE", 40},
    {"$TDINDWG", 40},   {"$TDUSRTIMER", 40}, {"$USRTIMER", 70}, {"$ANGBASE", 50},   {"$ANGDIR", 70},
    {"$PDMODE", 70},    {"$PDSIZE", 40},    {"$PLINEWID", 40},  {"$COORDS", 70},    {"$SPLFRAME", 70},
    {"$SPLINETYPE", 70}, {"$SPLINESEGS", 70}, {"$ATTDIA", 70},  {"$ATTREQ", 70},    {"$HANDLING", 70},
    {"$HANDSEED", 5},   {"$SURFTAB1", 70},  {"$SURFTAB2", 70},  {"$SURFTYPE", 70},  {"$SURFU", 70},
    {"$SURFV", 70},     {"$UCSNAME", 2},    {"$UCSORG", 10},    {"$UCSXDIR", 10},   {"$UCSYDIR", 10},
    {"$PUCSNAME", 2},   {"$PUCSORG", 10},   {"$PUCSXDIR", 10},  {"$PUCSYDIR", 10},  {"$USERI1", 70},
    {"$USERI2", 70},    {"$USERI3", 70},    {"$USERI4", 70},    {"$USERI5", 70},    {"$USERR1", 40},
    {"$USERR2", 40},    {"$USERR3", 40},    {"$USERR4", 40},    {"$USERR5", 40},    {"$WORLDVIEW", 70},
    {"$SHADEDGE", 70},  {"$SHADEDIF", 70},  {"$TILEMODE", 70},  {"$MAXACTVP", 70},  {"$PINSBASE", 10},
    {"$PLIMCHECK", 70}, {"$PEXTMIN", 10},   {"$PEXTMAX", 10},   {"$PLIMMIN", 10},   {"$PLIMMAX", 10},
    {"$UNITMODE", 70},  {"$VISRETAIN", 70}, {"$PLINEGEN", 70},  {"$PSLTSCALE", 70}, {"$TREEDEPTH", 70},
    {"$DWGCODEPAGE", 3}};

// The block entry of each DXF variable, looked up once.
const Var* const* DxfVars() {
  static const Var* vars[136] = {};
  static const bool ready = [] {
    for (int i = 0; i < 136; ++i)
      for (const Var& v : kVars)
        if (v.dxf && v.kind != K_MENU2 && std::strcmp(v.dxf, kDxfOrder[i].name) == 0) {
          vars[i] = &v;
          break;
        }
    return true;
  }();
  (void)ready;
  return vars;
}

}  // namespace

int CR12Header::WriteDxf() {
  CR12Drawing* d = m_owner;
  if (!d || d->GetHeader() != this) return 0;
  char scratch[260];
  auto text = [&](short code, const char* t) {
    sjis::CopyBounded(scratch, sizeof scratch, t ? t : "");
    return d->WriteDxfGroup(code, scratch, short(std::strlen(scratch) + 1));
  };
  // A table name: the row's text for its special indexes, else the name of
  // the record there (empty for a deleted record or an index naming none).
  auto tableName = [&](short code, int kind, int16_t index, const char* minus1, const char* minus2) {
    const char* special = index == -1 ? minus1 : index == -2 ? minus2 : nullptr;
    if (special) return text(code, special);
    CR12Table* t = d->GetTable(kind);
    CR12TableRecord* r = t && index >= 0 && index < t->Count() ? t->GetAt(index) : nullptr;
    return text(code, r && !r->IsDeleted() ? r->NameText() : "");
  };
  const Var* const* vars = DxfVars();
  for (int i = 0; i < 136; ++i) {
    const DxfVar& x = kDxfOrder[i];
    const Var* v = vars[i];
    if (!v) return 0;
    if (!text(9, x.name)) return 0;
    CDB_HEADER_type& r = m_record;
    char value[64];
    int ok = 1;
    switch (v->kind) {
      case K_I16:
      case K_I8:
      case K_TREEDEPTH:
        d->FormatDxfShort(At<int16_t>(r, v->member), value);
        ok = d->WriteDxfGroup(x.code, value, 2);
        break;
      case K_F64:
        d->FormatDxfReal(At<double>(r, v->member), value);
        ok = d->WriteDxfGroup(x.code, value, 8);
        break;
      case K_P2: {
        const double* p = &At<double>(r, v->member);
        ok = d->WriteDxfPoint2(p[0], p[1], 10);
        break;
      }
      case K_P3: {
        const double* p = &At<double>(r, v->member);
        ok = d->WriteDxfPoint3(p[0], p[1], p[2], 10);
        break;
      }
      case K_T:
      case K_MENU1:
      case K_MENU2: ok = text(x.code, At<char*>(r, v->member)); break;
      // The release written, whatever the record holds.
      case K_ACADVER: ok = text(x.code, "AC1009"); break;
      case K_CODEPAGE: ok = text(x.code, DxfCodePage(At<char*>(r, v->member))); break;
      case K_SEED: {
        // A drawing that never had a seed starts from 0: readers refuse an
        // empty handle.
        const char* seed = At<char*>(r, v->member);
        ok = text(x.code, seed && seed[0] ? seed : "0");
        break;
      }
      case K_CELTYPE: ok = tableName(x.code, KDW_R12_LTYPE, r.celtype, "BYLAYER", "BYBLOCK"); break;
      case K_NAME: {
        const size_t m = v->member;
        const int kind = m == offsetof(CDB_HEADER_type, clayer)      ? KDW_R12_LAYER
                         : m == offsetof(CDB_HEADER_type, textstyle) ? KDW_R12_STYLE
                         : m == offsetof(CDB_HEADER_type, dimstyle)  ? KDW_R12_DIMSTYLE
                                                                     : KDW_R12_UCS;
        const char* minus1 = kind == KDW_R12_DIMSTYLE ? "*UNNAMED" : "";
        ok = tableName(x.code, kind, At<int16_t>(r, m), minus1, nullptr);
        break;
      }
    }
    if (!ok) return 0;
  }
  return 1;
}
