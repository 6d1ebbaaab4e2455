// veldra-cli diff IMAGE_A IMAGE_B [--json]
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json_value.h"
#include "rom/change_text.h"
#include "rom/image_diff.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace {

// "[4]", or "[4..255]" for several entries
std::string entries(const MissingEntries& m)
{
    // The bounds are inclusive: when last equals first, only one number is printed.
    return "[" + std::to_string(m.first) + (m.last > m.first ? ".." + std::to_string(m.last) : "") + "]";
}

// The diff subcommand loads both images, compares them with diffImages, and prints the result as
// text or JSON. Its exit status tells equal (kExitDone), different (1) or trouble (2).
class DiffCommand : public Command {
public:
    CLI::App* add(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("diff", "Compare two images: every field that differs, then the bytes that "
                                                   "differ outside all tables. Exit 0 when equal, 1 when different.");
        sub->add_option("IMAGE_A", m_a, "The first image")->required();
        sub->add_option("IMAGE_B", m_b, "The second image")->required();
        sub->add_flag("--json", m_json, "As a JSON object");
        addLabelsOption(sub, m_labels);
        return sub;
    }

    int run(CommandIo& io) override
    {
        // The labels are read before either image is loaded, so a refused label folder ends the
        // run with status 2 before any image is read.
        const auto labels = labelSetArgument(m_labels);
        // Both loads go through loadImage, which turns a failure into status 2, so an image that
        // cannot be read is never reported as "different".
        const Bytes a = loadImage(m_a);
        const Bytes b = loadImage(m_b);
        const ImageDiff diff = diffImages(a, b);
        if (m_json)
            io.out << jsonText(json(diff, a.size(), b.size())) << "\n";
        else
            io.out << text(diff, a.size(), b.size(), labels != nullptr);
        // The status depends only on the diff. The output has already been written at this point.
        return diff.equal() ? kExitDone : kExitDifferent;
    }

    std::string usage() const override { return "veldra-cli diff IMAGE_A IMAGE_B [--json] [--labels FOLDER]"; }
    // an answer that could not be printed is neither "equal" nor "different"
    int outputFailureExit() const override { return kExitTrouble; }

private:
    static constexpr int kExitDifferent = 1;
    static constexpr int kExitTrouble = 2;  // as diff and cmp: neither "equal" nor "different"

    // The same CommandFailure is rethrown with only its exitCode changed to 2, so its message
    // reaches the user as it was.
    static Bytes loadImage(const std::string& path)
    {
        try {
            return loadImageArgument(path);
        } catch (CommandFailure& failure) {
            failure.exitCode = kExitTrouble;
            throw;
        }
    }

    // a refused label set leaves the images uncompared: neither "equal" nor "different"
    static std::unique_ptr<LabelsInUse> labelSetArgument(const std::string& folder)
    {
        try {
            return labelsArgument(folder);
        } catch (CommandFailure& failure) {
            failure.exitCode = kExitTrouble;
            throw;
        }
    }

    // `withLabels`: a list value with its entry's label, as --labels asks
    static std::string text(const ImageDiff& diff, std::size_t sizeA, std::size_t sizeB, bool withLabels)
    {
        std::string out;
        // The size line comes first, and only when the sizes differ. After it come the fields, the
        // unshown record bytes, the entries past one image's end, and the runs outside all tables.
        if (diff.sizesDiffer)
            out += "size: " + std::to_string(sizeA) + " -> " + std::to_string(sizeB) + " bytes\n";
        for (const FieldDifference& d : diff.fields)
            out += changeLine(d, withLabels) + "\n";
        for (const UnshownDifference& d : diff.unshown)
            out += std::string(d.table->key()) + "[" + std::to_string(d.index) + "]: bytes differ that no field shows, "
                   + byteRunText(d.bytes) + "\n";
        for (const MissingEntries& m : diff.missing)
            out += std::string(m.table->key()) + entries(m) + ": only in " + (m.onlyInA ? "A" : "B") + ", past the end of "
                   + (m.onlyInA ? "B" : "A") + ", " + byteRunText(m.bytes) + "\n";
        for (const ByteRun& run : diff.outside)
            out += "outside tables: " + byteRunText(run) + "\n";
        return out;
    }

    // Byte runs are written as inclusive start and end offsets. label_a and label_b appear only
    // when that side has a label.
    static Json json(const ImageDiff& diff, std::size_t sizeA, std::size_t sizeB)
    {
        Json fields = Json::array();
        for (const FieldDifference& d : diff.fields) {
            Json field = {{"table", d.table->key()}, {"index", d.index}, {"key", d.field->key}, {"a", jsonValue(d.a)},
                          {"b", jsonValue(d.b)}};
            if (d.labelA)
                field["label_a"] = *d.labelA;
            if (d.labelB)
                field["label_b"] = *d.labelB;
            fields.push_back(std::move(field));
        }
        Json unshown = Json::array();
        for (const UnshownDifference& d : diff.unshown)
            unshown.push_back({{"table", d.table->key()}, {"index", d.index}, {"start", d.bytes.first},
                               {"end", d.bytes.last}});
        Json missing = Json::array();
        for (const MissingEntries& m : diff.missing)
            missing.push_back({{"table", m.table->key()}, {"first", m.first}, {"last", m.last}, {"start", m.bytes.first},
                               {"end", m.bytes.last}, {"only_in", m.onlyInA ? "a" : "b"}});
        Json outside = Json::array();
        for (const ByteRun& run : diff.outside)
            outside.push_back({{"start", run.first}, {"end", run.last}, {"bytes", run.last - run.first + 1}});
        return {{"equal", diff.equal()}, {"size", {{"a", sizeA}, {"b", sizeB}}}, {"fields", std::move(fields)},
                {"unshown", std::move(unshown)}, {"missing", std::move(missing)}, {"outside", std::move(outside)}};
    }

    // The paths of the two images as given on the command line.
    std::string m_a;
    std::string m_b;
    // The --labels folder; when empty, labelsArgument decides what that means.
    std::string m_labels;
    bool m_json = false;
};

}  // namespace

std::unique_ptr<Command> makeDiffCommand() { return std::make_unique<DiffCommand>(); }
