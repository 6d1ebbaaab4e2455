/*
 * Provides the value lists that fields choose from, and maps typed text to stored values. Some
 * lists are fixed. The item and enemy lists are built from labels in use and cached behind a
 * mutex, then rebuilt when the labels' generation changes. resolveListText turns Tool-notation hex
 * into decimal before resolveTypedValue sees it, and resolveStoredValue starts from the entry
 * showing a stored value.
 */
#include "rom/field_lists.h"

#include "rom/user_labels.h"

#include <mutex>

#include <vector>

namespace {

// Entry i stores i. From firstWithoutByte onward every entry stores 0, so with 256 the entries 256
// and above all stand for 0.
std::vector<ValueListEntry> numbered(const std::vector<std::string>& labels, int firstWithoutByte = -1)
{
    std::vector<ValueListEntry> entries;
    entries.reserve(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int value = static_cast<int>(i);
        entries.push_back({labels[i], firstWithoutByte >= 0 && value >= firstWithoutByte ? 0 : value});
    }
    return entries;
}

const std::vector<ValueListEntry> kInflicts{{"No", 0}, {"Yes", 1}};

// Two entries share the label "Random 'stop'" but store 36 and 38.
const std::vector<ValueListEntry> kWeaponEffects{
    {"None", 0},
    {"Damage can vary", 2},
    {"1.5x hit on Mg enemies", 12},
    {"2x hit for Mg enemies", 13},
    {"Attack up when ally falls", 22},
    {"Cuts enemy's HP by 1/2", 24},
    {"Attack changes below 10 HP", 25},
    {"Random 'stop'", 36},
    {"Random 'stop'", 38},
    {"Random 'slow'", 39},
    {"Random 'stop' on machines", 40},
    {"Random 'chaos'", 41},
    {"Unused ( random 'chaos' ?)", 46},
    {"4x damage at critical", 47},
    {"Unused (causes 9999 damage at critical)", 56},
};

// two labels end in a blank, four quote the status they name
const std::vector<ValueListEntry> kArmorEffects{
    {"None", 0},
    {"Cuts physical damage by 1/3 ", 23},
    {"Absorbs 50% of lightning hits", 26},
    {"Absorbs 50% of shadow hits", 27},
    {"Absorbs 50% of water hits", 28},
    {"Absorbs 50% of fire hits", 29},
    {"Absorbs lightning hits", 31},
    {"Absorbs shadow hits", 32},
    {"Absorbs water hits", 33},
    {"Absorbs fire hits", 34},
    {"Prevents \"chaos\"", 42},
    {"Prevents \"lock\"", 43},
    {"Prevents \"stop\" and \"slow\"", 44},
    {"Protects status", 45},
    {"Cuts magic attacks by 1/3", 49},
    {"Causes \"chaos\" ", 50},
    {"50% less time between attacks", 51},
};

// entry i stands for the stored byte i; "19 - " ends with a blank
const std::vector<ValueListEntry> kHitEffects = numbered({
    "0 - Nothing",
    "1 - Nothing",
    "2 - Randomly inflicts Stop",
    "3 - Randomly inflicts Poison",
    "4 - Randomly inflicts Slow",
    "5 - Causes HP Leak",
    "6 - Randomly inflicts Lock",
    "7 - Randomly inflicts Confuse",
    "8 - Randomly inflicts Sleep",
    "9 - Randomly inflicts Blind",
    "10 - Absorbs your HP",
    "11 - Nothing",
    "12 - Nothing",
    "13 - Takes all your HP",
    "14 - Absorbs your MP",
    "15 - Absorbs more of your HP",
    "16 - Brings you down to 1 HP",
    "17 - Gives you all it's HP",
    "18 - Takes half of your HP",
    "19 - Deals more damage ",
    "20 - Deals even more damage",
    "21 - Absorbs a little of your HP",
    "22 - Deals more damage than usual",
});

// The item and enemy lists, of the labels in use: made again when those change.
std::span<const ValueListEntry> labelledList(ValueListId id)
{
    struct Made {
        // Starts at the largest 64-bit value, so a first call with any other generation builds the
        // lists.
        std::uint64_t generation = ~std::uint64_t(0);
        std::vector<ValueListEntry> items, itemBytes, enemies;
    };
    static std::mutex guard;
    static Made made;
    // The returned span views vectors that the next rebuild replaces, so it holds only until the
    // labels in use change.
    const std::lock_guard lock(guard);
    if (const std::uint64_t now = labelsInUseGeneration(); now != made.generation) {
        made.items = numbered(listLabels("items"));
        // an item byte cannot name the last four items: their entries stand for 0
        made.itemBytes = numbered(listLabels("items"), 256);
        made.enemies = numbered(listLabels("enemies"));
        made.generation = now;
    }
    // Any id other than Items or ItemBytes gives the enemy list. valueList calls this only with
    // these three ids.
    return id == ValueListId::Items ? made.items : id == ValueListId::ItemBytes ? made.itemBytes : made.enemies;
}

}  // namespace

int entryShowing(std::span<const ValueListEntry> list, int stored)
{
    // Returns the first entry storing the value, or -1 when none does. Example: in the weapon
    // effects, stored 38 gives entry 8.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].value == stored)
            return static_cast<int>(i);
    return -1;
}

Result<ValueChoice> resolveListText(std::span<const ValueListEntry> list, std::string_view typed, ValueChoice shown,
                                    std::string_view label, Notation notation, ValueFit fit)
{
    std::string text(typed);
    const auto start = typed.find_first_not_of(" \t");
    // Hex is converted only in Tool notation and only after leading spaces and tabs. Example:
    // "0x1F" becomes "31", while values above 2147483647 stay as typed.
    const bool toolHex = notation == Notation::Tool && start != std::string_view::npos
                         && (typed.substr(start, 2) == "0x" || typed.substr(start, 2) == "0X");
    if (toolHex)
        if (auto v = numericValue(typed, notation); v && *v <= 2147483647.0)
            text = std::to_string(static_cast<long long>(*v));
    auto choice = resolveTypedValue(list, shown, text, label, fit);
    // The first result stands when it succeeded or when the text was not rewritten.
    if (choice || text == typed)
        return choice;
    // the reason quotes the text as it was typed, not its decimal form
    return Result<ValueChoice>::failure(resolveTypedValue({}, {-1, -1}, typed, label).error());
}

Result<int> resolveStoredValue(std::span<const ValueListEntry> list, std::string_view typed, int stored,
                               std::string_view label, Notation notation, ValueFit fit)
{
    // The shown choice pairs the entry showing `stored` (or -1) with the stored value itself.
    auto choice = resolveListText(list, typed, {entryShowing(list, stored), stored}, label, notation, fit);
    if (!choice)
        return Result<int>::failure(choice.error());
    return choice->value;
}

std::span<const ValueListEntry> valueList(ValueListId id)
{
    // None breaks out of the switch and gets an empty span.
    switch (id) {
    case ValueListId::None:
        break;
    case ValueListId::Inflicts:
        return kInflicts;
    case ValueListId::WeaponEffects:
        return kWeaponEffects;
    case ValueListId::ArmorEffects:
        return kArmorEffects;
    case ValueListId::HitEffects:
        return kHitEffects;
    case ValueListId::Items:
    case ValueListId::ItemBytes:
    case ValueListId::Enemies:
        return labelledList(id);
    }
    return {};
}
