// The sizing sums of the preview: the size a page is shown at, kept within bounds whatever its file states, so that
// a damaged page cannot make the program take more memory than a page of a real fax.
#pragma once

#include <QSize>

#include <cstdint>

// The most pixels a page may hold, read or shown: an A3 page at the finest fax resolution (4864 x 6450) fits.
inline constexpr int64_t MAX_PAGE_PIXELS = 32 * 1024 * 1024;
// The longest side of a page that is read: 4 m of paper at the finest fax resolution. Narrower pages cost Qt 4 bytes
// a row at least, so a long thin page would take far more memory than its pixels.
inline constexpr int MAX_PAGE_SIDE = 65535;
// The longest side of a shown page: Qt's smooth scaling is safe up to this length.
inline constexpr int MAX_SHOWN_SIDE = 32767;

// The page's pixels with its rows stretched by its horizontal to vertical resolution ratio (kept within 1:4 to 4:1),
// so that a fax page of unequal resolutions does not look squashed.
QSize naturalPageSize(QSize pixels, int dotsPerMeterX, int dotsPerMeterY);
// The natural size at zoomPercent (0: fitted into room, aspect kept), then made smaller, aspect kept, to at most
// MAX_PAGE_PIXELS and MAX_SHOWN_SIDE; never smaller than 1 x 1.
QSize shownPageSize(QSize natural, int zoomPercent, QSize room);
