#pragma once

#include <cstdint>

// A USB vendor or product id as the program holds it, from a device or from
// an id edit. The edits take up to 32 bits; a device's own ids have 16, so
// an id above 0xFFFF matches no device rather than being cut to 16 bits.
using UsbId = std::uint32_t;
