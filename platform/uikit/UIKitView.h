#pragma once

#include <functional>
#include <string>
#include <vector>

struct UIKitScreen;

// Views, windows and view controllers: the geometry, the hierarchy and the
// controller callbacks the shell overrides. Nothing is drawn; a view's layer
// is whatever its subclass attaches (an EAGL or a Metal layer). Main thread
// only.
struct UIKitRect
{
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};

// The affine transform (a b; c d; tx ty) of UIKit's convention.
struct UIKitAffineTransform
{
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;

    static UIKitAffineTransform Rotation(double angle);
    UIKitAffineTransform Inverted() const;
    // this, then other.
    UIKitAffineTransform Concat(const UIKitAffineTransform& other) const;
};

class UIKitView
{
public:
    explicit UIKitView(const UIKitRect& frame);
    virtual ~UIKitView();
    UIKitView(const UIKitView&) = delete;
    UIKitView& operator=(const UIKitView&) = delete;

    const UIKitRect& Bounds() const { return m_Bounds; }
    void SetBounds(const UIKitRect& bounds) { m_Bounds = bounds; }
    // The frame: the origin in the superview's coordinates and the bounds' size.
    UIKitRect Frame() const { return UIKitRect{m_Origin[0], m_Origin[1], m_Bounds.width, m_Bounds.height}; }
    void SetFrame(const UIKitRect& frame);
    // A point of this view in another view of the same window (or in the
    // window's coordinates when other is null); transforms are not applied.
    void ConvertPoint(double x, double y, const UIKitView* other, double& outX, double& outY) const;
    bool IsHidden() const { return m_ViewHidden; }
    void SetHidden(bool hidden) { m_ViewHidden = hidden; }
    float ContentScaleFactor() const { return m_ContentScale; }
    void SetContentScaleFactor(float scale) { m_ContentScale = scale; }
    const UIKitAffineTransform& Transform() const { return m_Transform; }
    void SetTransform(const UIKitAffineTransform& transform) { m_Transform = transform; }
    unsigned AutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(unsigned mask) { m_AutoresizingMask = mask; }
    bool MultipleTouchEnabled() const { return m_MultipleTouch; }
    void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouch = enabled; }
    bool ExclusiveTouch() const { return m_ExclusiveTouch; }
    void SetExclusiveTouch(bool exclusive) { m_ExclusiveTouch = exclusive; }

    // The layer object of the view's class; null for a plain view.
    void* Layer() const { return m_Layer; }

    void AddSubview(UIKitView* view);
    void RemoveFromSuperview();
    void BringSubviewToFront(UIKitView* view);
    UIKitView* Superview() const { return m_Superview; }
    const std::vector<UIKitView*>& Subviews() const { return m_Subviews; }

    virtual void LayoutSubviews() {}

    // A rectangle of the window's coordinates in this view's (transforms are
    // not applied).
    UIKitRect ConvertRectFromWindow(const UIKitRect& rect) const;

    // The first responder: the one view the keyboard types into. Only views
    // that can become it do; becoming it takes the place of the previous one.
    virtual bool CanBecomeFirstResponder() const { return false; }
    bool BecomeFirstResponder();
    bool ResignFirstResponder();
    bool IsFirstResponder() const;

protected:
    void SetLayer(void* layer) { m_Layer = layer; }
    // A view that can become first responder may still refuse (its delegate
    // says no); then hears that it did, or that it no longer is.
    virtual bool ShouldBecomeFirstResponder() { return true; }
    virtual void DidBecomeFirstResponder() {}
    virtual void DidResignFirstResponder() {}

private:
    UIKitRect m_Bounds;
    double m_Origin[2] = {0.0, 0.0};
    bool m_ViewHidden = false;
    float m_ContentScale = 1.0f;
    UIKitAffineTransform m_Transform;
    unsigned m_AutoresizingMask = 0;
    bool m_MultipleTouch = false;
    bool m_ExclusiveTouch = false;
    void* m_Layer = nullptr;
    UIKitView* m_Superview = nullptr;
    std::vector<UIKitView*> m_Subviews;
};

class UIKitViewController;

class UIKitWindow : public UIKitView
{
public:
    explicit UIKitWindow(const UIKitRect& frame) : UIKitView(frame) {}
    ~UIKitWindow() override;

    UIKitScreen* Screen() const { return m_Screen; }
    void SetScreen(UIKitScreen* screen) { m_Screen = screen; }
    UIKitViewController* RootViewController() const { return m_Root; }
    void SetRootViewController(UIKitViewController* controller);
    // Also makes it the key window.
    void MakeKeyAndVisible();
    bool IsVisible() const { return m_Visible && !IsHidden(); }

private:
    UIKitScreen* m_Screen = nullptr;
    UIKitViewController* m_Root = nullptr;
    bool m_Visible = false;
};

// The window that last became key (null before any did, and once it is gone).
UIKitWindow* UIKitKeyWindow();

// A rotation in progress: its transform, and what runs when it ends.
struct UIKitTransitionCoordinator
{
    UIKitAffineTransform targetTransform;
    std::vector<std::function<void()>> completions;

    void Complete();
};

// The class-method table: controller classes by name with their parent, and
// the operations installed on them at run time. Looking an operation up
// walks the parents; the root "UIViewController" has the three rotation
// operations.
using UIKitMethod = void*;
void UIKitRegisterClass(const char* name, const char* parent);
UIKitMethod UIKitClassGetMethod(const char* className, const char* selector);
UIKitMethod UIKitClassGetOwnMethod(const char* className, const char* selector);
// False when the class has its own implementation already.
bool UIKitClassAddMethod(const char* className, const char* selector, UIKitMethod method);
// Replaces the class's own implementation; answers the one it had.
UIKitMethod UIKitClassReplaceMethod(const char* className, const char* selector, UIKitMethod method);
// Back to the built-in classes only (tests).
void UIKitResetClasses();

extern const char* const kUIKitSelectorWillRotate; // "willRotateToInterfaceOrientation:duration:"
extern const char* const kUIKitSelectorDidRotate;  // "didRotateFromInterfaceOrientation:"
extern const char* const
    kUIKitSelectorWillTransition; // "viewWillTransitionToSize:withTransitionCoordinator:"

using UIKitWillRotateMethod = void (*)(UIKitViewController* self, int orientation, double duration);
using UIKitDidRotateMethod = void (*)(UIKitViewController* self, int fromOrientation);
using UIKitWillTransitionMethod = void (*)(UIKitViewController* self, double width, double height,
                                           UIKitTransitionCoordinator* coordinator);

class UIKitViewController
{
public:
    UIKitViewController() = default;
    virtual ~UIKitViewController() = default;
    UIKitViewController(const UIKitViewController&) = delete;
    UIKitViewController& operator=(const UIKitViewController&) = delete;

    // The class name the method table knows (a subclass registers its own).
    virtual const char* ClassName() const { return "UIViewController"; }

    UIKitView* View() const { return m_View; }
    void SetView(UIKitView* view) { m_View = view; }
    int InterfaceOrientation() const { return m_InterfaceOrientation; }
    void SetInterfaceOrientation(int orientation) { m_InterfaceOrientation = orientation; }
    UIKitViewController* PresentedViewController() const { return m_Presented; }
    void SetPresentedViewController(UIKitViewController* controller) { m_Presented = controller; }
    void SetWantsFullScreenLayout(bool wants) { m_FullScreenLayout = wants; }
    bool WantsFullScreenLayout() const { return m_FullScreenLayout; }

    virtual unsigned SupportedInterfaceOrientations() { return 30; }
    virtual bool ShouldAutorotate() { return true; }
    virtual bool PrefersStatusBarHidden() { return false; }
    virtual int PreferredStatusBarStyle() { return 0; }
    virtual void ViewDidLayoutSubviews() {}
    virtual void ViewWillAppear(bool) {}
    virtual void ViewDidAppear(bool) {}
    virtual void ViewWillDisappear(bool) {}
    virtual void ViewDidDisappear(bool) {}

    // The system's rotation calls, dispatched through the method table.
    void WillRotateToInterfaceOrientation(int orientation, double duration);
    void DidRotateFromInterfaceOrientation(int fromOrientation);
    void ViewWillTransitionToSize(double width, double height, UIKitTransitionCoordinator* coordinator);

    // The root implementations (what "UIViewController" has).
    static void BaseWillRotate(UIKitViewController* self, int orientation, double duration);
    static void BaseDidRotate(UIKitViewController* self, int fromOrientation);
    static void BaseWillTransition(UIKitViewController* self, double width, double height,
                                   UIKitTransitionCoordinator* coordinator);

private:
    UIKitView* m_View = nullptr;
    UIKitViewController* m_Presented = nullptr;
    int m_InterfaceOrientation = 1;
    bool m_FullScreenLayout = false;
};

// The view that is first responder, or null.
UIKitView* UIKitFirstResponder();

// Core Animation transactions: what changes between the begin and the
// outermost commit appears at once. Nothing animates here; the depth and the
// count of outermost commits are kept for tests.
void UIKitTransactionBegin();
void UIKitTransactionCommit();
int UIKitTransactionDepth();
int UIKitTransactionCommitCount();

// The system's attempt to rotate the interface to the device's orientation.
void UIKitAttemptRotationToDeviceOrientation();
int UIKitRotationAttemptCount();
