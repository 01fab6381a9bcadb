// The elevation shield on a button whose command asks for administrator rights.
#pragma once

#include <QIcon>

// The style's own shield when it has one, else a drawn one of the given height in pixels.
QIcon elevationShield(int size);
