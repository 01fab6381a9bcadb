#pragma once

#include <string>

// Writes the characters that kernel-object names cannot hold as "_" and two upper-case hex digits.
std::u16string escapeName(const std::u16string &name);
