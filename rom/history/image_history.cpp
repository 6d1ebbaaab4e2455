/*
 * Keeps ImageHistory's UndoStack in step with the image's journal. save, step and the undo/redo
 * path each work out a HistoryPlace once, get a Journal only while history is kept there, and hand
 * the writer a BeforeWrite that appends the journal entry just before the first byte. When the
 * write then fails after that append, the entry is cancelled. readBack rebuilds the stack, notes,
 * folded count, outside note and held flags from one load of the journal. Without a journal,
 * m_history alone holds this run's saves.
 */
#include "rom/history/image_history.h"

#include "rom/files.h"
#include "rom/history/data_folder.h"
#include "rom/platform/path_text.h"

#include <algorithm>
#include <set>

namespace fs = std::filesystem;

// For an undo each record's before and after trade places, so the step goes from the bytes the
// save left to those it found. A redo keeps the records as they are. The time is now, not the
// save's own.
SaveEntry reversedStep(const SaveEntry& save, bool undo, const std::string& source)
{
    SaveEntry step;
    for (const SavedRecord& r : save.records)
        step.records.push_back(undo ? SavedRecord{r.table, r.index, r.after, r.before, r.position} : r);
    step.entryLabel = save.entryLabel;
    step.source = source;
    step.time = std::chrono::system_clock::now();
    return step;
}

// Nothing when no image is open, or when the place has no folder or its history is turned off.
std::optional<Journal> ImageHistory::activeJournal(const HistoryPlace& place) const
{
    const auto file = place.journalFile();
    if (m_image.empty() || !file)
        return std::nullopt;
    return Journal(*file);
}

// The place is worked out again at each call, so turning history off shows at once.
std::optional<fs::path> ImageHistory::journalFile() const
{
    if (m_image.empty())
        return std::nullopt;
    return HistoryPlace::of(m_image).journalFile();
}

void ImageHistory::open(const fs::path& image)
{
    // Compared with the old path before m_image is replaced.
    const bool same = !m_image.empty() && sameFile(m_image, image);
    m_image = image;
    if (const auto journal = activeJournal(HistoryPlace::of(m_image))) {
        const RomImage rom(image);
        readBack(&rom, *journal);
        return;
    }
    // without a journal the run's own saves are all there is
    m_notes.clear();
    m_folded = 0;
    if (!same)
        m_history.clear();
}

void ImageHistory::close()
{
    m_image.clear();
    m_history.clear();
    m_notes.clear();
    m_folded = 0;
}

// Without an image or a journal the history in memory stays as it is.
void ImageHistory::reload()
{
    if (m_image.empty())
        return;
    const auto journal = activeJournal(HistoryPlace::of(m_image));
    if (!journal)
        return;
    const RomImage rom(m_image);
    readBack(&rom, *journal);
}

// `image` may be null: then the whole read fails, and every held flag stays false, so every save
// counts as held.
void ImageHistory::readBack(const RomImage* image, const Journal& journal)
{
    JournalContents contents = journal.load(image);
    m_history = historyFrom(contents.entries);
    m_notes = std::move(contents.notes);
    m_folded = contents.folded;
    m_outside = contents.changedOutside ? pathToUtf8(m_image.filename())
                                              + " was changed outside Veldra Forge since the last save kept here"
                                        : std::string();
    // One flag per entry, each reset to false.
    m_notHeld.assign(m_history.entries().size(), false);
    const auto whole = image ? image->readAll() : Result<Bytes>::failure("");
    if (!whole)
        return;
    // newest first: a record a later save in effect wrote again is judged by that one
    std::set<std::pair<const Table*, int>> judged;
    const auto entries = m_history.entries();
    // Only saves in effect are judged, from the newest down (applied() of 3 gives i = 2, 1, 0);
    // undone saves keep false.
    for (std::size_t i = m_history.applied(); i-- > 0;)
        for (const SavedRecord& r : entries[i].records) {
            // insert().second is false for a record a newer save already judged, so only that
            // newest save can lose its held flag.
            if (!r.table || !judged.insert({r.table, r.index}).second)
                continue;
            const auto at = recordPosition(*r.table, r.index);
            // Not held when the record's position is unknown, when it would run past the image's
            // end (16 bytes at 0x100 in an image of 0x108), or when the bytes there differ.
            if (!at || *at + r.after.size() > whole->size()
                || !std::equal(r.after.begin(), r.after.end(), whole->begin() + *at))
                m_notHeld[i] = true;
        }
}

void ImageHistory::settle(const RomImage& image)
{
    if (m_image.empty())
        m_image = image.path();
    if (const auto journal = activeJournal(HistoryPlace::of(m_image)))
        settle(image, *journal);
}

void ImageHistory::settle(const RomImage& image, const Journal& journal)
{
    if (journal.settled())
        return;
    // The notes from before go first, and those of this reading follow them.
    std::vector<std::string> notes = m_notes;
    readBack(&image, journal);
    notes.insert(notes.end(), m_notes.begin(), m_notes.end());
    m_notes = std::move(notes);
}

CheckedWrite ImageHistory::save(const RomImage& image, std::span<const ExpectedWrite> writes, const SaveRequest& request)
{
    // Only writes with a table whose bytes change become records, with expected as before and
    // record as after. The time is filled in later.
    SaveEntry about{{}, request.label, request.writer, {}};
    for (const ExpectedWrite& w : writes)
        if (w.table && w.expected != w.record)
            about.records.push_back({w.table, w.index, w.expected, w.record});
    if (m_image.empty())
        m_image = image.path();
    // the image's history folder, worked out once for the journal and for the write's own steps
    const HistoryPlace place = HistoryPlace::of(m_image);
    // A write that changes no record gets no journal: it is neither settled nor journalled, but
    // still written.
    const auto journal = about.records.empty() ? std::nullopt : activeJournal(place);
    if (journal)
        settle(image, *journal);
    bool journalled = false;
    BeforeWrite keep;
    if (journal)
        keep = [&] {
            // a save is dated when it is written, after the restore point that
            // the write may keep, so that the point counts it as a later save
            about.time = std::chrono::system_clock::now();
            const Status kept = journal->append({request.merge ? JournalKind::JoinedSave : JournalKind::Save, about}, image);
            journalled = kept.ok();
            return kept;
        };
    // The same place goes to the write, so it does not work it out again.
    CheckedWrite written = writeCheckedAll(image, writes, keep, &place);
    if (!written) {
        if (journalled)
            (void)journal->cancelLast();  // else the next reading finds the records as they were and drops it
        return written;
    }
    // Without a journal the save is dated after the write.
    if (!journal)
        about.time = std::chrono::system_clock::now();
    m_history.record(std::move(about), request.merge);
    return written;
}

Result<const SaveEntry*> ImageHistory::undo(const RomImage& image, const std::string& source)
{
    return move(image, source, true);
}

Result<const SaveEntry*> ImageHistory::redo(const RomImage& image, const std::string& source)
{
    return move(image, source, false);
}

Result<const SaveEntry*> ImageHistory::move(const RomImage& image, const std::string& source, bool undo)
{
    using R = Result<const SaveEntry*>;
    if (m_image.empty())
        m_image = image.path();
    const HistoryPlace place = HistoryPlace::of(m_image);
    // Everything below runs while the writers' lock kept in `held` is held, until the function
    // returns: the reading, the journal entry and any cancel.
    const auto journal = activeJournal(place);
    std::optional<RomImage::HeldLock> held;
    if (journal) {
        // the step is taken on the history as the journal holds it now, and
        // no other writer comes between this reading and the step's entry
        auto lock = image.holdWritersLock();
        // For example "Undo failed: " followed by the lock's own error.
        if (!lock)
            return R::failure(std::string(undo ? "Undo" : "Redo") + " failed: " + lock.error());
        held.emplace(std::move(lock.value()));
        // what the opening said (a step taken back) stays said
        const std::vector<std::string> earlier = m_notes;
        readBack(&image, *journal);
        // Walking back and inserting at the front keeps the earlier notes in their order ahead of
        // the new ones, each only once. Earlier [a, b] and new [b, c] give [a, b, c].
        for (auto it = earlier.rbegin(); it != earlier.rend(); ++it)
            if (std::find(m_notes.begin(), m_notes.end(), *it) == m_notes.end())
                m_notes.insert(m_notes.begin(), *it);
    }
    bool journalled = false;
    BeforeWrite keep;
    if (journal)
        keep = [&] {
            // The step is taken from the stack as readBack just rebuilt it.
            const SaveEntry* save = undo ? m_history.nextUndo() : m_history.nextRedo();
            const Status kept = journal->append({undo ? JournalKind::Undo : JournalKind::Redo, reversedStep(*save, undo, source)}, image);
            journalled = kept.ok();
            return kept;
        };
    ImageFileStore store(image, &place);
    auto moved = undo ? m_history.undo(store, keep) : m_history.redo(store, keep);
    if (!moved && journalled)
        (void)journal->cancelLast();
    return moved;
}

Status ImageHistory::step(const RomImage& image, std::vector<SavedRecord> records, const SaveRequest& request,
                          const StepWrite& write)
{
    // Dated when the entry is made, unlike save, which dates it inside the journal step.
    SaveEntry entry{std::move(records), request.label, request.writer, std::chrono::system_clock::now()};
    // Records without a table, or whose bytes do not change, are dropped; with none left there is
    // no journal entry.
    std::erase_if(entry.records, [](const SavedRecord& r) { return !r.table || r.before == r.after; });
    if (m_image.empty())
        m_image = image.path();
    const HistoryPlace place = HistoryPlace::of(m_image);
    const auto journal = entry.records.empty() ? std::nullopt : activeJournal(place);
    if (journal)
        settle(image, *journal);
    bool journalled = false;
    BeforeWrite keep;
    if (journal)
        keep = [&] {
            const Status kept = journal->append({JournalKind::Save, entry}, image);
            journalled = kept.ok();
            return kept;
        };
    // `keep` is empty without a journal, and `write` is still called with it.
    if (Status written = write(keep); !written) {
        if (journalled)
            (void)journal->cancelLast();
        return written;
    }
    m_history.record(std::move(entry), request.merge);
    return success();
}
