/*
 * Turns an undo step into a self-describing run of bytes and back, and replays a list of such
 * steps over an image to rebuild its undo stack. keptStepBytes and keptStepFrom mirror each other
 * field by field, so a change to one needs the same change to the other and a new kLayout.
 * rebuildHistory writes every step through a MemoryStore over a copy of the image by the checked
 * rule, then undoes back to the saved place, and moves the copy and the stack into the caller's
 * objects only once all of that has succeeded.
 */
#include "rom/history/kept_steps.h"

#include "rom/history/byte_fields.h"
#include "rom/history/journal.h"
#include "rom/history/record_store.h"

#include <chrono>
#include <limits>
#include <string>

namespace {

// The first byte of every kept step; keptStepFrom refuses any other value, so a new layout needs a
// new number here.
constexpr std::uint8_t kLayout = 1;

// The length goes first as a u32, which keptStepFrom reads back as number(4) before taking that
// many bytes.
void putSide(ByteWriter& w, const Bytes& side)
{
    w.u32(static_cast<std::uint32_t>(side.size()));
    w.bytes(side);
}

}  // namespace

Bytes keptStepBytes(const SaveEntry& step)
{
    ByteWriter w;
    w.u8(kLayout);
    w.u64(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(step.time.time_since_epoch()).count()));
    w.text16(step.source);
    w.text16(step.entryLabel);
    // The widths written here (u16 count, u8 key length, u16 index, u32 position) are the widths
    // keptStepFrom reads back, in the same order.
    w.u16(static_cast<std::uint16_t>(step.records.size()));
    for (const SavedRecord& r : step.records) {
        // A record with no table writes an empty key, which keptStepFrom reads back as a run
        // placed by `position` alone.
        const std::string_view key = r.table ? r.table->key : std::string_view();
        w.u8(static_cast<std::uint8_t>(key.size()));
        w.bytes({reinterpret_cast<const std::uint8_t*>(key.data()), key.size()});
        w.u16(static_cast<std::uint16_t>(r.index));
        w.u32(r.position);
        putSide(w, r.before);
        putSide(w, r.after);
    }
    return std::move(w.out());
}

Result<SaveEntry> keptStepFrom(std::span<const std::uint8_t> bytes)
{
    using Failed = Result<SaveEntry>;
    ByteReader r(bytes.data(), bytes.size());
    if (r.number(1) != kLayout || !r.ok())
        return Failed::failure("a kept step of a layout this program does not know");
    SaveEntry step;
    step.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(static_cast<std::int64_t>(r.number(8))));
    step.source = r.text(r.number(2));
    step.entryLabel = r.text(r.number(2));
    const auto count = static_cast<std::size_t>(r.number(2));
    // The loop also ends once a read has failed; the check after it reports that as a failure.
    for (std::size_t i = 0; i < count && r.ok(); ++i) {
        SavedRecord record;
        const std::string key = r.text(r.number(1));
        record.index = static_cast<int>(r.number(2));
        record.position = static_cast<std::uint32_t>(r.number(4));
        record.before = r.bytes(r.number(4));
        record.after = r.bytes(r.number(4));
        if (!r.ok())
            break;
        // A keyed record must fit the table as this program knows it: its index below the table's
        // count and both sides exactly one record long.
        if (!key.empty()) {
            record.table = historyTable(key);
            if (!record.table || record.index >= record.table->count || record.before.size() != record.table->recordSize
                || record.after.size() != record.table->recordSize)
                return Failed::failure("a kept step names a record of the table \"" + key + "\" this program does not know");
        } else if (std::uint64_t(record.position) + std::max(record.before.size(), record.after.size())
                   > std::numeric_limits<std::uint32_t>::max()) {
            // The sum is taken in 64 bits so it cannot wrap: a run at position 0xFFFFFFF0 with 32
            // bytes on a side ends past 0xFFFFFFFF and is refused.
            return Failed::failure("a kept step holds a run of bytes past the largest image");
        }
        step.records.push_back(std::move(record));
    }
    // Bytes left over after the last record count as a length that does not fit, just like a read
    // that ran out.
    if (!r.ok() || !r.atEnd())
        return Failed::failure("a kept step whose contents do not fit its length");
    return step;
}

Status rebuildHistory(Bytes& image, UndoStack& history, std::vector<SaveEntry> steps, std::size_t applied)
{
    // `applied` equal to the number of steps is allowed, and then nothing is undone.
    if (applied > steps.size())
        return Status::failure("the kept history's place (" + std::to_string(applied) + ") lies past its "
                               + std::to_string(steps.size()) + " steps");
    // The steps are written into a copy, so a failure part-way leaves the caller's image
    // untouched.
    Bytes rebuilt = image;
    MemoryStore store(rebuilt);
    UndoStack stack;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::vector<ExpectedWrite> writes;
        for (const SavedRecord& r : steps[i].records)
            writes.push_back({r.table, r.index, r.before, r.after, r.position});
        // With no beforeWrite, each step's before bytes must be what the copy holds after the
        // earlier steps, or the rebuild stops.
        if (const CheckedWrite written = store.writeChecked(writes, {}); !written)
            return Status::failure("step " + std::to_string(i + 1) + " of the kept history does not fit the image: "
                                   + written.message);
        const std::size_t before = stack.entries().size();
        stack.record(std::move(steps[i]));
        // The step counts as changing nothing when recording it adds no entry to the stack.
        if (stack.entries().size() != before + 1)
            return Status::failure("step " + std::to_string(i + 1) + " of the kept history changes nothing");
    }
    // Undoes from the top until the cursor reaches `applied`: five steps with applied 3 take two
    // undos, each written through the store over the copy.
    while (stack.applied() > applied)
        if (const auto undone = stack.undo(store); !undone)
            return Status::failure(undone.error());
    image = std::move(rebuilt);
    history = std::move(stack);
    return success();
}
