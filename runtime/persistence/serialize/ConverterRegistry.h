#pragma once

class TolerantReadTransfer;

// Reads the stored value of the tolerant reader's current field in its stored
// type and writes it, converted, to destination in the requested type.
using TypeConverter = bool (*)(void* destination, TolerantReadTransfer& transfer);

// The process-wide map from (stored type name, requested type name) to a
// converter; keys compare by text. Filled once before reading starts, then only read.
void RegisterConverter(const char* storedType, const char* requestedType, TypeConverter converter);
TypeConverter FindConverter(const char* storedType, const char* requestedType);
void ClearConverters();

// The conversions between scalar types that stored files may need: float and
// double both ways, int to float, and every pair of the integer types
// UInt64, int, unsigned int, UInt16, SInt16, UInt8, SInt8 and bool (to SInt64 too).
void RegisterAllowedTypeConversions();
