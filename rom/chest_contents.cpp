/*
 * Decodes a chest's 16-bit contents word into a type and value, encodes it back from type flags
 * and typed text, and maps type names and captions to types. decodeChestContents tests bit 15
 * before bit 14, so a word with both set decodes as gold. encodeChestContents range-checks the
 * value for the chosen type and keeps the unshown bits 9..13 only while an item chest stays an
 * item chest. storeChestContents is the save path. When the value was typed over the item list, it
 * first resolves it to an item number through resolveChestItem, then encodes that number's decimal
 * text.
 */
#include "rom/chest_contents.h"

#include "rom/field_lists.h"

#include <cctype>
#include <string>

namespace {

constexpr std::uint16_t kGoldFlag = 0x8000;
constexpr std::uint16_t kEventFlag = 0x4000;
// The gold amount takes 15 bits, so bit 14 counts toward the amount when bit 15 is set.
constexpr std::uint16_t kGoldMask = 0x7FFF;
// Nine bits give item numbers 0..511, the same range as kMaxChestItem.
constexpr std::uint16_t kItemMask = 0x01FF;
constexpr std::uint16_t kItemUnshownBits = 0x3E00;  // bits 9..13 of an item chest

}  // namespace

// Example: 0xC005 is gold 0x4005 (16389), 0x4005 is an event with value 0x4005, and 0x3E05 is item
// 5 with bits 9..13 dropped.
ChestContents decodeChestContents(std::uint16_t word)
{
    if (word & kGoldFlag)
        return {ChestType::Gold, word & kGoldMask};
    if (word & kEventFlag)
        return {ChestType::Event, word};
    return {ChestType::Item, word & kItemMask};
}

std::string_view chestTypeName(ChestType type)
{
    switch (type) {
    case ChestType::Gold:
        return "gold";
    case ChestType::Event:
        return "event";
    case ChestType::Item:
        break;
    }
    return "item";
}

std::span<const ChestTypeEntry> chestTypes()
{
    // Static storage keeps the returned span valid, and chestTypeFromText searches the entries in
    // this order.
    static constexpr ChestTypeEntry types[] = {
        {ChestType::Gold, "gold", "Gold"},
        {ChestType::Event, "event", "None (event)"},
        {ChestType::Item, "item", "Item"},
    };
    return types;
}

std::optional<ChestType> chestTypeFromText(std::string_view text)
{
    // Only spaces and tabs are trimmed, not other whitespace.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // The cast to unsigned char keeps tolower defined for bytes above 127. Example: "  GOLD\t"
    // trims to "GOLD" and matches the name "gold"; "none (event)" matches a caption.
    const auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    for (const ChestTypeEntry& entry : chestTypes())
        if (same(text, entry.name) || same(text, entry.caption))
            return entry.type;
    return std::nullopt;
}

Result<std::uint16_t> encodeChestContents(bool gold, bool event, std::string_view valueText, std::uint16_t before,
                                          Notation notation)
{
    std::uint16_t word = (gold ? kGoldFlag : 0) | (event ? kEventFlag : 0);
    const char* what = gold ? "The gold amount" : event ? "The event word" : "The item number";
    // The cap keeps the value out of bit 15 for every type and out of bits 9..15 for items, so
    // OR-ing it below can never change the chosen type.
    const int max = gold || event ? kMaxChestGoldOrEvent : kMaxChestItem;
    const auto value = wholeFromText(valueText, what, 0, max, notation);
    if (!value)
        return Result<std::uint16_t>::failure(value.error());
    word |= static_cast<std::uint16_t>(*value);
    // The carry applies only when both the old and new words are items. Example: before 0x2A05 and
    // item 7 gives 0x2A07, but turning gold 0x8064 into item 7 gives 0x0007.
    const bool wasItem = (before & (kGoldFlag | kEventFlag)) == 0;
    if (!gold && !event && wasItem)
        word |= before & kItemUnshownBits;
    return word;
}

Result<int> resolveChestItem(std::string_view typed, int shown, Notation notation, ValueFit fit)
{
    const auto items = valueList(ValueListId::Items);
    const auto entry = resolveStoredValue(items, typed, shown, kChestItemCaption, notation, fit);
    if (entry)
        return *entry;
    // The number fallback runs only after the list refused the text. Its own error is dropped, so
    // no label is passed.
    if (auto number = wholeFromText(typed, "", 0, kMaxChestItem, notation))
        return static_cast<int>(*number);
    // a label that several items share: the list's own reason names them
    if (fit == ValueFit::Exact && resolveStoredValue(items, typed, shown, kChestItemCaption, notation))
        return Result<int>::failure(entry.error());
    // Reached when the text is neither a list entry nor a number in 0..511.
    return Result<int>::failure(std::string(kChestItemCaption) + ": \"" + std::string(typed)
                                + "\" is neither an entry of the list nor an item number from 0 to "
                                + std::to_string(kMaxChestItem)
                                + ". Choose an entry, or type the label or the number of one.");
}

Result<ChestStored> storeChestContents(std::uint16_t before, const ChestChoice& choice, Notation notation, ValueFit fit)
{
    // `item` stays empty unless the value was typed over the item list.
    ChestStored stored{0, std::nullopt};
    std::string value(choice.value);
    if (choice.itemShown) {
        const auto item = resolveChestItem(choice.value, *choice.itemShown, notation, fit);
        if (!item)
            return Result<ChestStored>::failure(item.error());
        stored.item = *item;
        // The resolved number replaces the typed text as the value encoded below.
        value = std::to_string(*item);
    }
    const auto word = encodeChestContents(choice.gold, choice.event, value, before, notation);
    if (!word)
        return Result<ChestStored>::failure(word.error());
    stored.word = *word;
    return stored;
}
