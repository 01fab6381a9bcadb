// The sizing sum of the viewer's windows: a window is its client area plus what its frame adds around it.
#pragma once

#include "viewer/PixelSize.h"

// The window size whose client area is width x height, for a window now window-sized with a client area of client.
PixelSize calcWindowSizeFrom(PixelSize window, PixelSize client, int width, int height);
