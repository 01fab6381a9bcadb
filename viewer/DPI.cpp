/*
 * Keeps one resolution per axis and scales a layout number by its ratio to 96: at 144 dpi, 10
 * becomes 15.
 */
#include "viewer/DPI.h"

#include "common/TraceScope.h"
#include "viewer/MulDiv.h"

DPI::DPI() : dpiX(96), dpiY(96) {
    TRACE_FUNCTION("DPI::DPI");
}

DPI::DPI(int dpiX, int dpiY) : dpiX(dpiX), dpiY(dpiY) {
    TRACE_FUNCTION("DPI::DPI");
}

DPI::~DPI() {
    TRACE_FUNCTION("DPI::~DPI");
}

int DPI::scaleX(int value) const {
    return mulDiv(value, dpiX, 96);
}

int DPI::scaleY(int value) const {
    return mulDiv(value, dpiY, 96);
}
