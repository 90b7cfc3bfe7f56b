// Moving a recorded rubber list as a whole; putting a large band's area
// back.
#pragma once

class CAD_FileData;

// The project's rubber list as it now stands drawn moved by (dx, dy),
// turned like a recorded point, until the list is cleared (records added
// after it are drawn where they are given): a preview that follows the pointer with one unchanging shape
// records it once about its base point and moves it at every pointer move.
// The offset is added to the records' points before the view maps them, so
// a moved list rounds to the device as the same records made at the place.
void CAD_ShiftRubber(CAD_FileData& f, double dx, double dy);
// The pixels of each strip a large band's area is put back from the view's
// kept picture in (tests make it small to see the strips meet).
extern LONG CAD_RubberRestorePixels;
