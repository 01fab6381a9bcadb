// The pixel arithmetic of the viewer's layouts: a * b / c rounded to the nearest integer, as MulDiv does.
#pragma once

// Halves round away from zero; a zero divisor or a result outside 32 bits gives -1.
int mulDiv(int number, int numerator, int denominator);
