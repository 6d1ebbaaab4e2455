/*
 * Runs batches of edits. lockForEdits takes the writers' lock and settles the history, and must
 * come before the records are read. runEdits then plans the edits and, when any refusal exists,
 * hands them all to refuseAll, which ends the command. Otherwise it gathers one line per changed
 * field, writes the plan in a single applyPlan call, and only then prints the lines and the count.
 */
#include "cli/edit_runner.h"

#include "rom/change_text.h"

#include <ostream>

namespace {

// continuation lines of a reason are indented under it
std::string indented(const std::string& reason)
{
    std::string out;
    for (std::size_t i = 0; i < reason.size(); ++i) {
        out += reason[i];
        // Four spaces are added after a newline only when more text follows, so "a\nb" becomes
        // "a\n    b", while a trailing newline or a blank line gets none.
        if (reason[i] == '\n' && i + 1 < reason.size() && reason[i + 1] != '\n')
            out += "    ";
    }
    return out;
}

}  // namespace

void refuseAll(const std::vector<Refusal>& refusals)
{
    // The count agrees with its noun: 1 gives "value was refused", 2 gives "values were refused".
    std::string message = "nothing was written: " + std::to_string(refusals.size())
                          + (refusals.size() == 1 ? " value was refused" : " values were refused");
    for (const Refusal& refusal : refusals)
        message += "\n  " + refusal.where + ": " + indented(refusal.reason);
    failRefused(message);
}

std::optional<RomImage::HeldLock> lockForEdits(CommandIo& io, ImageHistory& history, const RomImage& image, bool dryRun)
{
    if (dryRun)
        return std::nullopt;
    auto held = image.holdWritersLock();
    if (!held)
        failRefused(held.error());
    // a step an earlier run left part-way is taken back before the records are read
    history.settle(image);
    for (const std::string& note : history.notes())
        io.err << "veldra-cli: " << note << "\n";
    return std::optional<RomImage::HeldLock>(std::move(held.value()));
}

int runEdits(CommandIo& io, ImageHistory& history, const RomImage& image, const RecordReader& read, const std::vector<FieldEdit>& edits,
             const EditOptions& options, const std::vector<Refusal>& earlier)
{
    const EditPlan plan = planEdits(read, edits);
    // The earlier refusals come first, then the plan's. Any single refusal stops the run before
    // anything is written.
    if (!earlier.empty() || !plan.refusals.empty()) {
        std::vector<Refusal> all = earlier;
        all.insert(all.end(), plan.refusals.begin(), plan.refusals.end());
        refuseAll(all);
    }
    std::size_t fields = 0;
    std::string lines;
    for (const RecordChange& change : plan.changes) {
        for (const FieldChange& field : fieldChanges(*change.table, change.before, change.after)) {
            lines += changeLine(*change.table, change.index, field, options.labels) + "\n";
            ++fields;
        }
    }
    // the changes are told once they are in the file (or, in a dry run, at once)
    const std::string count = changeCount(fields, plan.changes.size());
    // Nothing is written for a dry run or an empty plan. A failed write ends the command before
    // any change line is printed.
    if (!options.dryRun && !plan.changes.empty()) {
        if (Status written = applyPlan(image, plan, &history, options.source); !written)
            failRefused(written.error());
        // io.written is set only once applyPlan has succeeded.
        io.written = count + " changed in " + image.path().string();
    }
    io.out << lines;
    if (options.summary)
        io.out << count << (options.dryRun ? " would change" : " changed") << "\n";
    if (options.dryRun)
        io.err << "veldra-cli: dry run: nothing was written\n";
    else if (plan.changes.empty() && !options.summary)
        io.err << "veldra-cli: no value changed; nothing was written\n";
    return kExitDone;
}
