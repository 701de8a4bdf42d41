#pragma once

// 1 / x when x is above 0.00001; otherwise 1 (zero, negative values, NaN).
float SafeReciprocal(float x);
