// One of the four size presets of an element command, in the form the
// straight elements, the columns, the arc elements and the trace keep: four
// doubles (the trace's floor presets use the first). Fittings and stairs
// keep forms of their own.
#pragma once

struct CAD_ElemPresetRec {
  double Values[4] = {};
};
