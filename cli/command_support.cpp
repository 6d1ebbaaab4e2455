/*
 * Turns the command-line text shared by several commands into tables, fields, entry indexes, whole
 * images and label sets, and writes a command's result to standard output or a new file. Bad
 * arguments end through failUsage and refused inputs through failRefused, both of which throw, so
 * each function either returns a usable value or does not return.
 */
#include "cli/command_support.h"

#include "cli/commands.h"
#include "rom/files.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <ostream>

std::string tableNames()
{
    std::string names;
    // Joins the keys with ", ": keys "a" and "b" give "a, b".
    for (const KeyedTable& t : keyedTables())
        names += (names.empty() ? "" : ", ") + std::string(t.key());
    return names;
}

const KeyedTable& tableArgument(std::string_view name)
{
    if (const KeyedTable* table = findKeyedTable(name))
        return *table;
    // failUsage throws, so control never falls off the end.
    failUsage("unknown table \"" + std::string(name) + "\" (the tables: " + tableNames() + ")");
}

const KeyedField& keyArgument(const KeyedTable& table, std::string_view key)
{
    if (const KeyedField* field = table.find(key))
        return *field;
    failUsage("the " + std::string(table.key()) + " table has no field \"" + std::string(key) + "\" (veldra-cli tables lists them)");
}

int indexArgument(const KeyedTable& table, std::string_view text)
{
    int base = 10;
    std::string_view digits = text;
    // A prefix only counts with at least one digit after it: "0x1F" is read as 1F in base 16,
    // giving 31. A bare "0x" is read in decimal, stops at the x and is refused.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    int index = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index, base);
    // The whole text must be consumed and land in 0 to count-1. "12a", "-1" and a value past the
    // last entry are all refused.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || index < 0
        || index >= table.table->count)
        failUsage("the " + std::string(table.key()) + " table has no entry \"" + std::string(text) + "\" (0 to "
                  + std::to_string(table.table->count - 1) + ")");
    return index;
}

Bytes loadImageArgument(const std::string& path)
{
    auto image = RomImage(pathFromUtf8(path)).readAll();
    if (!image)
        failRefused(image.error());
    return std::move(image.value());
}

void writeResult(CommandIo& io, std::string_view data, const OutputOptions& output, const std::string& imagePath)
{
    if (output.file.empty()) {
        io.out.write(data.data(), static_cast<std::streamsize>(data.size()));
        return;
    }
    // Refuses an --output that is the image itself, so the result cannot overwrite the image it
    // was read from.
    if (!imagePath.empty() && sameFile(pathFromUtf8(output.file), pathFromUtf8(imagePath)))
        failRefused("--output names the image itself: " + output.file);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    // An existing file is replaced only with --force; otherwise the write is refused.
    if (Status written = writeNewFile(pathFromUtf8(output.file), std::span(bytes, data.size()),
                                      output.force ? Existing::Replace : Existing::Refuse);
        !written)
        failWrite(written.error(), output.force);
}

void addLabelsOption(CLI::App* command, std::string& folder)
{
    command->add_option("--labels", folder,
                        "A label set: a folder of list texts (items.txt, enemies.txt, ...) as the windows' Settings > "
                        "Label Set takes, for the list values shown and typed")
        ->type_name("FOLDER");
}

std::unique_ptr<LabelsInUse> labelsArgument(const std::string& folder)
{
    // An empty folder means no --labels was given, so there is no label set.
    if (folder.empty())
        return nullptr;
    auto labels = UserLabels::read(folder);
    if (!labels)
        failRefused("the label set was not taken: " + labels.error());
    return std::make_unique<LabelsInUse>(std::move(labels.value()));
}
