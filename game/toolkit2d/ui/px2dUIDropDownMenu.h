#pragma once
// px2dUIDropDownMenu: shows the selected entry of a list of strings in a
// text mesh; its button opens a column of entries cloned from a template
// (px2dUIDropDownItem), and a click on an entry selects it and closes the
// column. The menu keeps the entries' combined over states exclusive, so one
// entry is lit at a time, the selected one when the column opens.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIBaseItemControl.h"
#include "game/toolkit2d/ui/px2dUIHoverItem.h"
#include "game/toolkit2d/ui/px2dUILayout.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class px2dUIDropDownItem;
using px2dUIDropDownItemHandler = System::ActionOf<px2dUIDropDownItem*>;

class px2dUIDropDownItem final : public px2dUIBaseItemControl
{
    PRAVIK_OBJECT(px2dUIDropDownItem, px2dUIBaseItemControl)
public:
    int32_t get_EntryIndex() { return entryIndex; }
    void set_EntryIndex(int32_t value) { entryIndex = value; }
    System::String* get_LabelText();
    // Built at once (the label's commit is not left to the frame).
    void set_LabelText(System::String* value);

    void add_EntryChosen(px2dUIDropDownItemHandler* handler) { pravik::EventAdd(EntryChosen, handler); }
    void remove_EntryChosen(px2dUIDropDownItemHandler* handler) { pravik::EventRemove(EntryChosen, handler); }

    // Engine messages.
    void OnEnable();
    void OnDisable();
    void OnEntryClicked();

    px2dTextMesh* label;
    float entryHeight;
    px2dUIUpDownHoverButton* overButton;
    int32_t entryIndex;
    px2dUIDropDownItemHandler* EntryChosen;
};

class px2dUIDropDownMenu final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dUIDropDownMenu, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kEntryObjectName = "px2dUIDropDownEntry";

    void Ctor();

    System::Collections::Generic::List<System::String*>* get_Entries() { return entries; }
    // Shown after RebuildEntries.
    void set_Entries(System::Collections::Generic::List<System::String*>* value) { entries = value; }
    int32_t get_SelectedIndex() { return selectedIndex; }
    // Clamped to the entries there are.
    void set_SelectedIndex(int32_t value);
    // The selected string, or empty when the index lies outside the list.
    System::String* get_SelectedEntry();
    TavroEngine::GameObject* get_MessageTarget();
    void set_MessageTarget(TavroEngine::GameObject* value);
    px2dUILayout* get_MenuLayout() { return menuLayout; }
    void set_MenuLayout(px2dUILayout* value) { menuLayout = value; }
    px2dUILayout* get_TemplateLayout() { return templateLayout; }
    void set_TemplateLayout(px2dUILayout* value) { templateLayout = value; }
    // One entry object per entry (made from the template as needed; spare
    // ones are put away and kept), placed in a column and labelled.
    void RebuildEntries();
    void OpenMenu();
    void CloseMenu();
    bool IsOpen() { return isOpen; }

    void add_SelectedEntryChanged(System::Action* handler)
    {
        pravik::EventAdd(SelectedEntryChanged, handler);
    }
    void remove_SelectedEntryChanged(System::Action* handler)
    {
        pravik::EventRemove(SelectedEntryChanged, handler);
    }

    // Engine messages.
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    // Handlers.
    void OnOpenButtonPressed();
    void OnEntryChosen(px2dUIDropDownItem* entry);
    void OnEntryOverToggled(px2dUIUpDownHoverButton* button);

    px2dUIItem* openButton;
    px2dTextMesh* selectionLabel;
    float menuHeight;
    px2dUIDropDownItem* entryTemplate;
    pravik::Array<System::String*>* initialEntries;
    int32_t initialIndex;
    System::Collections::Generic::List<System::String*>* entries;
    System::String* selectionMessage;
    int32_t selectedIndex;
    System::Collections::Generic::List<px2dUIDropDownItem*>* entryItems;
    bool isOpen;
    px2dUILayout* menuLayout;
    px2dUILayout* templateLayout;
    System::Action* SelectedEntryChanged;

private:
    px2dUIDropDownItem* CreateEntry();
    void ApplySelection();
};

} // namespace game
