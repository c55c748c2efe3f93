/*
 * Gives each key that lies the wanted way a score and returns the index of the lowest. Sideways
 * moves score by horizontal distance within the row, while vertical moves take a first pass to
 * find how far the nearest row lies, then score that row's keys by sideways offset. Nothing is
 * kept between calls.
 */
#include "ui/key_focus.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

std::optional<std::size_t> KeyFocusTarget(std::span<const QRect> keys, std::size_t from, Qt::Key key) {
    if (from >= keys.size()) return std::nullopt;
    const QRect here = keys[from];
    const auto same_row = [&here](const QRect& r) { return r.top() <= here.bottom() && r.bottom() >= here.top(); };
    // How far r lies below here (Down) or above it (Up), centre to centre.
    const auto rows_away = [&here, key](const QRect& r) {
        return key == Qt::Key_Up ? here.center().y() - r.center().y() : r.center().y() - here.center().y();
    };
    std::optional<std::size_t> best;
    long best_score = std::numeric_limits<long>::max();
    auto consider = [&](std::size_t index, long score) {
        // Strictly less, so of two keys with equal scores the one with the lower index stays.
        if (score < best_score) {
            best_score = score;
            best = index;
        }
    };
    // Up and down go to the nearest row in that direction, then to the key
    // of that row nearest sideways.
    int nearest_row = std::numeric_limits<int>::max();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const int dy = rows_away(keys[i]);
            if (i != from && dy > here.height() / 2) nearest_row = std::min(nearest_row, dy);
        }
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i == from) continue;
        const QRect r = keys[i];
        const int dx = r.center().x() - here.center().x();
        switch (key) {
        case Qt::Key_Left:
            if (same_row(r) && dx < 0) consider(i, -dx);
            break;
        case Qt::Key_Right:
            if (same_row(r) && dx > 0) consider(i, dx);
            break;
        case Qt::Key_Home:
            // dx is negative here, so the lowest score is the key farthest left: -90 beats -30.
            if (same_row(r) && dx < 0) consider(i, dx);
            break;
        case Qt::Key_End:
            if (same_row(r) && dx > 0) consider(i, -dx);
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int dy = rows_away(r);
            // With a height of 20 and the nearest row 22 away, keys 22 to 32 away count as that
            // row. If no key passed the first test, nearest_row is still the int maximum, and the
            // short circuit keeps the sum from overflowing.
            if (dy > here.height() / 2 && dy <= nearest_row + here.height() / 2) consider(i, std::abs(dx));
            break;
        }
        default: break;
        }
    }
    return best;
}
