/*
 * Turns table blocks into the dump's JSON or CSV text. dumpJson writes the image object, then each
 * table as an array with one entry per line; each line is built by an EntryWriter made for that
 * table. The EntryWriter renders the field keys, with their leading comma and closing colon, once
 * in its constructor, so write only appends values. dumpCsv writes a header of field keys and one
 * CRLF-ended row per entry from the plain value texts, each passed through csvField.
 */
#include "cli/dump_format.h"

#include "cli/csv.h"
#include "cli/json_value.h"
#include "rom/value_text.h"

namespace {

std::string dumped(const Json& json) { return jsonText(json, -1); }

// One entry as a JSON object on one line. The keys are written once per
// table, ready made; numbers and bits need no escaping; texts are escaped by
// the JSON library. A full dump stays a few milliseconds this way.
class EntryWriter {
public:
    EntryWriter(const KeyedTable& table, bool labels) : m_table(table), m_labels(labels)
    {
        for (const KeyedField& field : table.fields)
            m_keys.push_back("," + dumped(Json(field.key)) + ":");
    }

    // Integers are written in decimal and bools as true or false. Any other value must hold a
    // string, since std::get throws otherwise.
    void write(std::string& out, int index, std::span<const std::uint8_t> record) const
    {
        out += "{\"index\":";
        out += std::to_string(index);
        for (std::size_t k = 0; k < m_keys.size(); ++k) {
            out += m_keys[k];
            const FieldValue value = readFieldValue(m_table.fields[k], record);
            if (const auto* n = std::get_if<std::int64_t>(&value))
                out += std::to_string(*n);
            else if (const auto* b = std::get_if<bool>(&value))
                out += *b ? "true" : "false";
            else
                out += dumped(Json(std::get<std::string>(value)));
        }
        // The labels object holds only the fields that have a label, so an entry with none ends in
        // "labels":{}.
        if (m_labels) {
            Json labels = Json::object();
            for (const KeyedField& field : m_table.fields)
                if (const std::string* label = valueLabel(field, record))
                    labels[field.key] = *label;
            out += ",\"labels\":" + dumped(labels);
        }
        out += '}';
    }

private:
    const KeyedTable& m_table;
    bool m_labels;
    std::vector<std::string> m_keys;
};

}  // namespace

std::string dumpJson(const std::string& path, std::uint64_t size, const TableBlocks& blocks,
                     const std::vector<const KeyedTable*>& tables, bool labels)
{
    std::string out = "{\n  \"image\": " + dumped(Json{{"path", path}, {"size", size}}) + ",\n  \"tables\": {";
    // The buffer is reserved up front so that appending the many entry lines seldom reallocates.
    out.reserve(512 * 1024);
    bool firstTable = true;
    for (const KeyedTable* table : tables) {
        out += firstTable ? "\n    " : ",\n    ";
        firstTable = false;
        out += dumped(Json(std::string(table->key()))) + ": [";
        const EntryWriter writer(*table, labels);
        const int count = table->table->count;
        for (int i = 0; i < count; ++i) {
            out += i == 0 ? "\n      " : ",\n      ";
            writer.write(out, i, blocks.record(*table->table, i));
        }
        // An empty table closes as "[]" on the same line; otherwise the bracket goes on a line of
        // its own.
        out += count > 0 ? "\n    ]" : "]";
    }
    out += "\n  }\n}\n";
    return out;
}

std::string dumpCsv(const TableBlocks& blocks, const KeyedTable& table)
{
    std::string out = "index";
    for (const KeyedField& field : table.fields)
        out += "," + csvField(field.key);
    out += "\r\n";
    for (int i = 0; i < table.table->count; ++i) {
        const auto record = blocks.record(*table.table, i);
        out += std::to_string(i);
        for (const KeyedField& field : table.fields)
            out += "," + csvField(valueText(field, readFieldValue(field, record), nullptr, ValueStyle::Plain));
        out += "\r\n";
    }
    return out;
}
