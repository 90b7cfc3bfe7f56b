// Find and replace (id 238): the modal dialog "EDIT_REPLACE" over the text
// elements of the current project. Until its search and replacement come,
// the dialog opens with its fields and closes again; nothing is changed.
#pragma once

// Runs the dialog for the id; 1.
int EDT_FindReplace(int id);
