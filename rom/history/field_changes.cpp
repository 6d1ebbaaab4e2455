/*
 * Turns a record's bytes before and after a save into the history's text: field by field through
 * the table's keyed description when it has one, else byte by byte in hex.
 */
#include "rom/history/field_changes.h"

#include "rom/change_text.h"
#include "rom/edit_plan.h"
#include "rom/field_keys.h"

#include <algorithm>
#include <cstdio>

namespace {

// Finds the keyed description by comparing table addresses; nullptr for a table that has none.
const KeyedTable* keyedTableOf(const Table& table)
{
    for (const KeyedTable& keyed : keyedTables())
        if (keyed.table == &table)
            return &keyed;
    return nullptr;
}

std::string hexByte(std::uint8_t b)
{
    char buf[8];
    // "0x%02X" gives four characters (a byte of ten prints as 0x0A), well inside the eight of the
    // buffer.
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

}  // namespace

std::string describeChanges(const Table& table, std::span<const std::uint8_t> before, std::span<const std::uint8_t> after)
{
    // Both spans must be exactly one record long, which also keeps the byte loop below inside both
    // of them.
    if (before.size() != table.recordSize || after.size() != table.recordSize)
        return "the record's size is wrong";
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (const KeyedTable* keyed = keyedTableOf(table)) {
        const auto changes = fieldChanges(*keyed, before, after);
        // Worked out once over every changed field and handed to listsChange for each, so whether
        // one field is listed can depend on the others.
        const bool typeOrValue =
            std::any_of(changes.begin(), changes.end(), [](const FieldChange& c) { return tellsChestWord(*c.field); });
        for (const FieldChange& change : changes)
            if (listsChange(*change.field, typeOrValue))
                add(changeLine(change, ValueStyle::Sentence));
    }
    // every byte of a declared table belongs to a field; should one not, its change is still shown
    if (text.empty())
        for (std::size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i])
                add("byte " + std::to_string(i) + " " + hexByte(before[i]) + " -> " + hexByte(after[i]));
    // "no change" only when no field line was added and no byte differs.
    return text.empty() ? "no change" : text;
}
