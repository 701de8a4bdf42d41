#pragma once
// System.AppDomain: the one application domain and its unhandled-exception
// event. The runtime raises the event for an exception that nothing caught
// (pravik_raise_unhandled_exception, Pravik.h), on the thread it escaped on.
#include "platform/pravik/Delegate.h"

namespace System
{

class UnhandledExceptionEventArgs final : public pravik::Object
{
    PRAVIK_OBJECT(UnhandledExceptionEventArgs, pravik::Object)
public:
    void Ctor(pravik::Object* exception, bool isTerminating)
    {
        pravik::Object::Ctor();
        m_Exception = exception;
        m_IsTerminating = isTerminating;
    }
    pravik::Object* get_ExceptionObject() { return m_Exception; }
    bool get_IsTerminating() { return m_IsTerminating; }

    pravik::Object* m_Exception;
    bool m_IsTerminating;
};

class UnhandledExceptionEventHandler final
    : public pravik::DelegateOf<void(pravik::Object*, UnhandledExceptionEventArgs*)>
{
    PRAVIK_OBJECT(UnhandledExceptionEventHandler,
                  pravik::DelegateOf<void(pravik::Object*, UnhandledExceptionEventArgs*)>)
};

class AppDomain final : public pravik::Object
{
    PRAVIK_OBJECT(AppDomain, pravik::Object)
public:
    static AppDomain* get_CurrentDomain();

    void add_UnhandledException(UnhandledExceptionEventHandler* handler);
    void remove_UnhandledException(UnhandledExceptionEventHandler* handler);
    // Calls the handlers with this domain as sender; an exception a handler
    // throws ends the raise and is dropped. False when nobody listens.
    bool RaiseUnhandledException(pravik::Object* exception, bool isTerminating);

    static void StaticConstructor();
    static AppDomain* s_Current;

    UnhandledExceptionEventHandler* m_UnhandledException;
};

} // namespace System
