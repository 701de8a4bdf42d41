#pragma once

// Conversions of one colour channel between gamma (sRGB) and linear space, as
// property sheets store colour-flagged values in a linear-space project. Alpha
// is never converted.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
