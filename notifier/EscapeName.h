// Writes the characters that kernel-object names cannot hold as "_" and two upper-case hex digits.
#pragma once

#include <string>

std::u16string escapeName(const std::u16string &name);
