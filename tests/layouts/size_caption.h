#pragma once

#include <string_view>

#include "layouts/layout_size.h"

// The radio caption of a size, to name it in test traces.
std::string_view SizeCaption(LayoutSize size);
