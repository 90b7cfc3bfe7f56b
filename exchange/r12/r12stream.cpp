/*
 * Encodes entities one by one into memory pieces as they arrive; the save later copies those
 * pieces into the real file and hands over the noted viewport headers. One failed write latches:
 * later entities are merely counted, and WriteTo returns 0.
 */
#include "exchange/r12/r12stream.h"

#include "exchange/r12/r12tables.h"

// Pieces of 256 KiB: the save copies them into its own block.
CR12EntityStream::CR12EntityStream(int32_t start)
    : m_file(256 * 1024), m_writer(&m_file), m_start(start), m_position(start) {
  m_file.WriteIntoMemory(&m_pieces);
  // ENDBLK writes nothing in the entities section.
  m_writer.SetInEntities(true);
}

void CR12EntityStream::Add(CR12Entity& e) {
  ++m_count;
  if (m_failed) return;
  if (e.GetType() == CDB_VIEWPORT) {
    const CDB_VIEWPORT_ENTITY_type& v = e.GetRecord()->viewport;
    // m_position is still this record's own address here, since Write advances it below.
    m_viewports.push_back(Viewport{m_position, v.vport.status, v.vport.id});
  }
  if (!m_run.Write(&e, &m_position)) m_failed = true;
}

int CR12EntityStream::WriteTo(CDrawingFile* f, int32_t* position, CR12Table* viewports) {
  if (m_failed || !f || !position || *position != m_start || !m_file.FlushWrite()) return 0;
  for (const Viewport& v : m_viewports) KDW_R12AddViewportHeader(viewports, v.address, v.status, v.id);
  for (const std::vector<unsigned char>& p : m_pieces)
    if (!f->WriteBlock(p.data(), uint32_t(p.size()))) return 0;
  *position = m_position;
  return 1;
}
