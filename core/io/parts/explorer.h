// The parts explorer (392): a tool window with a tree of the drives, their
// folders, the parts groups of the parts files in a folder and the parts of
// a group, a preview of the part chosen and 配置, which places it with the
// parts placement's clicks in the drawing.
#pragma once

#include <string>
#include <vector>

#include "core/commands/partsplace.h"
#include "platform/base/wintypes.h"
#include "platform/user/treeview.h"

class CAD_PartsExplorerComClass : public CAD_PartsPlaceComClass {
 public:
  int StartCommand(char* text) override;
};

extern CAD_PartsExplorerComClass PartsExplorerCom;

// Kinds of the explorer's nodes.
enum PARTS_ExplorerNodeKind : char {
  PARTS_NODE_FOLDER = 0,  // a drive or a folder that may hold something
  PARTS_NODE_EMPTY = 1,   // a folder of neither sub-folders nor parts files
  PARTS_NODE_KIND = 3,    // a kind word of the parts library
  PARTS_NODE_GROUP = 4,   // a parts file
  PARTS_NODE_PART = 5,    // a part of a parts file
};

struct PARTS_ExplorerNode {
  char Kind = 0;
  std::string Path;  // upper-cased
  std::string Text;
  LONG ObjectId = 0;
  HTREEITEM Item = nullptr, Parent = nullptr;
};

// The explorer's window while it is open (null when closed).
HWND PARTS_ExplorerWindow();
// Command 392 started.
int PARTS_StartPartsExplorer(int id);
// The preview's shapes in pixels of the preview, as drawn last: lines
// (x1, y1, x2, y2), and circles and arcs (box and end points).
struct PARTS_PreviewShape {
  int Kind;  // 2 line, 4 circle, 5 arc
  int V[8];
};
const std::vector<PARTS_PreviewShape>& PARTS_PreviewShapes();
