// veldra-cli set IMAGE TABLE ENTRY KEY=VALUE|KEY+=N|KEY-=N|KEY*=N ... [--where CONDITION]... [--labels FOLDER] [--dry-run]
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/edit_runner.h"
#include "rom/entry_selection.h"
#include "rom/record_io.h"
#include "rom/relative_value.h"

#include <CLI/CLI.hpp>

#include <array>

namespace {

constexpr const char* kHelp =
    "Change fields of one entry or of several. Values as in the windows (decimal, &H hex) or 0x hex, true/false for "
    "bits, a list entry's label for list fields; KEY+=N, KEY-=N and KEY*=N change a number by N (rounded half to "
    "even, refused outside the field's range). ENTRY is an entry (12 or 0x0C), all, a range (0-9) or several "
    "with commas (0-9,12); --where keeps those whose fields hold to every condition given. Each value is stored as "
    "given or refused (a number outside the field's range, a label several entries share); every entry is checked "
    "before anything is written, and the changes of all of them are written as one save, which one undo takes "
    "back. An ENTRY and --where that leave no entry are refused (exit 1).";

constexpr const char* kWhereHelp =
    "Only the entries whose field holds to CONDITION: KEY OP VALUE with OP one of = != < <= > >= (numbers; = and != "
    "also a list entry's label, true/false for a bit, a name whole) and ~ (the field's text or label contains VALUE). "
    "Texts and labels compare in any case. Given several times, every condition must hold.";

// One KEY=VALUE, or a change of a number: KEY+=N, KEY-=N, KEY*=N.
struct Assignment {
    // Points at an entry of the table's keyed fields, found by keyArgument, so the table must
    // outlive the assignment.
    const KeyedField* field;
    std::string text;  // the value, or the change as the core's rule takes it: "+10"
    bool relative;
};

// Splits at the first '=', so a value may itself contain '='. If the character before it is +, -
// or *, the change is relative and the key stops one character earlier. For example, "hp+=10"
// gives key "hp" and text "+10", while "speed=5" gives key "speed" and text "5". Refusing a
// leading '=' also keeps assignment[eq - 1] in bounds.
Assignment assignmentArgument(const KeyedTable& table, const std::string& assignment)
{
    const std::size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0)
        failUsage("\"" + assignment + "\" is no KEY=VALUE (nor KEY+=N, KEY-=N, KEY*=N)");
    const char before = assignment[eq - 1];
    const bool relative = before == '+' || before == '-' || before == '*';
    const std::string key = assignment.substr(0, relative ? eq - 1 : eq);
    const KeyedField& field = keyArgument(table, key);
    if (!relative)
        return {&field, assignment.substr(eq + 1), false};
    // The operator character is put in front of the number so the text has the form relativeChange
    // accepts, such as "*1.5". A text that relativeChange rejects is refused as a usage error.
    const std::string change = before + assignment.substr(eq + 1);
    if (!relativeChange(change, Notation::Tool))
        failUsage("\"" + assignment + "\": " + before + "= takes a number without a sign (hp+=10, speed-=2, attack*=1.5)");
    return {&field, change, true};
}

class SetCommand : public Command {
public:
    CLI::App* add(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("set", kHelp);
        sub->add_option("IMAGE", m_image, "The ROM image")->required();
        sub->add_option("TABLE", m_table, "The table")->required();
        sub->add_option("ENTRY", m_entries, "The entry, from 0; all; a range 0-9; several with commas: 0-9,12")
            ->required();
        sub->add_option("KEY=VALUE", m_assignments, "Fields and their new values, or KEY+=N, KEY-=N, KEY*=N")->required();
        // one condition an occurrence: the KEY=VALUE words after it stay assignments
        sub->add_option("--where", m_where, kWhereHelp)
            ->type_name("CONDITION")
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        addLabelsOption(sub, m_labels);
        sub->add_flag("--dry-run", m_dryRun, "Check and print the changes, write nothing");
        return sub;
    }

    int run(CommandIo& io) override
    {
        // Every argument is parsed before the image is opened (table, entries, assignments,
        // conditions and labels), so usage errors come out without touching the file. The image is
        // then checked and locked, the entries are selected, and all edits go to runEdits
        // together.
        const KeyedTable& table = tableArgument(m_table);
        const auto named = entriesNamed(*table.table, m_entries);
        if (!named)
            failUsage(named.error());
        std::vector<Assignment> assignments;
        for (const std::string& assignment : m_assignments)
            assignments.push_back(assignmentArgument(table, assignment));
        std::vector<EntryCondition> conditions;
        for (const std::string& where : m_where) {
            auto condition = parseCondition(table, where);
            if (!condition)
                failUsage(condition.error());
            conditions.push_back(std::move(condition.value()));
        }
        const auto labels = labelsArgument(m_labels);
        const RomImage image(pathFromUtf8(m_image));
        if (Status identified = image.check(); !identified)
            failRefused(identified.error());
        const auto held = lockForEdits(io, m_history, image, m_dryRun);
        // one entry reads just its record; several read their table in one piece
        std::optional<TableBlocks> blocks;
        // By default each record is read from the image on demand. With several entries or any
        // condition, the reader is replaced by one taken from the whole table, read once. `blocks`
        // is declared outside the branch so that it lives as long as `read`, which comes from it.
        RecordReader read = [&image](const Table& t, int i) { return readRecord(image, t, i); };
        if (named->size() > 1 || !conditions.empty()) {
            const std::array<const Table*, 1> only{table.table};
            auto whole = TableBlocks::read(image, only);
            if (!whole)
                failRefused(whole.error());
            blocks.emplace(std::move(whole.value()));
            read = blocks->reader();
        }
        std::vector<FieldEdit> edits;
        // Counts entries that pass the conditions, not edits, so the refusal below fires only when
        // no entry at all is selected.
        std::size_t selected = 0;
        for (const int index : *named) {
            if (!holdsToAll(conditions, read, *table.table, index))
                continue;
            ++selected;
            for (const Assignment& a : assignments)
                edits.push_back({&table, index, a.field, a.text, {}, a.relative});
        }
        if (selected == 0)
            failRefused("no entry of the " + std::string(table.key()) + " table is " + m_entries + " where "
                        + conditionsText() + ": nothing was written");
        return runEdits(io, m_history, image, read, edits, {m_dryRun, false, "veldra-cli set", labels != nullptr});
    }

    std::string usage() const override
    {
        return "veldra-cli set IMAGE TABLE ENTRY KEY=VALUE|KEY+=N|KEY-=N|KEY*=N [...] [--where CONDITION]... "
               "[--labels FOLDER] [--dry-run]";
    }

private:
    // Whether the entry's record holds to every condition; a record that
    // cannot be read is kept, so that its edits are refused by name.
    static bool holdsToAll(const std::vector<EntryCondition>& conditions, const RecordReader& read, const Table& table,
                           int index)
    {
        // With no conditions, every named entry is kept without reading its record.
        if (conditions.empty())
            return true;
        const auto record = read(table, index);
        if (!record)
            return true;
        for (const EntryCondition& condition : conditions)
            if (!conditionHolds(condition, *record))
                return false;
        return true;
    }

    // Joins the --where texts with " and ". For example, "hp>10" and "name~sl" give "hp>10 and
    // name~sl".
    std::string conditionsText() const
    {
        std::string text;
        for (const std::string& where : m_where)
            text += (text.empty() ? "" : " and ") + where;
        return text;
    }

    ImageHistory m_history;  // the saves of this run, each kept in the image's journal
    std::string m_image;
    std::string m_table;
    std::string m_entries;
    std::vector<std::string> m_assignments;
    // One condition per --where occurrence, each parsed by parseCondition; holdsToAll requires all
    // of them.
    std::vector<std::string> m_where;
    std::string m_labels;
    bool m_dryRun = false;
};

}  // namespace

std::unique_ptr<Command> makeSetCommand() { return std::make_unique<SetCommand>(); }
