/*
 * Selects table entries by number and by field conditions, for the tool's `set`. entriesNamed
 * turns "all", numbers, ranges and comma lists into a sorted list with no repeats. parseCondition
 * splits the text at the first operator character, matches two-character operators before
 * one-character ones, finds the field, and checks that the value suits the comparison.
 * conditionHolds reads the field from a record and compares it according to whether it holds a
 * bit, a number or a text.
 */
#include "rom/entry_selection.h"

#include "rom/field_values.h"
#include "rom/numeric_text.h"
#include "rom/value_text.h"

#include <algorithm>
#include <charconv>

namespace {

// Lowers ASCII letters only.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// a decimal or 0x hexadecimal entry number, as the tool's INDEX takes one
std::optional<int> entryNumber(std::string_view text)
{
    // The prefix is taken only with at least one digit after it. "0x" alone is read as decimal,
    // and from_chars stops after "0", so the text is refused.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    int value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // A leading minus is accepted by from_chars, so the negative check refuses "-5", and "0x-5" as
    // well.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

bool holdsNumber(const KeyedField& field)
{
    // True for plain fields wider than a bit and for the two chest kinds.
    return (field.kind == KeyKind::Plain && field.field->width != Width::Bit) || field.kind == KeyKind::ChestValue
           || field.kind == KeyKind::ChestContents;
}

bool isBit(const KeyedField& field) { return field.kind == KeyKind::Plain && field.field->width == Width::Bit; }

// Example: " TRUE " and "1" give true, and "yes" gives no value.
std::optional<bool> bitValue(std::string_view text)
{
    const std::string t = lowered(trimmed(text));
    if (t == "true" || t == "1")
        return true;
    if (t == "false" || t == "0")
        return false;
    return std::nullopt;
}

bool ordered(Comparison c, double a, double b)
{
    switch (c) {
    case Comparison::Equal:
        return a == b;
    case Comparison::NotEqual:
        return a != b;
    case Comparison::Less:
        return a < b;
    case Comparison::LessOrEqual:
        return a <= b;
    case Comparison::Greater:
        return a > b;
    case Comparison::GreaterOrEqual:
        return a >= b;
    case Comparison::Contains:
        break;
    }
    // Contains lands here as false; conditionHolds handles it before calling this.
    return false;
}

}  // namespace

Result<std::vector<int>> entriesNamed(const Table& table, std::string_view text)
{
    using Entries = Result<std::vector<int>>;
    const std::string range = "(0 to " + std::to_string(table.count - 1) + ")";
    std::vector<int> entries;
    // Only the exact lowercase word, blanks aside, names every entry.
    if (trimmed(text) == "all") {
        for (int i = 0; i < table.count; ++i)
            entries.push_back(i);
        return entries;
    }
    std::string_view rest = text;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view part = trimmed(rest.substr(0, comma));
        // a range's dash comes after its first number's first digit
        const std::size_t dash = part.find('-', 1);
        const auto first = entryNumber(trimmed(part.substr(0, dash)));
        const auto last = dash == std::string_view::npos ? first : entryNumber(trimmed(part.substr(dash + 1)));
        if (!first || !last)
            return Entries::failure("\"" + std::string(part) + "\" names no entry: give all, an entry, a range "
                                    "such as 0-9, or several with commas");
        // Both ends are checked against the count; entryNumber already refused negatives.
        for (const int n : {*first, *last})
            if (n >= table.count)
                return Entries::failure("the " + std::string(table.key) + " table has no entry " + std::to_string(n)
                                        + " " + range);
        if (*last < *first)
            return Entries::failure("the range \"" + std::string(part) + "\" runs backwards");
        for (int i = *first; i <= *last; ++i)
            entries.push_back(i);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    // Overlapping parts collapse. Example: "5,0-9" gives 0..9 once each.
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

Result<EntryCondition> parseCondition(const KeyedTable& table, std::string_view text)
{
    using Parsed = Result<EntryCondition>;
    const std::string given(text);
    // The field key ends at the first operator character. A text starting with an operator has no
    // field and is refused.
    const std::size_t at = text.find_first_of("=!<>~");
    if (at == std::string_view::npos || at == 0)
        return Parsed::failure("\"" + given + "\" is no condition: give a field, an operator (= != < <= > >= ~) and a value");
    const std::string_view key = trimmed(text.substr(0, at));
    // Two-character operators come first, so "level<=3" is not read as "<" with the value "=3". A
    // lone "!" matches nothing and is refused.
    static constexpr std::pair<std::string_view, Comparison> operators[] = {
        {"!=", Comparison::NotEqual}, {"<=", Comparison::LessOrEqual}, {">=", Comparison::GreaterOrEqual},
        {"=", Comparison::Equal},     {"<", Comparison::Less},         {">", Comparison::Greater},
        {"~", Comparison::Contains},
    };
    const std::string_view tail = text.substr(at);
    const auto op = std::find_if(std::begin(operators), std::end(operators),
                                 [&](const auto& o) { return tail.substr(0, o.first.size()) == o.first; });
    if (op == std::end(operators))
        return Parsed::failure("\"" + given + "\" is no condition: give a field, an operator (= != < <= > >= ~) and a value");
    const KeyedField* field = table.find(key);
    if (!field)
        return Parsed::failure("the " + std::string(table.key()) + " table has no field \"" + std::string(key)
                               + "\" (veldra-cli tables lists them)");
    // The value is trimmed, while `text` keeps the condition as given.
    EntryCondition condition{field, op->second, std::string(trimmed(tail.substr(op->first.size()))), given};
    const bool numeric = numericValue(condition.value, Notation::Tool).has_value();
    switch (condition.comparison) {
    case Comparison::Less:
    case Comparison::LessOrEqual:
    case Comparison::Greater:
    case Comparison::GreaterOrEqual:
        if (!holdsNumber(*field))
            return Parsed::failure("\"" + given + "\": " + field->key + " holds no number to compare; use =, != or ~");
        if (!numeric)
            return Parsed::failure("\"" + given + "\": " + std::string(op->first) + " takes a number");
        break;
    case Comparison::Equal:
    case Comparison::NotEqual:
        if (isBit(*field) && !bitValue(condition.value))
            return Parsed::failure("\"" + given + "\": " + field->key + " is a bit: compare it with true or false");
        // A list field may take a non-numeric label with = or !=.
        if (holdsNumber(*field) && !numeric && field->list == ValueListId::None)
            return Parsed::failure("\"" + given + "\": " + field->key + " holds a number: compare it with one");
        break;
    case Comparison::Contains:
        break;
    }
    return condition;
}

bool conditionHolds(const EntryCondition& condition, std::span<const std::uint8_t> record)
{
    const KeyedField& field = *condition.field;
    const FieldValue value = readFieldValue(field, record);
    const std::string* label = valueLabel(field, record);
    const std::string wanted = lowered(condition.value);
    if (condition.comparison == Comparison::Contains) {
        // Matches the field's plain text or its list label, in any case.
        return lowered(valueText(field, value, nullptr, ValueStyle::Plain)).find(wanted) != std::string::npos
               || (label && lowered(*label).find(wanted) != std::string::npos);
    }
    const bool negated = condition.comparison == Comparison::NotEqual;
    if (const auto* b = std::get_if<bool>(&value))
        return (*b == bitValue(condition.value).value_or(!*b)) != negated;
    if (const auto* n = std::get_if<std::int64_t>(&value)) {
        // A numeric value compares as a double, whatever the operator.
        if (const auto number = numericValue(condition.value, Notation::Tool))
            return ordered(condition.comparison, double(*n), *number);
        // a list entry's label, in any case and without the blanks around it
        const bool same = label && lowered(trimmed(*label)) == lowered(trimmed(condition.value));
        // Reached for a non-numeric value on a number field; it matches only a list label.
        return same != negated;
    }
    const bool same = lowered(trimmed(std::get<std::string>(value))) == lowered(trimmed(condition.value));
    return same != negated;
}
