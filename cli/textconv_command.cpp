// veldra-cli textconv IMAGE
#include "cli/command_support.h"
#include "cli/commands.h"
#include "rom/change_text.h"
#include "rom/image_diff.h"
#include "rom/record_io.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace {

constexpr const char* kTextconvHelp =
    "The image as text for git diff: every field a line (weapons[4].attack = 120), in table order, then the bytes "
    "outside the tables in hex, 16 a line after their address. In .git/config: textconv = veldra-cli textconv";

// Hex lines break at multiples of this, so their addresses are 16-byte aligned after a run's first
// line.
constexpr std::uint64_t kBytesPerLine = 16;

// "0x0C0D94: 12 34 56", the line's bytes from `first` up to the next 16-byte boundary or `end`
void appendHexLine(std::string& text, std::span<const std::uint8_t> image, std::uint64_t first, std::uint64_t end)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Holds exactly "0x", six digits, ':' and a space, with no terminator, and is appended by its
    // size. Only the low 24 bits of `first` are shown; for example, 0x0C0D94 gives "0x0C0D94: ".
    char address[2 + 6 + 2] = {'0', 'x'};
    for (int k = 0; k < 6; ++k)
        address[2 + k] = kDigits[(first >> (4 * (5 - k))) & 0xF];
    address[8] = ':';
    address[9] = ' ';
    text.append(address, sizeof address);
    for (std::uint64_t a = first; a < end; ++a) {
        text += kDigits[image[a] >> 4];
        text += kDigits[image[a] & 0xF];
        // A space goes between bytes and a newline after the last byte of the line.
        text += a + 1 < end ? ' ' : '\n';
    }
}

std::string imageText(std::span<const std::uint8_t> image)
{
    std::string text;
    // Only a capacity hint: three characters per byte, eleven per hex line of address, and 1 MiB
    // of room for the field lines.
    text.reserve(image.size() * 3 + (image.size() / kBytesPerLine) * 11 + (1u << 20));
    for (const KeyedTable& t : keyedTables()) {
        // Only records that fit wholly in the image are printed, and a table stops at the first
        // record recordIn cannot give.
        const int records = wholeRecords(*t.table, image.size());
        for (int i = 0; i < records; ++i) {
            const auto record = recordIn(image, *t.table, i);
            if (!record)
                break;
            for (const KeyedField& f : t.fields)
                text += fieldPath(t, i, f) + " = " + valueText(f, *record, ValueStyle::Shown) + "\n";
        }
    }
    for (const ByteRun& run : bytesOutsideRecords(image.size())) {
        const std::uint64_t end = run.last + 1;
        // After the first line, `a` jumps to the next multiple of 16. For example, a run
        // 0x13..0x32 prints 0x13-0x1F, then 0x20-0x2F, then 0x30-0x32.
        for (std::uint64_t a = run.first; a < end; a = (a / kBytesPerLine + 1) * kBytesPerLine)
            appendHexLine(text, image, a, std::min(end, (a / kBytesPerLine + 1) * kBytesPerLine));
    }
    return text;
}

class TextconvCommand : public Command {
public:
    CLI::App* add(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("textconv", kTextconvHelp);
        sub->add_option("IMAGE", m_image, "The image")->required();
        return sub;
    }

    int run(CommandIo& io) override
    {
        const std::string text = imageText(loadImageArgument(m_image));
        // The text goes out unchanged, by size, as one write.
        io.out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return kExitDone;
    }

    std::string usage() const override { return "veldra-cli textconv IMAGE"; }

private:
    std::string m_image;
};

}  // namespace

std::unique_ptr<Command> makeTextconvCommand() { return std::make_unique<TextconvCommand>(); }
