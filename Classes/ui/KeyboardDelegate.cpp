/*
 * Turns the engine's flat keyboard calls into operations on a single KeyboardDelegate and reports
 * back text, activity and outcome. A session is configured first, which picks the text field or
 * the text view, and then shown. The editor stays hidden until a keyboard notification supplies a
 * frame, and PositionInput then places and reveals it. Input ends through Hide, reached from the
 * toolbar buttons, the return key, the end of editing or the engine. The hide-input request lives
 * in file-level variables, so it can be made before an instance exists.
 */
#include "Classes/ui/KeyboardDelegate.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Classes/TavroAppController.h"
#include "Classes/ui/TavroView.h"
#include "platform-ios/DeviceInfo.h"
#include "platform-ios/NativeTouchScreenKeyboard.h"
#include "platform-ios/TouchInput.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitAssert.h"
#include "platform/uikit/UIKitKeyboard.h"
#include "platform/uikit/UIKitScreen.h"

namespace
{
// Owned here: Initialize or Instance creates it and Destroy frees it. Existing returns it without
// creating one.
KeyboardDelegate* g_Instance = nullptr;
// A hide-input request, kept until an active keyboard takes it.
bool g_RequestedHideInput = false;
// Set by each request and cleared in UpdateInputHidden. The requested value itself stays, so later
// configurations start from it too.
bool g_HideInputPending = false;

// Fetches the view at each use rather than once, so the delegate does not hold on to an earlier
// view.
UIKitView* GameView()
{
    return TavroGetGLView();
}
KeyboardDelegate::ViewProvider g_ViewProvider = &GameView;

// UIKit values the configuration uses.
constexpr int64_t kKeyboardTypeURL = 3;
constexpr int64_t kKeyboardTypeEmailAddress = 7;
constexpr int64_t kAutocapitalizationNone = 0;
constexpr int64_t kAutocapitalizationSentences = 2;
constexpr int64_t kReturnKeyDefault = 0;
constexpr int64_t kReturnKeyDone = 9;
constexpr double kToolbarHeight = 64.0;
// The text field leaves room for the toolbar's two buttons.
constexpr double kFieldButtonsWidth = 54.0 + 100.0;

// The engine's keyboard type index to UIKit's keyboard type: default, ASCII
// capable, numbers and punctuation, URL, number pad, phone pad, name phone
// pad, e-mail address.
const int64_t kKeyboardTypes[] = {0, 1, 2, 3, 4, 5, 6, 7};
// Autocorrection off, on: UIKit's "no" and "default".
const int64_t kAutocorrectionTypes[] = {1, 0};
// Alert off, on: UIKit's default and alert appearances.
const int64_t kKeyboardAppearances[] = {0, 1};

// N is deduced from the array, so the bound follows the table's size. Index 8 into the eight-row
// keyboard table fails the test and gives row 0.
template <size_t N> int64_t MapThrough(const int64_t (&table)[N], uint64_t index)
{
    return index < N ? table[index] : table[0];
}

// Smallest rectangle covering both. Width and height are computed from the outer edges, not by
// adding sizes, so overlaps and gaps come out right.
UIKitRect Union(const UIKitRect& a, const UIKitRect& b)
{
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    return UIKitRect{left, top, right - left, bottom - top};
}

bool InRange(uint32_t value, uint32_t low, uint32_t high)
{
    return value >= low && value <= high;
}

// One composed character sequence (UTF-16 units [start, start + length)).
bool SequenceIsEmoji(const icu::UnicodeString& text, int32_t start, int32_t length)
{
    // Only the first two UTF-16 units decide. A one-unit sequence gets 0 for the second, which
    // matches none of the tests below.
    const uint32_t c0 = text.charAt(start);
    const uint32_t c1 = length > 1 ? text.charAt(start + 1) : 0;
    if (InRange(c0, 0xD800, 0xDBFF))
    {
        // A high surrogate counts only together with its low half; otherwise there is no code
        // point to compute.
        if (length < 2 || !InRange(c1, 0xDC00, 0xDFFF))
            return false;
        // For the units D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which lies
        // inside the range tested next.
        const uint32_t codePoint = 0x10000 + ((c0 - 0xD800) << 10) + (c1 - 0xDC00);
        return InRange(codePoint, 0x1D000, 0x1F9FF);
    }
    // A longer sequence that starts outside the surrogates is judged by stricter tests than a
    // single unit: it needs 20E3 as its second unit or a first unit in 270A to 270D.
    if (length > 1)
        return c1 == 0x20E3 || InRange(c0, 0x270A, 0x270D);
    return InRange(c0, 0x2100, 0x27FF) || InRange(c0, 0x2900, 0x297F) || InRange(c0, 0x2B05, 0x2BFF);
}
} // namespace

// Walks the text from one character boundary to the next and stops at the first emoji sequence.
// Empty text has no second boundary, so the loop body never runs and the answer is false.
bool KeyboardTextHasEmoji(const std::string& text)
{
    const icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> sequences(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without an iterator the text counts as free of emoji, so a failure in ICU lets typing go on
    // instead of blocking it.
    if (U_FAILURE(status) || sequences == nullptr)
        return false;
    // The iterator refers to this string instead of owning a copy, so the string has to stay alive
    // and unchanged during the walk.
    sequences->setText(units);
    int32_t start = sequences->first();
    for (int32_t end = sequences->next(); end != icu::BreakIterator::DONE;
         start = end, end = sequences->next())
        if (SequenceIsEmoji(units, start, end - start))
            return true;
    return false;
}

void KeyboardDelegate::Initialize()
{
    // An earlier Instance call also counts as creation, so this has to run before anything else
    // asks for the instance.
    if (g_Instance != nullptr)
    {
        UIKitAssertionFailure("[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    g_Instance = new KeyboardDelegate();
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (g_Instance == nullptr)
        g_Instance = new KeyboardDelegate();
    return g_Instance;
}

KeyboardDelegate* KeyboardDelegate::Existing()
{
    return g_Instance;
}

// Takes the editor down without setting m_Done, since it calls HideUI and not Hide. Does nothing
// when no input is active, and FinishReorientation then has nothing to restore.
void KeyboardDelegate::StartReorientation()
{
    if (g_Instance == nullptr || !g_Instance->m_Active)
        return;
    // Marked first: the editing that ends as the editor goes is no end of the input.
    g_Instance->m_Rotating = true;
    UIKitTransactionBegin();
    g_Instance->HideUI();
    UIKitTransactionCommit();
}

void KeyboardDelegate::FinishReorientation()
{
    // Tests m_Rotating and not m_Active, because the keyboard's will-hide notification may have
    // cleared m_Active while the editor was away.
    if (g_Instance == nullptr || !g_Instance->m_Rotating)
        return;
    UIKitTransactionBegin();
    g_Instance->ShowUI();
    UIKitTransactionCommit();
    // Cleared only after the editor is back, so an end of editing reported while ShowUI runs is
    // still ignored by TextInputDone.
    g_Instance->m_Rotating = false;
}

void KeyboardDelegate::SetViewProvider(ViewProvider provider)
{
    // Null restores the default, so g_ViewProvider can be called without a check.
    g_ViewProvider = provider != nullptr ? provider : &GameView;
}

void KeyboardDelegate::Destroy()
{
    // Deleting null is harmless, so this may run when no instance was made. The view provider is
    // left as it is.
    delete g_Instance;
    g_Instance = nullptr;
    g_RequestedHideInput = false;
    g_HideInputPending = false;
}

KeyboardDelegate::KeyboardDelegate()
{
    // g_Instance is assigned only after the constructor returns, so the first object finds null
    // here.
    if (g_Instance != nullptr)
        UIKitAssertionFailure("You can have only one instance of KeyboardDelegate");

    m_TextView = new UIKitTextView(UIKitRect{0.0, 480.0, 480.0, 30.0});
    m_TextView->SetFontSize(18.0);
    m_TextView->SetDelegate(this);
    m_TextView->SetHidden(true);

    m_TextField = new UIKitTextField(UIKitRect{0.0, 0.0, 120.0, 30.0});
    m_TextField->SetBorderStyle(3);
    m_TextField->SetFontSize(20.0);
    m_TextField->SetClearButtonMode(1);
    m_TextField->SetDelegate(this);

    // The text field must exist by now, as its toolbar takes it as an item. The text view's
    // toolbar carries only the buttons.
    m_ViewToolbar = CreateToolbarWithView(nullptr);
    m_FieldToolbar = CreateToolbarWithView(m_TextField);

    // The handlers capture this, so the destructor has to remove them before the object goes.
    UIKitNotificationCenter& center = UIKitNotificationCenter::Default();
    center.AddObserver(this, kUIKeyboardDidShowNotification,
                       [this](const UIKitNotification& n) { KeyboardDidShow(n); });
    center.AddObserver(this, kUIKeyboardWillHideNotification,
                       [this](const UIKitNotification& n) { KeyboardWillHide(n); });
    center.AddObserver(this, kUIKeyboardDidChangeFrameNotification,
                       [this](const UIKitNotification& n) { KeyboardDidChangeFrame(n); });
    center.AddObserver(this, kUITextFieldTextDidEndEditingNotification,
                       [this](const UIKitNotification&) { TextInputDone(); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    // Comes first, so that no notification caused by the teardown below calls into a
    // half-destroyed object.
    UIKitNotificationCenter::Default().RemoveObserver(this);
    for (UIKitView* toolbar :
         {static_cast<UIKitView*>(m_ViewToolbar), static_cast<UIKitView*>(m_FieldToolbar)})
        TavroUnregisterOverlayView(toolbar);
    // The editors let go of the keyboard as they go, without reaching here.
    m_TextField->SetDelegate(nullptr);
    m_TextView->SetDelegate(nullptr);
    delete m_TextField;
    delete m_TextView;
    delete m_FieldToolbar;
    delete m_ViewToolbar;
}

// Builds a toolbar with Done and Cancel, preceded by the given view if there is one. The caller
// owns the result. The button actions capture this, so the toolbar must not outlive the delegate.
UIKitToolbar* KeyboardDelegate::CreateToolbarWithView(UIKitView* view)
{
    UIKitToolbar* toolbar = new UIKitToolbar(UIKitRect{0.0, 160.0, 320.0, kToolbarHeight});
    // Touches on the toolbar are the toolbar's, not the game's.
    TavroRegisterOverlayView(toolbar, 0);
    toolbar->SetHidden(false);
    std::vector<UIKitBarButtonItem> items;
    if (view != nullptr)
        items.push_back(UIKitBarButtonItem{view, -1, {}});
    items.push_back(UIKitBarButtonItem{nullptr, kUIKitBarButtonDone, [this] { TextInputDone(); }});
    items.push_back(UIKitBarButtonItem{nullptr, kUIKitBarButtonCancel, [this] { TextInputCancel(); }});
    toolbar->SetItems(items);
    return toolbar;
}

void KeyboardDelegate::SetKeyboardParams(const KeyboardParams& params)
{
    // The previous input is closed while m_InputView and m_EditView still point at its editor.
    // After the switch below, Hide would act on the new editor and leave the old one in the view.
    if (m_Active)
        Hide();
    m_InitialText = params.text != nullptr ? params.text : "";
    // Addresses are not capitalized; other types start sentences with a capital.
    const int64_t capitalization =
        params.keyboardType == kKeyboardTypeURL || params.keyboardType == kKeyboardTypeEmailAddress
            ? kAutocapitalizationNone
            : kAutocapitalizationSentences;
    m_Multiline = params.multiline;
    m_KeyboardType = params.keyboardType;
    if (m_Multiline)
    {
        m_TextView->SetText(m_InitialText);
        SetTextInputTraits(*m_TextView, params, capitalization);
        // In multi-line mode one object is both focused and placed. In single-line mode the field
        // takes the focus, but the toolbar around it is what gets placed.
        m_InputView = m_TextView;
        m_EditView = m_TextView;
    }
    else
    {
        m_TextField->SetText(m_InitialText);
        SetTextInputTraits(*m_TextField, params, capitalization);
        m_TextField->SetPlaceholder(params.placeholder != nullptr ? params.placeholder : "");
        m_InputView = m_TextField;
        m_EditView = m_FieldToolbar;
    }
    // Has to follow the assignment of m_KeyboardType, which decides whether the request may be
    // honoured.
    ShouldHideInput(g_RequestedHideInput);
    // Reset last because the Hide above sets m_Done. m_Active is true from here on, before the
    // keyboard has appeared.
    m_Done = false;
    m_Canceled = false;
    m_Active = true;
}

void KeyboardDelegate::SetTextInputTraits(UIKitTextInputView& editor, const KeyboardParams& params,
                                          int64_t capitalization)
{
    UIKitTextInputTraits& traits = editor.Traits();
    traits.keyboardType = params.keyboardType;
    traits.autocorrectionType = params.autocorrectionType;
    traits.secureTextEntry = params.secure;
    traits.keyboardAppearance = params.keyboardAppearance;
    traits.autocapitalizationType = capitalization;
}

// Leaves m_Done and m_Canceled alone; only a new configuration resets them.
void KeyboardDelegate::Show()
{
    ShowUI();
}

// Ends the input, where HideUI alone only takes the editor away. Calling it again, or before any
// configuration, just sets m_Done.
void KeyboardDelegate::Hide()
{
    HideUI();
    m_Done = true;
}

void KeyboardDelegate::ShowUI()
{
    if (m_EditView == nullptr)
        return;
    // Kept hidden until its place is known; PositionInput reveals it through UpdateInputHidden
    // unless input is hidden.
    m_EditView->SetHidden(true);
    if (UIKitView* gameView = g_ViewProvider())
        gameView->AddSubview(m_EditView);
    // Comes after AddSubview because UIKit gives the focus only to a view that is in a window's
    // hierarchy.
    m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::HideUI()
{
    if (m_EditView == nullptr)
        return;
    m_InputView->ResignFirstResponder();
    m_EditView->RemoveFromSuperview();
    m_EditView->SetHidden(true);
}

// Brings the state in line with a keyboard that has gone down. It does not set m_Done, so the
// engine can tell this from a finished input.
void KeyboardDelegate::SystemHideKeyboard()
{
    // Asks the placed view: the text view itself in multi-line mode, the toolbar and not its field
    // in single-line mode.
    m_Active = m_EditView != nullptr && m_EditView->IsFirstResponder();
    if (m_EditView != nullptr)
        m_EditView->SetHidden(true);
    m_Area = UIKitRect();
}

void KeyboardDelegate::PositionInput(const UIKitRect& keyboard, float x, float y)
{
    if (m_EditView == nullptr)
        return;
    if (m_Multiline)
    {
        const double height = TavroGetDeviceDPI() > 300.0f ? 75.0 : 100.0;
        m_EditView->SetFrame(UIKitRect{0.0, double(y) - kToolbarHeight, keyboard.width, height});
    }
    else
    {
        // The single-line toolbar also moves up by the whole points of the status bar. With the
        // keyboard at y = 400 and a status bar of 20, it starts at 400 - 64 - 20 = 316.
        const double statusBar = std::trunc(UIKitGetStatusBarHeight());
        m_EditView->SetFrame(
            UIKitRect{0.0, double(y) - kToolbarHeight - statusBar, keyboard.width, kToolbarHeight});
        UIKitRect field = m_TextField->Frame();
        // Recomputed at each placement so the field follows the keyboard's width: 320 leaves 320 -
        // 154 = 166 for it.
        field.width = keyboard.width - kFieldButtonsWidth;
        m_TextField->SetFrame(field);
    }
    m_Area = UIKitRect{double(x), double(y), keyboard.width, keyboard.height};
    UpdateInputHidden();
}

// Applies a pending request, then brings the return key and both views in line with m_InputHidden.
// The null checks cover a call before the first configuration.
void KeyboardDelegate::UpdateInputHidden()
{
    if (g_HideInputPending)
    {
        ShouldHideInput(g_RequestedHideInput);
        g_HideInputPending = false;
    }
    // With the input hidden the toolbar's Done button is hidden too, so the return key is labelled
    // as the way to finish.
    m_TextField->Traits().returnKeyType = m_InputHidden ? kReturnKeyDone : kReturnKeyDefault;
    if (m_EditView != nullptr)
        m_EditView->SetHidden(m_InputHidden);
    if (m_InputView != nullptr)
        m_InputView->SetHidden(m_InputHidden);
}

void KeyboardDelegate::ShouldHideInput(bool hide)
{
    // Keyboards without a return key (number and phone pads) keep the editor:
    // it is the only way to finish.
    m_InputHidden =
        hide && (m_KeyboardType <= kKeyboardTypeURL || m_KeyboardType == kKeyboardTypeEmailAddress);
}

const std::string& KeyboardDelegate::GetText() const
{
    if (m_Canceled)
        return m_InitialText;
    return m_Multiline ? m_TextView->Text() : m_TextField->Text();
}

// Leaves m_InitialText alone, so a later cancel still gives back the text from the configuration.
void KeyboardDelegate::SetText(const char* text)
{
    const std::string value = text != nullptr ? text : "";
    if (m_Multiline)
        m_TextView->SetText(value);
    else
        m_TextField->SetText(value);
}

// Adds the editor to the keyboard's area when it is visible. A keyboard of {0, 400, 320, 168} and
// a toolbar of {0, 316, 320, 64} give {0, 316, 320, 252}.
UIKitRect KeyboardDelegate::QueryArea() const
{
    if (m_EditView == nullptr || m_EditView->IsHidden())
        return m_Area;
    return Union(m_Area, m_EditView->Frame());
}

void KeyboardDelegate::TextInputDone()
{
    if (m_Rotating)
        return;
    Hide();
}

// A canceled input is also done, since Hide sets m_Done, so the engine has to check both flags to
// tell the outcomes apart.
void KeyboardDelegate::TextInputCancel()
{
    m_Canceled = true;
    Hide();
}

// Leaves frame untouched when the notification carries no keyboard data. Without a game view the
// window coordinates are passed on unconverted.
bool KeyboardDelegate::KeyboardFrameInGameView(const UIKitNotification& notification, UIKitRect& frame) const
{
    const auto* info = static_cast<const UIKitKeyboardInfo*>(notification.userInfo);
    if (info == nullptr)
        return false;
    UIKitView* gameView = g_ViewProvider();
    frame = gameView != nullptr ? gameView->ConvertRectFromWindow(info->frameEnd) : info->frameEnd;
    return true;
}

void KeyboardDelegate::KeyboardDidShow(const UIKitNotification& notification)
{
    UIKitRect frame;
    // Ignores keyboards that appear before the first configuration, when there is no editor to
    // place.
    if (m_InputView == nullptr || !KeyboardFrameInGameView(notification, frame))
        return;
    PositionInput(frame, float(frame.x), float(frame.y));
    m_Active = true;
}

void KeyboardDelegate::KeyboardWillHide(const UIKitNotification&)
{
    SystemHideKeyboard();
}

void KeyboardDelegate::KeyboardDidChangeFrame(const UIKitNotification& notification)
{
    // Set before the frame is examined, because SystemHideKeyboard below may clear it again.
    m_Active = true;
    UIKitRect frame;
    if (!KeyboardFrameInGameView(notification, frame))
        return;
    UIKitView* gameView = g_ViewProvider();
    const double bottom = gameView != nullptr ? gameView->Bounds().height : UIKitMainScreen()->height;
    // A keyboard whose top is at or below the view's bottom edge is off screen. In a view 568
    // high, y = 568 counts as hidden and y = 400 places the editor.
    if (frame.y >= bottom)
        SystemHideKeyboard();
    else
        PositionInput(frame, float(frame.x), float(frame.y));
}

// Refuses the whole replacement if any part of it is an emoji; nothing is filtered out. A deletion
// has an empty replacement and passes.
bool KeyboardDelegate::TextFieldShouldChangeCharacters(UIKitTextField&, size_t, size_t,
                                                       const std::string& replacement)
{
    return !KeyboardTextHasEmoji(replacement);
}

bool KeyboardDelegate::TextFieldShouldReturn(UIKitTextField&)
{
    Hide();
    return true;
}

bool KeyboardDelegate::TextViewShouldBeginEditing(UIKitTextView& view)
{
    // Attached as editing begins, so the toolbar comes up together with the keyboard.
    // PositionInput places only the text view in this mode.
    view.SetInputAccessoryView(m_ViewToolbar);
    return true;
}

// Translates the engine's indexes and integer flags into UIKit values, with any nonzero flag
// counting as on. It configures without showing; TavroKeyboardShow does that.
void TavroKeyboardCreate(uint32_t keyboardType, int autocorrection, int multiline, int secure, int alert,
                         const char* text, const char* placeholder)
{
    KeyboardParams params;
    params.text = text;
    params.placeholder = placeholder != nullptr ? placeholder : "";
    params.keyboardType = MapThrough(kKeyboardTypes, keyboardType);
    params.autocorrectionType = MapThrough(kAutocorrectionTypes, autocorrection != 0 ? 1u : 0u);
    params.keyboardAppearance = MapThrough(kKeyboardAppearances, alert != 0 ? 1u : 0u);
    params.multiline = multiline != 0;
    params.secure = secure != 0;
    KeyboardDelegate::Instance()->SetKeyboardParams(params);
}

void TavroKeyboardShow()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->Show();
}

void TavroKeyboardHide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->Hide();
}

void TavroKeyboardSetText(const char* text)
{
    KeyboardDelegate::Instance()->SetText(text);
}

// Makes an instance if there is none, so the result is never null. The characters stay owned by
// the keyboard's side, and the caller must not free them.
const char* TavroKeyboardGetText()
{
    return KeyboardDelegate::Instance()->GetText().c_str();
}

bool TavroKeyboardIsActive()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard != nullptr && keyboard->Active();
}

bool TavroKeyboardIsDone()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard != nullptr && keyboard->Done();
}

bool TavroKeyboardWasCanceled()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard != nullptr && keyboard->Canceled();
}

// The request is recorded first, whether or not a keyboard exists. An active keyboard applies it
// at once; otherwise the next configuration or placement picks it up.
void TavroKeyboardSetInputHidden(int hide)
{
    g_RequestedHideInput = hide != 0;
    g_HideInputPending = true;
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    if (keyboard != nullptr && keyboard->Active())
        keyboard->UpdateInputHidden();
}

namespace
{
// The engine's keyboard reaches the shell's keyboard delegate.
class DelegateKeyboardShell final : public ITouchScreenKeyboardShell
{
public:
    void Create(uint32_t keyboardType, int autocorrection, int multiline, int secure, int alert,
                const char* text, const char* placeholder) override
    {
        TavroKeyboardCreate(keyboardType, autocorrection, multiline, secure, alert, text, placeholder);
    }
    void Show() override { TavroKeyboardShow(); }
    void Hide() override { TavroKeyboardHide(); }
    void SetText(const char* text) override { TavroKeyboardSetText(text); }
    const char* GetText() override { return TavroKeyboardGetText(); }
    bool IsActive() override { return TavroKeyboardIsActive(); }
    bool IsDone() override { return TavroKeyboardIsDone(); }
    bool WasCanceled() override { return TavroKeyboardWasCanceled(); }
    void SetInputHidden(int hide) override { TavroKeyboardSetInputHidden(hide); }
};

// Has static storage, so the pointer handed over at installation stays valid while the program
// runs. It holds no state of its own.
DelegateKeyboardShell g_DelegateKeyboardShell;
} // namespace

// Only connects the interface; the KeyboardDelegate itself is not created here.
void InstallKeyboardShell()
{
    SetTouchScreenKeyboardShell(&g_DelegateKeyboardShell);
}
