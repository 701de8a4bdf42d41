/*
 * Fills one reusable tooltip window with the text for a trap, spell, wave, upgrade, stage or mode
 * and places it near a point, inside the screen. A showing method takes a new ticket, turns the
 * point into the parent's space, sets title, value line and body, and then calls Show, which
 * measures those texts to size and place the frame; the texts must therefore be set first. The
 * ticket goes back to the caller, who hands it to HideTicket, so that a late hide cannot close a
 * newer tooltip. Longer texts are composed in a single static builder, so one composition must be
 * turned into a string before the next one starts.
 */
#include "game/windows/TooltipWindow.h"

#include <algorithm>
#include <cmath>

#include "game/board/FieldManager.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/StageInfo.h"
#include "game/data/TrapInfo.h"
#include "game/data/UnlockCondition.h"
#include "game/data/UpgradeLines.h"
#include "game/data/WaveList.h"
#include "game/flow/GameFlowManager.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUpgrades.h"
#include "game/screens/StageFieldPreview.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/waves/WaveController.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/text/StringBuilder.h"

namespace game
{

using System::String;
using System::Text::StringBuilder;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// The counter is shared by all windows, so two windows do not hold the same ticket number.
int32_t TooltipWindow::ticketCounter = 0;
StringBuilder* TooltipWindow::builder = nullptr;

namespace
{
String* TooltipWindowText(const char* text)
{
    return String::New(text);
}

// Looks the text up by key, whereas TooltipWindowText wraps the characters as they stand. Formats
// and keys that TextLocalizer::Format resolves itself go through the latter.
String* TooltipWindowKey(const char* key)
{
    return TextLocalizer::Get(String::New(key));
}

// The builder of the compositions, emptied.
StringBuilder* Fresh()
{
    // The compositions are static and can run before any window has been made, so the builder may
    // not exist yet. Emptying it discards whatever an earlier caller left in it: take ToString
    // before anything calls Fresh again.
    pravik::EnsureClassConstructed(pravik::ClassOf<TooltipWindow>());
    TooltipWindow::builder->set_Length(0);
    return TooltipWindow::builder;
}

void AppendFormat(StringBuilder* into, const char* format, pravik::Object* a)
{
    into->Append(String::Format(String::New(format), pravik::Array<pravik::Object*>::New({a})));
}

void AppendFormat(StringBuilder* into, const char* format, pravik::Object* a, pravik::Object* b)
{
    into->Append(String::Format(String::New(format), pravik::Array<pravik::Object*>::New({a, b})));
}

// The stat lines of an upgrade record's values at the level factor; spells
// skip stat B and show stat C always as a percent.
void AppendStatLines(StringBuilder* into, System::Collections::Generic::Dictionary<String*, float>* values,
                     float f, bool next, bool spell)
{
    if (values == nullptr)
        return;
    // The lines follow the order of the dictionary. A name other than the three known stats adds
    // no line.
    for (auto entry : *values)
    {
        const std::string name = String::ToUtf8(entry.get_Key());
        const float s = entry.get_Value();
        const char* label = nullptr;
        int kind = 0; // 0 percent, 1 small percent, 2 absolute
        if (name == TooltipWindow::kStatA)
        {
            label = TooltipWindow::kStatALabel;
            // The kind is chosen from the value per level, not from the product with the factor,
            // so the current and the next level of one stat are written in the same style.
            kind = s < 0.01f ? 1 : 0;
        }
        else if (name == TooltipWindow::kStatB)
        {
            if (spell)
                continue;
            label = TooltipWindow::kStatBLabel;
            kind = s >= 1.0f ? 2 : 0;
        }
        else if (name == TooltipWindow::kStatC)
        {
            label = TooltipWindow::kStatCLabel;
            kind = spell ? 0 : (s < 0.01f ? 1 : 0);
        }
        else
            continue;
        pravik::Object* value = nullptr;
        const char* format = nullptr;
        if (kind == 0)
        {
            // The fraction is cut off, and the small addition keeps a product that falls just
            // under a whole number from losing a point. A value of 0.05 at factor 3 gives 15.005
            // and shows 15.
            value = pravik::Box(int32_t(std::trunc(f * s * 100.0f + 0.005f)));
            format = next ? TooltipWindow::kNextPercentFormat : TooltipWindow::kCurrentPercentFormat;
        }
        else if (kind == 1)
        {
            // Small percentages stay a float, because cutting them to a whole number would show
            // many as 0: a value of 0.002 at factor 2 gives 0.405.
            value = pravik::Box(f * s * 100.0f + 0.005f);
            format =
                next ? TooltipWindow::kNextSmallPercentFormat : TooltipWindow::kCurrentSmallPercentFormat;
        }
        else
        {
            // Absolute values are rounded to the nearest whole number: 2.25 at factor 3 is 6.75,
            // plus 0.5 is 7.25, which shows 7.
            value = pravik::Box(int32_t(std::trunc(f * s + 0.5f)));
            format = next ? TooltipWindow::kNextAbsoluteFormat : TooltipWindow::kCurrentAbsoluteFormat;
        }
        AppendFormat(into, format, TooltipWindowKey(label), value);
    }
}

void AppendPriceLines(StringBuilder* into, int32_t level)
{
    // The price of a step equals the level it starts from, so going from level 3 to 4 costs 3
    // gems. The first step has a text of its own that takes no number.
    const int32_t price = level;
    if (level == 1)
        into->Append(TextLocalizer::Format(TooltipWindowText(TooltipWindow::kFirstPriceKey),
                                           pravik::Array<pravik::Object*>::New(0)));
    else
        into->Append(TextLocalizer::Format(TooltipWindowText(TooltipWindow::kPriceKey), pravik::Box(price)));
    UserProgress* progress = pravik::NotNull(UserDataManager::get_Progress());
    // Having exactly the price is enough. The shortage line is given the whole price, not the
    // missing part: 2 gems at level 3 pass 3.
    if (progress->Gems < price)
        into->Append(
            TextLocalizer::Format(TooltipWindowText(TooltipWindow::kShortageKey), pravik::Box(price)));
}

// The records of a kind, or null when the data holds none for it (the
// repository's own getters fail on a missing kind).
TrapInfo* FindTrap(TrapType kind)
{
    TrapInfo* info = nullptr;
    // Without a repository the answer is the same null as for an unknown kind, so callers need
    // only one test.
    if (DataRepository::Instance != nullptr)
        DataRepository::Instance->traps->TryGetValue(kind, &info);
    return info;
}

SpellInfo* FindSpell(SpellType id)
{
    SpellInfo* info = nullptr;
    if (DataRepository::Instance != nullptr)
        DataRepository::Instance->spells->TryGetValue(id, &info);
    return info;
}

void AppendLevelLine(StringBuilder* into, const char* format, const char* key, int32_t level)
{
    AppendFormat(into, format, TooltipWindowKey(key), pravik::Box(level));
}
} // namespace

// Starts the ticket numbers at 0 and makes the shared builder. Code that uses either one asks for
// the class to be constructed first.
void TooltipWindow::StaticCtor()
{
    ticketCounter = 0;
    builder = pravik::New<StringBuilder>();
}

void TooltipWindow::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // Issued tickets start at 0, so a window that has shown nothing yet matches none of them.
    ticket = -1;
}

// Turns a point into the space of the window's parent, where its local position is set. Only x and
// y are converted: the window keeps its own local z and so its depth among its siblings. Under an
// unscaled, unrotated parent at (2, 1), the point (3, 3) becomes (1, 2).
Vector3 TooltipWindow::ToLocalPoint(float x, float y, float z)
{
    (void)z;
    TavroEngine::Transform* own = get_transform();
    const float depth = own->get_localPosition().z;
    TavroEngine::Transform* parent = own->get_parent();
    // Without a parent, local and world positions are the same, so x and y need no conversion.
    if (!Object::op_Implicit(parent))
        return Vector3(x, y, depth);
    const TavroEngine::Matrix4x4 m = parent->get_worldToLocalMatrix();
    return Vector3(m.m00 * x + m.m01 * y + m.m02 * z + m.m03, m.m10 * x + m.m11 * y + m.m12 * z + m.m13,
                   depth);
}

// Opens a showing: takes the ticket, converts the point and activates the window. The ticket
// replaces the earlier one, so hides still held for the previous content stop matching from here
// on.
int32_t TooltipWindow::Begin(float x, float y, float z, Vector3& local)
{
    // The static constructor sets the counter back to 0, so it has to run before the first ticket
    // is taken and not after.
    pravik::EnsureClassConstructed(pravik::ClassOf<TooltipWindow>());
    ticket = ticketCounter++;
    local = ToLocalPoint(x, y, z);
    get_gameObject()->SetActive(true);
    return ticket;
}

// A null text hides the line. Showings without a price must pass null, because the window is
// reused and would otherwise keep the value of the last tooltip.
void TooltipWindow::SetValueLine(String* text)
{
    px2dTextMesh* line = pravik::NotNull(priceText);
    line->get_gameObject()->SetActive(text != nullptr);
    if (text != nullptr)
        line->SetText(text);
}

// The common ending of showings with no value line. It takes a point already converted by Begin
// and passes the ticket through, so that callers can return its result directly.
int32_t TooltipWindow::ShowTitleAndBody(int32_t shown, Vector3 at, String* title, String* body,
                                        bool automaticWidth, int32_t hAnchor, int32_t vAnchor)
{
    pravik::NotNull(titleText)->SetText(title);
    SetValueLine(nullptr);
    pravik::NotNull(bodyText)->SetText(body);
    autoWidth = automaticWidth;
    Show(hAnchor, vAnchor, at.x, at.y, at.z);
    return shown;
}

int32_t TooltipWindow::ShowText(String* title, String* body, bool automaticWidth, float x, float y, float z,
                                int32_t hAnchor, int32_t vAnchor)
{
    Vector3 at;
    const int32_t shown = Begin(x, y, z, at);
    return ShowTitleAndBody(shown, at, title, body, automaticWidth, hAnchor, vAnchor);
}

// Sizes the frame to the texts already set and moves the window so that the chosen edge lies on
// the point. The coordinates are local ones, as ToLocalPoint returns them. hAnchor 0, 1 and 2 put
// the left edge, the centre or the right edge on x; vAnchor 0, 1 and 2 put the top, the centre or
// the bottom on y. Any other value puts that coordinate at 0.
void TooltipWindow::Show(int32_t hAnchor, int32_t vAnchor, float x, float y, float z)
{
    if (!Object::op_Implicit(frame))
        return;
    px2dTextMesh* body = pravik::NotNull(bodyText);
    px2dTextMesh* title = pravik::NotNull(titleText);
    px2dFontData* font = body->GetFont();
    const float t = font != nullptr ? font->pixelUnit.x : 0.0f;
    int32_t width = kMinimumWidth;
    if (autoWidth && t > 0.0f)
    {
        const float titleWidth = title->GetEstimatedMeshBoundsForString(title->GetText()).get_size().x;
        // The wrap width left by the last tooltip would limit this measurement, so the measuring
        // width is set first and the real one only after the width is known.
        body->SetWrapWidth(kMeasureWidth);
        String* text = body->GetText();
        // A body that is still a key is measured by its translation, as the length of the key says
        // nothing about the width of the text.
        if (text != nullptr && text->StartsWith(String::New(TextLocalizer::kKeyMarker)))
            text = TextLocalizer::Get(text);
        const float bodyWidth = body->GetEstimatedMeshBoundsForString(text).get_size().x;
        // Dividing by the font's pixel unit turns lengths into the units of the wrap width.
        // Rounding up leaves room for the last part of a pixel: 1.234 at 0.01 is 123.4 and becomes
        // 124. The widest of the title, the body and the minimum wins.
        width = std::max({kMinimumWidth, int32_t(std::ceil(std::fabs(titleWidth) / t)),
                          int32_t(std::ceil(std::fabs(bodyWidth) / t))});
    }
    // Must come before the bounds are taken, because the wrapping decides how many rows the body
    // has and so how high the frame is.
    body->SetWrapWidth(width);
    const TavroEngine::Bounds bounds = body->GetEstimatedMeshBoundsForString(body->GetText());
    // The frame is measured in pixels, 100 to a unit, with a margin added. A wrap width of 150 at
    // 0.0125 is 1.875 units; (1.875 + 0.05) * 100 = 192.5 is cut to 192, and 12 more make 204.
    const int32_t w = int32_t(std::trunc((float(width) * t + 0.05f) * 100.0f)) + 12;
    const float bodyY = body->get_transform()->get_localPosition().y;
    // The height runs from the window's origin down to the lowest row: the body's offset plus the
    // depth of its text plus a margin. A body at y -0.3 whose text reaches -0.504 gives 0.854, so
    // 85 pixels.
    const int32_t h =
        int32_t(std::trunc((std::fabs(bodyY) + std::fabs(bounds.get_min().y) + 0.05f) * 100.0f));
    frame->SetDimensions(Vector2(float(w), float(h)));

    // The frame is centred on the window's x, so its left edge lies half a width to the left and
    // the texts start 7 pixels inside it. For a width of 204 that is (7 - 102) / 100 = -0.95.
    const float left = (7.0f - float(w) / 2.0f) / 100.0f;
    for (px2dTextMesh* text : {title, body})
    {
        TavroEngine::Transform* place = text->get_transform();
        const Vector3 at = place->get_localPosition();
        place->set_localPosition(Vector3(left, at.y, at.z));
    }
    if (Object::op_Implicit(priceText))
    {
        // The value line mirrors the texts, 7 pixels inside the right edge: +0.95 for a width of
        // 204.
        TavroEngine::Transform* place = priceText->get_transform();
        const Vector3 at = place->get_localPosition();
        place->set_localPosition(Vector3((float(w) / 2.0f - 7.0f) / 100.0f, at.y, at.z));
    }

    // Half the width in units. From here x is the window's centre, so a left anchor moves it right
    // by this much and a right anchor moves it left.
    const float a = float(w) * 0.01f / 2.0f;
    if (hAnchor == 0)
        x += a;
    else if (hAnchor == 2)
        x -= a;
    else if (hAnchor != 1)
        x = 0.0f;
    // The left edge is tested first, so a window wider than the screen is lined up with the left
    // side and runs over on the right.
    if (x - a < -kHalfWidth)
        x = a - kHalfWidth;
    else if (x + a > kHalfWidth)
        x = kHalfWidth - a;

    // The height in units. y stands for the top edge, since the window hangs down from its origin:
    // a height of 0.85 at y 1 reaches down to 0.15.
    const float b = float(h) * 0.01f;
    if (vAnchor == 0)
    {
        if (y - b < -kHalfHeight)
            y = b - kHalfHeight;
        else if (y > kHalfHeight)
            y = kHalfHeight;
    }
    else if (vAnchor == 1)
        y += b / 2.0f;
    else if (vAnchor == 2)
    {
        // The point marks the bottom edge, so the top lies a full height above it. The top is
        // tested before the bottom here, the reverse of the first case. The centred case has no
        // such limits.
        y += b;
        if (y > kHalfHeight)
            y = kHalfHeight;
        else if (y - b < -kHalfHeight)
            y = b - kHalfHeight;
    }
    else
        y = 0.0f;
    get_transform()->set_localPosition(Vector3(x, y, z));
}

// Hides the window only if the ticket is still the current one. If ticket 7 was followed by ticket
// 8 on this window, hiding 7 does nothing and returns false. The ticket is not cleared, so a
// second call with the same number returns true again.
bool TooltipWindow::HideTicket(int32_t shown)
{
    if (shown != ticket)
        return false;
    get_gameObject()->SetActive(false);
    return true;
}

// Hides whatever is shown, regardless of tickets. The result tells whether the window was active
// before.
bool TooltipWindow::Hide()
{
    if (!get_gameObject()->get_activeSelf())
        return false;
    get_gameObject()->SetActive(false);
    return true;
}

Vector2 TooltipWindow::GetFrameSize()
{
    // The frame keeps its size in pixels, 100 to a unit; callers get units.
    const Vector2 size = pravik::NotNull(frame)->GetDimensions();
    return Vector2(size.x / 100.0f, size.y / 100.0f);
}

int32_t TooltipWindow::ShowTrap(TrapType kind, float x, float y, float z, int32_t hAnchor, int32_t vAnchor)
{
    TrapInfo* info = FindTrap(kind);
    // Returning before Begin leaves an open tooltip and its ticket as they were.
    if (info == nullptr)
        return -1;
    Vector3 at;
    const int32_t shown = Begin(x, y, z, at);
    pravik::NotNull(titleText)->SetText(info->name);
    const int32_t price = DataRepository::GetTrapPrice(kind);
    // A negative price means there is none to show, and the line is hidden. A price of 0 is shown.
    SetValueLine(price < 0 ? nullptr : String::Format(kPriceFormat, price));
    String* body = TextLocalizer::Get(info->desc);
    body = String::Concat(body, TooltipWindowText(kSeparator),
                          TooltipWindowKey(info->wall ? kWallPlacementKey : kFloorPlacementKey));
    pravik::NotNull(bodyText)->SetText(body);
    autoWidth = true;
    Show(hAnchor, vAnchor, at.x, at.y, at.z);
    return shown;
}

// Works like ShowTrap but has no price: the value line is cleared, and the body is the description
// followed by a fixed note.
int32_t TooltipWindow::ShowSpell(SpellType id, float x, float y, float z, int32_t hAnchor, int32_t vAnchor)
{
    SpellInfo* info = FindSpell(id);
    if (info == nullptr)
        return -1;
    Vector3 at;
    const int32_t shown = Begin(x, y, z, at);
    return ShowTitleAndBody(shown, at, info->name,
                            String::Concat(TextLocalizer::Get(info->desc), TooltipWindowText(kSeparator),
                                           TooltipWindowKey(kSpellNoteKey)),
                            true, hAnchor, vAnchor);
}

int32_t TooltipWindow::ShowTrapTier(TrapTierInfo* tier, int32_t tierKey, TrapType kind, float x, float y,
                                    float z, int32_t hAnchor, int32_t vAnchor)
{
    Vector3 at;
    pravik::EnsureClassConstructed(pravik::ClassOf<TooltipWindow>());
    // The steps of Begin are done by hand, because here the window is activated only after its
    // texts are set.
    const int32_t shown = ticket = ticketCounter++;
    at = ToLocalPoint(x, y, z);
    SetValueLine(nullptr);
    // A null tier is a valid call: it shows the locked texts and still hands out a ticket.
    if (tier == nullptr)
    {
        pravik::NotNull(titleText)->SetText(TooltipWindowText(kLockedTitle));
        pravik::NotNull(bodyText)->SetText(TooltipWindowText(kLockedBody));
    }
    else
    {
        pravik::NotNull(titleText)->SetText(tier->name);
        StringBuilder* body = Fresh();
        body->Append(TextLocalizer::Translate(tier->desc));
        // Tier keys 1 and 2 need levels 5 and 10; keys 3 and 4 both need 15, hence the cap at 3.
        // ComposeTrapUpgrade uses the same rule, so the two must change together.
        const int32_t required = std::min(tierKey, 3) * 5;
        UserUpgrades* upgrades = UserDataManager::get_Upgrades();
        // Without upgrade data the trap counts as level 1, the level of a trap not yet upgraded,
        // so the requirement line appears.
        const int32_t level = upgrades != nullptr ? upgrades->GetUpgradeLevel(kind) : 1;
        if (level < required)
            body->Append(TextLocalizer::Format(TooltipWindowText(kRequiredLevelKey), pravik::Box(required)));
        int32_t limit = 1;
        GameFlowManager* flow = GameFlowManager::Instance;
        // Outside endless play the limit stays 1. In endless play it grows by one every ten waves:
        // 8 announced waves give 9 / 10 + 1 = 1, 9 give 2 and 25 give 3, as the division drops the
        // remainder.
        if (Object::op_Implicit(flow) && Object::op_Implicit(flow->waveController) &&
            flow->waveController->endless)
            limit = (flow->waveController->get_WavesAnnounced() + 1) / 10 + 1;
        // Only tier keys 3 and 4 share this limit. Reaching it adds a notice to the text and
        // nothing more.
        if (tierKey > 2 && Object::op_Implicit(FieldManager::Instance) &&
            FieldManager::Instance->GetHighTierCount(kind) >= limit)
            body->Append(TooltipWindowKey(kTopTierLimitKey));
        pravik::NotNull(bodyText)->SetText(body->ToString());
    }
    get_gameObject()->SetActive(true);
    autoWidth = true;
    Show(hAnchor, vAnchor, at.x, at.y, at.z);
    return shown;
}

// Lists the units of a wave route by route. Each route is counted on its own, so a group that uses
// several routes appears in full under each of them.
int32_t TooltipWindow::ShowWave(WaveInfo* wave, int32_t number, float x, float y, float z, int32_t hAnchor,
                                int32_t vAnchor)
{
    Vector3 at;
    const int32_t shown = Begin(x, y, z, at);
    WaveInfo* record = pravik::NotNull(wave);
    if (record->IsBossWave())
        pravik::NotNull(titleText)->SetText(
            String::Format(kBossTitleFormat, TooltipWindowKey(kBossKey), TooltipWindowKey(kWaveKey)));
    else
        pravik::NotNull(titleText)->SetText(
            String::Format(kWaveTitleFormat, TooltipWindowKey(kWaveKey), number));
    SetValueLine(nullptr);
    String* body = String::Empty();
    // Only routes 0 to 9 are looked at; a group on any other route adds nothing to the text.
    for (int32_t r = 0; r <= 9; ++r)
    {
        auto* counts = pravik::New<System::Collections::Generic::Dictionary<int32_t, int32_t>>();
        // Remembers the types in the order they first appear, so the lines follow the wave's own
        // order and do not depend on the dictionary's.
        auto* order = pravik::New<System::Collections::Generic::List<int32_t>>();
        if (record->spawn != nullptr)
            for (SpawnGroupInfo* group : *record->spawn)
            {
                if (group == nullptr)
                    continue;
                bool onRoute = false;
                // A list of routes takes precedence over the single route. A route that the list
                // names twice still counts the group once.
                if (group->routes != nullptr)
                {
                    for (int32_t id : *group->routes)
                        onRoute = onRoute || id == r;
                }
                else
                    onRoute = group->route == r;
                if (!onRoute)
                    continue;
                // A count of zero or less is shown as one unit.
                const int32_t add = std::max(1, group->count);
                // Every type in a group gets the group's whole count: a count of 3 with types 5
                // and 7 adds 3 to each. The type joins the order list only when the dictionary
                // does not hold it yet.
                auto count = [&](int32_t type)
                {
                    int32_t have = 0;
                    if (!counts->TryGetValue(type, &have))
                        order->Add(type);
                    counts->set_Item(type, have + add);
                };
                if (group->types != nullptr)
                    for (int32_t type : *group->types)
                        count(type);
                else
                    count(group->type);
            }
        if (order->get_Count() == 0)
            continue;
        body = String::Concat(body, String::Format(kRouteHeaderFormat, TooltipWindowKey(kRouteKey), r + 1));
        for (int32_t type : *order)
        {
            EntityInfo* entity = DataRepository::GetEntityInfo(EntityType(type));
            // Only the first entry of the name list is used. A unit without a record or a name
            // still gets its line, with the count and an empty name.
            String* name = entity != nullptr && entity->name != nullptr && entity->name->Length() > 0
                               ? TextLocalizer::Translate(entity->name->Data()[0])
                               : String::Empty();
            body = String::Concat(body, String::Format(kUnitLineFormat, name, counts->get_Item(type)));
        }
        body = String::Concat(body, String::Format(kLineSeparator, r));
    }
    // Each route block ends with a separator, and the last one would leave a gap at the foot of
    // the window. One character is cut at its last occurrence and the text on both sides is kept.
    // A wave with no listed units has nothing to cut.
    const int32_t last = body->LastIndexOf(String::New(kLineSeparator)->get_Chars(0));
    if (last >= 0)
        body = String::Concat(body->Substring(0, last), body->Substring(last + 1));
    pravik::NotNull(bodyText)->SetText(body);
    autoWidth = true;
    Show(hAnchor, vAnchor, at.x, at.y, at.z);
    return shown;
}

int32_t TooltipWindow::ShowTrapUpgrade(TrapUpgradeInfo* upgrade, int32_t level, float x, float y, float z,
                                       int32_t hAnchor, int32_t vAnchor)
{
    Vector3 at;
    const int32_t shown = Begin(x, y, z, at);
    // The upgrade record only refers to its trap; the title comes from that trap's own record.
    TrapInfo* owner = FindTrap(pravik::NotNull(upgrade)->ownerTrapIndex);
    if (owner == nullptr)
        return -1;
    return ShowTitleAndBody(shown, at, owner->name, ComposeTrapUpgrade(upgrade, level), true, hAnchor,
                            vAnchor);
}

int32_t TooltipWindow::ShowSpellUpgrade(SpellUpgradeInfo* perk, int32_t level, float x, float y, float z,
                                        int32_t hAnchor, int32_t vAnchor)
{
    Vector3 at;
    const int32_t shown = Begin(x, y, z, at);
    // Despite the field's name, the index is looked up among the spells here.
    SpellInfo* owner = FindSpell(pravik::NotNull(perk)->ownerTrapIndex);
    if (owner == nullptr)
        return -1;
    return ShowTitleAndBody(shown, at, owner->name, ComposeSpellUpgrade(perk, level), true, hAnchor, vAnchor);
}

int32_t TooltipWindow::ShowBonusUpgrade(BonusInfo* bonus, int32_t level, float x, float y, float z,
                                        int32_t hAnchor, int32_t vAnchor)
{
    Vector3 at;
    const int32_t shown = Begin(x, y, z, at);
    return ShowTitleAndBody(shown, at, pravik::NotNull(bonus)->name, ComposeBonusUpgrade(bonus, level), true,
                            hAnchor, vAnchor);
}

// Writes to the shared builder without emptying it, so it may only be called after Fresh, while a
// composition is under way. A count of 1 gets no plural suffix, 2 or more do.
void TooltipWindow::AppendStageRunes(int32_t n)
{
    builder->Append(TextLocalizer::Format(TooltipWindowText(kRuneCountKey), pravik::Box(n),
                                          n < 2 ? String::Empty() : TooltipWindowKey(kPluralSuffixKey)));
}

int32_t TooltipWindow::ShowStage(StageInfo* stage, float x, float y, float z, int32_t hAnchor,
                                 int32_t vAnchor)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<TooltipWindow>());
    // The ticket is taken before the null test, so a call with a null stage also makes the earlier
    // ticket stale.
    const int32_t shown = ticket = ticketCounter++;
    if (stage == nullptr)
        return -1;
    const Vector3 at = ToLocalPoint(x, y, z);
    get_gameObject()->SetActive(true);
    pravik::NotNull(titleText)->SetText(stage->name);
    SetValueLine(nullptr);
    StringBuilder* body = Fresh();
    if (!String::IsNullOrEmpty(stage->desc))
        body->Append(stage->desc);
    UserProgress* progress = UserDataManager::get_Progress();
    // Without user progress there is no result, and the rune line is left out just as for a stage
    // with no runes.
    StageProgress* result = progress != nullptr ? progress->GetStageProgress(stage->uniqueID) : nullptr;
    if (result != nullptr && result->clearRuneCount > 0)
        AppendStageRunes(result->clearRuneCount);
    pravik::NotNull(bodyText)->SetText(body->ToString());
    autoWidth = true;
    Show(hAnchor, vAnchor, at.x, at.y, at.z);
    return shown;
}

// Shows what a stage offers: its requirement, what it unlocks, its bonuses and the runes won. The
// title is not set here, so it keeps its present text, which still counts towards the width that
// Show measures.
int32_t TooltipWindow::ShowStageDetails(StageInfo* stage, StageFieldPreview* preview, float x, float y,
                                        float z, int32_t hAnchor, int32_t vAnchor)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<TooltipWindow>());
    const int32_t shown = ticket = ticketCounter++;
    if (stage == nullptr)
        return -1;
    if (Object::op_Implicit(preview))
    {
        // A stage with an alternative key has its level loaded by that key from a file, any other
        // from the resources. The preview then becomes a child of this window and moves with it.
        if (stage->HasAltKey())
            preview->LoadFromFile(stage->altKey, stage->level);
        else
            preview->LoadFromResources(stage->level);
        preview->get_transform()->set_parent(get_transform());
        preview->get_gameObject()->SetActive(true);
    }
    StringBuilder* body = Fresh();
    const Vector3 at = ToLocalPoint(x, y, z);
    get_gameObject()->SetActive(true);
    SetValueLine(nullptr);
    if (!String::IsNullOrEmpty(stage->specialRequirement))
        AppendFormat(body, kSpecialRequirementFormat, TooltipWindowKey(kSpecialRequirementKey));
    // Marks where the details begin, after the requirement text. The prefix compares with this
    // mark, so the first detail gets no separator even when a requirement stands before it.
    const int32_t detailsStart = body->get_Length();
    auto prefix = [&]() -> String*
    { return body->get_Length() > detailsStart ? TooltipWindowText(kLineSeparator) : String::Empty(); };
    // Tells whether an unlock condition refers to this stage. The ids are compared by content, and
    // a null condition matches no stage.
    auto names = [&](UnlockCondition* condition)
    { return condition != nullptr && String::Equals(condition->stage, stage->uniqueID); };
    // None serves as the end of the range, so a kind numbered after it would be left out. Kinds
    // without a record are passed over.
    for (int32_t kind = 0; kind < int32_t(TrapType::None); ++kind)
    {
        TrapInfo* info = FindTrap(TrapType(kind));
        // A record without an unlock condition names no stage: skipped.
        if (info == nullptr || !names(info->unlockCondition))
            continue;
        body->Append(
            String::Format(String::New(kUnlockLineFormat),
                           pravik::Array<pravik::Object*>::New({prefix(), TooltipWindowKey(kUnlockLabelKey),
                                                                TextLocalizer::Get(info->name)})));
    }
    for (int32_t id = 0; id < int32_t(SpellType::None); ++id)
    {
        SpellInfo* info = FindSpell(SpellType(id));
        if (info == nullptr || !names(info->unlockCondition))
            continue;
        body->Append(
            String::Format(String::New(kUnlockLineFormat),
                           pravik::Array<pravik::Object*>::New({prefix(), TooltipWindowKey(kUnlockLabelKey),
                                                                TextLocalizer::Get(info->name)})));
    }
    // The range ends before Ironman, so that mode gets no unlock line whatever its condition says.
    // Mode lines carry an extra suffix that tells them from traps and spells.
    for (int32_t mode = 0; mode < int32_t(ModeType::Ironman); ++mode)
    {
        ModeInfo* info = DataRepository::GetModeInfo(ModeType(mode));
        if (info == nullptr || !names(info->unlockCondition))
            continue;
        body->Append(String::Format(String::New(kModeUnlockLineFormat),
                                    pravik::Array<pravik::Object*>::New(
                                        {prefix(), TooltipWindowKey(kUnlockLabelKey),
                                         TextLocalizer::Get(info->name), TooltipWindowKey(kModeSuffixKey)})));
    }
    if (stage->freeBarricadeCount >= 1)
    {
        body->Append(prefix());
        body->Append(TooltipWindowText(kFreeBarricadeLeadIn));
        body->Append(TextLocalizer::Format(TooltipWindowText(kFreeBarricadeKey),
                                           pravik::Box(stage->freeBarricadeCount)));
    }
    if (stage->gemBonus > 0)
    {
        body->Append(prefix());
        // The amount goes into the line (the bare key would leave it out).
        body->Append(String::Format(String::New(kGemBonusFormat),
                                    pravik::Array<pravik::Object*>::New({TextLocalizer::Format(
                                        TooltipWindowText(kGemBonusKey), pravik::Box(stage->gemBonus))})));
    }
    UserProgress* progress = UserDataManager::get_Progress();
    StageProgress* result = nullptr;
    // Stages with an alternative key keep their results apart, so the rune count must be read from
    // the same set that the key points to.
    if (progress != nullptr)
        result = stage->HasAltKey() ? progress->GetAltStageProgress(stage->uniqueID)
                                    : progress->GetStageProgress(stage->uniqueID);
    if (result != nullptr && result->clearRuneCount > 0)
    {
        body->Append(prefix());
        AppendStageRunes(result->clearRuneCount);
    }
    pravik::NotNull(bodyText)->SetText(body->ToString());
    autoWidth = true;
    Show(hAnchor, vAnchor, at.x, at.y, at.z);
    return shown;
}

int32_t TooltipWindow::ShowMode(ModeInfo* mode, float x, float y, float z, int32_t hAnchor, int32_t vAnchor)
{
    if (mode == nullptr)
        return -1;
    Vector3 at;
    const int32_t shown = Begin(x, y, z, at);
    pravik::NotNull(titleText)->SetText(mode->name);
    pravik::NotNull(bodyText)->SetText(TextLocalizer::Translate(mode->desc));
    // The value line, used for a trap's price elsewhere, carries the experience multiplier here.
    SetValueLine(TextLocalizer::Format(TooltipWindowText(kMultiplierKey), pravik::Box(mode->expMultiplier)));
    autoWidth = true;
    Show(hAnchor, vAnchor, at.x, at.y, at.z);
    return shown;
}

// Composes the text without needing a window, so it can be used for other displays as well. Null
// comes back when the upgrade or its trap has no record.
String* TooltipWindow::ComposeTrapUpgrade(TrapUpgradeInfo* upgrade, int32_t level)
{
    if (upgrade == nullptr)
        return nullptr;
    TrapInfo* owner = FindTrap(upgrade->ownerTrapIndex);
    if (owner == nullptr)
        return nullptr;
    StringBuilder* text = Fresh();
    AppendLevelLine(text, kCurrentLevelFormat, kCurrentLevelKey, level);
    // Level 1 is the state before any upgrade, so the values count level - 1 steps: level 4 shows
    // three times the value per level.
    if (level == 1)
        text->Append(TooltipWindowKey(kNotUpgradedKey));
    else
        AppendStatLines(text, upgrade->values, float(level - 1), false, false);

    // Tier keys 1, 2, then the first of 3 and 4: open at 5, 10 and 15 as
    // tiers 2, 3 and 4.
    if (owner->tiers != nullptr)
    {
        // Three places are enough: keys 1 and 2, and at most one of 3 and 4.
        int32_t keys[3];
        int32_t count = 0;
        for (int32_t key : {1, 2})
            if (owner->tiers->ContainsKey(key))
                keys[count++] = key;
        if (owner->tiers->ContainsKey(3))
            keys[count++] = 3;
        else if (owner->tiers->ContainsKey(4))
            keys[count++] = 4;
        bool nextShown = false;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t key = keys[i];
            const int32_t opensAt = std::min(key, 3) * 5;
            const int32_t tier = std::min(key, 3) + 1;
            const bool top = key >= 3;
            // A lower tier is announced only during the five levels before the next threshold, the
            // top one from 15 on. At level 12, key 1 (5 to 9) is silent and key 2 (10 to 14) is
            // shown.
            const bool open = top ? level >= 15 : (level >= opensAt && level < opensAt + 5);
            if (open)
                text->Append(TextLocalizer::Format(TooltipWindowText(kTierUnlockedKey), pravik::Box(opensAt),
                                                   pravik::Box(tier)));
            // The keys are in rising order, so the first one above the level is the nearest. At
            // level 7, key 1 is announced as open and key 2 as next, at level 10 as tier 3.
            if (!nextShown && opensAt > level)
            {
                nextShown = true;
                text->Append(TextLocalizer::Format(TooltipWindowText(kNextTierKey), pravik::Box(opensAt),
                                                   pravik::Box(tier)));
            }
        }
    }

    if (level < upgrade->maxLevel)
    {
        AppendLevelLine(text, kNextLevelFormat, kNextLevelKey, level + 1);
        // The next level is shown with its full value, not with the gain: from level 4 the factor
        // is 4, against 3 in the lines above.
        AppendStatLines(text, upgrade->values, float(level), true, false);
        AppendPriceLines(text, level);
    }
    else
        text->Append(TooltipWindowKey(kMaxLevelKey));
    return text->ToString();
}

String* TooltipWindow::ComposeSpellUpgrade(SpellUpgradeInfo* perk, int32_t level)
{
    if (perk == nullptr)
        return nullptr;
    SpellInfo* owner = FindSpell(perk->ownerTrapIndex);
    if (owner == nullptr)
        return nullptr;
    StringBuilder* text = Fresh();
    AppendLevelLine(text, kCurrentLevelFormat, kCurrentLevelKey, level);
    if (level == 1)
        text->Append(TooltipWindowKey(kNotUpgradedKey));
    else
    {
        AppendStatLines(text, perk->values, float(level - 1), false, true);
        // From level 10 on the spell's bonus text joins the current values, but only for spells
        // that have one.
        if (level >= 10 && owner->bonus != nullptr)
            text->Append(TextLocalizer::Translate(owner->bonus));
    }
    if (level < perk->maxLevel)
    {
        AppendLevelLine(text, kNextLevelFormat, kNextLevelKey, level + 1);
        AppendStatLines(text, perk->values, float(level), true, true);
        AppendPriceLines(text, level);
    }
    else
        text->Append(TooltipWindowKey(kMaxLevelKey));
    return text->ToString();
}

String* TooltipWindow::ComposeBonusUpgrade(BonusInfo* bonus, int32_t level)
{
    // A bonus record is required here, whereas the trap and spell versions answer null for a
    // missing one.
    BonusInfo* record = pravik::NotNull(bonus);
    StringBuilder* text = Fresh();
    AppendLevelLine(text, kCurrentLevelFormat, kCurrentLevelKey, level);
    if (level == 1)
        text->Append(TooltipWindowKey(kNotUpgradedKey));
    else
        AppendFormat(text, kCurrentValueFormat,
                     TextLocalizer::Format(record->desc, pravik::Box((level - 1) * record->intValue)));
    AppendLevelLine(text, kNextLevelFormat, kNextLevelKey, level + 1);
    AppendFormat(text, kNextValueFormat,
                 TextLocalizer::Format(record->desc, pravik::Box(level * record->intValue)));
    // No maximum level is tested for a bonus, so the next value and its price are part of the text
    // at every level.
    AppendPriceLines(text, level);
    return text->ToString();
}

namespace
{
pravik::FieldInfo kTooltipFields[] = {
    PRAVIK_FIELD(TooltipWindow, frame, pravik::kFieldPublic),
    PRAVIK_FIELD(TooltipWindow, titleText, pravik::kFieldPublic),
    PRAVIK_FIELD(TooltipWindow, priceText, pravik::kFieldPublic),
    PRAVIK_FIELD(TooltipWindow, bodyText, pravik::kFieldPublic),
    PRAVIK_FIELD(TooltipWindow, autoWidth, pravik::kFieldPublic),
    PRAVIK_FIELD(TooltipWindow, ticket, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TooltipWindow, ticketCounter, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TooltipWindow, builder, pravik::kFieldPrivate),
};
// The entries made with kStaticMethod need no window to be called on. Begin, SetValueLine,
// ShowTitleAndBody and AppendStageRunes only serve the other methods and have no entry.
pravik::MethodInfo kTooltipMethods[] = {
    PRAVIK_CTOR(TooltipWindow, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, ShowText, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, ShowTrap, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, ShowSpell, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, ShowTrapTier, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, ShowWave, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, ShowTrapUpgrade, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, ShowSpellUpgrade, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, ShowBonusUpgrade, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, ShowStage, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, ShowStageDetails, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, ShowMode, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, Show, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, HideTicket, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, Hide, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, ToLocalPoint, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, GetFrameSize, kPublicMethod),
    PRAVIK_METHOD(TooltipWindow, ResetTickets, kStaticMethod),
    PRAVIK_METHOD(TooltipWindow, ComposeTrapUpgrade, kStaticMethod),
    PRAVIK_METHOD(TooltipWindow, ComposeSpellUpgrade, kStaticMethod),
    PRAVIK_METHOD(TooltipWindow, ComposeBonusUpgrade, kStaticMethod),
};
} // namespace

// Naming the static constructor here ties it to the class; without it the shared builder would
// stay null and Fresh would have nothing to empty.
PRAVIK_DEFINE_CLASS(TooltipWindow, {.image = kGameImage,
                                    .name = "TooltipWindow",
                                    .fields = kTooltipFields,
                                    .methods = kTooltipMethods,
                                    .staticConstructor = &TooltipWindow::StaticCtor});

} // namespace game
