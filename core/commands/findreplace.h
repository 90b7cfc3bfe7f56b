// Find and replace (id 238): the modal dialog "EDIT_REPLACE" over the text
// elements of the current project. Each hit is shown in turn as a marker
// with the view centred on it; a replace writes the first occurrence of the
// find text in each text of the hit's prim anew, one undo step per prim.
// Texts on layers shown in mode 5 are not searched.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Runs the dialog for the id; 1.
int EDT_FindReplace(int id);
// The first occurrence of what in text that starts on a character boundary
// (a trail byte is never the start of a match); npos when there is none.
size_t EDT_FindOnBoundary(const std::string& text, const char* what);
// The find texts kept while the program runs, oldest first.
const std::vector<std::string>& EDT_FindHistory();
