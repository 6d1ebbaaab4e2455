#pragma once

#include "rom/field_keys.h"
#include "rom/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Several entries of a table at once, as the tool's `set` takes them: by
// their numbers, and by conditions on their fields.

// The entries `text` names: "all", an entry ("12", "0x0C"), a range of them
// ("0-9", both ends included) or several of these with commas ("0-9,12").
// In ascending order, each once. Refused, naming the part at fault, for an
// entry outside the table, a range that runs backwards or a part that is no
// number.
Result<std::vector<int>> entriesNamed(const Table& table, std::string_view text);

// How a condition compares a field's value with the value it names.
enum class Comparison : std::uint8_t {
    Equal,           // =
    NotEqual,        // !=
    Less,            // <
    LessOrEqual,     // <=
    Greater,         // >
    GreaterOrEqual,  // >=
    Contains,        // ~
};

// "level>=30", "name~slime", "effect=Random 'stop'": a field (by key or
// control name), an operator and a value. A number field compares as a
// number; `=` and `!=` take the label of a list entry besides, in any case.
// `<`, `<=`, `>`, `>=` take a number and a field that holds one. A bit is
// compared with true/false or 1/0; a text (a name, a chest's type) with `=`
// and `!=` whole, in any case and without the blanks around it. `~` holds when
// the field's text (a name, a number's digits, true/false, and a list field's
// label) contains the value, in any case.
struct EntryCondition {
    const KeyedField* field;
    Comparison comparison;
    std::string value;
    std::string text;  // as given: "level>=30"
};

// The condition `text` states, or why it states none.
Result<EntryCondition> parseCondition(const KeyedTable& table, std::string_view text);

// Whether the record holds to the condition.
bool conditionHolds(const EntryCondition& condition, std::span<const std::uint8_t> record);
