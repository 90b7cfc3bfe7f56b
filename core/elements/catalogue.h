// The element type catalogue: the object types of the building elements,
// their code prefixes and attribute tables, registered in every project so
// that commands and dialogs find types and attributes by name.
#pragma once

#include <vector>

// One entry of a kind's attribute table. A null default marks a value the
// element's command writes; an empty one a free attribute the user fills.
struct CAD_ElemAttrDef {
  const char* Name;  // registered as "TKMD:" and the name
  int Copy;
  int NoEdit;
  int Numbering;
  const char* Default;
};

// One element kind: its number, name (the type is "TKMD:" and the name),
// code prefix and attribute table.
struct CAD_ElementKind {
  int Kind;
  const char* Name;
  const char* Prefix;
  std::vector<CAD_ElemAttrDef> Attrs;
};

// The 40 kinds in catalogue order.
const std::vector<CAD_ElementKind>& ELM_Catalogue();
// The kind's entry; null for a number that is no kind.
const CAD_ElementKind* ELM_FindKind(int kind);

// Registers every type, its system attribute types and "TKMD:属性" in the
// current project; what the project has already is not added again.
void ELM_RegisterElementTypes();
// The size of the kind's attribute table; 0 for a number that is no kind.
int ELM_CountSystemAttr(int kind);
// The characters of a name up to and including its first ":", or the whole
// name's length without one.
int ELM_TypePrefixLength(char* name);
// How many table entries of the kind a command writes: up to the first
// entry after entry 0 that has a default text.
int ELM_CountWrittenAttr(int kind);
