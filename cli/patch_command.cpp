// veldra-cli patch create ORIGINAL MODIFIED --output PATCH [--format bps|ips] [--force]
// veldra-cli patch apply IMAGE PATCH --output OUT [--force]
// veldra-cli patch info PATCH [--json]
#include "cli/commands.h"
#include "cli/diff_text.h"
#include "cli/json_value.h"
#include "rom/image_facts_text.h"
#include "rom/patch_jobs.h"
#include "rom/platform/path_text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <ostream>

namespace {

// "1 byte"; every other size, 0 included, takes the plural.
std::string sizeText(std::uint64_t size) { return std::to_string(size) + (size == 1 ? " byte" : " bytes"); }

std::string crcText(std::uint32_t crc) { return "CRC32 " + hexWord(crc, 8); }

// A ByteRun holds its first and last byte, both inclusive, so the last one is one before the
// write's end().
ByteRun runOf(const ByteStretch& write) { return {write.offset, write.end() - 1}; }

// What `patch info --json` calls the metadata it found
const char* foundName(PatchChanges::Found found)
{
    // Ours maps to "changes", the same word infoJson uses as the key for the listed fields. The
    // return after the switch covers a value outside the four cases.
    switch (found) {
    case PatchChanges::Found::None:
        return "none";
    case PatchChanges::Found::Ours:
        return "changes";
    case PatchChanges::Found::Foreign:
        return "foreign";
    case PatchChanges::Found::Broken:
        return "broken";
    }
    return "none";
}

// The patch's own facts and what it changes: the fields it lists where it
// carries this program's list, else the runs of bytes it writes.
std::string infoText(const PatchDescription& description)
{
    const PatchContents& c = description.contents;
    const PatchChanges& changes = description.changes;
    // A BPS patch records source and target sizes and CRCs, so both are printed for it. An IPS
    // patch records no source, and a target size only when it cuts the file.
    const bool bps = c.format == PatchFormat::Bps;
    std::string out = std::string("Format: ") + (bps ? "BPS" : "IPS") + "\n";
    out += "Patch: " + sizeText(c.patchSize) + (c.patchCrc ? ", " + crcText(*c.patchCrc) : "") + "\n";
    if (bps) {
        out += "Source: " + sizeText(*c.sourceSize) + ", " + crcText(*c.sourceCrc) + "\n";
        out += "Target: " + sizeText(*c.targetSize) + ", " + crcText(*c.targetCrc) + "\n";
    } else {
        out += "Source: not recorded (IPS)\n";
        out += c.targetSize ? "Target: cut to " + sizeText(*c.targetSize) + "\n" : "Target: not recorded (IPS)\n";
    }
    // When the patch carries this program's list, the listed changes replace the runs. The diff is
    // copied so sizesDiffer can be set from the two recorded sizes, and the count is the number of
    // lines diffText writes, shown as "none" at zero.
    if (changes.found == PatchChanges::Found::Ours) {
        ImageDiff diff = changes.diff;
        diff.sizesDiffer = *c.sourceSize != *c.targetSize;
        const std::string lines = diffText(diff, *c.sourceSize, *c.targetSize, false);
        const auto count = std::count(lines.begin(), lines.end(), '\n');
        return out + "Changes: " + (count == 0 ? "none" : std::to_string(count)) + "\n" + lines;
    }
    // Otherwise any problem met while reading the list is shown first, then the runs of bytes the
    // patch writes, one line each.
    if (!changes.problem.empty())
        out += "Changes: not listed: " + changes.problem + "\n";
    out += "Writes: " + std::to_string(c.writes.size()) + (c.writes.size() == 1 ? " run\n" : " runs\n");
    for (const ByteStretch& write : c.writes)
        out += byteRunText(runOf(write)) + "\n";
    return out;
}

Json infoJson(const std::string& path, const PatchDescription& description)
{
    const PatchContents& c = description.contents;
    const PatchChanges& changes = description.changes;
    // Turns an empty optional into JSON null, so every key is present whatever the format records.
    auto optional = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
    Json writes = Json::array();
    // "end" is the last byte written, inclusive, so it sits one before the write's end(); "bytes"
    // is the write's length.
    for (const ByteStretch& write : c.writes)
        writes.push_back({{"start", write.offset}, {"end", write.end() - 1}, {"bytes", write.length}});
    Json listed = nullptr;
    if (changes.found == PatchChanges::Found::Ours) {
        // the list as this program writes it, without its marker
        listed = Json::parse(patchChangesText(changes.diff));
        listed.erase(std::string(kPatchChangesMarker));
    }
    // "problem" is null when there was no problem text, and "changes" stays null unless the patch
    // carries this program's list.
    return {{"path", path},
            {"format", patchFormatName(c.format)},
            {"patch", {{"size", c.patchSize}, {"crc32", optional(c.patchCrc)}}},
            {"source", {{"size", optional(c.sourceSize)}, {"crc32", optional(c.sourceCrc)}}},
            {"target", {{"size", optional(c.targetSize)}, {"crc32", optional(c.targetCrc)}}},
            {"metadata", foundName(changes.found)},
            {"problem", changes.problem.empty() ? Json(nullptr) : Json(changes.problem)},
            {"changes", std::move(listed)},
            {"writes", std::move(writes)}};
}

class PatchCommand : public Command {
public:
    CLI::App* add(CLI::App& app) override
    {
        // One command object holds all three subcommands. require_subcommand(1) lets exactly one
        // of them be parsed per run, so the fields they share (m_output, m_force, m_patch, m_json)
        // never carry two meanings at once.
        CLI::App* sub = app.add_subcommand("patch", "Make a BPS or IPS patch from two images, or apply one to a copy "
                                                    "of an image.");
        sub->require_subcommand(1);
        m_create = sub->add_subcommand("create", "Write a patch that turns ORIGINAL into MODIFIED (both images of the "
                                                 "game without copier header).");
        m_create->add_option("ORIGINAL", m_original, "The untouched image")->required();
        m_create->add_option("MODIFIED", m_modified, "The edited image")->required();
        m_create->add_option("--output", m_output, "The patch to write (a new file)")->required();
        m_create->add_option("--format", m_format, "bps or ips (default: from the output's extension)")
            ->check(CLI::IsMember({"bps", "ips"}, CLI::ignore_case));
        m_create->add_flag("--force", m_force, "Replace the output if it exists");
        m_apply = sub->add_subcommand("apply", "Apply a BPS or IPS patch to IMAGE and write the result to a new file; "
                                               "the result must be an image of the game.");
        m_apply->add_option("IMAGE", m_image, "The image to patch (only read)")->required();
        m_apply->add_option("PATCH", m_patch, "The .bps or .ips patch")->required();
        m_apply->add_option("--output", m_output, "The patched image to write (a new file)")->required();
        m_apply->add_flag("--force", m_force, "Replace the output if it exists");
        m_info = sub->add_subcommand("info", "Show a BPS or IPS patch's format, sizes and CRC32s, and what it changes: "
                                             "the fields it lists (a BPS patch made by this program), else the runs "
                                             "of bytes it writes.");
        m_info->add_option("PATCH", m_patch, "The .bps or .ips patch (only read)")->required();
        m_info->add_flag("--json", m_json, "As a JSON object");
        return sub;
    }

    int run(CommandIo& io) override
    {
        // info is checked first. Since exactly one subcommand is parsed, anything that is neither
        // info nor create is apply.
        if (m_info->parsed())
            return info(io);
        return m_create->parsed() ? create(io) : apply(io);
    }

    std::string usage() const override
    {
        return "veldra-cli patch create ORIGINAL MODIFIED --output PATCH [--format bps|ips] [--force]\n"
               "       veldra-cli patch apply IMAGE PATCH --output OUT [--force]\n"
               "       veldra-cli patch info PATCH [--json]";
    }

private:
    int create(CommandIo& io)
    {
        // --format wins over the output's extension. With neither, for example "out.bin" and no
        // --format, it is a usage error rather than a refusal.
        const auto format = m_format.empty() ? patchFormatFromExtension(pathFromUtf8(m_output)) : patchFormatFromName(m_format);
        if (!format)
            failUsage("cannot tell the format from the name " + m_output + ": end it in .bps or .ips, or give --format");
        // --force decides whether an existing output is replaced. A failure goes through
        // failWrite, which adds the --force hint.
        const Existing existing = m_force ? Existing::Replace : Existing::Refuse;
        const auto made = createPatchFile(pathFromUtf8(m_original), pathFromUtf8(m_modified), pathFromUtf8(m_output), *format, existing);
        if (!made)
            failWrite(made.error(), m_force);
        io.written = m_output + " was written";
        // The report gives the patch's size in bytes and its number of changed runs, singular when
        // there is one.
        io.out << "wrote " << m_output << " (" << patchFormatName(*format) << "): " << made->size << " bytes, "
               << made->changedRuns << (made->changedRuns == 1 ? " changed run\n" : " changed runs\n");
        return kExitDone;
    }

    int apply(CommandIo& io)
    {
        // The image and the patch are only read; the result goes to OUT, and its size is reported.
        const auto applied = applyPatchFile(pathFromUtf8(m_image), pathFromUtf8(m_patch), pathFromUtf8(m_output), m_force ? Existing::Replace : Existing::Refuse);
        if (!applied)
            failWrite(applied.error(), m_force);
        io.written = m_output + " was written";
        io.out << "wrote " << m_output << ": " << applied->size << " bytes\n";
        return kExitDone;
    }

    int info(CommandIo& io)
    {
        // A patch that cannot be read or described is refused; otherwise the JSON form or the text
        // form is written.
        const auto description = describePatchFile(pathFromUtf8(m_patch));
        if (!description)
            failRefused(description.error());
        if (m_json)
            io.out << jsonText(infoJson(m_patch, *description)) << "\n";
        else
            io.out << infoText(*description);
        return kExitDone;
    }

    // Kept so that run can tell which subcommand was parsed.
    CLI::App* m_create = nullptr;
    CLI::App* m_apply = nullptr;
    CLI::App* m_info = nullptr;
    std::string m_original;
    std::string m_modified;
    std::string m_image;
    std::string m_patch;
    std::string m_output;
    std::string m_format;
    bool m_force = false;
    bool m_json = false;
};

}  // namespace

std::unique_ptr<Command> makePatchCommand() { return std::make_unique<PatchCommand>(); }
