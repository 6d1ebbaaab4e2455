/*
 * Builds the text listing of an ImageDiff by appending one newline-ended line per difference to a
 * single string. The size line comes first, written only when sizesDiffer is set. Then come the
 * field changes through changeLine, the records whose bytes differ with no field to show it, the
 * entry ranges held by only one image, and the runs outside every table.
 */
#include "cli/diff_text.h"

#include "rom/change_text.h"
#include "rom/image_facts_text.h"

namespace {

// "[4]", or "[4..255]" for several entries
std::string entries(const MissingEntries& m)
{
    // Inclusive bounds: when last equals first, only one number is written.
    return "[" + std::to_string(m.first) + (m.last > m.first ? ".." + std::to_string(m.last) : "") + "]";
}

}  // namespace

std::string diffText(const ImageDiff& diff, std::size_t sizeA, std::size_t sizeB, bool withLabels)
{
    std::string out;
    if (diff.sizesDiffer)
        out += "size: " + std::to_string(sizeA) + " -> " + std::to_string(sizeB) + " bytes\n";
    for (const FieldDifference& d : diff.fields)
        out += changeLine(d, withLabels) + "\n";
    for (const UnshownDifference& d : diff.unshown)
        out += std::string(d.table->key()) + "[" + std::to_string(d.index) + "]: bytes differ that no field shows, "
               + byteRunText(d.bytes) + "\n";
    // onlyInA decides both names: the image holding the entries, then the other one they lie past
    // the end of.
    for (const MissingEntries& m : diff.missing)
        out += std::string(m.table->key()) + entries(m) + ": only in " + (m.onlyInA ? "A" : "B") + ", past the end of "
               + (m.onlyInA ? "B" : "A") + ", " + byteRunText(m.bytes) + "\n";
    for (const ByteRun& run : diff.outside)
        out += "outside tables: " + byteRunText(run) + "\n";
    return out;
}
