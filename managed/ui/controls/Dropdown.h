#pragma once
// A selectable that shows one option of a list and, when clicked or
// submitted, opens the whole list built from a template: one toggle per
// option, top to bottom, kept inside the root canvas, faded in on its own
// sorting order above everything, with a screen-wide blocker behind it that
// closes the list when clicked. Choosing an item selects that option.
#include <cstdint>

#include "managed/engine/events/ScriptEvent.h"
#include "managed/ui/controls/Selectable.h"
#include "managed/ui/tween/TweenDriver.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Canvas;
class GameObject;
class RectTransform;
class Sprite;
} // namespace TavroEngine

namespace TavroEngine::UI
{

class Toggle;
class UIImage;
class UIText;

// One entry of a dropdown: a label, an icon, both or neither.
class DropdownOption : public pravik::Object
{
    PRAVIK_OBJECT(DropdownOption, pravik::Object)
public:
    void Ctor();
    void Ctor(System::String* label);
    void Ctor(Sprite* icon);
    void Ctor(System::String* label, Sprite* icon);

    System::String* get_label() { return m_Label; }
    void set_label(System::String* value) { m_Label = value; }
    Sprite* get_icon() { return m_Icon; }
    void set_icon(Sprite* value) { m_Icon = value; }

    System::String* m_Label; // may be null
    Sprite* m_Icon;          // may be null
};

class DropdownOptionList : public pravik::Object
{
    PRAVIK_OBJECT(DropdownOptionList, pravik::Object)
public:
    using OptionList = System::Collections::Generic::List<DropdownOption*>;

    void Ctor();
    OptionList* get_options() { return m_Options; }
    void set_options(OptionList* value) { m_Options = value; }

    OptionList* m_Options;
};

// Sits on the template's item toggle and on every copy of it.
class DropdownItemView : public PravikBehaviour,
                         public EventSystems::IPointerEnterReceiver,
                         public EventSystems::ICancelReceiver
{
    PRAVIK_OBJECT(DropdownItemView, PravikBehaviour)
public:
    UIText* get_label() { return m_Label; }
    void set_label(UIText* value) { m_Label = value; }
    UIImage* get_icon() { return m_Icon; }
    void set_icon(UIImage* value) { m_Icon = value; }
    RectTransform* get_rect() { return m_Rect; }
    void set_rect(RectTransform* value) { m_Rect = value; }
    Toggle* get_toggle() { return m_Toggle; }
    void set_toggle(Toggle* value) { m_Toggle = value; }

    // The pointer over an item selects it, so keys move on from there.
    void OnPointerEnter(EventSystems::PointerData* eventData) override;
    void OnCancel(EventSystems::UIEventData* eventData) override;

    UIText* m_Label;
    UIImage* m_Icon;
    RectTransform* m_Rect;
    Toggle* m_Toggle;
};

class Dropdown : public Selectable,
                 public EventSystems::IPointerClickReceiver,
                 public EventSystems::ISubmitReceiver,
                 public EventSystems::ICancelReceiver
{
    PRAVIK_OBJECT(Dropdown, Selectable)
public:
    using SelectionEvent = ScriptEvent<int32_t>;
    using OptionList = DropdownOptionList::OptionList;
    using ItemList = System::Collections::Generic::List<DropdownItemView*>;

    static void StaticCtor();
    void Ctor();

    RectTransform* get_listTemplate() { return m_ListTemplate; }
    void set_listTemplate(RectTransform* value);
    UIText* get_captionLabel() { return m_CaptionLabel; }
    void set_captionLabel(UIText* value);
    UIImage* get_captionIcon() { return m_CaptionIcon; }
    void set_captionIcon(UIImage* value);
    UIText* get_itemLabel() { return m_ItemLabel; }
    void set_itemLabel(UIText* value);
    UIImage* get_itemIcon() { return m_ItemIcon; }
    void set_itemIcon(UIImage* value);
    OptionList* get_options() { return m_Options->get_options(); }
    void set_options(OptionList* value);
    SelectionEvent* get_onSelectionChanged() { return m_OnSelectionChanged; }
    void set_onSelectionChanged(SelectionEvent* value) { m_OnSelectionChanged = value; }
    int32_t get_selectedIndex() { return m_SelectedIndex; }
    void set_selectedIndex(int32_t value);
    GameObject* get_openList() { return m_List; }
    GameObject* get_blocker() { return m_Blocker; }
    ItemList* get_itemViews() { return m_Items; }

    // The game object's live component T, added when it has none; made for
    // the list template's canvas, canvas group and graphic raycaster.
    template <typename T> static T* FindOrAddComponent(GameObject* owner);

    void AddOptions(OptionList* options);
    void AddOptions(System::Collections::Generic::List<System::String*>* labels);
    void AddOptions(System::Collections::Generic::List<Sprite*>* icons);
    void ClearOptions();
    void RefreshCaption();
    void ShowList();
    void HideList();

    void OnPointerClick(PointerData* eventData) override;
    void OnSubmit(UIEventData* eventData) override;
    void OnCancel(UIEventData* eventData) override;
    void Awake() override;

    virtual GameObject* CreateBlocker(Canvas* rootCanvas);
    virtual void DestroyBlocker(GameObject* blocker);
    virtual GameObject* CreateListObject(GameObject* templateObject);
    virtual void DestroyListObject(GameObject* list);
    virtual DropdownItemView* CreateItemView(DropdownItemView* itemTemplate);
    virtual void DestroyItemView(DropdownItemView* item);

    static constexpr const char* kListName = "Dropdown List";
    static constexpr const char* kBlockerName = "Blocker";
    static constexpr const char* kItemPrefix = "Item ";
    static constexpr const char* kItemSeparator = ": ";
    static constexpr float kFadeSeconds = 0.15f;
    static constexpr int32_t kListSortingOrder = 30000;

    RectTransform* m_ListTemplate; // may be null
    UIText* m_CaptionLabel;        // may be null
    UIImage* m_CaptionIcon;        // may be null
    UIText* m_ItemLabel;           // may be null
    UIImage* m_ItemIcon;           // may be null
    int32_t m_SelectedIndex;
    DropdownOptionList* m_Options;
    SelectionEvent* m_OnSelectionChanged;
    GameObject* m_List;    // the open (or closing) list
    GameObject* m_Blocker; // while the list is open
    ItemList* m_Items;
    TweenDriver<FloatTween>* m_AlphaTweens;
    bool m_TemplateValid;

    static inline DropdownOption* s_EmptyOption = nullptr;

private:
    void PrepareTemplate();
    DropdownItemView* AddItemView(DropdownOption* option, DropdownItemView* itemTemplate, ItemList* views);
    void FadeList(float duration, float to);
    void FadeList(float duration, float from, float to);
    void SetListAlpha(float alpha);
    void OnItemChosen(Toggle* toggle);
    pravik::Routine DestroyListLater(float delay);
};

} // namespace TavroEngine::UI
