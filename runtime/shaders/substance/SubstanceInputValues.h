#pragma once

#include <cstdint>

#include "runtime/shaders/substance/SubstanceTypes.h"

// The value rules of procedural-material inputs: how many scalars an internal
// type holds, how a new value is normalised and when it counts as a change,
// and when "$time" is due.

// Scalars of an internal type: 1 to 4 for the float and integer types, 0 for
// images, the unsupported types 6 and 7 and anything outside 0 to 10.
uint32_t SubstanceScalarCount(int32_t internalType);
bool IsSubstanceIntegerType(int32_t internalType);

// Enumerations fall back to their first item; with kSubstanceInputClamped
// values are limited to [minimum, maximum]; integer types round to whole
// numbers. Only the scalars the internal type counts are touched.
void NormalizeSubstanceValue(const SubstanceInput& input, SubstanceValue& value);
// Stores a normalised value; true when it changed anything. A texture always
// counts as a change; scalars compare byte for byte.
bool StoreSubstanceValue(SubstanceInput& input, const SubstanceValue& value);

// Whether "$time" takes time now, after last, at an update rate in milliseconds.
bool IsSubstanceAnimationDue(int32_t rateMilliseconds, float last, float time);

// A scalar as the kit takes an integer: truncated toward zero, held within 32 bits.
int32_t SubstanceScalarToInteger(float value);
