// Transformed copies of elements: the one affine transform that move,
// rotate, array copy and paste place elements under, the transform of one
// drawing element, the re-insertion of a prim with its transformed elements,
// the preview as rubber bands and the size rule ("RubberMax") that turns a
// large preview into a box and makes the processing show a progress bar.
//
// A point is moved by the offset, scaled about the base point by (sx, sy),
// turned about it by the angle, then mirrored about the vertical (x mirror)
// or horizontal (y mirror) line through it. Radii scale by sx; a circle or
// arc whose scales differ by more than 0.001 becomes an ellipse or elliptic
// arc; a text keeps its size and turns with the angle.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/base/wintypes.h"

struct EDT_Transform {
  double Dx = 0, Dy = 0;  // offset
  double Bx = 0, By = 0;  // base point of scaling and turning
  double Angle = 0;       // radians
  double Sx = 1, Sy = 1;
  int MirrorX = 0, MirrorY = 0;
};

// One drawing element as the prim reader gives it.
struct EDT_Element {
  char Kind = 0;
  double V[7] = {0, 0, 0, 0, 0, 0, 0};
  std::vector<char> Text;  // texts and dimension texts: what is shown
  // False for a dimension's value text, which has no text of its own: its
  // value is formed from the dimension wherever it is shown, so a rewrite
  // draws it without one.
  bool OwnText = true;
};

// The transform with the cosine and sine of its angle worked out once, for
// the loops that convert many elements under one transform.
struct EDT_Affine {
  explicit EDT_Affine(const EDT_Transform& t);
  EDT_Transform T;
  double Cos = 1, Sin = 0;
};

// The transformed element; its kind (a circle may become an ellipse).
char EDT_ConvertElement(char kind, const double* in, const EDT_Transform& t, double* out);
char EDT_ConvertElement(char kind, const double* in, const EDT_Affine& t, double* out);
// The elements of a prim in drawing coordinates of the current window.
std::vector<EDT_Element> EDT_ReadPrimElements(LONG prim);

// A polyline's segments (element kind 2) follow one another, each starting
// where the one before it ended: a preview places that point once, taking
// the placed end of the segment before.
class EDT_JoinedStart {
 public:
  // Whether the element of `in` is a segment starting at the end kept; its
  // start placed then goes into out[0], out[1].
  bool Take(char kind, const double* in, double* out) const {
    if (kind != 2 || !joined_ || in[0] != in_[0] || in[1] != in_[1]) return false;
    out[0] = out_[0], out[1] = out_[1];
    return true;
  }
  // After each element: whether it was a segment, placed from `in` into
  // `out` (its end is then kept), or not.
  void Keep(bool segment, const double* in, const double* out) {
    joined_ = segment;
    if (segment) in_[0] = in[2], in_[1] = in[3], out_[0] = out[2], out_[1] = out[3];
  }

 private:
  bool joined_ = false;
  double in_[2] = {0, 0}, out_[2] = {0, 0};
};

// The element-count threshold of the preview and progress bar: the
// settings file's "RubberMax" (default 1000), read at start-up.
extern int32_t EDT_RubberMax;
// The number of elements the running transform command handles, counted
// at its Init.
extern int32_t EDT_ElementCount;
void EDT_ReadRubberMax();

// Rewrites the prim in place with its transformed elements (the old record
// is kept for undo); the new prim, or -1 when it could not be re-inserted.
LONG EDT_ReemitPrimMoved(LONG prim, const EDT_Transform& t);
// A transformed copy in the group (0 none); the new prim or -1.
LONG EDT_ReemitPrimCopied(LONG prim, LONG group, const EDT_Transform& t);
// A transformed copy of the object: a new object with the source's
// attribute values (in the group when one is given) holding a transformed
// copy of each of the source's live prims. The new object or -1.
LONG EDT_ReemitObjectCopied(LONG object, LONG group, const EDT_Transform& t);
// A rule that gives an element its copy: the new data in out (the text in
// text, which starts as the element's own) and the kind to draw; a kind
// outside 2 to 15 leaves the element out.
using EDT_ElementRule = std::function<char(const EDT_Element& in, double* out, std::vector<char>* text)>;
// The elements of source prims read once for many copies of them (an
// array): the sources do not change while their copies are made.
class EDT_ElementCache {
 public:
  const std::vector<EDT_Element>& Of(LONG prim);

 private:
  std::unordered_map<LONG, std::vector<EDT_Element>> m_read;
};
// The copies of a prim and an object as above, each element through the
// rule; the sources' elements read through the cache when one is given.
LONG EDT_ReemitPrimCopiedBy(LONG prim, LONG group, const EDT_ElementRule& rule, EDT_ElementCache* cache = nullptr);
LONG EDT_ReemitObjectCopiedBy(LONG object, LONG group, const EDT_ElementRule& rule, EDT_ElementCache* cache = nullptr);
// Registers the transformed elements of the prim as rubber bands.
void EDT_RubberPrim(LONG prim, const EDT_Transform& t);
// The same for elements read before.
void EDT_RubberElements(const std::vector<EDT_Element>& elements, const EDT_Transform& t);
// The same for the elements of many prims.
void EDT_RubberElementLists(const std::vector<std::vector<EDT_Element>>& prims, const EDT_Transform& t);
// The four edges of the box, transformed, as rubber lines.
void EDT_RubberBox(double x1, double y1, double x2, double y2, const EDT_Transform& t);
LONG EDT_CountObjectPrims(LONG object);

// ----- The copy buffer -----
// The elements of a buffered prim.
std::vector<EDT_Element> EDT_ReadCopyPrimElements(LONG bufferPrim);
// The buffered prim pasted as a new prim of the current project (its styles
// matched to the project's own tables), joining the group when one is
// given; every transformed element is drawn as it comes (the mirror flags
// of t apply). The new prim or -1.
LONG EDT_ReemitPrimPasted(LONG bufferPrim, LONG group, const EDT_Transform& t);
// The buffered object pasted as a new object (in the group when given) with
// all its buffered prims; the new object or -1.
LONG EDT_ReemitObjectPasted(LONG bufferObject, LONG group, const EDT_Transform& t);
void EDT_RubberCopyPrim(LONG bufferPrim, const EDT_Transform& t);
LONG EDT_CountCopyObjectPrims(LONG bufferObject);
// What the buffer holds, each a list of buffer indices taken whole before
// anything is pasted (the buffer's walks share their positions): the groups
// with their objects and own prims, the objects outside groups, the prims
// outside objects and groups.
// A group's objects and the prims it holds of its own.
struct EDT_GroupParts {
  LONG Id;
  std::vector<LONG> Objects, Prims;
};
struct EDT_BufferContents {
  using Group = EDT_GroupParts;
  std::vector<Group> Groups;
  std::vector<LONG> Objects, Prims;
  std::vector<std::vector<LONG>> ObjectPrims;  // for each of Objects
};
EDT_BufferContents EDT_ReadBuffer();
// The number of prims the buffer holds, for the size rule.
LONG EDT_CountBuffer(const EDT_BufferContents& b);

// The prims a selection stands for, each once: the prims of the objects of
// the selected groups and the groups' own prims, the prims of the selected
// objects, and the selected prims (the prims of a selected object are marked
// selected as well, so they are not taken twice). Objects that are links are
// given apart.
struct EDT_SelectionPrims {
  std::vector<LONG> Prims;
  std::vector<LONG> LinkObjects;
};
EDT_SelectionPrims EDT_GatherSelection();
// The selection as the copying commands walk it, taken whole before any
// copy is made: the selected groups with their objects and own prims, the
// selected objects outside those groups, the selected prims outside all of
// them (a selected object's prims are marked selected too, and are copied
// once, with their object).
struct EDT_CopySelection {
  using Group = EDT_GroupParts;
  std::vector<Group> Groups;
  std::vector<LONG> Objects, Prims;
  LONG PrimCount = 0;  // every prim the walk copies once
  // Set by a caller that copies the walk many times: the prims are read once.
  EDT_ElementCache* Cache = nullptr;
};
EDT_CopySelection EDT_GatherCopySelection();
// One copy of each part of the walk through the rule: each group as a new
// group holding the copies of its objects and own prims; each object as a
// new object; each prim with no object current. Parts that cannot be
// copied are skipped. Every copied prim is counted in done.
void EDT_CopyGroups(const EDT_CopySelection& s, const EDT_ElementRule& rule, LONG* done = nullptr);
void EDT_CopyObjects(const EDT_CopySelection& s, const EDT_ElementRule& rule, LONG* done = nullptr);
void EDT_CopyPrims(const EDT_CopySelection& s, const EDT_ElementRule& rule, LONG* done = nullptr);
// The rule of a transform.
EDT_ElementRule EDT_TransformRule(const EDT_Transform& t);

// The number of elements a selection holds for the size rule: its prims and
// its selected points.
LONG EDT_CountSelection();
// The extent of the selection in drawing coordinates; false when empty.
bool EDT_GetSelectedRect(double* x1, double* y1, double* x2, double* y2);
