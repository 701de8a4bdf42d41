#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class UIKitView;

// Touches and touch events as the system hands them to a view: one touch
// object lives from its first contact to its end and is shared, by
// reference count, with whoever keeps it. Positions are kept in the points of
// the touch's view. This platform measures no force and offers no stylus
// details. Main thread only.
enum UIKitTouchPhase : int32_t
{
    kUIKitTouchBegan = 0,
    kUIKitTouchMoved = 1,
    kUIKitTouchStationary = 2,
    kUIKitTouchEnded = 3,
    kUIKitTouchCancelled = 4,
};

enum UIKitTouchType : int32_t
{
    kUIKitTouchDirect = 0,
    kUIKitTouchIndirect = 1,
    kUIKitTouchStylus = 2,
};

class UIKitTouch
{
public:
    // Made with one reference, owned by the caller.
    UIKitTouch(UIKitView* view, double x, double y, double timestamp);
    UIKitTouch(const UIKitTouch&) = delete;
    UIKitTouch& operator=(const UIKitTouch&) = delete;

    void Retain() { ++m_References; }
    // Frees the touch with the last reference.
    void Release();
    int32_t ReferenceCount() const { return m_References; }

    UIKitView* View() const { return m_View; }
    UIKitTouchPhase Phase() const { return m_Phase; }
    double Timestamp() const { return m_Timestamp; }
    int32_t TapCount() const { return m_TapCount; }
    UIKitTouchType Type() const { return m_Type; }
    double Force() const { return 0.0; }
    double MaximumPossibleForce() const { return 0.0; }
    double MajorRadius() const { return m_MajorRadius; }
    double MajorRadiusTolerance() const { return m_MajorRadiusTolerance; }
    // In another view's points (the touch's own view when null).
    void LocationInView(const UIKitView* view, double& x, double& y) const;
    void PreviousLocationInView(const UIKitView* view, double& x, double& y) const;

    // The system's side: the touch's next state. The previous location
    // becomes the current one before the move.
    void Update(UIKitTouchPhase phase, double x, double y, double timestamp);
    void SetTapCount(int32_t taps) { m_TapCount = taps; }
    void SetType(UIKitTouchType type) { m_Type = type; }
    void SetMajorRadius(double radius, double tolerance)
    {
        m_MajorRadius = radius;
        m_MajorRadiusTolerance = tolerance;
    }

private:
    ~UIKitTouch() = default;

    UIKitView* m_View;
    UIKitTouchPhase m_Phase = kUIKitTouchBegan;
    double m_Location[2];
    double m_Previous[2];
    double m_Timestamp;
    int32_t m_TapCount = 1;
    UIKitTouchType m_Type = kUIKitTouchDirect;
    double m_MajorRadius = 20.0;
    double m_MajorRadiusTolerance = 5.0;
    int32_t m_References = 1;
};

// A touch event: the touches that changed and every touch the event knows.
struct UIKitTouchEvent
{
    std::vector<UIKitTouch*> changed;
    std::vector<UIKitTouch*> all;
};

// What a view that takes touches implements.
class UIKitTouchResponder
{
public:
    virtual ~UIKitTouchResponder() = default;
    virtual void TouchesBegan(const UIKitTouchEvent& event) = 0;
    virtual void TouchesMoved(const UIKitTouchEvent& event) = 0;
    virtual void TouchesEnded(const UIKitTouchEvent& event) = 0;
    virtual void TouchesCancelled(const UIKitTouchEvent& event) = 0;
};

// The system's touch source: the touches in contact, delivered to one
// responder with every event. One per process. Sources (the mouse of a window,
// a scripted input file, tests) call the three operations below.
class UIKitTouchSource
{
public:
    static UIKitTouchSource& Main();

    void SetResponder(UIKitTouchResponder* responder) { m_Responder = responder; }
    // Each call delivers one event with that touch as the changed one. An
    // identifier names a contact for the source; a new Began for an
    // identifier that is still in contact is refused (false), as are moves
    // and ends of identifiers not in contact.
    bool Touch(int64_t identifier, UIKitTouchPhase phase, UIKitView* view, double x, double y,
               double timestamp);
    size_t ContactCount() const { return m_Contacts.size(); }
    // Lets go of every contact without an event (tests, end of program).
    void Reset();

private:
    struct Contact
    {
        int64_t identifier;
        UIKitTouch* touch;
    };
    UIKitTouchResponder* m_Responder = nullptr;
    std::vector<Contact> m_Contacts;
};
