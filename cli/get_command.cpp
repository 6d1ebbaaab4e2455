// veldra-cli get IMAGE TABLE INDEX [KEY] [--json]
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json_value.h"
#include "rom/field_values.h"
#include "rom/record_io.h"
#include "rom/value_text.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace {

// The get subcommand prints one entry of a table, as "key: value" lines or as JSON, or just one
// field's value when KEY is given.
class GetCommand : public Command {
public:
    CLI::App* add(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("get", "Show one entry of a table, or one field of it.");
        sub->add_option("IMAGE", m_image, "The ROM image")->required();
        sub->add_option("TABLE", m_table, "The table")->required();
        sub->add_option("INDEX", m_index, "The entry, from 0")->required();
        sub->add_option("KEY", m_key, "One field (a key or a control name)");
        sub->add_flag("--json", m_json, "As a JSON object");
        addLabelsOption(sub, m_labels);
        return sub;
    }

    int run(CommandIo& io) override
    {
        // Every argument is checked (table, index against the table, key, labels) before the image
        // is opened, so argument errors come first.
        const KeyedTable& table = tableArgument(m_table);
        const int index = indexArgument(table, m_index);
        const KeyedField* only = m_key.empty() ? nullptr : &keyArgument(table, m_key);
        const auto labels = labelsArgument(m_labels);
        // Only the one record at index is read from the image.
        const auto read = readRecord(RomImage(pathFromUtf8(m_image)), *table.table, index);
        if (!read)
            failRefused(read.error());
        const std::span<const std::uint8_t> record = *read;
        // There are three shapes: JSON, one bare value when KEY is given, or a "key: value" line
        // for each field.
        if (m_json)
            io.out << jsonText(json(table, index, only, record)) << "\n";
        else if (only)
            io.out << valueText(*only, record, ValueStyle::Shown) << "\n";
        else
            for (const KeyedField& field : table.fields)
                io.out << field.key << ": " << valueText(field, record, ValueStyle::Shown) << "\n";
        return kExitDone;
    }

    std::string usage() const override { return "veldra-cli get IMAGE TABLE INDEX [KEY] [--json] [--labels FOLDER]"; }

private:
    // With a single field, this gives "key", "value" and a "label" only when the value has one.
    // Otherwise it gives "values" and "labels" objects keyed by field key, where "labels" holds
    // only the fields that have a label.
    static Json json(const KeyedTable& table, int index, const KeyedField* only, std::span<const std::uint8_t> record)
    {
        Json out = {{"table", table.key()}, {"index", index}};
        if (only) {
            const FieldValue value = readFieldValue(*only, record);
            out["key"] = only->key;
            out["value"] = jsonValue(value);
            if (const std::string* label = valueLabel(*only, record))
                out["label"] = *label;
            return out;
        }
        Json values = Json::object();
        Json labels = Json::object();
        for (const KeyedField& field : table.fields) {
            const FieldValue value = readFieldValue(field, record);
            values[field.key] = jsonValue(value);
            if (const std::string* label = valueLabel(field, record))
                labels[field.key] = *label;
        }
        out["values"] = std::move(values);
        out["labels"] = std::move(labels);
        return out;
    }

    std::string m_image;
    std::string m_table;
    // The index is kept as text; indexArgument parses it and checks it against the table.
    std::string m_index;
    // When empty, the whole entry is shown.
    std::string m_key;
    std::string m_labels;
    bool m_json = false;
};

}  // namespace

std::unique_ptr<Command> makeGetCommand() { return std::make_unique<GetCommand>(); }
