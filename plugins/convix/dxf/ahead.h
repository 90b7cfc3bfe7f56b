// The ENTITIES section read with a second processor: a helper thread
// parses the records whose readers come in two halves (LINE, POINT, CIRCLE,
// ARC, TEXT, ATTRIB, INSERT, a POLYLINE with its VERTEX and SEQEND records)
// into their forms, in file order, and hands them over in large batches;
// the importing thread draws each form where the record stands and reads
// every other record itself, as one pass reads it. The helper reads the short way only: at the first pair that needs
// the full way (a long or odd line, the file's end) it stops, and the
// importing thread reads the rest alone, so every message, count and
// position is the one pass's.
#pragma once

#include <cstddef>
#include <cstdio>

namespace dxf_pairs {
struct MemFile;
}

// The section's records from the file's position up to its end, with the
// helper where it pays (two processors or more, a large section in memory),
// else exactly as DXF_ReadEntities reads them at the top level.
void DXF_ReadTopEntities(FILE* file);

// When the helper runs: by the processors of the affinity and the section's
// size (0, the default), never (-1), or always, whatever both are (1: the
// tests' way to compare the two paths on small files).
void DXF_SetReadAhead(int how);
// Records the helper parsed and the importing thread drew, since loaded.
long DXF_CountParsedAhead();

// The reader's side of it (reader.cpp).
// One record at the top level, with the pairs before it: false at the
// section's end or the file's.
bool DXF_ReadEntityRecord(FILE* file);
// The bytes of a file in memory, null when it is not or a pair is held back.
const dxf_pairs::MemFile* DXF_MemoryOf(FILE* file);
// The position of the next unread pair.
long DXF_Position(FILE* file);
// Moves the read on to `to` past pairs parsed by the helper, counting
// their bytes for the progress window as reading them would.
void DXF_PassParsed(FILE* file, size_t to);
