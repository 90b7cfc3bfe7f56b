// The attribute-type defaults (no project needed): the copy, mask and
// sequence flags that a new value of an attribute of an object type takes,
// kept in the system list (kind 1) or the user list (other kinds) and saved
// with "tkmd.sys". Names are compared over their 28 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// One attribute-type default: object type and attribute names and the copy,
// mask and sequence flags a new value of it takes.
constexpr size_t APP_ATT_DEFAULT_NAME = 28;
constexpr size_t APP_ATT_DEFAULT_SIZE = 2 * APP_ATT_DEFAULT_NAME + 3;  // 59
struct APP_AttTypeDefault {
  char Type[APP_ATT_DEFAULT_NAME];
  char Attr[APP_ATT_DEFAULT_NAME];
  uint8_t Copy;
  uint8_t Mask;
  uint8_t Seq;
};

int CLI_GetAttributeTypeDefault(int kind, char* type, char* attr, int* copy, int* mask, int* seq);
// Updates the record of the two names or appends one: 0, -1 without names.
int CLI_SetAttributeTypeDefault(int kind, char* type, char* attr, int copy, int mask, int seq);
// Deletes every record of the type; always -1, as callers expect.
int CLI_DeleteAttributeTypeDefault(int kind, char* type);
