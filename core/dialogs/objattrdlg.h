// The two dialogs on one selected object: the attribute editor "EDIT_ATT2"
// (caption "オブジェクト属性編集", command 714) and the shape change dialog
// "MODIFY_OBJ" (caption "オブジェクト形状変更", command 773). Both list the
// object's attributes, take a new value into a row and write the changed rows
// back on OK; the shape change dialog then has the fitting command build the
// fitting again from its sizes at its place. Cancel leaves the object as it was.
#pragma once

class C_DIALOGBOX;

// The position just after the first colon of an attribute name ("TKMD:壁厚"
// gives 5), or the text's length when it has no colon.
int DLG_PrefixLength(const char* text);

// Each runs its dialog modally on the first selected object of the current
// project; without a selected object nothing opens.
void DLG_EditObjectAttr();
void DLG_ModifyObject();

C_DIALOGBOX& ObjectAttrDialog();
C_DIALOGBOX& ModifyObjectDialog();
