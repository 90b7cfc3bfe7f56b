// The two dialogs on one selected object: the attribute editor "EDIT_ATT2"
// (caption "オブジェクト属性編集", command 714, and a double click in the
// object or group selection) and the shape change dialog "MODIFY_OBJ"
// (caption "オブジェクト形状変更", command 773). The editor lists the
// object's system and user attributes in a five-column list view, takes a
// new value or copy flag into a row, adds, renames and deletes the user
// attribute names of the object's type (the values of every object of the
// type renumbered with them), carries changed copy flags to every object of
// the type or into the defaults of new projects ("tkmd.sys"), and gives the
// selected objects another type. The shape change dialog writes its changed
// rows and has the fitting command build the fitting again from its sizes at
// its place. Cancel leaves the object as it was.
#pragma once

class C_DIALOGBOX;

// The position just after the first colon of an attribute name ("TKMD:壁厚"
// gives 5), or the text's length when it has no colon.
int DLG_PrefixLength(const char* text);

// Each runs its dialog modally on the first selected object of the current
// project (the editor, without one, on the first selected group's system
// object); with nothing selected nothing opens.
void DLG_EditObjectAttr();
void DLG_ModifyObject();

C_DIALOGBOX& ObjectAttrDialog();
C_DIALOGBOX& ModifyObjectDialog();
