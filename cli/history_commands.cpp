// veldra-cli history IMAGE [--json] [--labels FOLDER]
// veldra-cli undo IMAGE
// veldra-cli redo IMAGE
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json_value.h"
#include "rom/history/checked_write.h"
#include "rom/history/field_changes.h"
#include "rom/history/image_history.h"
#include "rom/platform/path_text.h"

#include <CLI/CLI.hpp>

#include <ctime>
#include <ostream>

namespace {

// The UTC form is ISO style with a trailing "Z", used for JSON. The local form has a space in
// place of the "T" and no zone. Both fit in the 32-byte buffer.
std::string timeText(std::chrono::system_clock::time_point time, bool utc)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
#ifdef _WIN32
    utc ? gmtime_s(&parts, &t) : localtime_s(&parts, &t);
#else
    utc ? gmtime_r(&t, &parts) : localtime_r(&t, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, utc ? "%Y-%m-%dT%H:%M:%SZ" : "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Two lowercase hex digits per byte, high nibble first: byte 0x3A gives "3a".
std::string hexBytes(const Bytes& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// "weapons[4] (Sword 4): Attack 98 -> 120; ..."
std::string stepText(const SaveEntry& save)
{
    std::string text;
    for (const SavedRecord& r : save.records) {
        if (!text.empty())
            text += "; ";
        text += std::string(r.table->key) + "[" + std::to_string(r.index) + "]";
        if (!save.entryLabel.empty())
            text += " (" + save.entryLabel + ")";
        text += ": " + describeChanges(*r.table, r.before, r.after);
    }
    return text;
}

// The image named on the command line, refused when it is no image of the game.
RomImage imageArgument(const std::string& path)
{
    // A RomImage that fails check ends the command through failRefused, so the caller gets only
    // identified images.
    RomImage image(pathFromUtf8(path));
    if (Status identified = image.check(); !identified)
        failRefused(identified.error());
    return image;
}

void tellNotes(CommandIo& io, const ImageHistory& history)
{
    for (const std::string& note : history.notes())
        io.err << "veldra-cli: " << note << "\n";
    // The outside note is told after the per-save notes, and only when there is one.
    if (!history.outsideNote().empty())
        io.err << "veldra-cli: " << history.outsideNote() << "\n";
}

// The history subcommand lists every save kept in the journal, newest first. It still lists, with
// a note on standard error, when the journal is off.
class HistoryCommand : public Command {
public:
    CLI::App* add(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("history", "List the saves kept in the image's journal, newest first, "
                                                      "each marked in effect or undone; by windows and the tool alike.");
        sub->add_option("IMAGE", m_image, "The ROM image")->required();
        sub->add_flag("--json", m_json, "As a JSON object");
        addLabelsOption(sub, m_labels);
        return sub;
    }

    int run(CommandIo& io) override
    {
        const auto labels = labelsArgument(m_labels);
        const RomImage image = imageArgument(m_image);
        ImageHistory history;
        history.open(image.path());
        // Notes go to standard error before any listing is written.
        tellNotes(io, history);
        const auto journal = history.journalFile();
        if (!journal)
            io.err << "veldra-cli: the history of " << m_image << " is turned off (or has no data folder): nothing is kept for it\n";
        const auto entries = history.history().entries();
        const std::size_t applied = history.history().applied();
        if (m_json) {
            Json saves = Json::array();
            // The index counts down from size to 0. The test "i-- > 0" stops without wrapping the
            // unsigned counter.
            for (std::size_t i = entries.size(); i-- > 0;) {
                const SaveEntry& save = entries[i];
                Json records = Json::array();
                for (const SavedRecord& r : save.records)
                    records.push_back({{"table", std::string(r.table->key)},
                                       {"index", r.index},
                                       {"changes", describeChanges(*r.table, r.before, r.after)},
                                       {"before", hexBytes(r.before)},
                                       {"after", hexBytes(r.after)}});
                // The number is the 1-based position in the journal. in_effect needs the save both
                // to be within the applied count and to be held.
                saves.push_back({{"number", i + 1},
                                 {"time", timeText(save.time, true)},
                                 {"source", save.source},
                                 {"label", save.entryLabel},
                                 {"in_effect", i < applied && history.held(i)},
                                 {"held", history.held(i)},
                                 {"records", std::move(records)}});
            }
            Json notes = Json::array();
            for (const std::string& note : history.notes())
                notes.push_back(note);
            if (!history.outsideNote().empty())
                notes.push_back(history.outsideNote());
            const Json all{{"image", m_image},
                           {"journal", journal ? Json(pathToUtf8(*journal)) : Json(nullptr)},
                           {"folded", history.folded()},
                           {"in_effect", applied},
                           {"saves", std::move(saves)},
                           {"notes", std::move(notes)}};
            io.out << jsonText(all) << "\n";
            return kExitDone;
        }
        for (std::size_t i = entries.size(); i-- > 0;) {
            const SaveEntry& save = entries[i];
            // The three status words are padded to the same width of nine characters, so the
            // columns after them line up.
            io.out << (i + 1) << "  " << timeText(save.time, false) << "  " << (i >= applied ? "undone   " : history.held(i) ? "in effect" : "not held ")
                   << "  " << save.source << "  " << stepText(save) << "\n";
        }
        // This is said only when a journal exists, since the turned-off case was already told.
        if (entries.empty() && journal)
            io.err << "veldra-cli: no saves are kept for " << m_image << "\n";
        return kExitDone;
    }

    std::string usage() const override { return "veldra-cli history IMAGE [--json] [--labels FOLDER]"; }

private:
    std::string m_image;
    std::string m_labels;
    bool m_json = false;
};

// One class serves both undo and redo; m_undo chooses the subcommand name, the step taken, and the
// wording.
class StepCommand : public Command {
public:
    explicit StepCommand(bool undo) : m_undo(undo) {}

    CLI::App* add(CLI::App& app) override
    {
        CLI::App* sub = m_undo ? app.add_subcommand("undo", "Take back the latest save in effect (of a window or the "
                                                            "tool), refused when its records have changed since.")
                               : app.add_subcommand("redo", "Make again the latest save undone, refused when its "
                                                            "records have changed since it was undone.");
        sub->add_option("IMAGE", m_image, "The ROM image")->required();
        return sub;
    }

    int run(CommandIo& io) override
    {
        const RomImage image = imageArgument(m_image);
        ImageHistory history;
        history.open(image.path());
        // With no journal, this refuses before anything is tried, so the image stays untouched.
        if (!history.journalFile())
            failRefused("the history of " + m_image + " is turned off (or has no data folder): there is nothing to "
                        + std::string(m_undo ? "undo" : "redo") + "; nothing was written");
        const std::string source = m_undo ? "veldra-cli undo" : "veldra-cli redo";
        const auto moved = m_undo ? history.undo(image, source) : history.redo(image, source);
        // Notes are told even when the step is refused, before the failure ends the command.
        tellNotes(io, history);
        if (!moved)
            failRefused(moved.error());
        // After an undo, the applied count has dropped by one, so the save just undone is number
        // applied + 1. After a redo, it is the last applied save. For example, with 3 applied, an
        // undo leaves 2 and reports save 3.
        const std::size_t number = m_undo ? history.history().applied() + 1 : history.history().applied();
        io.written = std::string(m_undo ? "save " : "save ") + std::to_string(number) + (m_undo ? " was undone in " : " was redone in ")
                     + m_image;
        // *moved points to the save that was stepped over; its source and changes are printed.
        io.out << (m_undo ? "undid " : "redid ") << number << ": " << (*moved)->source << "  " << stepText(**moved) << "\n";
        return kExitDone;
    }

    std::string usage() const override { return m_undo ? "veldra-cli undo IMAGE" : "veldra-cli redo IMAGE"; }

private:
    // True for undo, false for redo; fixed at construction.
    bool m_undo;
    std::string m_image;
};

}  // namespace

std::unique_ptr<Command> makeHistoryCommand() { return std::make_unique<HistoryCommand>(); }
// The same StepCommand class, built for undo here and for redo below.
std::unique_ptr<Command> makeUndoCommand() { return std::make_unique<StepCommand>(true); }
std::unique_ptr<Command> makeRedoCommand() { return std::make_unique<StepCommand>(false); }
