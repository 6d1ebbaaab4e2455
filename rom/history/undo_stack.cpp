/*
 * Keeps the saves made to one image and a cursor, m_applied, that splits them into saves in effect
 * and saves undone. record drops unchanged records, cuts the undone tail and may join a
 * single-record save to the latest one. undo and redo turn each record of one entry into an
 * ExpectedWrite and pass them all to the store's writeChecked; the cursor moves only when that
 * write succeeds. replayUndo and replayRedo move the cursor without writing, for rebuilding the
 * stack from the journal.
 */
#include "rom/history/undo_stack.h"

#include "rom/history/checked_write.h"

#include <algorithm>

namespace {

enum class Direction { Undo, Redo };

// from is what the store must still hold for the write to go ahead, and to is what is written:
// undo expects the after-bytes and writes the before-bytes, and redo does the reverse.
const Bytes& from(const SavedRecord& r, Direction d) { return d == Direction::Undo ? r.after : r.before; }
const Bytes& to(const SavedRecord& r, Direction d) { return d == Direction::Undo ? r.before : r.after; }

// Moves every record of a save from one side to the other, or none.
Status moveRecords(RecordStore& store, const SaveEntry& entry, Direction d, const BeforeWrite& beforeWrite)
{
    std::vector<ExpectedWrite> writes;
    for (const SavedRecord& r : entry.records)
        writes.push_back({r.table, r.index, from(r, d), to(r, d), r.position});
    // All records go in one call, so the check covers the whole save; moved.which can index
    // entry.records because writes was built from it in the same order.
    const CheckedWrite moved = store.writeChecked(writes, beforeWrite);
    if (moved)
        return success();
    const bool undo = d == Direction::Undo;
    // A record whose bytes no longer match gets the refusal; any other failure falls to the
    // message below.
    if (moved.changedOnDisk())
        return Status::failure(std::string(undo ? "Undo" : "Redo") + " refused: " + describeRecord(entry, entry.records[moved.which])
                               + " has been changed since " + (undo ? "that save" : "that save was undone") + ", and "
                               + (undo ? "undoing" : "redoing") + " it would overwrite that change. Nothing was written.");
    return Status::failure(std::string(undo ? "Undo" : "Redo") + " failed: " + moved.message);
}

}  // namespace

void UndoStack::record(SaveEntry entry, bool merge)
{
    // Once its unchanged records are dropped, a save may be empty; it is then not pushed, at 159.
    std::erase_if(entry.records, [](const SavedRecord& r) { return r.before == r.after; });
    // a save after an undo starts a new line of history: the undone saves can no longer be redone
    m_entries.resize(m_applied);
    if (merge && !m_entries.empty() && entry.records.size() <= 1) {
        SaveEntry& last = m_entries.back();
        const SavedRecord* next = entry.records.empty() ? nullptr : &entry.records.front();
        // Typing "Ab" then "Abc" into one name: the latest holds "A" to "Ab", the new save "Ab" to
        // "Abc"; the latest's after equals the new before, so it becomes "A" to "Abc", one step to
        // undo.
        if (next && last.records.size() == 1 && last.source == entry.source && last.records[0].table == next->table
            && last.records[0].index == next->index && last.records[0].position == next->position
            && last.records[0].after == next->before) {
            last.records[0].after = next->after;
            last.time = entry.time;
            // Typing a letter and deleting it leaves after equal to before: the joined save
            // changed nothing, so it goes. m_applied equalled the size after the resize and must
            // follow the pop.
            if (last.records[0].after == last.records[0].before) {
                m_entries.pop_back();
                m_applied = m_entries.size();
            }
            return;
        }
    }
    if (entry.records.empty())
        return;
    m_entries.push_back(std::move(entry));
    m_applied = m_entries.size();
}

void UndoStack::clear()
{
    m_entries.clear();
    m_applied = 0;
}

Result<const SaveEntry*> UndoStack::undo(RecordStore& store, const BeforeWrite& beforeWrite)
{
    if (!canUndo())
        return Result<const SaveEntry*>::failure("There is no save to undo.");
    const SaveEntry& entry = m_entries[m_applied - 1];
    if (const Status moved = moveRecords(store, entry, Direction::Undo, beforeWrite); !moved)
        return Result<const SaveEntry*>::failure(moved.error());
    // The cursor moves only after the write succeeded, so a refused undo leaves the stack as it
    // was. The pointer returned points into m_entries and is only good until the vector changes.
    --m_applied;
    return &entry;
}

Result<const SaveEntry*> UndoStack::redo(RecordStore& store, const BeforeWrite& beforeWrite)
{
    if (!canRedo())
        return Result<const SaveEntry*>::failure("There is no undone save to redo.");
    // m_applied is the index of the oldest undone save, the one redo writes again.
    const SaveEntry& entry = m_entries[m_applied];
    if (const Status moved = moveRecords(store, entry, Direction::Redo, beforeWrite); !moved)
        return Result<const SaveEntry*>::failure(moved.error());
    ++m_applied;
    return &entry;
}

bool UndoStack::replayUndo()
{
    if (!canUndo())
        return false;
    --m_applied;
    return true;
}

bool UndoStack::replayRedo()
{
    if (!canRedo())
        return false;
    ++m_applied;
    return true;
}

std::string describeRecord(const SaveEntry& entry, const SavedRecord& record)
{
    // The size of the before-bytes is passed so that a run no table names can be shown by its
    // span.
    const std::string name = placeName(record.table, record.index, record.position, record.before.size());
    return entry.entryLabel.empty() ? name : entry.entryLabel + " (" + name + ")";
}
