#pragma once
// The class library's core interfaces, as abstract C++ bases.
#include "platform/pravik/Registration.h"

namespace System
{

class IDisposable
{
    PRAVIK_INTERFACE(IDisposable)
public:
    virtual void Dispose() = 0;
};

namespace Collections
{

class IEnumerator
{
    PRAVIK_INTERFACE(IEnumerator)
public:
    virtual bool MoveNext() = 0;
    virtual pravik::Object* get_Current() = 0;
    virtual void Reset() = 0;
};

class IEnumerable
{
    PRAVIK_INTERFACE(IEnumerable)
public:
    virtual IEnumerator* GetEnumerator() = 0;
};

// Metadata-only interfaces that class-library collections declare.
class ICollection
{
    PRAVIK_INTERFACE(ICollection)
public:
    virtual int32_t get_Count() = 0;
};
class IList
{
    PRAVIK_INTERFACE(IList)
};
class IDictionary
{
    PRAVIK_INTERFACE(IDictionary)
};

} // namespace Collections
} // namespace System
