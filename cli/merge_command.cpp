// veldra-cli merge BASE OURS THEIRS --output OUT [--take ours|theirs] [--force] [--json]
// veldra-cli merge-driver BASE OURS THEIRS PATH   (git's merge driver: %O %A %B %P)
#include "cli/commands.h"
#include "cli/json_value.h"
#include "rom/change_text.h"
#include "rom/files.h"
#include "rom/merge_jobs.h"
#include "rom/patch_jobs.h"
#include "rom/platform/path_text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <tuple>

namespace {

constexpr const char* kMergeHelp =
    "Merge two edited images over the image both were made from: each field (and each byte outside the fields) "
    "comes from the side that changed it. A field the two sides changed to different values is a conflict: the "
    "conflicts are listed and nothing is written (exit 1), unless --take settles them all on one side. The inputs "
    "are only read; the output is written whole or not at all.";

constexpr const char* kDriverHelp =
    "git's merge driver: merges OURS and THEIRS over BASE as merge does and writes the result into OURS (exit 0). "
    "On conflicts OURS is left as it was, they are listed naming PATH, and the exit status is 1. In .git/config: "
    "driver = veldra-cli merge-driver %O %A %B %P";

// Any side other than Ours reads "theirs".
const char* sideName(MergeSide side) { return side == MergeSide::Ours ? "ours" : "theirs"; }

// Where a clean field came from: "ours", "theirs", or "both" for the same change.
const char* sourceName(const FieldMerge& f)
{
    // A conflict keeps the source "conflict" even after --take settles it; the JSON then adds
    // "settled" with the side. A change made on our side alone reads "ours", and anything else not
    // changed on both sides reads "theirs".
    if (f.conflict)
        return "conflict";
    return f.oursChanged && f.theirsChanged ? "both" : f.oursChanged ? "ours" : "theirs";
}

// Reads the three images. A read failure goes to failRefused with its error; otherwise the inputs
// are moved out. Both merge and merge-driver start here.
MergeInputs inputsArgument(const std::string& base, const std::string& ours, const std::string& theirs)
{
    auto inputs = readMergeInputs(pathFromUtf8(base), pathFromUtf8(ours), pathFromUtf8(theirs));
    if (!inputs)
        failRefused(inputs.error());
    return std::move(inputs.value());
}

// Runs the three-way merge. A failure is refused with its error, the same way as a failed read.
ImageMerge mergeOf(const MergeInputs& in)
{
    auto merge = mergeImages(in.base, in.ours, in.theirs);
    if (!merge)
        failRefused(merge.error());
    return std::move(merge.value());
}

// Each conflict on a line of its own, `prefix` before it.
std::string conflictLines(const ImageMerge& merge, const MergeInputs& in, const std::string& prefix)
{
    // Only conflicts that are still open are listed, fields first and then runs of bytes outside
    // the fields. Those runs also need the three images to show their bytes. The driver passes
    // "PATH: " as the prefix; merge passes an empty one.
    std::string text;
    for (const FieldMerge& f : merge.fields)
        if (f.conflict && !f.settled)
            text += prefix + conflictLine(f) + "\n";
    for (const ByteMerge& r : merge.outside)
        if (r.conflict && !r.settled)
            text += prefix + conflictLine(r, in.base, in.ours, in.theirs) + "\n";
    return text;
}

std::string openCount(std::size_t open)
{
    // 1 gives "1 conflict"; 0 and anything above 1 take the plural.
    return std::to_string(open) + (open == 1 ? " conflict" : " conflicts");
}

// "12 fields in 4 records, 3 bytes outside the fields, 2 conflicts settled on ours"
std::string mergedCount(const ImageMerge& merge, std::optional<MergeSide> take)
{
    // Records are counted as distinct (table, index) pairs, so five merged fields of one record
    // count as a single record.
    std::set<std::pair<const KeyedTable*, int>> records;
    for (const FieldMerge& f : merge.fields)
        records.insert({f.table, f.index});
    std::uint64_t bytes = 0;
    // Runs are inclusive: a run with first 0x100 and last 0x102 counts 3 bytes.
    for (const ByteMerge& r : merge.outside)
        bytes += r.bytes.last - r.bytes.first + 1;
    std::string text = changeCount(merge.fields.size(), records.size()) + ", " + std::to_string(bytes)
                       + (bytes == 1 ? " byte" : " bytes") + " outside the fields";
    // The "settled on" part appears only when --take was given and there were conflicts. Without
    // --take, a merge with conflicts is refused before this count is made.
    if (take && merge.conflicts() > 0)
        text += ", " + openCount(merge.conflicts()) + " settled on " + sideName(*take);
    return text;
}

// The same object serves two cases. With written false it is printed just before open conflicts
// are refused; with written true it is the success report. "open" counts the conflicts still
// unsettled, which is what run checks before writing.
Json mergeJson(const ImageMerge& merge, const MergeInputs& in, bool written)
{
    Json fields = Json::array();
    for (const FieldMerge& f : merge.fields) {
        Json field = {{"table", f.table->key()}, {"index", f.index},           {"key", f.field->key},
                      {"base", jsonValue(f.base)}, {"ours", jsonValue(f.ours)}, {"theirs", jsonValue(f.theirs)},
                      {"from", sourceName(f)}};
        // A label key is added only for the sides that have a label.
        for (const auto& [name, label] : {std::pair{"label_base", f.baseLabel}, std::pair{"label_ours", f.oursLabel},
                                          std::pair{"label_theirs", f.theirsLabel}})
            if (label)
                field[name] = *label;
        if (f.settled)
            field["settled"] = sideName(*f.settled);
        fields.push_back(std::move(field));
    }
    Json outside = Json::array();
    for (const ByteMerge& r : merge.outside) {
        Json run = {{"start", r.bytes.first}, {"end", r.bytes.last}, {"bytes", r.bytes.last - r.bytes.first + 1},
                    {"conflict", r.conflict}};
        // Only conflicting runs carry their bytes, one array per side, read at each address from
        // first to last inclusive. Clean runs give just their range and size.
        if (r.conflict) {
            run["base"] = Json::array();
            run["ours"] = Json::array();
            run["theirs"] = Json::array();
            for (std::uint64_t a = r.bytes.first; a <= r.bytes.last; ++a) {
                run["base"].push_back(in.base[a]);
                run["ours"].push_back(in.ours[a]);
                run["theirs"].push_back(in.theirs[a]);
            }
        }
        if (r.settled)
            run["settled"] = sideName(*r.settled);
        outside.push_back(std::move(run));
    }
    return {{"written", written}, {"conflicts", merge.conflicts()}, {"open", merge.open()},
            {"fields", std::move(fields)}, {"outside", std::move(outside)}};
}

// Builds the merged image from the settled merge and the three inputs; a failure is refused with
// its error.
Bytes mergedBytes(const ImageMerge& merge, const MergeInputs& in)
{
    auto merged = mergedImage(merge, in.base, in.ours, in.theirs);
    if (!merged)
        failRefused(merged.error());
    return std::move(merged.value());
}

class MergeCommand : public Command {
public:
    CLI::App* add(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("merge", kMergeHelp);
        sub->add_option("BASE", m_base, "The image both sides were made from")->required();
        sub->add_option("OURS", m_ours, "One edited image")->required();
        sub->add_option("THEIRS", m_theirs, "The other edited image")->required();
        sub->add_option("--output", m_output, "The merged image to write (a new file)")->required();
        sub->add_option("--take", m_take, "Settle every conflict on one side: ours or theirs")
            ->check(CLI::IsMember({"ours", "theirs"}, CLI::ignore_case));
        sub->add_flag("--force", m_force, "Replace the output if it exists");
        sub->add_flag("--json", m_json, "The merged fields and the conflicts as a JSON object");
        return sub;
    }

    int run(CommandIo& io) override
    {
        const MergeInputs in = inputsArgument(m_base, m_ours, m_theirs);
        // The output path is checked against all three inputs before the merge runs, and a clash
        // is refused with that check's error.
        if (Status separate = requireSeparateOutput(pathFromUtf8(m_output), {pathFromUtf8(m_base), pathFromUtf8(m_ours),
                                                                              pathFromUtf8(m_theirs)});
            !separate)
            failRefused(separate.error());
        ImageMerge merge = mergeOf(in);
        std::optional<MergeSide> take;
        // --take is lowercased before the comparison, so "Ours" settles on ours and any other
        // accepted value means theirs. settleAll then settles every conflict on that side.
        if (!m_take.empty()) {
            std::string side = m_take;
            std::transform(side.begin(), side.end(), side.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            take = side == "ours" ? MergeSide::Ours : MergeSide::Theirs;
            settleAll(merge, *take);
        }
        // Open conflicts are shown before the refusal: as the JSON object with written false under
        // --json, otherwise one line each. Nothing has been written at this point.
        if (const std::size_t open = merge.open(); open > 0) {
            io.out << (m_json ? jsonText(mergeJson(merge, in, false)) + "\n" : conflictLines(merge, in, ""));
            failRefused(openCount(open) + ": nothing written (--take ours or --take theirs settles them all)");
        }
        const Bytes merged = mergedBytes(merge, in);
        // The merged bytes are built only once no conflict is open. They go to a new file, or
        // replace an existing one under --force. A failure goes through failWrite for the --force
        // hint.
        if (Status written = writeNewFile(pathFromUtf8(m_output), merged, m_force ? Existing::Replace : Existing::Refuse);
            !written)
            failWrite(written.error(), m_force);
        io.written = m_output + " was written";
        if (m_json)
            io.out << jsonText(mergeJson(merge, in, true)) << "\n";
        else
            io.out << "wrote " << m_output << ": " << mergedCount(merge, take) << "\n";
        return kExitDone;
    }

    std::string usage() const override
    {
        return "veldra-cli merge BASE OURS THEIRS --output OUT [--take ours|theirs] [--force] [--json]";
    }

private:
    std::string m_base;
    std::string m_ours;
    std::string m_theirs;
    std::string m_output;
    std::string m_take;
    bool m_force = false;
    bool m_json = false;
};

class MergeDriverCommand : public Command {
public:
    CLI::App* add(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("merge-driver", kDriverHelp);
        sub->add_option("BASE", m_base, "The common ancestor's version (%O)")->required();
        sub->add_option("OURS", m_ours, "Our version, replaced by the merge when it is clean (%A)")->required();
        sub->add_option("THEIRS", m_theirs, "Their version (%B)")->required();
        sub->add_option("PATH", m_path, "The file's path in the repository, for the messages (%P)")->required();
        return sub;
    }

    int run(CommandIo& io) override
    {
        // The driver has no --take and no --output. It merges as merge does, lists open conflicts
        // with PATH before each, and refuses ahead of the write to OURS. A clean result replaces
        // OURS, which is where git reads the merged file.
        const MergeInputs in = inputsArgument(m_base, m_ours, m_theirs);
        const ImageMerge merge = mergeOf(in);
        if (const std::size_t open = merge.open(); open > 0) {
            io.out << conflictLines(merge, in, m_path + ": ");
            failRefused(m_path + ": " + openCount(open) + ": left as it was on this side; settle them with "
                        + "veldra-cli merge --take ours|theirs, or edit the image and add it");
        }
        // Existing::Replace is always passed, because OURS is the file being replaced. Its error
        // is prefixed with PATH rather than passed to failWrite, whose --force hint does not apply
        // here.
        if (Status written = writeNewFile(pathFromUtf8(m_ours), mergedBytes(merge, in), Existing::Replace); !written)
            failRefused(m_path + ": " + written.error());
        io.written = m_path + " was merged";
        // No side is passed, so the count never mentions settled conflicts.
        io.out << m_path << ": merged " << mergedCount(merge, std::nullopt) << "\n";
        return kExitDone;
    }

    std::string usage() const override { return "veldra-cli merge-driver BASE OURS THEIRS PATH"; }

private:
    std::string m_base;
    std::string m_ours;
    std::string m_theirs;
    std::string m_path;
};

}  // namespace

std::unique_ptr<Command> makeMergeCommand() { return std::make_unique<MergeCommand>(); }
std::unique_ptr<Command> makeMergeDriverCommand() { return std::make_unique<MergeDriverCommand>(); }
