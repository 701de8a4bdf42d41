/*
 * Forwards a managed RectOffset to its native record and decides who frees that record.
 * Construction either calls Init for a record of its own or stores a pointer to one held by a
 * style, and m_SourceStyle remembers which. That one field then steers the rest: setters count a
 * write only when it is set, and Finalize calls Cleanup only when it is null. Reads, writes and
 * the two rectangle operations each go through a static binding, so no edge value is cached in the
 * object.
 */
#include "managed/engine/math/RectOffset.h"

#include "managed/engine/core/Binding.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

namespace
{
// For instance methods the RectOffset* appears in the C++ type but not in the signature text, as
// the object is implicit there.
Binding<void(RectOffset*)> s_Init("TavroEngine.RectOffset::Init()");
Binding<void(RectOffset*)> s_Cleanup("TavroEngine.RectOffset::Cleanup()");
Binding<int32_t(RectOffset*)> s_GetLeft("TavroEngine.RectOffset::get_left()");
Binding<void(RectOffset*, int32_t)> s_SetLeft("TavroEngine.RectOffset::set_left(System.Int32)");
Binding<int32_t(RectOffset*)> s_GetRight("TavroEngine.RectOffset::get_right()");
Binding<void(RectOffset*, int32_t)> s_SetRight("TavroEngine.RectOffset::set_right(System.Int32)");
Binding<int32_t(RectOffset*)> s_GetTop("TavroEngine.RectOffset::get_top()");
Binding<void(RectOffset*, int32_t)> s_SetTop("TavroEngine.RectOffset::set_top(System.Int32)");
Binding<int32_t(RectOffset*)> s_GetBottom("TavroEngine.RectOffset::get_bottom()");
Binding<void(RectOffset*, int32_t)> s_SetBottom("TavroEngine.RectOffset::set_bottom(System.Int32)");
Binding<int32_t(RectOffset*)> s_GetHorizontal("TavroEngine.RectOffset::get_horizontal()");
Binding<int32_t(RectOffset*)> s_GetVertical("TavroEngine.RectOffset::get_vertical()");
// Add and Remove bind to static methods, so here the signature text names the RectOffset as an
// explicit first argument. The second Rect& receives the result.
Binding<void(RectOffset*, Rect&, Rect&)> s_Add(
    "TavroEngine.RectOffset::INTERNAL_CALL_Add(TavroEngine.RectOffset,TavroEngine.Rect&,TavroEngine.Rect&)");
Binding<void(RectOffset*, Rect&, Rect&)> s_Remove("TavroEngine.RectOffset::INTERNAL_CALL_Remove(TavroEngine."
                                                  "RectOffset,TavroEngine.Rect&,TavroEngine.Rect&)");

pravik::FieldInfo kRectOffsetFields[] = {
    PRAVIK_FIELD(RectOffset, m_Ptr, pravik::kFieldAssembly),
    PRAVIK_FIELD(RectOffset, m_SourceStyle, pravik::kFieldPrivate),
};
// The second constructor is registered under the same .ctor name, with assembly visibility, and
// the cast selects its two-argument overload. GetEdges has no entry, so it is a helper for C++
// callers only.
pravik::MethodInfo kRectOffsetMethods[] = {
    PRAVIK_CTOR(RectOffset, pravik::kMethodPublic),
    PRAVIK_METHOD_AS(".ctor",
                     static_cast<void (RectOffset::*)(pravik::Object*, pravik::IntPtr)>(&RectOffset::Ctor),
                     pravik::kMethodAssembly | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(RectOffset, Init, pravik::kMethodPrivate),
    PRAVIK_METHOD(RectOffset, Cleanup, pravik::kMethodPrivate),
    PRAVIK_METHOD(RectOffset, get_left, kAccessorMethod),
    PRAVIK_METHOD(RectOffset, set_left, kAccessorMethod),
    PRAVIK_METHOD(RectOffset, get_right, kAccessorMethod),
    PRAVIK_METHOD(RectOffset, set_right, kAccessorMethod),
    PRAVIK_METHOD(RectOffset, get_top, kAccessorMethod),
    PRAVIK_METHOD(RectOffset, set_top, kAccessorMethod),
    PRAVIK_METHOD(RectOffset, get_bottom, kAccessorMethod),
    PRAVIK_METHOD(RectOffset, set_bottom, kAccessorMethod),
    PRAVIK_METHOD(RectOffset, get_horizontal, kAccessorMethod),
    PRAVIK_METHOD(RectOffset, get_vertical, kAccessorMethod),
    PRAVIK_METHOD(RectOffset, Add, kPublicMethod),
    PRAVIK_METHOD(RectOffset, INTERNAL_CALL_Add, pravik::kMethodPrivate),
    PRAVIK_METHOD(RectOffset, Remove, kPublicMethod),
    PRAVIK_METHOD(RectOffset, INTERNAL_CALL_Remove, pravik::kMethodPrivate),
    PRAVIK_METHOD(RectOffset, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD(RectOffset, ToString, pravik::kMethodPublic | pravik::kMethodVirtual),
};
} // namespace

// needsFinalizer marks the type as having a finaliser to run; Finalize is where an owned record is
// released.
PRAVIK_DEFINE_CLASS(RectOffset, {.image = "TavroEngine.dll",
                                 .nameSpace = "TavroEngine",
                                 .name = "RectOffset",
                                 .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                 .fields = kRectOffsetFields,
                                 .methods = kRectOffsetMethods,
                                 .needsFinalizer = true});

// One counter serves every style, so a change in it says that some style's offsets were written,
// not which. Readers should test for a different value, not a larger one, because it wraps to 0
// after 4294967295.
uint32_t RectOffset::s_SourcedWrites = 0;

// The owning form: it does not set m_SourceStyle, and a null there is what later tells Finalize to
// free the record Init made.
void RectOffset::Ctor()
{
    pravik::Object::Ctor();
    Init();
}

void RectOffset::Ctor(pravik::Object* sourceStyle, pravik::IntPtr source)
{
    pravik::Object::Ctor();
    // Init is not called, as the record already exists. sourceStyle must not be null for a
    // borrowed record: Finalize would take the record for its own and call Cleanup on it.
    m_SourceStyle = sourceStyle;
    m_Ptr = source;
}

void RectOffset::Init()
{
    s_Init(this);
}
void RectOffset::Cleanup()
{
    s_Cleanup(this);
}
int32_t RectOffset::get_left()
{
    return s_GetLeft(this);
}
void RectOffset::set_left(int32_t value)
{
    s_SetLeft(this, value);
    // Counted after the binding returns, so a write that raises is not counted. Setting an edge to
    // the value it already has still counts. The other three setters follow the same pattern and
    // must stay in step.
    if (m_SourceStyle != nullptr)
        ++s_SourcedWrites;
}
int32_t RectOffset::get_right()
{
    return s_GetRight(this);
}
void RectOffset::set_right(int32_t value)
{
    s_SetRight(this, value);
    if (m_SourceStyle != nullptr)
        ++s_SourcedWrites;
}
int32_t RectOffset::get_top()
{
    return s_GetTop(this);
}
void RectOffset::set_top(int32_t value)
{
    s_SetTop(this, value);
    if (m_SourceStyle != nullptr)
        ++s_SourcedWrites;
}
int32_t RectOffset::get_bottom()
{
    return s_GetBottom(this);
}
void RectOffset::set_bottom(int32_t value)
{
    s_SetBottom(this, value);
    if (m_SourceStyle != nullptr)
        ++s_SourcedWrites;
}
int32_t RectOffset::get_horizontal()
{
    return s_GetHorizontal(this);
}
int32_t RectOffset::get_vertical()
{
    return s_GetVertical(this);
}
RectOffsetEdges RectOffset::GetEdges()
{
    // Makes four engine calls, in the order the struct declares its members. The result is a copy
    // that later writes do not update.
    return RectOffsetEdges{get_left(), get_right(), get_top(), get_bottom()};
}

void RectOffset::INTERNAL_CALL_Add(RectOffset* self, Rect& rect, Rect& result)
{
    s_Add(self, rect, result);
}
void RectOffset::INTERNAL_CALL_Remove(RectOffset* self, Rect& rect, Rect& result)
{
    s_Remove(self, rect, result);
}

Rect RectOffset::Add(Rect rect)
{
    Rect result{};
    // With left 1, right 2, top 3 and bottom 4, the rectangle (10, 20, 100, 50) becomes (9, 17,
    // 103, 57).
    INTERNAL_CALL_Add(this, rect, result);
    return result;
}

Rect RectOffset::Remove(Rect rect)
{
    Rect result{};
    // With the same offsets, (10, 20, 100, 50) becomes (11, 23, 97, 43).
    INTERNAL_CALL_Remove(this, rect, result);
    return result;
}

void RectOffset::Finalize()
{
    // A borrowed record belongs to the style's native side, so freeing it here would leave the
    // style with a dangling pointer.
    if (m_SourceStyle)
    {
        pravik::Object::Finalize();
        return;
    }
    // Cleanup can raise, for instance on a null m_Ptr; TryFinally makes the base finaliser run
    // even then.
    pravik::TryFinally([this] { Cleanup(); }, [this] { pravik::Object::Finalize(); });
}

System::String* RectOffset::ToString()
{
    // Each edge is read from the engine at the time of the call, so this raises like the getters
    // when there is no record.
    return System::String::Format("RectOffset(left {0}, right {1}, top {2}, bottom {3})", get_left(),
                                  get_right(), get_top(), get_bottom());
}

} // namespace TavroEngine
