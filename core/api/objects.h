// Objects, object types, attribute types and values, attribute arrays, the
// fast object search, groups and link objects of the current project, as
// the programming interface gives them.
//
// Without a current project every call answers its no-project value: -1 for
// a status or index, 0 for a count or a registration, unless a comment says
// otherwise. Attribute values belong to the current object; an object index
// of 0 is never a live object.
//
// Attribute arrays are handed out in shared buffers, one per kind: a pointer
// returned by a read-out stays valid until the next read-out of that kind.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/attrwrite.h"
#include "platform/base/wintypes.h"

class CAD_FileData;

// One attribute of an object as the arrays carry it (2-byte packing).
#pragma pack(push, 2)
struct CLI_ObjectTypeAttrTag {
  char Name[29];  // without the "TKMD:" prefix
  char Value[257];
  int CopyFlag;
  int MaskFlag;
  int SeqFlag;
};
#pragma pack(pop)
static_assert(sizeof(CLI_ObjectTypeAttrTag) == 298, "attribute array entry");

// The type name of a group's hidden system object.
extern const char CLI_GroupSystemTypeName[];

// ----- Objects -----
LONG CLI_InsertObject(short type);
LONG CLI_CopyObject(LONG index);
int CLI_DeleteObject(LONG index);
LONG CLI_ChangeObject(LONG index, short type);
LONG CLI_PasteObject(LONG bufferIndex);
int CLI_SetCurObject(LONG index);
int CLI_SetCurObjectSelected();
LONG CLI_CountObject();
int CLI_IsValidObject(LONG index);
int CLI_StartObjectPrim(LONG index);
LONG CLI_GetObjectPrim();
short CLI_GetCurObjectType();
LONG CLI_GetObjectGroup();
int CLI_SetGroupObject(LONG group);
int CLI_GetObjectLink();
int CLI_GetObjectOrigin(double* x, double* y, double* angle);
LONG CLI_PasteLinkObject(LONG bufferIndex, double x, double y, double angle);

// ----- Object types -----
// An existing name gives its id; a new one needs a definition ending in ':'
// (0 and an error line in the command log without one).
short CLI_SetObjectType(char* name, char* def);
short CLI_GetObjectTypeId(char* name);
int CLI_GetObjectTypeName(short id, char* out);
int CLI_GetObjectTypeDefault(short id, char* out);
LONG CLI_GetObjectTypeCount(short id);
LONG CLI_StartObjectType();
int CLI_GetObjectType(short* id, char* name);

// ----- Attribute types -----
short CLI_SetSystemAttType(short type, char* name);
short CLI_SetUserAttType(short type, char* name);
short CLI_GetSystemAttTypeId(short type, char* name);
short CLI_GetUserAttTypeId(short type, char* name);
int CLI_GetSystemAttTypeName(short type, short number, char* out);
int CLI_GetUserAttTypeName(short type, short number, char* out);

// ----- Attribute values of the current object -----
// A sequence value reads as its stored prefix followed by the object's
// sequence number. Readers get at most 255 bytes and a NUL.
int CLI_SetSystemAttribute(short number, char* value, int copy, int mask, int seq);
int CLI_SetUserAttribute(short number, char* value, int copy, int mask, int seq);
int CLI_AddSystemAttribute(short number, char* value, int copy, int mask, int seq);
int CLI_AddUserAttribute(short number, char* value, int copy, int mask, int seq);
int CLI_GetSystemAttribute(short number, char* out, int* copy, int* mask, int* seq);
int CLI_GetUserAttribute(short number, char* out, int* copy, int* mask, int* seq);
int CLI_FindSystemAttributeFast();
int CLI_FindUserAttributeFast();
int CLI_FindSystemAttributeNext(short number, char* out, int* copy, int* mask, int* seq);
int CLI_FindUserAttributeNext(short number, char* out, int* copy, int* mask, int* seq);

// ----- Attribute arrays of one object -----
int CLI_GetObjectSystemAttr(LONG object, int* count, CLI_ObjectTypeAttrTag** out);
// The read-out of those two on any project (kind 1 system, 2 user), into
// the caller's buffer: the object made current there, its type's attribute
// names without "TKMD:" and their values.
int API_ReadObjectAttributes(CAD_FileData* f, int kind, LONG object, std::vector<CLI_ObjectTypeAttrTag>& buffer,
                             int* count, CLI_ObjectTypeAttrTag** out);
int CLI_GetObjectUserAttr(LONG object, int* count, CLI_ObjectTypeAttrTag** out);
// Writes the entries that are new or changed. -1 when the object cannot be
// made current or its attributes cannot be read (it has no type).
int CLI_SetObjectSystemAttr(LONG object, int count, CLI_ObjectTypeAttrTag* in);
int CLI_SetObjectUserAttr(LONG object, int count, CLI_ObjectTypeAttrTag* in);

// ----- The fast object search -----
// Every attribute filter "name:value" must be met by exactly one attribute
// of the object's system or of its user attributes (all filters by the same
// kind); an object without a type meets none.
int CLI_FindObjectFast(char* plan, int nLayers, char** layers, char* type, int nAttrs, char** attrs);
LONG CLI_FindObjectNext(int* nSys, int* nUser, CLI_ObjectTypeAttrTag** sys, CLI_ObjectTypeAttrTag** user);
// The next object found, its attributes left unread (for a caller that
// reads only some of them); -1 after the last.
LONG API_FindObjectNextId();
// Every object the last search found, in the order the calls above take
// them (for a caller that reads them all without a copy of its own).
const std::vector<LONG>& API_FoundObjects();
// The system attribute values of the objects under the names given (as
// CLI_GetObjectSystemAttr names them, without "TKMD:"; the first of a name
// wins, "" where the type has none), read as that function reads them:
// values[i * names.size() + k]. Objects without a type end the list; the
// number read.
size_t API_ReadSystemValues(const std::vector<LONG>& objects, const std::vector<const char*>& names,
                            std::vector<std::string>* values);
// The same, each object's values handed to `each` as they are read (its
// place in `objects` and an array of names.size() texts, valid until it
// returns; it changes no value), with one pass over each block of values
// for all the objects.
size_t API_ReadSystemValues(const std::vector<LONG>& objects, const std::vector<const char*>& names,
                            const std::function<void(size_t, const std::string_view*)>& each);
// The same of the project record given.
size_t API_ReadSystemValues(CAD_FileData& f, const std::vector<LONG>& objects, const std::vector<const char*>& names,
                            const std::function<void(size_t, const std::string_view*)>& each);
// System attribute values written, each as CLI_SetCurObject(object) and
// CLI_SetSystemAttribute(number, value, copy, mask, seq) write it, with one
// pass over each block of values for the writes in it: the number written.
using API_SystemWrite = CAD_AttributeWrite;
size_t API_WriteSystemValues(const std::vector<API_SystemWrite>& writes, int copy, int mask, int seq);

// ----- Attribute-type defaults -----
// Registers, for every object type of the project that has user defaults,
// each default attribute name in the defaults' order.
void CLI_UpdateUserAttType();

// ----- Groups -----
LONG CLI_CreateGroup(char* name);
LONG CLI_ResetGroup(LONG id);
LONG CLI_ResetGroup(char* name);
int CLI_GetGroupName(LONG id, char* out);
LONG CLI_GetGroupId(char* name);
LONG CLI_GetGroupId(LONG index);
LONG CLI_CountGroup();
int CLI_StartGroupObject(LONG id);
LONG CLI_GetGroupObject();
int CLI_StartGroupPrim(LONG id);
LONG CLI_GetGroupPrim();
int CLI_SetGroupPrim(LONG id);
LONG CLI_CopyGroup(LONG id);
// Makes the group's system object with the attributes on the management
// layer: 0 when it was made, -1 when not.
int CLI_SetGroupAttr(LONG group, int count, CLI_ObjectTypeAttrTag* attrs);
int CLI_GetGroupAttr(LONG group, int* count, CLI_ObjectTypeAttrTag** out);
LONG CLI_GetGroupSystemObject(LONG group);
