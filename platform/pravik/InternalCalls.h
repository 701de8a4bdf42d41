#pragma once
// How managed binding wrappers reach native functions: each wrapper resolves
// its full name ("TavroEngine.Input::GetKeyInt(System.Int32)") once and
// keeps the pointer.
namespace pravik
{

// The registered function, or MissingMethodException whose message is the
// full name.
const void* ResolveInternalCallOrThrow(const char* fullName);

} // namespace pravik
