#pragma once

#include <QRect>
#include <Qt>

#include <cstddef>
#include <optional>
#include <span>

// Where the arrow keys, Home and End take the focus inside one group of keys,
// by the keys' places on the page: Left and Right to the nearest key of the
// same row on that side, Home and End to the row's ends, Up and Down to the
// nearest row in that direction and there to the key nearest sideways.
// keys: the group's shown keys' rectangles; from: the index of the key that
// has the focus. Nothing when no key lies that way (or for another key).
std::optional<std::size_t> KeyFocusTarget(std::span<const QRect> keys, std::size_t from, Qt::Key key);
