/*
 * Adds the frame, window minus client, to the wanted size.
 */
#include "viewer/WindowSize.h"

PixelSize calcWindowSizeFrom(PixelSize window, PixelSize client, int width, int height) {
    return {width + window.width - client.width, height + window.height - client.height};
}
