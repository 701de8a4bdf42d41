/*
 * Keeps the state behind views, windows and controllers: a tree of non-owning view pointers, the
 * first responder, the key window, transaction counters and a table of methods by class name.
 * Points are converted by summing origins up the superview chain to the root and back down to the
 * target. Controller rotation calls look their selector up in the table, walking from the class to
 * its parents, and call what they find. The table seeds its root class whenever it is used while
 * empty.
 */
#include "platform/uikit/UIKitView.h"

#include <algorithm>
#include <cmath>
#include <map>

const char* const kUIKitSelectorWillRotate = "willRotateToInterfaceOrientation:duration:";
const char* const kUIKitSelectorDidRotate = "didRotateFromInterfaceOrientation:";
const char* const kUIKitSelectorWillTransition = "viewWillTransitionToSize:withTransitionCoordinator:";

UIKitAffineTransform UIKitAffineTransform::Rotation(double angle)
{
    UIKitAffineTransform t;
    t.a = std::cos(angle);
    t.b = std::sin(angle);
    t.c = -std::sin(angle);
    t.d = std::cos(angle);
    return t;
}

// A transform with determinant zero has no inverse and comes back unchanged, so the caller gets no
// sign of failure. A pure move by tx = 5 inverts to tx = -5.
UIKitAffineTransform UIKitAffineTransform::Inverted() const
{
    double determinant = a * d - b * c;
    if (determinant == 0.0)
        return *this;
    UIKitAffineTransform t;
    t.a = d / determinant;
    t.b = -b / determinant;
    t.c = -c / determinant;
    t.d = a / determinant;
    t.tx = (c * ty - d * tx) / determinant;
    t.ty = (b * tx - a * ty) / determinant;
    return t;
}

// Order matters, because this transform's translation passes through the other's matrix. A move by
// (10, 0) followed by a 90 degree rotation gives a translation of about (0, 10); rotating first
// and then moving keeps it at (10, 0).
UIKitAffineTransform UIKitAffineTransform::Concat(const UIKitAffineTransform& o) const
{
    UIKitAffineTransform t;
    t.a = a * o.a + b * o.c;
    t.b = a * o.b + b * o.d;
    t.c = c * o.a + d * o.c;
    t.d = c * o.b + d * o.d;
    t.tx = tx * o.a + ty * o.c + o.tx;
    t.ty = tx * o.b + ty * o.d + o.ty;
    return t;
}

UIKitView::UIKitView(const UIKitRect& frame)
{
    SetFrame(frame);
}

// The bounds' origin goes back to zero, so an offset set through SetBounds is lost when the frame
// is set.
void UIKitView::SetFrame(const UIKitRect& frame)
{
    m_Origin[0] = frame.x;
    m_Origin[1] = frame.y;
    m_Bounds = UIKitRect{0.0, 0.0, frame.width, frame.height};
}

void UIKitView::ConvertPoint(double x, double y, const UIKitView* other, double& outX, double& outY) const
{
    // Both into the window's coordinates, then into the other view's.
    for (const UIKitView* view = this; view != nullptr && view->m_Superview != nullptr;
         view = view->m_Superview)
    {
        // The view's place in its superview counts positively and its bounds' origin negatively,
        // since that origin is the inner coordinate shown at the corner. The loop stops before the
        // root, whose own origin is never added. Point (1, 1) of a view at (10, 20), in a
        // container at (5, 5) of the window, becomes (16, 26).
        x += view->m_Origin[0] - view->m_Bounds.x;
        y += view->m_Origin[1] - view->m_Bounds.y;
    }
    for (const UIKitView* view = other; view != nullptr && view->m_Superview != nullptr;
         view = view->m_Superview)
    {
        x -= view->m_Origin[0] - view->m_Bounds.x;
        y -= view->m_Origin[1] - view->m_Bounds.y;
    }
    outX = x;
    outY = y;
}

namespace
{
UIKitView* g_FirstResponder = nullptr;
int g_TransactionDepth = 0;
int g_TransactionCommits = 0;
} // namespace

UIKitRect UIKitView::ConvertRectFromWindow(const UIKitRect& rect) const
{
    double originX = 0.0, originY = 0.0;
    // Finds where this view's zero point lies in the window; subtracting it moves the rectangle
    // into the view. The size stays as it is because no scaling takes part.
    ConvertPoint(0.0, 0.0, nullptr, originX, originY);
    return UIKitRect{rect.x - originX, rect.y - originY, rect.width, rect.height};
}

bool UIKitView::BecomeFirstResponder()
{
    if (g_FirstResponder == this)
        return true;
    if (!CanBecomeFirstResponder() || !ShouldBecomeFirstResponder())
        return false;
    UIKitView* previous = g_FirstResponder;
    // The new responder is stored before either callback runs, so the view that resigns already
    // sees itself replaced. A refusal above leaves the previous responder in place without a
    // callback.
    g_FirstResponder = this;
    if (previous != nullptr)
        previous->DidResignFirstResponder();
    DidBecomeFirstResponder();
    return true;
}

bool UIKitView::ResignFirstResponder()
{
    if (g_FirstResponder != this)
        return false;
    // Cleared first, so IsFirstResponder is already false inside the callback.
    g_FirstResponder = nullptr;
    DidResignFirstResponder();
    return true;
}

bool UIKitView::IsFirstResponder() const
{
    return g_FirstResponder == this;
}

UIKitView* UIKitFirstResponder()
{
    return g_FirstResponder;
}

void UIKitTransactionBegin()
{
    ++g_TransactionDepth;
}

void UIKitTransactionCommit()
{
    // A commit without a begin is ignored, which keeps the depth from going negative. Two nested
    // begins and two commits count as one outermost commit.
    if (g_TransactionDepth == 0)
        return;
    if (--g_TransactionDepth == 0)
        ++g_TransactionCommits;
}

int UIKitTransactionDepth()
{
    return g_TransactionDepth;
}

int UIKitTransactionCommitCount()
{
    return g_TransactionCommits;
}

UIKitView::~UIKitView()
{
    // A subclass that cares resigns in its own destructor; here the view
    // only stops being the responder.
    if (g_FirstResponder == this)
        g_FirstResponder = nullptr;
    RemoveFromSuperview();
    // Subviews are not deleted with their parent. They only lose the pointer to it, which would
    // otherwise dangle.
    for (UIKitView* view : m_Subviews)
        view->m_Superview = nullptr;
}

void UIKitView::AddSubview(UIKitView* view)
{
    if (view == nullptr || view == this)
        return;
    // Detaching first keeps a view in one parent's list at a time. Adding a view that is already a
    // child moves it to the end.
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void UIKitView::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    std::vector<UIKitView*>& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

// The end of the list is the front. A view that is not a direct subview is ignored.
void UIKitView::BringSubviewToFront(UIKitView* view)
{
    auto found = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    if (found == m_Subviews.end())
        return;
    m_Subviews.erase(found);
    m_Subviews.push_back(view);
}

namespace
{
UIKitWindow* g_KeyWindow = nullptr;
} // namespace

UIKitWindow::~UIKitWindow()
{
    if (g_KeyWindow == this)
        g_KeyWindow = nullptr;
}

void UIKitWindow::MakeKeyAndVisible()
{
    m_Visible = true;
    g_KeyWindow = this;
}

UIKitWindow* UIKitKeyWindow()
{
    return g_KeyWindow;
}

void UIKitWindow::SetRootViewController(UIKitViewController* controller)
{
    m_Root = controller;
    // A view that is already a child of the window is not added again, so it keeps its place in
    // the order.
    if (controller != nullptr && controller->View() != nullptr && controller->View()->Superview() != this)
        AddSubview(controller->View());
}

void UIKitTransitionCoordinator::Complete()
{
    // The list is emptied before anything runs, so each completion runs once. One that a
    // completion adds waits for the next Complete and cannot disturb this loop.
    std::vector<std::function<void()>> run;
    run.swap(completions);
    for (std::function<void()>& completion : run)
        completion();
}

namespace
{
// One class of the table: an empty parent ends the lookup, and the methods are only those
// installed on the class itself.
struct ClassRecord
{
    std::string parent;
    std::map<std::string, UIKitMethod> methods;
};

std::map<std::string, ClassRecord>& Classes()
{
    static std::map<std::string, ClassRecord> classes;
    // Seeds on first use and again after UIKitResetClasses. Methods are stored untyped, so whoever
    // calls one must cast it back to the exact signature of its selector.
    if (classes.empty())
    {
        ClassRecord& root = classes["UIViewController"];
        root.methods[kUIKitSelectorWillRotate] =
            reinterpret_cast<UIKitMethod>(&UIKitViewController::BaseWillRotate);
        root.methods[kUIKitSelectorDidRotate] =
            reinterpret_cast<UIKitMethod>(&UIKitViewController::BaseDidRotate);
        root.methods[kUIKitSelectorWillTransition] =
            reinterpret_cast<UIKitMethod>(&UIKitViewController::BaseWillTransition);
    }
    return classes;
}

int g_RotationAttempts = 0;
} // namespace

void UIKitRegisterClass(const char* name, const char* parent)
{
    std::map<std::string, ClassRecord>& classes = Classes();
    // Registering a known name again changes its parent and keeps its methods.
    ClassRecord& record = classes[name];
    record.parent = parent != nullptr ? parent : "";
}

UIKitMethod UIKitClassGetOwnMethod(const char* className, const char* selector)
{
    std::map<std::string, ClassRecord>& classes = Classes();
    auto found = classes.find(className);
    if (found == classes.end())
        return nullptr;
    auto method = found->second.methods.find(selector);
    return method != found->second.methods.end() ? method->second : nullptr;
}

UIKitMethod UIKitClassGetMethod(const char* className, const char* selector)
{
    std::map<std::string, ClassRecord>& classes = Classes();
    std::string name = className;
    // The depth limit ends the walk even if parents form a loop. A subclass without its own method
    // finds the root's on a later round; a name missing from the table ends the search with null.
    for (int depth = 0; depth < 64 && !name.empty(); ++depth)
    {
        auto found = classes.find(name);
        if (found == classes.end())
            return nullptr;
        auto method = found->second.methods.find(selector);
        if (method != found->second.methods.end())
            return method->second;
        name = found->second.parent;
    }
    return nullptr;
}

bool UIKitClassAddMethod(const char* className, const char* selector, UIKitMethod method)
{
    std::map<std::string, ClassRecord>& classes = Classes();
    // An unknown class is created here without a parent, so its lookups do not reach the root
    // until it is registered with one.
    ClassRecord& record = classes[className];
    return record.methods.emplace(selector, method).second;
}

UIKitMethod UIKitClassReplaceMethod(const char* className, const char* selector, UIKitMethod method)
{
    // A class without its own entry gets a null slot first, so the answer is null even when a
    // parent implements the selector. To call on to an inherited method, look it up with
    // UIKitClassGetMethod before replacing.
    UIKitMethod& slot = Classes()[className].methods[selector];
    UIKitMethod previous = slot;
    slot = method;
    return previous;
}

void UIKitResetClasses()
{
    Classes().clear();
}

// The lookup happens on every call, so a method installed later takes effect at the next rotation.
// If the class and its parents have none, nothing is called.
void UIKitViewController::WillRotateToInterfaceOrientation(int orientation, double duration)
{
    auto method =
        reinterpret_cast<UIKitWillRotateMethod>(UIKitClassGetMethod(ClassName(), kUIKitSelectorWillRotate));
    if (method != nullptr)
        method(this, orientation, duration);
}

void UIKitViewController::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    auto method =
        reinterpret_cast<UIKitDidRotateMethod>(UIKitClassGetMethod(ClassName(), kUIKitSelectorDidRotate));
    if (method != nullptr)
        method(this, fromOrientation);
}

void UIKitViewController::ViewWillTransitionToSize(double width, double height,
                                                   UIKitTransitionCoordinator* coordinator)
{
    auto method = reinterpret_cast<UIKitWillTransitionMethod>(
        UIKitClassGetMethod(ClassName(), kUIKitSelectorWillTransition));
    if (method != nullptr)
        method(this, width, height, coordinator);
}

void UIKitViewController::BaseWillRotate(UIKitViewController*, int, double) {}

void UIKitViewController::BaseDidRotate(UIKitViewController* self, int)
{
    self->m_InterfaceOrientation = self->m_InterfaceOrientation;
}

void UIKitViewController::BaseWillTransition(UIKitViewController*, double, double,
                                             UIKitTransitionCoordinator*)
{
}

// Only counts the attempt; no controller is asked or turned.
void UIKitAttemptRotationToDeviceOrientation()
{
    ++g_RotationAttempts;
}

int UIKitRotationAttemptCount()
{
    return g_RotationAttempts;
}
