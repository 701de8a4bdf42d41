#include "platform/pravik/AppDomain.h"

#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"

namespace System
{

AppDomain* AppDomain::s_Current;

namespace
{
using pravik::kMethodPublic;
using pravik::kMethodSpecialName;
constexpr uint16_t kDomainAccessor = kMethodPublic | kMethodSpecialName;

pravik::FieldInfo kArgsFields[] = {
    PRAVIK_FIELD(UnhandledExceptionEventArgs, m_Exception, pravik::kFieldPrivate),
    PRAVIK_FIELD(UnhandledExceptionEventArgs, m_IsTerminating, pravik::kFieldPrivate),
};
pravik::MethodInfo kArgsMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &UnhandledExceptionEventArgs::Ctor,
                     kMethodPublic | kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(UnhandledExceptionEventArgs, get_ExceptionObject, kDomainAccessor),
    PRAVIK_METHOD(UnhandledExceptionEventArgs, get_IsTerminating, kDomainAccessor),
};
pravik::MethodInfo kHandlerMethods[] = {
    PRAVIK_DELEGATE_METHODS(kMethodPublic | pravik::kMethodVirtual, UnhandledExceptionEventHandler),
};
pravik::FieldInfo kDomainFields[] = {
    PRAVIK_FIELD(AppDomain, m_UnhandledException, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(AppDomain, s_Current, pravik::kFieldPrivate),
};
pravik::MethodInfo kDomainMethods[] = {
    PRAVIK_METHOD(AppDomain, get_CurrentDomain, kDomainAccessor | pravik::kMethodStatic),
    PRAVIK_METHOD(AppDomain, add_UnhandledException, kDomainAccessor),
    PRAVIK_METHOD(AppDomain, remove_UnhandledException, kDomainAccessor),
};
} // namespace

PRAVIK_DEFINE_CLASS(UnhandledExceptionEventArgs, {.nameSpace = "System",
                                                  .name = "UnhandledExceptionEventArgs",
                                                  .fields = kArgsFields,
                                                  .methods = kArgsMethods});
PRAVIK_DEFINE_CLASS(UnhandledExceptionEventHandler, {.nameSpace = "System",
                                                     .name = "UnhandledExceptionEventHandler",
                                                     .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                                     .methods = kHandlerMethods});
PRAVIK_DEFINE_CLASS(AppDomain, {.nameSpace = "System",
                                .name = "AppDomain",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                .fields = kDomainFields,
                                .methods = kDomainMethods,
                                .staticConstructor = &AppDomain::StaticConstructor});

void AppDomain::StaticConstructor()
{
    s_Current = pravik::New<AppDomain>();
}

AppDomain* AppDomain::get_CurrentDomain()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<AppDomain>());
    return s_Current;
}

void AppDomain::add_UnhandledException(UnhandledExceptionEventHandler* handler)
{
    pravik::EventAdd(m_UnhandledException, handler);
}

void AppDomain::remove_UnhandledException(UnhandledExceptionEventHandler* handler)
{
    pravik::EventRemove(m_UnhandledException, handler);
}

bool AppDomain::RaiseUnhandledException(pravik::Object* exception, bool isTerminating)
{
    UnhandledExceptionEventHandler* handlers = m_UnhandledException;
    if (!handlers)
        return false;
    try
    {
        handlers->Invoke(this, pravik::New<UnhandledExceptionEventArgs>(exception, isTerminating));
    }
    catch (const pravik::ManagedException&)
    {
    }
    return true;
}

} // namespace System

bool pravik_raise_unhandled_exception(PravikObject* exception, bool isTerminating)
{
    try
    {
        return System::AppDomain::get_CurrentDomain()->RaiseUnhandledException(
            reinterpret_cast<pravik::Object*>(exception), isTerminating);
    }
    catch (const pravik::ManagedException&)
    {
        return false;
    }
}
