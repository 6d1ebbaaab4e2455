#pragma once

#include "rom/history/checked_write.h"
#include "rom/history/data_folder.h"
#include "rom/history/journal.h"
#include "rom/history/undo_stack.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The save history of one image as every writer shares it: the in-memory
// history (UndoStack) rebuilt from the image's journal, and every save,
// undo and redo written to that journal before the image. The windows and
// the tool both go through it, so that each sees the other's saves.
//
// While the image's history is turned off (historyTurnedOff), or where no
// data folder can be found, it keeps the saves of this run in memory only,
// as the program did before there was a journal.
class ImageHistory {
public:
    // The history of `image`, read back from its journal. Opening the image
    // already open without a journal keeps this run's saves.
    void open(const std::filesystem::path& image);
    // Forgets every save (no image).
    void close();
    // Reads the journal again: saves made meanwhile by others appear.
    void reload();

    const UndoStack& history() const { return m_history; }
    const std::filesystem::path& image() const { return m_image; }
    // The journal file, when one backs the history now.
    std::optional<std::filesystem::path> journalFile() const;
    // What the last reading of the journal dropped or set aside, for the user.
    const std::vector<std::string>& notes() const { return m_notes; }
    // How many entries were dropped from the journal's front over its life.
    std::uint64_t folded() const { return m_folded; }
    // "hack.sfc was changed outside Veldra Forge since the last save kept
    // here", when the last reading found it so; empty otherwise. A remark
    // for a status line, not a warning to stop for.
    const std::string& outsideNote() const { return m_outside; }
    // Whether the image still holds what save `i` (of history().entries())
    // left, judged at the last reading; a save in effect that another
    // program (or a restore) overwrote is not. True for undone saves.
    bool held(std::size_t i) const { return i >= m_notHeld.size() || !m_notHeld[i]; }

    // Before a write: a step that a run ended part-way through is taken
    // back (its notes join notes()). Cheap when nothing is pending.
    void settle(const RomImage& image);

    // Writes the records, checked, and keeps them as one save labelled and
    // told as `request` says; its records (taken from `writes`) and its time
    // are filled in here. Every step of the write is writeInPlace's
    // (image_write.h); the journal entry goes in before the first byte: when
    // it cannot be written, neither is the image.
    CheckedWrite save(const RomImage& image, std::span<const ExpectedWrite> writes, const SaveRequest& request);

    // Undo and redo with the checked rule (UndoStack), taken by `source`
    // on the image's whole history as the journal holds it at that moment.
    Result<const SaveEntry*> undo(const RomImage& image, const std::string& source);
    Result<const SaveEntry*> redo(const RomImage& image, const std::string& source);

    // A step written by other means (the checksum fix), kept as a save of
    // `records` by `request`. `write` writes it in place and runs the
    // BeforeWrite it is given (the journal entry) before the first byte; when
    // the write fails after the entry went in, the entry is marked cancelled.
    using StepWrite = std::function<Status(const BeforeWrite& journal)>;
    Status step(const RomImage& image, std::vector<SavedRecord> records, const SaveRequest& request, const StepWrite& write);

private:
    std::optional<Journal> activeJournal(const HistoryPlace& place) const;
    // Reads the journal again when a run ended part-way through a step.
    void settle(const RomImage& image, const Journal& journal);
    Result<const SaveEntry*> move(const RomImage& image, const std::string& source, bool undo);
    void readBack(const RomImage* image, const Journal& journal);

    std::filesystem::path m_image;
    UndoStack m_history;
    std::vector<std::string> m_notes;
    std::string m_outside;
    std::vector<bool> m_notHeld;
    std::uint64_t m_folded = 0;
};

// The step an undo (or a redo) of `save` takes: the records from the bytes
// it finds to those it leaves.
SaveEntry reversedStep(const SaveEntry& save, bool undo, const std::string& source);
