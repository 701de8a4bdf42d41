#include "game/toolkit2d/ui/px2dUIDropDownMenu.h"
#include "game/plugins/Live.h"

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"

namespace game
{

namespace
{
using System::String;
using System::Collections::Generic::List;
using TavroEngine::Object;
using TavroEngine::Transform;
using TavroEngine::Vector3;

pravik::FieldInfo kUIDropDownMenuEntryFields[] = {
    PRAVIK_FIELD(px2dUIDropDownItem, label, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIDropDownItem, entryHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIDropDownItem, overButton, kRunTime),
    PRAVIK_FIELD(px2dUIDropDownItem, entryIndex, kRunTime),
    PRAVIK_FIELD(px2dUIDropDownItem, EntryChosen, kRunTime),
};
pravik::MethodInfo kUIDropDownMenuEntryMethods[] = {
    PRAVIK_METHOD(px2dUIDropDownItem, get_EntryIndex, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownItem, set_EntryIndex, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownItem, get_LabelText, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownItem, set_LabelText, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownItem, add_EntryChosen, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownItem, remove_EntryChosen, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownItem, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIDropDownItem, OnDisable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIDropDownItem, OnEntryClicked, kPrivateMethod),
};
pravik::FieldInfo kMenuFields[] = {
    PRAVIK_FIELD(px2dUIDropDownMenu, openButton, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIDropDownMenu, selectionLabel, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIDropDownMenu, menuHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIDropDownMenu, entryTemplate, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIDropDownMenu, initialEntries, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIDropDownMenu, initialIndex, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIDropDownMenu, entries, kRunTime),
    PRAVIK_FIELD(px2dUIDropDownMenu, selectionMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIDropDownMenu, selectedIndex, kRunTime),
    PRAVIK_FIELD(px2dUIDropDownMenu, entryItems, kRunTime),
    PRAVIK_FIELD(px2dUIDropDownMenu, isOpen, kRunTime),
    PRAVIK_FIELD(px2dUIDropDownMenu, menuLayout, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIDropDownMenu, templateLayout, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIDropDownMenu, SelectedEntryChanged, kRunTime),
};
pravik::MethodInfo kMenuMethods[] = {
    PRAVIK_CTOR(px2dUIDropDownMenu, kPublicMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, get_Entries, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, set_Entries, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, get_SelectedIndex, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, set_SelectedIndex, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, get_SelectedEntry, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, get_MessageTarget, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, set_MessageTarget, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, get_MenuLayout, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, set_MenuLayout, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, get_TemplateLayout, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, set_TemplateLayout, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, RebuildEntries, kPublicMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, add_SelectedEntryChanged, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, remove_SelectedEntryChanged, kAccessorMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, OnDisable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIDropDownMenu, OnDestroy, kPrivateMethod),
};

#define CHOSEN_HANDLER                                                                                       \
    pravik::NewDelegate<px2dUIDropDownItemHandler, &px2dUIDropDownMenu::OnEntryChosen>(this)
#define OVER_HANDLER pravik::NewDelegate<px2dUIOverHandler, &px2dUIDropDownMenu::OnEntryOverToggled>(this)
} // namespace

PRAVIK_DEFINE_CLASS(px2dUIDropDownItem, {.image = kGameImage,
                                         .name = "px2dUIDropDownItem",
                                         .fields = kUIDropDownMenuEntryFields,
                                         .methods = kUIDropDownMenuEntryMethods});
PRAVIK_DEFINE_CLASS(px2dUIDropDownMenu, {.image = kGameImage,
                                         .name = "px2dUIDropDownMenu",
                                         .fields = kMenuFields,
                                         .methods = kMenuMethods});

// ---- entry

void px2dUIDropDownItem::OnEnable()
{
    if (Live(item))
        item->add_Clicked(PX2D_ITEM_HANDLER(px2dUIDropDownItem, OnEntryClicked));
}

void px2dUIDropDownItem::OnDisable()
{
    if (Live(item))
        item->remove_Clicked(PX2D_ITEM_HANDLER(px2dUIDropDownItem, OnEntryClicked));
}

void px2dUIDropDownItem::OnEntryClicked()
{
    if (EntryChosen != nullptr)
        EntryChosen->Invoke(this);
}

String* px2dUIDropDownItem::get_LabelText()
{
    return label->GetText();
}

void px2dUIDropDownItem::set_LabelText(String* value)
{
    label->SetText(value);
    px2dCommitQueue::CommitAll();
}

// ---- menu

void px2dUIDropDownMenu::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    entries = pravik::New<List<String*>>();
    entryItems = pravik::New<List<px2dUIDropDownItem*>>();
}

void px2dUIDropDownMenu::Awake()
{
    if (initialEntries != nullptr)
        for (uint32_t i = 0; i < initialEntries->Length(); ++i)
            entries->Add(initialEntries->Data()[i]);
    selectedIndex = initialIndex;
    if (Live(entryTemplate))
        entryTemplate->get_gameObject()->SetActive(false);
    RebuildEntries();
}

void px2dUIDropDownMenu::OnEnable()
{
    if (Live(openButton))
        openButton->add_Pressed(
            pravik::NewDelegate<System::Action, &px2dUIDropDownMenu::OnOpenButtonPressed>(this));
}

void px2dUIDropDownMenu::OnDisable()
{
    if (Live(openButton))
        openButton->remove_Pressed(
            pravik::NewDelegate<System::Action, &px2dUIDropDownMenu::OnOpenButtonPressed>(this));
}

void px2dUIDropDownMenu::OnDestroy()
{
    for (int32_t i = 0; i < entryItems->get_Count(); ++i)
    {
        px2dUIDropDownItem* entry = entryItems->get_Item(i);
        if (!Live(entry))
            continue;
        entry->remove_EntryChosen(CHOSEN_HANDLER);
        if (Live(entry->overButton))
            entry->overButton->remove_OverToggled(OVER_HANDLER);
    }
}

px2dUIDropDownItem* px2dUIDropDownMenu::CreateEntry()
{
    px2dUIDropDownItem* entry = Object::Instantiate<px2dUIDropDownItem>(entryTemplate);
    TavroEngine::GameObject* clone = entry->get_gameObject();
    clone->set_name(String::New(kEntryObjectName));
    Transform* own = clone->get_transform();
    Transform* model = entryTemplate->get_transform();
    own->set_parent(get_transform());
    own->set_localPosition(model->get_localPosition());
    own->set_localRotation(model->get_localRotation());
    own->set_localScale(model->get_localScale());
    entry->add_EntryChosen(CHOSEN_HANDLER);
    entry->overButton = clone->GetComponent<px2dUIUpDownHoverButton>();
    if (Live(entry->overButton))
        entry->overButton->add_OverToggled(OVER_HANDLER);
    return entry;
}

void px2dUIDropDownMenu::RebuildEntries()
{
    const int32_t n = entries->get_Count();
    for (int32_t i = n; i < entryItems->get_Count(); ++i)
        if (Live(entryItems->get_Item(i)))
            entryItems->get_Item(i)->get_gameObject()->SetActive(false);
    while (entryItems->get_Count() < n && Live(entryTemplate))
        entryItems->Add(CreateEntry());
    for (int32_t i = 0; i < n && i < entryItems->get_Count(); ++i)
    {
        px2dUIDropDownItem* entry = entryItems->get_Item(i);
        float y;
        if (Live(menuLayout) && Live(templateLayout))
            y = menuLayout->localMin.y - float(i) * (templateLayout->localMax.y - templateLayout->localMin.y);
        else
            y = -menuHeight - float(i) * entry->entryHeight;
        Transform* transform = entry->get_transform();
        Vector3 local = transform->get_localPosition();
        transform->set_localPosition(Vector3(local.x, y, local.z));
        if (Live(entry->label))
            entry->set_LabelText(entries->get_Item(i));
        entry->entryIndex = i;
    }
    ApplySelection();
}

void px2dUIDropDownMenu::ApplySelection()
{
    if (selectedIndex < 0 || selectedIndex >= entries->get_Count())
        selectedIndex = 0;
    String* text = entries->get_Count() > 0 ? entries->get_Item(selectedIndex) : String::Empty();
    if (Live(selectionLabel))
    {
        selectionLabel->SetText(text);
        px2dCommitQueue::CommitAll();
    }
    if (SelectedEntryChanged != nullptr)
        SelectedEntryChanged->Invoke();
    TavroEngine::GameObject* target = get_MessageTarget();
    if (Live(target) && !String::IsNullOrEmpty(selectionMessage))
        target->SendMessage(selectionMessage, this, TavroEngine::SendMessageOptions::RequireReceiver);
}

void px2dUIDropDownMenu::set_SelectedIndex(int32_t value)
{
    const int32_t last = entries->get_Count() - 1;
    selectedIndex = value > last ? last : value;
    if (selectedIndex < 0)
        selectedIndex = 0;
    ApplySelection();
}

String* px2dUIDropDownMenu::get_SelectedEntry()
{
    if (selectedIndex < 0 || selectedIndex >= entries->get_Count())
        return String::Empty();
    return entries->get_Item(selectedIndex);
}

TavroEngine::GameObject* px2dUIDropDownMenu::get_MessageTarget()
{
    return Live(openButton) ? openButton->GetMessageTarget() : nullptr;
}

void px2dUIDropDownMenu::set_MessageTarget(TavroEngine::GameObject* value)
{
    if (Live(openButton) && openButton->GetMessageTarget() != value)
        openButton->SetMessageTarget(value);
}

void px2dUIDropDownMenu::OnOpenButtonPressed()
{
    if (isOpen)
        CloseMenu();
    else
        OpenMenu();
}

void px2dUIDropDownMenu::OpenMenu()
{
    isOpen = true;
    const int32_t shown =
        entries->get_Count() < entryItems->get_Count() ? entries->get_Count() : entryItems->get_Count();
    for (int32_t i = 0; i < shown; ++i)
        entryItems->get_Item(i)->get_gameObject()->SetActive(true);
    // No entries: nothing to light (there is no entry 0 to read).
    if (selectedIndex >= 0 && selectedIndex < shown)
        if (px2dUIUpDownHoverButton* lit = entryItems->get_Item(selectedIndex)->overButton; Live(lit))
            lit->set_IsOver(true);
}

void px2dUIDropDownMenu::CloseMenu()
{
    isOpen = false;
    for (int32_t i = 0; i < entryItems->get_Count(); ++i)
        if (Live(entryItems->get_Item(i)))
            entryItems->get_Item(i)->get_gameObject()->SetActive(false);
}

void px2dUIDropDownMenu::OnEntryChosen(px2dUIDropDownItem* entry)
{
    if (isOpen)
        CloseMenu();
    set_SelectedIndex(entry->entryIndex);
}

void px2dUIDropDownMenu::OnEntryOverToggled(px2dUIUpDownHoverButton* button)
{
    if (!button->get_IsOver())
        return;
    for (int32_t i = 0; i < entryItems->get_Count(); ++i)
    {
        px2dUIDropDownItem* entry = entryItems->get_Item(i);
        if (Live(entry) && Live(entry->overButton) && entry->overButton != button)
            entry->overButton->set_IsOver(false);
    }
}

} // namespace game

#undef CHOSEN_HANDLER
#undef OVER_HANDLER
