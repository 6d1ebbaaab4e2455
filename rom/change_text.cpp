/*
 * Builds the text lines that list field changes, differences between two images and merge
 * conflicts, and decides which chest fields a record's change list shows. Field lines start from
 * fieldPath and join two or three values formatted by valueText; labels are passed only when asked
 * for. Byte runs are written by address and as hex, capped at 16 bytes. The chest rule takes two
 * steps: listsDifference first scans the whole diff for a type or value change in the same record,
 * and listsChange then decides whether the field is listed.
 */
#include "rom/change_text.h"

#include "rom/image_facts_text.h"

#include <algorithm>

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

// Rebuilds a FieldChange from the difference's a and b sides and their labels, so a difference
// prints exactly as an edit does.
std::string changeLine(const FieldDifference& difference, bool withLabels)
{
    return changeLine(*difference.table, difference.index,
                      FieldChange{difference.field, difference.a, difference.b, difference.labelA, difference.labelB},
                      withLabels);
}

std::string byteRunText(const ByteRun& run)
{
    // Both ends are inclusive: a run from 0x10 to 0x12 gives n = 3.
    const std::uint64_t n = run.last - run.first + 1;
    return hexWord(run.first, 6) + "-" + hexWord(run.last, 6) + " (" + std::to_string(n) + (n == 1 ? " byte)" : " bytes)");
}

std::string conflictLine(const FieldMerge& merge, bool withLabels)
{
    const KeyedField& field = *merge.field;
    const auto shown = [&](const FieldValue& value, const std::string* label) {
        return valueText(field, value, withLabels ? label : nullptr, ValueStyle::Shown);
    };
    return fieldPath(*merge.table, merge.index, field) + ": base " + shown(merge.base, merge.baseLabel) + ", ours "
           + shown(merge.ours, merge.oursLabel) + ", theirs " + shown(merge.theirs, merge.theirsLabel);
}

namespace {

constexpr std::uint64_t kBytesShown = 16;

}  // namespace

std::string runBytes(const ByteRun& run, std::span<const std::uint8_t> image)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Caps the shown bytes at 16: a run from 0x100 to 0x1FF stops at 0x10F, and since 0x10F <
    // 0x1FF the text ends with " ...".
    const std::uint64_t last = std::min(run.last, run.first + kBytesShown - 1);
    // Also stops at the image's end, so a run reaching past a shorter image prints fewer bytes
    // instead of reading out of range.
    for (std::uint64_t a = run.first; a <= last && a < image.size(); ++a) {
        if (!text.empty())
            text += ' ';
        // High nibble first, then low: byte 0x3A gives "3A".
        text += kDigits[image[a] >> 4];
        text += kDigits[image[a] & 0xF];
    }
    return last < run.last ? text + " ..." : text;
}

std::string conflictLine(const ByteMerge& run, std::span<const std::uint8_t> base, std::span<const std::uint8_t> ours,
                         std::span<const std::uint8_t> theirs)
{
    return "bytes " + byteRunText(run.bytes) + ": base " + runBytes(run.bytes, base) + ", ours "
           + runBytes(run.bytes, ours) + ", theirs " + runBytes(run.bytes, theirs);
}

std::string changeLine(const FieldChange& change, ValueStyle style)
{
    const KeyedField& field = *change.field;
    // in the compare window one label on both sides tells nothing: the numbers beside it do
    const bool sameLabels = style == ValueStyle::Compare && change.labelBefore && change.labelAfter
                            && *change.labelBefore == *change.labelAfter;
    const auto shown = [&](const FieldValue& value, const std::string* label) {
        // With one shared label, the label is put first and valueText is called without it, giving
        // "Sword (98)" rather than the label twice.
        return sameLabels ? *label + " (" + valueText(field, value, nullptr, style) + ")" : valueText(field, value, label, style);
    };
    // The Sentence style joins the label and values with a space; every other style uses ": ".
    return field.label + (style == ValueStyle::Sentence ? " " : ": ")
           + beforeAfter(shown(change.before, change.labelBefore), shown(change.after, change.labelAfter));
}

bool tellsChestWord(const KeyedField& field)
{
    return field.kind == KeyKind::ChestType || field.kind == KeyKind::ChestValue;
}

bool listsDifference(const ImageDiff& diff, const FieldDifference& difference)
{
    // Matches any difference in the same table and index whose field is a chest type or value,
    // including `difference` itself if it is one.
    const bool typeOrValue = std::any_of(diff.fields.begin(), diff.fields.end(), [&](const FieldDifference& other) {
        return other.table == difference.table && other.index == difference.index && tellsChestWord(*other.field);
    });
    return listsChange(*difference.field, typeOrValue);
}

bool listsChange(const KeyedField& field, bool typeOrValueChanged)
{
    // Only a ChestContents field is ever left out, and only when typeOrValueChanged is true.
    return !(field.kind == KeyKind::ChestContents && typeOrValueChanged);
}

std::string changeCount(std::size_t fields, std::size_t records)
{
    // The singular is used only at exactly 1: (0, 0) gives "0 fields in 0 records".
    return std::to_string(fields) + (fields == 1 ? " field" : " fields") + " in " + std::to_string(records)
           + (records == 1 ? " record" : " records");
}
