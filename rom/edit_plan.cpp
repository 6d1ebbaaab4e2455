/*
 * Turns a batch of typed field edits into whole-record changes, and writes them. planEdits groups
 * the edits by entry in first-named order through per-table slot vectors. It then reads each
 * record once through the RecordReader, turns relative edits into absolute numbers, and applies
 * all of an entry's inputs together. Every refusal is collected rather than stopping at the first.
 * applyPlan writes only a plan with no refusals, either through an ImageHistory or through
 * writeCheckedAll. recordsOf adapts a byte span into a RecordReader, and fieldChanges compares two
 * versions of a record field by field.
 */
#include "rom/edit_plan.h"

#include "rom/history/checked_write.h"
#include "rom/history/image_history.h"
#include "rom/record_io.h"
#include "rom/relative_value.h"

#include <algorithm>
#include <utility>

namespace {

// Gives the "weapons[2]" form that the refusal places are built from.
std::string entryName(const KeyedTable& table, std::int64_t index)
{
    return std::string(table.key()) + "[" + std::to_string(index) + "]";
}

// The edits of one entry, by their positions in the batch.
struct EntryEdits {
    const KeyedTable* table;
    int index;
    // Positions into the batch span, kept in batch order.
    std::vector<std::size_t> edits;
};

// Pointer difference from the start of keyedTables(), meaningful only for a table that is an
// element of that array.
std::size_t tableOrdinal(const KeyedTable* table) { return static_cast<std::size_t>(table - keyedTables().data()); }

}  // namespace

// Example: an Argument edit gives "weapons[2].attack", and a JsonEntry edit with first 0 gives
// "tables.weapons[0].attack (weapons[2].attack)". Argument breaks out of the switch to the plain
// form.
std::string placeOf(const FieldEdit& edit)
{
    const std::string field = entryName(*edit.table, edit.index) + "." + edit.field->key;
    switch (edit.place.kind) {
    case EditPlace::Kind::Argument:
        break;
    case EditPlace::Kind::JsonEntry:
        return "tables." + std::string(edit.table->key()) + "[" + std::to_string(edit.place.first) + "]."
               + edit.field->key + " (" + field + ")";
    case EditPlace::Kind::CsvCell:
        return "line " + std::to_string(edit.place.first) + ", column " + std::to_string(edit.place.second) + " (" + field
               + ")";
    }
    return field;
}

EditPlan planEdits(const RecordReader& read, std::span<const FieldEdit> edits, Notation notation, ValueFit fit)
{
    EditPlan plan;
    // group the edits by entry, in the order first named; a field twice for one entry is refused
    std::vector<EntryEdits> entries;
    // Holds one slot vector per keyed table. Each is filled with -1 up to table.count only when
    // that table is first edited, and a slot holds the entry's position in `entries`.
    std::vector<std::vector<int>> entryAt(keyedTables().size());
    for (std::size_t e = 0; e < edits.size(); ++e) {
        const FieldEdit& edit = edits[e];
        const Table& table = *edit.table->table;
        // Checked before the slot lookup, since the slot vector has exactly table.count places.
        // Example: count 40, index 40 is refused with "(0 to 39)".
        if (edit.index < 0 || edit.index >= table.count) {
            plan.refusals.push_back({placeOf(edit), "the " + std::string(edit.table->key()) + " table has no entry "
                                                        + std::to_string(edit.index) + " (0 to "
                                                        + std::to_string(table.count - 1) + ")"});
            continue;
        }
        std::vector<int>& slots = entryAt[tableOrdinal(edit.table)];
        if (slots.empty())
            slots.assign(table.count, -1);
        int& slot = slots[std::size_t(edit.index)];
        if (slot < 0) {
            slot = static_cast<int>(entries.size());
            entries.push_back({edit.table, static_cast<int>(edit.index), {}});
        }
        std::vector<std::size_t>& same = entries[std::size_t(slot)].edits;
        // Duplicates are found by field pointer. The later edit is refused and names the earlier
        // one's place. Any refusal stops applyPlan from writing, so the kept edit is never written
        // alone.
        const auto twice = std::find_if(same.begin(), same.end(), [&](std::size_t o) { return edits[o].field == edit.field; });
        if (twice != same.end()) {
            plan.refusals.push_back({placeOf(edit), edit.field->key + " is given twice (also at " + placeOf(edits[*twice]) + ")"});
            continue;
        }
        same.push_back(e);
    }
    std::vector<FieldInput> inputs;
    std::vector<InputRefusal> refused;
    for (const EntryEdits& entry : entries) {
        // Each record is read once per entry. A read failure is reported at the entry's first
        // edit, and that entry's edits are not checked further.
        auto before = read(*entry.table->table, entry.index);
        if (!before) {
            plan.refusals.push_back({placeOf(edits[entry.edits.front()]), before.error()});
            continue;
        }
        inputs.clear();
        refused.clear();
        // a change of a number becomes the number it makes of the value read
        std::vector<std::string> made(entry.edits.size());  // sized once: the inputs view these texts
        // Maps each input back to its batch position, since refused relative edits leave gaps
        // between input and edit positions.
        std::vector<std::size_t> editOf;  // the edit each input comes from
        for (std::size_t n = 0; n < entry.edits.size(); ++n) {
            const FieldEdit& edit = edits[entry.edits[n]];
            std::string_view text = edit.text;
            if (edit.relative) {
                const auto change = relativeChange(edit.text, notation);
                // Example: "+10" on a stored 5 gives 15, and the text "15" is then checked like a
                // typed value.
                const auto whole = change ? applyRelative(*edit.field, *before, *change)
                                          : Result<std::int64_t>::failure(edit.field->label + ": \"" + edit.text
                                                                          + "\" is no change of a number: +, - or * "
                                                                            "and a number without a sign (+10, -2, *1.5).");
                if (!whole) {
                    plan.refusals.push_back({placeOf(edit), whole.error()});
                    continue;
                }
                made[n] = std::to_string(*whole);
                text = made[n];
            }
            inputs.push_back({edit.field, text});
            editOf.push_back(entry.edits[n]);
        }
        // If any relative edit of this entry was refused, the entry produces no change even when
        // its other inputs pass.
        const bool changesRefused = editOf.size() < entry.edits.size();
        // Still runs after a relative refusal, so the other fields' refusals are listed too.
        Bytes after = applyInputs(*before, inputs, refused, notation, fit);
        for (InputRefusal& r : refused)
            plan.refusals.push_back({placeOf(edits[editOf[r.input]]), std::move(r.reason)});
        // Edits that leave the bytes as they were produce no change, so a batch of already-stored
        // values writes nothing.
        if (refused.empty() && !changesRefused && after != *before)
            plan.changes.push_back({entry.table, entry.index, std::move(before.value()), std::move(after)});
    }
    return plan;
}

RecordReader recordsOf(std::span<const std::uint8_t> image)
{
    // Captures the span itself, not the bytes, and copies each record out of it on every call.
    return [image](const Table& table, int index) -> Result<Bytes> {
        const auto record = recordIn(image, table, index);
        if (!record)
            return Result<Bytes>::failure(record.error());
        return Bytes(record->begin(), record->end());
    };
}

EditPlan planEdits(std::span<const std::uint8_t> image, std::span<const FieldEdit> edits, Notation notation,
                   ValueFit fit)
{
    return planEdits(recordsOf(image), edits, notation, fit);
}

Status applyPlan(const RomImage& image, const EditPlan& plan, ImageHistory* history, std::string_view source)
{
    // A single refusal blocks every write of the plan.
    if (!plan.refusals.empty())
        return Status::failure("nothing was written: " + std::to_string(plan.refusals.size()) + " values were refused");
    // An empty plan succeeds without any write being attempted.
    if (plan.changes.empty())
        return success();
    std::vector<ExpectedWrite> writes;
    writes.reserve(plan.changes.size());
    for (const RecordChange& change : plan.changes)
        writes.push_back({change.table->table, change.index, change.before, change.after});
    // every write checks the file's identity in its own open, as the windows' do
    const CheckedWrite written = history ? history->save(image, writes, {"", std::string(source), false}) : writeCheckedAll(image, writes);
    if (!written)
        return Status::failure(written.message);
    return success();
}

std::vector<FieldChange> fieldChanges(const KeyedTable& table, std::span<const std::uint8_t> before,
                                      std::span<const std::uint8_t> after)
{
    std::vector<FieldChange> changes;
    // Fields are compared by decoded value, not by raw bytes. The labels are pointers that
    // valueLabel returns for each version.
    for (const KeyedField& field : table.fields) {
        FieldValue a = readFieldValue(field, before);
        FieldValue b = readFieldValue(field, after);
        if (a != b)
            changes.push_back({&field, std::move(a), std::move(b), valueLabel(field, before), valueLabel(field, after)});
    }
    return changes;
}
