// The JSON import reader: the dump's shape, read as a stream of parse events
// so that a full dump becomes edits without a document tree in between.
#include "cli/import_reader.h"

#include "cli/json_value.h"
#include "rom/field_keys.h"
#include "rom/value_text.h"

#include <optional>
#include <vector>

namespace {

// Turns the parse events of a dump into edits and refusals, which go into the ImportReading it is
// given. A stack of Levels tracks where the parse is, a skip depth swallows values that are not
// read, and each entry's pairs are held until its closing brace so that "index" may come after the
// fields.
class ImportEvents : public nlohmann::json_sax<Json> {
public:
    explicit ImportEvents(ImportReading& out) : m_out(out) {}

    bool sawTables() const { return m_sawTables; }

    bool null() override { return scalar(std::nullopt); }
    // true and false reach the fields as the texts "true" and "false". null and binary values
    // carry no text, so a field holding one is refused in finishEntry.
    bool boolean(bool value) override { return scalar(std::string(value ? "true" : "false")); }
    // Only whole numbers can give an entry its index. Signed integers keep their value; unsigned
    // ones keep it only up to 0x7FFFFFFF. So "index": 3000000000 or "index": 2.0 leaves the entry
    // without an index, and it is refused.
    bool number_integer(number_integer_t value) override { return scalar(std::to_string(value), value); }
    bool number_unsigned(number_unsigned_t value) override
    {
        return scalar(std::to_string(value), value <= 0x7FFFFFFF ? std::optional<std::int64_t>(value) : std::nullopt);
    }
    // the number as written: 2.5 stays 2.5 and meets the fields' rounding
    bool number_float(number_float_t, const string_t& text) override { return scalar(text); }
    bool string(string_t& value) override { return scalar(std::move(value)); }
    bool binary(binary_t&) override { return scalar(std::nullopt); }

    bool start_object(std::size_t) override { return compound(true); }
    bool start_array(std::size_t) override { return compound(false); }
    bool end_object() override { return end(); }
    bool end_array() override { return end(); }

    // Keys met inside a skipped value are dropped, so they never replace the key of the level that
    // is being read.
    bool key(string_t& key) override
    {
        if (m_skip == 0)
            m_key = std::move(key);
        return true;
    }

    // The refusal names the byte position. Returning false stops the parse, so the edits gathered
    // before it stay in the result, and readJsonImport adds no "tables" refusal on top.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override
    {
        m_out.refusals.push_back({"byte " + std::to_string(position), std::string("not valid JSON: ") + e.what()});
        return false;
    }

private:
    // where the parse is: the root object, the "tables" object, one table's
    // array of entries, one entry
    enum class Level { Root, Tables, Entries, Entry };

    struct Pair {
        std::string key;
        std::optional<std::string> text;  // none: not a number, true/false or a text
    };

    std::string tableWhere() const { return "tables." + std::string(m_table->key()); }
    std::string entryWhere() const { return tableWhere() + "[" + std::to_string(m_position) + "]"; }

    // a value that is not read: skip it, and everything in it
    bool skip(bool compoundValue)
    {
        // This is called as a compound value opens, so the depth starts at 1 for that value
        // itself. compound adds one for each value opened inside it and end takes one off, so the
        // skipped value's own closing event brings the depth back to 0 without popping a level.
        // For "image": {"a": [1]} the depth runs 1, 2, 1, 0.
        if (compoundValue)
            m_skip = 1;
        return true;
    }

    // Values inside a skipped value, or before any root object, are ignored. At the root a bare
    // value, such as a number next to "tables", is passed over.
    bool scalar(std::optional<std::string> text, std::optional<std::int64_t> whole = std::nullopt)
    {
        if (m_skip > 0 || m_levels.empty())
            return true;
        switch (m_levels.back()) {
        case Level::Root:
            break;
        case Level::Tables:
            // A plain value under "tables" is refused either way. The message tells a known table
            // given the wrong shape apart from a name that matches no table.
            if (findKeyedTable(m_key))
                m_out.refusals.push_back({"tables." + m_key, "a table must be an array of entries"});
            else
                m_out.refusals.push_back({"tables." + m_key, "there is no table named " + jsonQuoted(m_key)});
            break;
        case Level::Entries:
            m_out.refusals.push_back({entryWhere(), "an entry must be an object with its \"index\""});
            // The position still advances, so later entries are named by their real place in the
            // array.
            ++m_position;
            break;
        case Level::Entry:
            // The index keeps only the whole value; a text or a fractional number leaves it unset.
            // A second "index" in the same entry replaces the first, while a repeated field gives
            // a second edit.
            if (m_key == "index")
                m_index = whole;
            else
                m_pairs.push_back({m_key, std::move(text)});
            break;
        }
        return true;
    }

    // Opening the first object pushes Root. A root that is an array is skipped whole, and since no
    // "tables" object is then seen, readJsonImport adds its "expected an object" refusal.
    bool compound(bool object)
    {
        if (m_skip > 0) {
            ++m_skip;
            return true;
        }
        if (m_levels.empty()) {
            if (!object)
                return skip(true);
            m_levels.push_back(Level::Root);
            return true;
        }
        switch (m_levels.back()) {
        case Level::Root:
            if (m_key != "tables")
                return skip(true);  // "image", and anything else a dump may carry
            // m_sawTables follows the shape of the latest compound "tables": an array there is
            // skipped and counts as not seen.
            m_sawTables = object;
            if (!object)
                return skip(true);
            m_levels.push_back(Level::Tables);
            return true;
        case Level::Tables:
            m_table = findKeyedTable(m_key);
            if (!m_table) {
                m_out.refusals.push_back({"tables." + m_key, "there is no table named " + jsonQuoted(m_key)});
                return skip(true);
            }
            if (object) {
                m_out.refusals.push_back({tableWhere(), "a table must be an array of entries"});
                return skip(true);
            }
            // Entry positions count from 0 again in each table's array.
            m_position = 0;
            m_levels.push_back(Level::Entries);
            return true;
        case Level::Entries:
            if (!object) {
                m_out.refusals.push_back({entryWhere(), "an entry must be an object with its \"index\""});
                ++m_position;
                return skip(true);
            }
            // Each entry starts with no pairs and no index, so nothing carries over from the entry
            // before.
            m_pairs.clear();
            m_index.reset();
            m_levels.push_back(Level::Entry);
            return true;
        case Level::Entry:
            // A compound value under "index" clears any index already read, so the entry is
            // refused. Any other field with a compound value is kept with no text and refused
            // later, except "labels".
            if (m_key == "index")
                m_index.reset();
            else if (m_key != "labels")  // what dump --labels adds: shown, not imported
                m_pairs.push_back({m_key, std::nullopt});
            return skip(true);
        }
        return true;
    }

    bool end()
    {
        if (m_skip > 0) {
            --m_skip;
            return true;
        }
        if (m_levels.empty())
            return true;
        // Closing an entry turns its pairs into edits before the Entry level is popped.
        if (m_levels.back() == Level::Entry)
            finishEntry();
        m_levels.pop_back();
        return true;
    }

    // An entry without an index gets one refusal and all its fields are dropped. Otherwise each
    // pair is checked against the table's fields, and each place names both where the entry sits
    // and what it targets: the third entry of table T, with index 7 and field hp, is named
    // "tables.T[2].hp (T[7].hp)".
    void finishEntry()
    {
        if (!m_index) {
            m_out.refusals.push_back({entryWhere(), "an entry needs its \"index\", a whole number"});
            ++m_position;
            return;
        }
        const std::int64_t n = *m_index;
        for (Pair& pair : m_pairs) {
            const auto at = [&] {
                return entryWhere() + "." + pair.key + " (" + std::string(m_table->key()) + "[" + std::to_string(n) + "]."
                       + pair.key + ")";
            };
            // An accepted field becomes an edit that keeps the value as text, together with the
            // entry's array position for the place it came from.
            const KeyedField* field = m_table->find(pair.key);
            if (!field)
                m_out.refusals.push_back({at(), "the " + std::string(m_table->key()) + " table has no field named "
                                                    + jsonQuoted(pair.key)});
            else if (!pair.text)
                m_out.refusals.push_back({at(), "a value must be a number, true or false, or a text"});
            else
                m_out.edits.push_back({m_table, n, field, std::move(*pair.text),
                                       {EditPlace::Kind::JsonEntry, m_position, 0}});
        }
        ++m_position;
    }

    ImportReading& m_out;
    std::vector<Level> m_levels;
    int m_skip = 0;  // depth inside a value that is skipped
    std::string m_key;
    bool m_sawTables = false;
    // Set when a known table's array opens. Entries and Entry levels are pushed only after the
    // table was found, so it is non-null at those levels.
    const KeyedTable* m_table = nullptr;
    std::uint32_t m_position = 0;  // the entry's place in its table's array
    std::vector<Pair> m_pairs;
    std::optional<std::int64_t> m_index;
};

}  // namespace

// Problems in the content are collected side by side with the edits instead of stopping the read;
// only invalid JSON stops it early.
ImportReading readJsonImport(std::string_view text)
{
    ImportReading out;
    // the parser takes a NUL for the end of the text and would leave the rest unread
    std::string converted;
    // Text that readAsUtf8 rejects gives only that one refusal and is never parsed.
    if (auto fault = readAsUtf8(text, converted)) {
        out.refusals.push_back(std::move(*fault));
        return out;
    }
    ImportEvents events(out);
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &events);
    // A parse that ran to the end without meeting a "tables" object gets this refusal: for example
    // an empty object, a top-level array or a bare value.
    if (parsed && !events.sawTables())
        out.refusals.push_back({"the file", "expected an object with \"tables\", as a dump writes it"});
    return out;
}
