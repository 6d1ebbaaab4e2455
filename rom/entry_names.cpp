/*
 * Gives the display text for table entries, using user labels where a table has a label list.
 * kSources ties each such table to a label list and to the list position of its entry 0.
 * entryListText adds that offset to the entry index and falls back to the bare number when no
 * label exists.
 */
#include "rom/entry_names.h"

#include "rom/user_labels.h"

namespace {

// the item number of entry 0: weapons and item secondary data start at the
// null item, armor at 90 (body armor, an empty slot, helmets), accessories at
// 148, consumables and key items at 188
const EntryListSource kSources[] = {
    {&tables::characterSprites, "characters", 0},
    {&tables::npcSprites, "npcs", 0},
    {&tables::enemySpriteCreation, "enemies", 0},
    {&tables::enemyNames, "enemies", 0},
    {&tables::enemyStats, "enemies", 0},
    {&tables::enemyAiPointers, "enemies", 0},
    {&tables::enemyRewards, "enemies", 0},
    {&tables::weapons, "items", 0},
    {&tables::armor, "items", 90},
    {&tables::accessoryEffects, "items", 148},
    {&tables::accessoryEquip, "items", 148},
    {&tables::itemSecondary, "items", 0},
    {&tables::consumables, "items", 188},
    {&tables::gatoSlot, "gato_place", 0},
};

}  // namespace

std::string entryListText(const Table& table, int index)
{
    // Chests are named by number before any list lookup.
    if (&table == &tables::chests)
        return "Chest Number : " + std::to_string(index);
    if (const EntryListSource* source = entryListSource(table)) {
        const std::vector<std::string>& lines = listLabels(source->labels);
        const long line = long(source->first) + index;
        if (index >= 0 && line < long(lines.size()))
            return lines[std::size_t(line)];
    }
    return std::to_string(index);
}

const EntryListSource* entryListSource(const Table& table)
{
    // Linear search by table address; several tables share the "enemies" and "items" lists.
    for (const EntryListSource& source : kSources)
        if (source.table == &table)
            return &source;
    return nullptr;
}

std::string tableCaption(const Table& table)
{
    std::string caption(table.name);
    // Only an ASCII lowercase first letter is raised, so "weapons" gives "Weapons".
    if (!caption.empty() && caption[0] >= 'a' && caption[0] <= 'z')
        caption[0] = static_cast<char>(caption[0] - 'a' + 'A');
    return caption;
}
