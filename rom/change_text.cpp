#include "rom/change_text.h"

namespace {

std::string beforeAfter(const std::string& before, const std::string& after) { return before + " -> " + after; }

}  // namespace

std::string fieldPath(const KeyedTable& table, int index, const KeyedField& field)
{
    return std::string(table.key()) + "[" + std::to_string(index) + "]." + field.key;
}

std::string changeLine(const KeyedTable& table, int index, const FieldChange& change, bool withLabels)
{
    const KeyedField& field = *change.field;
    // the tool names a list value's entry only when a label set was asked for
    const std::string* before = withLabels ? change.labelBefore : nullptr;
    const std::string* after = withLabels ? change.labelAfter : nullptr;
    return fieldPath(table, index, field) + ": "
           + beforeAfter(valueText(field, change.before, before, ValueStyle::Shown),
                         valueText(field, change.after, after, ValueStyle::Shown));
}

std::string changeLine(const FieldDifference& difference, bool withLabels)
{
    return changeLine(*difference.table, difference.index,
                      FieldChange{difference.field, difference.a, difference.b, difference.labelA, difference.labelB},
                      withLabels);
}

std::string changeLine(const FieldChange& change, ValueStyle style)
{
    const KeyedField& field = *change.field;
    // in the compare window one label on both sides tells nothing: the numbers beside it do
    const bool sameLabels = style == ValueStyle::Compare && change.labelBefore && change.labelAfter
                            && *change.labelBefore == *change.labelAfter;
    const auto shown = [&](const FieldValue& value, const std::string* label) {
        return sameLabels ? *label + " (" + valueText(field, value, nullptr, style) + ")" : valueText(field, value, label, style);
    };
    return field.label + (style == ValueStyle::Sentence ? " " : ": ")
           + beforeAfter(shown(change.before, change.labelBefore), shown(change.after, change.labelAfter));
}

bool tellsChestWord(const KeyedField& field)
{
    return field.kind == KeyKind::ChestType || field.kind == KeyKind::ChestValue;
}

bool listsChange(const KeyedField& field, bool typeOrValueChanged)
{
    return !(field.kind == KeyKind::ChestContents && typeOrValueChanged);
}

std::string changeCount(std::size_t fields, std::size_t records)
{
    return std::to_string(fields) + (fields == 1 ? " field" : " fields") + " in " + std::to_string(records)
           + (records == 1 ? " record" : " records");
}
