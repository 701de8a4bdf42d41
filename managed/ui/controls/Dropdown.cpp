/*
 * Shows the chosen option as a caption and opens a temporary list of toggles from which another
 * can be picked. ShowList has the template checked, clones it, fills the clone through
 * AddItemView, sizes and places it, then adds a blocker behind it. A picked toggle reaches
 * OnItemChosen, which turns its sibling position into an index, passes it to set_selectedIndex and
 * closes the list. HideList fades the list out and leaves its destruction to a delayed coroutine.
 * The option data lives in m_Options, while m_List, m_Items and m_Blocker serve an open list.
 */
#include "managed/ui/controls/Dropdown.h"

#include <algorithm>

#include "managed/engine/core/Application.h"
#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/controls/Button.h"
#include "managed/ui/controls/Toggle.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/graphics/GraphicRaycaster.h"
#include "managed/ui/graphics/UIImage.h"
#include "managed/ui/text/UIText.h"

namespace TavroEngine::UI
{

namespace
{
using EventSystems::EventSystem;
using EventSystems::PointerButton;
using System::String;

const pravik::AttributeDecl kDropdownSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kDropdownAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Dropdown"), 35),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<RectTransform>()),
};
const pravik::ClassGetter kDropdownInterfaces[] = {&pravik::ClassOf<EventSystems::IPointerClickReceiver>,
                                                   &pravik::ClassOf<EventSystems::ISubmitReceiver>,
                                                   &pravik::ClassOf<EventSystems::ICancelReceiver>};
const pravik::ClassGetter kItemInterfaces[] = {&pravik::ClassOf<EventSystems::IPointerEnterReceiver>,
                                               &pravik::ClassOf<EventSystems::ICancelReceiver>};
pravik::FieldInfo kOptionFields[] = {
    PRAVIK_FIELD_ATTR(DropdownOption, m_Label, pravik::kFieldPrivate, kDropdownSerialized),
    PRAVIK_FIELD_ATTR(DropdownOption, m_Icon, pravik::kFieldPrivate, kDropdownSerialized),
};
// The overloads share the name .ctor, so a static_cast picks the member function for each row; the
// bare address would be ambiguous.
pravik::MethodInfo kOptionMethods[] = {
    PRAVIK_CTOR(DropdownOption, kUiPublicMethod),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (DropdownOption::*)(String*)>(&DropdownOption::Ctor),
                     kUiPublicMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (DropdownOption::*)(Sprite*)>(&DropdownOption::Ctor),
                     kUiPublicMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (DropdownOption::*)(String*, Sprite*)>(&DropdownOption::Ctor),
                     kUiPublicMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(DropdownOption, get_label, kUiAccessor),
    PRAVIK_METHOD(DropdownOption, set_label, kUiAccessor),
    PRAVIK_METHOD(DropdownOption, get_icon, kUiAccessor),
    PRAVIK_METHOD(DropdownOption, set_icon, kUiAccessor),
};
pravik::FieldInfo kOptionListFields[] = {
    PRAVIK_FIELD_ATTR(DropdownOptionList, m_Options, pravik::kFieldPrivate, kDropdownSerialized),
};
pravik::MethodInfo kOptionListMethods[] = {
    PRAVIK_CTOR(DropdownOptionList, kUiPublicMethod),
    PRAVIK_METHOD(DropdownOptionList, get_options, kUiAccessor),
    PRAVIK_METHOD(DropdownOptionList, set_options, kUiAccessor),
};
pravik::FieldInfo kItemFields[] = {
    PRAVIK_FIELD_ATTR(DropdownItemView, m_Label, pravik::kFieldPrivate, kDropdownSerialized),
    PRAVIK_FIELD_ATTR(DropdownItemView, m_Icon, pravik::kFieldPrivate, kDropdownSerialized),
    PRAVIK_FIELD_ATTR(DropdownItemView, m_Rect, pravik::kFieldPrivate, kDropdownSerialized),
    PRAVIK_FIELD_ATTR(DropdownItemView, m_Toggle, pravik::kFieldPrivate, kDropdownSerialized),
};
pravik::MethodInfo kItemMethods[] = {
    PRAVIK_METHOD(DropdownItemView, get_label, kUiAccessor),
    PRAVIK_METHOD(DropdownItemView, set_label, kUiAccessor),
    PRAVIK_METHOD(DropdownItemView, get_icon, kUiAccessor),
    PRAVIK_METHOD(DropdownItemView, set_icon, kUiAccessor),
    PRAVIK_METHOD(DropdownItemView, get_rect, kUiAccessor),
    PRAVIK_METHOD(DropdownItemView, set_rect, kUiAccessor),
    PRAVIK_METHOD(DropdownItemView, get_toggle, kUiAccessor),
    PRAVIK_METHOD(DropdownItemView, set_toggle, kUiAccessor),
    PRAVIK_METHOD(DropdownItemView, OnPointerEnter, kUiVirtualMethod),
    PRAVIK_METHOD(DropdownItemView, OnCancel, kUiVirtualMethod),
};
#define TAVRO_DROPDOWN_SERIALIZED(field)                                                                     \
    PRAVIK_FIELD_ATTR(Dropdown, field, pravik::kFieldPrivate, kDropdownSerialized)
#define TAVRO_DROPDOWN_PRIVATE(field)                                                                        \
    PRAVIK_FIELD(Dropdown, field, pravik::kFieldPrivate | pravik::kFieldNotSerialized)
pravik::FieldInfo kDropdownFields[] = {
    TAVRO_DROPDOWN_SERIALIZED(m_ListTemplate),
    TAVRO_DROPDOWN_SERIALIZED(m_CaptionLabel),
    TAVRO_DROPDOWN_SERIALIZED(m_CaptionIcon),
    TAVRO_DROPDOWN_SERIALIZED(m_ItemLabel),
    TAVRO_DROPDOWN_SERIALIZED(m_ItemIcon),
    TAVRO_DROPDOWN_SERIALIZED(m_SelectedIndex),
    TAVRO_DROPDOWN_SERIALIZED(m_Options),
    TAVRO_DROPDOWN_SERIALIZED(m_OnSelectionChanged),
    TAVRO_DROPDOWN_PRIVATE(m_List),
    TAVRO_DROPDOWN_PRIVATE(m_Blocker),
    TAVRO_DROPDOWN_PRIVATE(m_Items),
    TAVRO_DROPDOWN_PRIVATE(m_AlphaTweens),
    TAVRO_DROPDOWN_PRIVATE(m_TemplateValid),
    PRAVIK_STATIC_FIELD(Dropdown, s_EmptyOption, pravik::kFieldPrivate),
};
#undef TAVRO_DROPDOWN_SERIALIZED
#undef TAVRO_DROPDOWN_PRIVATE
pravik::MethodInfo kDropdownMethods[] = {
    PRAVIK_METHOD_AS(".cctor", &Dropdown::StaticCtor, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_CTOR(Dropdown, pravik::kMethodFamily),
    PRAVIK_METHOD(Dropdown, get_listTemplate, kUiAccessor),
    PRAVIK_METHOD(Dropdown, set_listTemplate, kUiAccessor),
    PRAVIK_METHOD(Dropdown, get_captionLabel, kUiAccessor),
    PRAVIK_METHOD(Dropdown, set_captionLabel, kUiAccessor),
    PRAVIK_METHOD(Dropdown, get_captionIcon, kUiAccessor),
    PRAVIK_METHOD(Dropdown, set_captionIcon, kUiAccessor),
    PRAVIK_METHOD(Dropdown, get_itemLabel, kUiAccessor),
    PRAVIK_METHOD(Dropdown, set_itemLabel, kUiAccessor),
    PRAVIK_METHOD(Dropdown, get_itemIcon, kUiAccessor),
    PRAVIK_METHOD(Dropdown, set_itemIcon, kUiAccessor),
    PRAVIK_METHOD(Dropdown, get_options, kUiAccessor),
    PRAVIK_METHOD(Dropdown, set_options, kUiAccessor),
    PRAVIK_METHOD(Dropdown, get_onSelectionChanged, kUiAccessor),
    PRAVIK_METHOD(Dropdown, set_onSelectionChanged, kUiAccessor),
    PRAVIK_METHOD(Dropdown, get_selectedIndex, kUiAccessor),
    PRAVIK_METHOD(Dropdown, set_selectedIndex, kUiAccessor),
    PRAVIK_METHOD_AS("AddOptions",
                     static_cast<void (Dropdown::*)(Dropdown::OptionList*)>(&Dropdown::AddOptions),
                     kUiPublicMethod),
    PRAVIK_METHOD_AS(
        "AddOptions",
        static_cast<void (Dropdown::*)(System::Collections::Generic::List<String*>*)>(&Dropdown::AddOptions),
        kUiPublicMethod),
    PRAVIK_METHOD_AS(
        "AddOptions",
        static_cast<void (Dropdown::*)(System::Collections::Generic::List<Sprite*>*)>(&Dropdown::AddOptions),
        kUiPublicMethod),
    PRAVIK_METHOD(Dropdown, ClearOptions, kUiPublicMethod),
    PRAVIK_METHOD(Dropdown, RefreshCaption, kUiPublicMethod),
    PRAVIK_METHOD(Dropdown, ShowList, kUiPublicMethod),
    PRAVIK_METHOD(Dropdown, HideList, kUiPublicMethod),
    PRAVIK_METHOD(Dropdown, OnPointerClick, kUiVirtualMethod),
    PRAVIK_METHOD(Dropdown, OnSubmit, kUiVirtualMethod),
    PRAVIK_METHOD(Dropdown, OnCancel, kUiVirtualMethod),
    PRAVIK_METHOD(Dropdown, Awake, kUiHookMethod),
    PRAVIK_METHOD(Dropdown, CreateBlocker, kUiHookMethod),
    PRAVIK_METHOD(Dropdown, DestroyBlocker, kUiHookMethod),
    PRAVIK_METHOD(Dropdown, CreateListObject, kUiHookMethod),
    PRAVIK_METHOD(Dropdown, DestroyListObject, kUiHookMethod),
    PRAVIK_METHOD(Dropdown, CreateItemView, kUiHookMethod),
    PRAVIK_METHOD(Dropdown, DestroyItemView, kUiHookMethod),
};

constexpr const char* kNoTemplate = "The dropdown has no list template.";
constexpr const char* kNoToggle =
    "The dropdown's template needs an item with a toggle below the template itself.";
constexpr const char* kItemParentNotRect = "The dropdown template's item must sit under a rect transform.";
constexpr const char* kLabelOutsideItem = "The dropdown's item label must be inside the item's toggle.";
constexpr const char* kIconOutsideItem = "The dropdown's item icon must be inside the item's toggle.";

// Goes through the engine object's own conversion instead of comparing the pointer. Callers hand
// it references that may be unset, such as the caption label in RefreshCaption.
bool IsLiveDropdownPart(Object* object)
{
    return Object::op_Implicit(object);
}

// The position of the transform among its parent's children; -1 without parent.
int32_t SiblingIndexOf(Transform* transform)
{
    Transform* parent = transform->get_parent();
    if (!IsLiveDropdownPart(parent))
        return -1;
    const int32_t count = parent->get_childCount();
    for (int32_t i = 0; i < count; ++i)
        if (Object::op_Equality(parent->GetChild(i), transform))
            return i;
    return -1;
}
} // namespace

// The body sits in this source file, so code elsewhere can link just to the instantiations listed
// below; another component type used from outside needs its own line there. Looking first keeps a
// template that already carries the component from getting a second one.
template <typename T> T* Dropdown::FindOrAddComponent(GameObject* owner)
{
    T* found = owner->GetComponent<T>();
    return IsLiveDropdownPart(found) ? found : owner->AddComponent<T>();
}
// The parts the list template is made to carry.
template Canvas* Dropdown::FindOrAddComponent<Canvas>(GameObject* owner);
template CanvasGroup* Dropdown::FindOrAddComponent<CanvasGroup>(GameObject* owner);
template GraphicRaycaster* Dropdown::FindOrAddComponent<GraphicRaycaster>(GameObject* owner);

PRAVIK_DEFINE_CLASS(DropdownOption, {.image = kUiImage,
                                     .nameSpace = "TavroEngine.UI",
                                     .name = "DropdownOption",
                                     .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                     .fields = kOptionFields,
                                     .methods = kOptionMethods});
PRAVIK_DEFINE_CLASS(DropdownOptionList, {.image = kUiImage,
                                         .nameSpace = "TavroEngine.UI",
                                         .name = "DropdownOptionList",
                                         .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                         .fields = kOptionListFields,
                                         .methods = kOptionListMethods});
PRAVIK_DEFINE_CLASS(DropdownItemView, {.image = kUiImage,
                                       .nameSpace = "TavroEngine.UI",
                                       .name = "DropdownItemView",
                                       .interfaces = kItemInterfaces,
                                       .fields = kItemFields,
                                       .methods = kItemMethods});
PRAVIK_DEFINE_CLASS(Dropdown, {.image = kUiImage,
                               .nameSpace = "TavroEngine.UI",
                               .name = "Dropdown",
                               .interfaces = kDropdownInterfaces,
                               .fields = kDropdownFields,
                               .methods = kDropdownMethods,
                               .attributes = kDropdownAttributes});

// ---- Options ----------------------------------------------------------------

void DropdownOption::Ctor()
{
    // Leaves label and icon alone. s_EmptyOption is built this way, and RefreshCaption turns a
    // null label into empty text.
    pravik::Object::Ctor();
}
void DropdownOption::Ctor(String* label)
{
    pravik::Object::Ctor();
    m_Label = label;
}
void DropdownOption::Ctor(Sprite* icon)
{
    pravik::Object::Ctor();
    m_Icon = icon;
}
void DropdownOption::Ctor(String* label, Sprite* icon)
{
    pravik::Object::Ctor();
    m_Label = label;
    m_Icon = icon;
}

void DropdownOptionList::Ctor()
{
    pravik::Object::Ctor();
    m_Options = pravik::New<OptionList>();
}

void DropdownItemView::OnPointerEnter(EventSystems::PointerData*)
{
    EventSystem* system = EventSystem::get_Active();
    if (IsLiveDropdownPart(system))
        system->SetSelection(get_gameObject());
}

void DropdownItemView::OnCancel(EventSystems::UIEventData*)
{
    // The dropdown is looked up through the parents. ShowList puts the list under the template's
    // parent, so the template must sit below the dropdown for a cancel on an item to find it.
    auto* dropdown = GetComponentInParent<Dropdown>();
    if (IsLiveDropdownPart(dropdown))
        dropdown->HideList();
}

// ---- Dropdown ---------------------------------------------------------------

void Dropdown::StaticCtor()
{
    s_EmptyOption = pravik::New<DropdownOption>();
}

void Dropdown::Ctor()
{
    if (s_EmptyOption == nullptr)
        StaticCtor();
    // These are created before the base constructor, so the options, the event and the item list
    // exist by the time base code runs. The property setters call RefreshCaption, which reads
    // m_Options without a null check.
    m_Options = pravik::New<DropdownOptionList>();
    m_OnSelectionChanged = pravik::New<SelectionEvent>();
    m_Items = pravik::New<ItemList>();
    Selectable::Ctor();
}

void Dropdown::set_listTemplate(RectTransform* value)
{
    m_ListTemplate = value;
    RefreshCaption();
}
void Dropdown::set_captionLabel(UIText* value)
{
    m_CaptionLabel = value;
    RefreshCaption();
}
void Dropdown::set_captionIcon(UIImage* value)
{
    m_CaptionIcon = value;
    RefreshCaption();
}
void Dropdown::set_itemLabel(UIText* value)
{
    m_ItemLabel = value;
    RefreshCaption();
}
void Dropdown::set_itemIcon(UIImage* value)
{
    m_ItemIcon = value;
    RefreshCaption();
}
void Dropdown::set_options(OptionList* value)
{
    // Replaces the list inside the wrapper and leaves m_SelectedIndex alone, raising no event.
    // With index 4 and a new list of two options, the caption shows option 1 while the index stays
    // 4. The list must not be null, since RefreshCaption asks for its count.
    m_Options->set_options(value);
    RefreshCaption();
}

// Clamps the value to the existing options: with three of them, 7 becomes 2 and -1 becomes 0. With
// none, count - 1 is -1 and the outer max lifts the result to 0. Listeners receive the clamped
// index, after the caption already shows it.
void Dropdown::set_selectedIndex(int32_t value)
{
    const int32_t count = get_options()->get_Count();
    // While playing, choosing the current index or having no options ends here without an event.
    // Outside play mode the call goes on, so the caption is refreshed even for an unchanged value.
    if (Application::get_isPlaying() && (value == m_SelectedIndex || count == 0))
        return;
    // Without options the index stays at the first place rather than before it.
    m_SelectedIndex = std::max(0, std::min(value, count - 1));
    RefreshCaption();
    m_OnSelectionChanged->Invoke(m_SelectedIndex);
}

void Dropdown::AddOptions(OptionList* options)
{
    // The count is fixed before the loop, so passing the dropdown's own list appends its options
    // once instead of growing without end. The option objects are shared, not copied: a later
    // change to one shows in both lists.
    const int32_t count = options->get_Count();
    for (int32_t i = 0; i < count; ++i)
        get_options()->Add(options->get_Item(i));
    RefreshCaption();
}
void Dropdown::AddOptions(System::Collections::Generic::List<String*>* labels)
{
    const int32_t count = labels->get_Count();
    for (int32_t i = 0; i < count; ++i)
        get_options()->Add(pravik::New<DropdownOption>(labels->get_Item(i)));
    RefreshCaption();
}
void Dropdown::AddOptions(System::Collections::Generic::List<Sprite*>* icons)
{
    const int32_t count = icons->get_Count();
    for (int32_t i = 0; i < count; ++i)
        get_options()->Add(pravik::New<DropdownOption>(icons->get_Item(i)));
    RefreshCaption();
}
void Dropdown::ClearOptions()
{
    // The caption falls back to s_EmptyOption, but m_SelectedIndex keeps its value and no event is
    // raised, so options added later are shown at the old index, clamped.
    get_options()->Clear();
    RefreshCaption();
}

void Dropdown::RefreshCaption()
{
    OptionList* options = get_options();
    DropdownOption* option = s_EmptyOption;
    // The clamp needs at least one option: with none its upper bound would be -1, below the lower
    // bound, which std::clamp does not allow. The stored index isn't corrected here.
    if (options->get_Count() > 0)
        option = options->get_Item(std::clamp(m_SelectedIndex, 0, options->get_Count() - 1));
    if (IsLiveDropdownPart(m_CaptionLabel))
        m_CaptionLabel->set_text(option->m_Label != nullptr ? option->m_Label : String::Empty());
    if (IsLiveDropdownPart(m_CaptionIcon))
    {
        m_CaptionIcon->set_mainSprite(option->m_Icon);
        m_CaptionIcon->set_enabled(IsLiveDropdownPart(option->m_Icon));
    }
}

void Dropdown::Awake()
{
    Selectable::Awake();
    // FadeList uses m_AlphaTweens without a check, so Awake must have run before a list is opened.
    m_AlphaTweens = pravik::New<TweenDriver<FloatTween>>();
    m_AlphaTweens->BindOwner(this);
    if (IsLiveDropdownPart(m_CaptionIcon))
        m_CaptionIcon->set_enabled(IsLiveDropdownPart(m_CaptionIcon->get_mainSprite()));
    if (IsLiveDropdownPart(m_ListTemplate))
        m_ListTemplate->get_gameObject()->SetActive(false);
}

void Dropdown::OnPointerClick(PointerData*)
{
    // The event data isn't read, so unlike Button this doesn't depend on which pointer button was
    // clicked.
    ShowList();
}
void Dropdown::OnSubmit(UIEventData*)
{
    ShowList();
}
void Dropdown::OnCancel(UIEventData*)
{
    HideList();
}

// Checks the template and gives it the parts that an open list needs, leaving the outcome in
// m_TemplateValid. ShowList skips this call once it has succeeded; another successful run would
// add a second DropdownItemView to the item. A failure logs the reason, and the next attempt to
// open checks again.
void Dropdown::PrepareTemplate()
{
    m_TemplateValid = false;
    if (!IsLiveDropdownPart(m_ListTemplate))
    {
        Debug::LogError(String::New(kNoTemplate), this);
        return;
    }
    GameObject* templateObject = m_ListTemplate->get_gameObject();
    templateObject->SetActive(true);
    auto* toggle = m_ListTemplate->GetComponentInChildren<Toggle>(true);
    m_TemplateValid = true;
    // The rules below come from later steps. ShowList casts the item's parent to a RectTransform,
    // and AddItemView writes into the label and icon of each copied item, so those must lie inside
    // the item to be copied along with it.
    const char* problem = nullptr;
    // The search also covers the template's own object, hence the second test: a toggle on the
    // template itself can't act as an item, since copying the item would copy the whole list. The
    // tests run in order, so just the first problem found is logged, and the later ones can rely
    // on a live toggle.
    if (!IsLiveDropdownPart(toggle) || toggle->get_transform() == static_cast<Transform*>(m_ListTemplate))
        problem = kNoToggle;
    else if (!IsLiveDropdownPart(pravik::As<RectTransform>(toggle->get_transform()->get_parent())))
        problem = kItemParentNotRect;
    else if (IsLiveDropdownPart(m_ItemLabel) &&
             !m_ItemLabel->get_transform()->IsChildOf(toggle->get_transform()))
        problem = kLabelOutsideItem;
    else if (IsLiveDropdownPart(m_ItemIcon) &&
             !m_ItemIcon->get_transform()->IsChildOf(toggle->get_transform()))
        problem = kIconOutsideItem;
    if (problem != nullptr)
    {
        Debug::LogError(String::New(problem), m_ListTemplate);
        m_TemplateValid = false;
        templateObject->SetActive(false);
        return;
    }
    auto* item = toggle->get_gameObject()->AddComponent<DropdownItemView>();
    item->m_Label = m_ItemLabel;
    item->m_Icon = m_ItemIcon;
    item->m_Toggle = toggle;
    item->m_Rect = pravik::Cast<RectTransform>(toggle->get_transform());
    auto* canvas = FindOrAddComponent<Canvas>(templateObject);
    canvas->set_overrideSorting(true);
    canvas->set_sortingOrder(kListSortingOrder);
    FindOrAddComponent<GraphicRaycaster>(templateObject);
    FindOrAddComponent<CanvasGroup>(templateObject);
    templateObject->SetActive(false);
    m_TemplateValid = true;
}

void Dropdown::ShowList()
{
    // m_List stays set through the fade-out until DestroyListLater clears it, so a click during
    // that time doesn't open a second list.
    if (!IsActiveAndEnabled() || !CanInteract() || m_List != nullptr)
        return;
    if (!m_TemplateValid)
    {
        PrepareTemplate();
        if (!m_TemplateValid)
            return;
    }
    auto* canvases = GetComponentsInParent<Canvas>(false);
    if (canvases->get_Length() == 0)
        return;
    Canvas* rootCanvas = canvases->Data()[0];

    GameObject* templateObject = m_ListTemplate->get_gameObject();
    templateObject->SetActive(true);
    m_List = CreateListObject(templateObject);
    m_List->set_name(String::New(kListName));
    m_List->SetActive(true);
    auto* listRect = pravik::Cast<RectTransform>(m_List->get_transform());
    listRect->SetParent(m_ListTemplate->get_parent(), false);

    auto* itemTemplate = m_List->GetComponentInChildren<DropdownItemView>(true);
    auto* content = pravik::Cast<RectTransform>(itemTemplate->m_Rect->get_parent());
    itemTemplate->get_gameObject()->SetActive(true);
    const Rect contentRect = content->get_rect();
    const Rect itemRect = itemTemplate->m_Rect->get_rect();
    const Vector3 itemLocal = itemTemplate->m_Rect->get_localPosition();
    // The gaps between the item's edges and the content's edges. With a content rect from y = -28
    // to 0 and an item rect from -10 to 10 placed at -14, offsetMin.y is -10 + 28 - 14 = 4 and
    // offsetMax.y is 10 - 0 - 14 = -4, a margin of 4 below and above. They are taken before the
    // content is resized, since a new size would change them.
    const Vector2 offsetMin = itemRect.get_min() - contentRect.get_min() + Vector2(itemLocal.x, itemLocal.y);
    const Vector2 offsetMax = itemRect.get_max() - contentRect.get_max() + Vector2(itemLocal.x, itemLocal.y);
    const float itemHeight = itemRect.get_height();

    m_Items->Clear();
    Toggle* previous = nullptr;
    OptionList* options = get_options();
    for (int32_t i = 0; i < options->get_Count(); ++i)
    {
        DropdownItemView* item = AddItemView(options->get_Item(i), itemTemplate, m_Items);
        if (item == nullptr)
            continue;
        Toggle* toggle = item->m_Toggle;
        // Set before the listener is attached, so the initial state doesn't count as a choice and
        // close the list.
        toggle->set_isOn(i == m_SelectedIndex);
        Dropdown* self = this;
        toggle->get_valueChanged()->AddListener(
            pravik::NewDelegate<ScriptAction<bool>>([self, toggle](bool) { self->OnItemChosen(toggle); }));
        if (toggle->get_isOn())
            toggle->SelectThis();
        // Links neighbours both ways: down and right lead to the next item, up and left to the
        // previous one, and no link is made from the last item back to the first. The previous
        // toggle's settings are read back before they are changed, so the links it got in the
        // round before are kept.
        if (previous != nullptr)
        {
            Navigation before = previous->get_navigationSettings();
            Navigation now = toggle->get_navigationSettings();
            before.m_NavigationMode = NavigationMode::Explicit;
            now.m_NavigationMode = NavigationMode::Explicit;
            before.m_ExplicitDown = toggle;
            before.m_ExplicitRight = toggle;
            now.m_ExplicitLeft = previous;
            now.m_SelectOnUp = previous;
            previous->set_navigationSettings(before);
            toggle->set_navigationSettings(now);
        }
        previous = toggle;
    }

    const int32_t count = m_Items->get_Count();
    Vector2 contentSize = content->get_sizeDelta();
    // The margins come back on top of the items: three items of height 20 with the margins of 4
    // above need 60 + 4 + 4 = 68.
    contentSize.y = itemHeight * float(count) + offsetMin.y - offsetMax.y;
    content->set_sizeDelta(contentSize);
    // Has to be read after the resize. If the list is taller than its content, say 150 against 68,
    // the surplus of 82 is taken off; a list shorter than its content keeps its size.
    const float extra = listRect->get_rect().get_height() - content->get_rect().get_height();
    if (extra > 0.0f)
    {
        Vector2 listSize = listRect->get_sizeDelta();
        listSize.y -= extra;
        listRect->set_sizeDelta(listSize);
    }

    // Open the other way on an axis where the list would leave the canvas.
    auto* corners = pravik::Array<Vector3>::New(4);
    listRect->GetWorldCorners(corners);
    auto* rootRect = pravik::Cast<RectTransform>(rootCanvas->get_transform());
    const Rect rootBounds = rootRect->get_rect();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        bool outside = false;
        for (int32_t c = 0; c < 4 && !outside; ++c)
        {
            // The corners are world positions, while rootBounds is in the canvas's local space, so
            // they are converted before comparing. One corner outside is enough, and an axis is
            // flipped at most once.
            const Vector3 local = rootRect->InverseTransformPoint(corners->Data()[c]);
            const float v = axis == 0 ? local.x : local.y;
            const float lo = axis == 0 ? rootBounds.get_xMin() : rootBounds.get_yMin();
            const float hi = axis == 0 ? rootBounds.get_xMax() : rootBounds.get_yMax();
            outside = v < lo || v > hi;
        }
        if (outside)
            RectTransformUtility::FlipLayoutOnAxis(listRect, axis, false, false);
    }

    for (int32_t k = 0; k < count; ++k)
    {
        RectTransform* rect = m_Items->get_Item(k)->m_Rect;
        if (!IsLiveDropdownPart(rect))
            continue;
        Vector2 anchorMin = rect->get_anchorMin();
        Vector2 anchorMax = rect->get_anchorMax();
        // Both y anchors go to the bottom edge of the content, so the position below is measured
        // upwards from there.
        anchorMin.y = anchorMax.y = 0.0f;
        rect->set_anchorMin(anchorMin);
        rect->set_anchorMax(anchorMax);
        Vector2 position = rect->get_anchoredPosition();
        // The last item lies lowest, and the pivot term moves from an item's lower edge to its
        // pivot. With three items of height 20, an offset of 4 and a pivot of 0.5, item 0 lands at
        // 4 + 40 + 10 = 54 and item 2 at 4 + 0 + 10 = 14.
        position.y = offsetMin.y + itemHeight * float(count - 1 - k) + itemHeight * rect->get_pivot().y;
        rect->set_anchoredPosition(position);
        Vector2 size = rect->get_sizeDelta();
        size.y = itemHeight;
        rect->set_sizeDelta(size);
    }

    // Starts from 0 explicitly, since the shorter overload would begin at whatever alpha the
    // cloned group carries.
    FadeList(kFadeSeconds, 0.0f, 1.0f);
    templateObject->SetActive(false);
    itemTemplate->get_gameObject()->SetActive(false);
    // Needs m_List to be set already, because CreateBlocker takes its sorting from the canvas on
    // the list.
    m_Blocker = CreateBlocker(rootCanvas);
}

DropdownItemView* Dropdown::AddItemView(DropdownOption* option, DropdownItemView* itemTemplate,
                                        ItemList* views)
{
    DropdownItemView* item = CreateItemView(itemTemplate);
    // An override of CreateItemView may return nothing; ShowList then skips this option.
    if (!IsLiveDropdownPart(item))
        return nullptr;
    // A new item joins the content after the template and the earlier items, and OnItemChosen
    // depends on that order to get the option index.
    item->m_Rect->SetParent(itemTemplate->m_Rect->get_parent(), false);
    item->get_gameObject()->SetActive(true);
    String* name = String::Concat(String::New(kItemPrefix), pravik::Box(views->get_Count())->ToString());
    if (option->m_Label != nullptr)
        name = String::Concat(name, String::New(kItemSeparator), option->m_Label);
    item->get_gameObject()->set_name(name);
    if (IsLiveDropdownPart(item->m_Toggle))
        item->m_Toggle->set_isOn(false);
    if (IsLiveDropdownPart(item->m_Label))
        item->m_Label->set_text(option->m_Label != nullptr ? option->m_Label : String::Empty());
    if (IsLiveDropdownPart(item->m_Icon))
    {
        item->m_Icon->set_mainSprite(option->m_Icon);
        item->m_Icon->set_enabled(IsLiveDropdownPart(option->m_Icon));
    }
    views->Add(item);
    return item;
}

GameObject* Dropdown::CreateBlocker(Canvas* rootCanvas)
{
    auto* types = pravik::Array<System::Type*>::New(1);
    types->Data()[0] = pravik::Typeof<RectTransform>();
    auto* blocker = pravik::New<GameObject>(String::New(kBlockerName), types);
    auto* rect = pravik::Cast<RectTransform>(blocker->get_transform());
    rect->SetParent(rootCanvas->get_transform(), false);
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(1, 1));
    rect->set_sizeDelta(Vector2(0, 0));
    auto* canvas = blocker->AddComponent<Canvas>();
    canvas->set_overrideSorting(true);
    // The blocker goes one order below the list, so the items stay reachable above it while it
    // covers what is sorted lower. If the list carries no canvas, which an overridden
    // CreateListObject could cause, the new canvas keeps its default layer and order.
    Canvas* listCanvas = m_List != nullptr ? m_List->GetComponent<Canvas>() : nullptr;
    if (IsLiveDropdownPart(listCanvas))
    {
        canvas->set_sortingLayerID(listCanvas->get_sortingLayerID());
        canvas->set_sortingOrder(listCanvas->get_sortingOrder() - 1);
    }
    blocker->AddComponent<GraphicRaycaster>();
    // Fully transparent, so it isn't seen; together with the raycaster and the button it turns a
    // click beside the list into a HideList call.
    blocker->AddComponent<UIImage>()->set_baseColor(Color(0, 0, 0, 0));
    blocker->AddComponent<Button>()->get_onClick()->AddListener(
        pravik::NewDelegate<ScriptAction<>, &Dropdown::HideList>(this));
    return blocker;
}

void Dropdown::DestroyBlocker(GameObject* blocker)
{
    Object::Destroy(blocker);
}

GameObject* Dropdown::CreateListObject(GameObject* templateObject)
{
    return Object::Instantiate(templateObject);
}

void Dropdown::DestroyListObject(GameObject* list)
{
    Object::Destroy(list);
}

DropdownItemView* Dropdown::CreateItemView(DropdownItemView* itemTemplate)
{
    return Object::Instantiate(itemTemplate);
}

// Empty because the items are children of the list object and go away with it. An override that
// manages its own items can release them here.
void Dropdown::DestroyItemView(DropdownItemView*) {}

void Dropdown::HideList()
{
    if (m_List != nullptr)
    {
        // The fade and the delayed destruction get the same duration, so the list is removed about
        // when it has become transparent.
        FadeList(kFadeSeconds, 0.0f);
        if (IsActiveAndEnabled())
            StartCoroutine(DestroyListLater(kFadeSeconds));
    }
    // The blocker goes at once, not after the fade, so what lies behind it can be used again
    // straight away. Clearing the pointer keeps a second call from destroying it twice.
    if (m_Blocker != nullptr)
        DestroyBlocker(m_Blocker);
    m_Blocker = nullptr;
    SelectThis();
}

void Dropdown::FadeList(float duration, float to)
{
    auto* group = m_List != nullptr ? m_List->GetComponent<CanvasGroup>() : nullptr;
    // Starts at the current alpha, so closing during the opening fade goes on from there without a
    // jump. Without a group it starts at 0, and a fade to 0 then does nothing.
    FadeList(duration, IsLiveDropdownPart(group) ? group->get_alpha() : 0.0f, to);
}

void Dropdown::FadeList(float duration, float from, float to)
{
    if (to == from)
        return;
    FloatTween tween{};
    tween.durationSeconds = duration;
    tween.fromValue = from;
    tween.toValue = to;
    // Unscaled time here and real time in DestroyListLater let both keep going when the time scale
    // is 0.
    tween.unscaledTime = true;
    tween.AddListener(pravik::NewDelegate<ScriptAction<float>, &Dropdown::SetListAlpha>(this));
    m_AlphaTweens->StartTween(tween);
}

void Dropdown::SetListAlpha(float alpha)
{
    if (m_List == nullptr)
        return;
    auto* group = m_List->GetComponent<CanvasGroup>();
    if (IsLiveDropdownPart(group))
        group->set_alpha(alpha);
}

pravik::Routine Dropdown::DestroyListLater(float delay)
{
    const float until = Time::get_realtimeSinceStartup() + delay;
    while (Time::get_realtimeSinceStartup() < until)
        co_yield nullptr;
    // The items pass through their hook before the list is destroyed, so an override still finds
    // them in place. Clearing m_List at the end is what lets ShowList open a list again.
    for (int32_t i = 0; i < m_Items->get_Count(); ++i)
        if (IsLiveDropdownPart(m_Items->get_Item(i)))
            DestroyItemView(m_Items->get_Item(i));
    m_Items->Clear();
    if (m_List != nullptr)
        DestroyListObject(m_List);
    m_List = nullptr;
}

void Dropdown::OnItemChosen(Toggle* toggle)
{
    // Picking the already selected item switches its toggle off. It is put back on, so the choice
    // stands and the list closes as it does for another item.
    if (!toggle->get_isOn())
        toggle->set_isOn(true);
    // The third item is child 3 and gives index 2. The template itself would give -1 and a toggle
    // without a parent -2, so both are dropped below.
    const int32_t index = SiblingIndexOf(toggle->get_transform()) - 1;
    // Child 0 is the inactive item template.
    if (index < 0)
        return;
    set_selectedIndex(index);
    HideList();
}

} // namespace TavroEngine::UI
