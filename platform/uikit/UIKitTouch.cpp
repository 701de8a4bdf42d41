/*
 * Turns reported contacts into reference-counted touch objects and delivers each accepted report
 * to the responder as one event. The source finds the contact by identifier, creates or updates
 * its touch, lists the touches in contact, then calls the callback for the phase. The contact list
 * owns one reference per touch, while events carry plain pointers, so a responder that keeps a
 * touch must retain it.
 */
#include "platform/uikit/UIKitTouch.h"

#include <algorithm>

#include "platform/uikit/UIKitView.h"

UIKitTouch::UIKitTouch(UIKitView* view, double x, double y, double timestamp)
    : m_View(view), m_Location{x, y}, m_Previous{x, y}, m_Timestamp(timestamp)
{
}

void UIKitTouch::Release()
{
    if (--m_References == 0)
        delete this;
}

void UIKitTouch::LocationInView(const UIKitView* view, double& x, double& y) const
{
    x = m_Location[0];
    y = m_Location[1];
    // The stored point is already in the touch's own view, so only a different view needs
    // conversion.
    if (view != nullptr && view != m_View && m_View != nullptr)
        m_View->ConvertPoint(m_Location[0], m_Location[1], view, x, y);
}

void UIKitTouch::PreviousLocationInView(const UIKitView* view, double& x, double& y) const
{
    x = m_Previous[0];
    y = m_Previous[1];
    if (view != nullptr && view != m_View && m_View != nullptr)
        m_View->ConvertPoint(m_Previous[0], m_Previous[1], view, x, y);
}

void UIKitTouch::Update(UIKitTouchPhase phase, double x, double y, double timestamp)
{
    // The old location must be saved before it is overwritten. A touch at (10, 20) updated to (15,
    // 20) reports (10, 20) as previous.
    m_Previous[0] = m_Location[0];
    m_Previous[1] = m_Location[1];
    m_Location[0] = x;
    m_Location[1] = y;
    m_Phase = phase;
    m_Timestamp = timestamp;
}

UIKitTouchSource& UIKitTouchSource::Main()
{
    static UIKitTouchSource source;
    return source;
}

bool UIKitTouchSource::Touch(int64_t identifier, UIKitTouchPhase phase, UIKitView* view, double x, double y,
                             double timestamp)
{
    auto found = std::find_if(m_Contacts.begin(), m_Contacts.end(),
                              [&](const Contact& contact) { return contact.identifier == identifier; });
    UIKitTouch* touch = nullptr;
    if (phase == kUIKitTouchBegan)
    {
        if (found != m_Contacts.end())
            return false;
        touch = new UIKitTouch(view, x, y, timestamp);
        m_Contacts.push_back(Contact{identifier, touch});
    }
    else
    {
        if (found == m_Contacts.end())
            return false;
        touch = found->touch;
        touch->Update(phase, x, y, timestamp);
    }

    UIKitTouchEvent event;
    event.changed.push_back(touch);
    // Listed before the erase below, so an ending touch still appears in its own last event.
    for (const Contact& contact : m_Contacts)
        event.all.push_back(contact.touch);
    const bool ends = phase == kUIKitTouchEnded || phase == kUIKitTouchCancelled;
    // The event holds the changed touch while it is delivered: an ending
    // contact hands its reference over to the event.
    if (!ends)
        touch->Retain();
    else
        m_Contacts.erase(std::find_if(m_Contacts.begin(), m_Contacts.end(),
                                      [&](const Contact& contact) { return contact.touch == touch; }));
    if (m_Responder != nullptr)
    {
        switch (phase)
        {
        case kUIKitTouchBegan:
            m_Responder->TouchesBegan(event);
            break;
        case kUIKitTouchMoved:
        // A stationary report reaches the responder as a move; the touch's phase tells them apart.
        case kUIKitTouchStationary:
            m_Responder->TouchesMoved(event);
            break;
        case kUIKitTouchEnded:
            m_Responder->TouchesEnded(event);
            break;
        case kUIKitTouchCancelled:
            m_Responder->TouchesCancelled(event);
            break;
        }
    }
    // A new touch goes from one reference to two and back to one, the list's. An ending touch
    // drops to zero here and is freed, unless the responder retained it.
    touch->Release();
    return true;
}

void UIKitTouchSource::Reset()
{
    for (Contact& contact : m_Contacts)
        contact.touch->Release();
    m_Contacts.clear();
}
