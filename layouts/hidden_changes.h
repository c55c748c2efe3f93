#pragma once

#include <vector>

#include "layouts/layout_size.h"

class RemapEditor;

// The key positions whose key differs between map and base that size does
// not show, in position order. A picture of the size leaves them out (`quillo
// export --size`, against the factory map), and a page of the size would
// write edits it cannot show (Open Map, against the page's own edits).
std::vector<int> HiddenChangedKeys(LayoutSize size, const RemapEditor& map, const RemapEditor& base);

// The sizes that show the position, in display order.
std::vector<LayoutSize> SizesShowingKey(int index);
