/*
 * Writes an ImageDiff as the JSON text a BPS patch carries in its metadata, and reads such text
 * back into an ImageDiff. patchChangesText turns each of the diff's four lists into an array of
 * objects that name a table by key, an entry by index, a field by key and byte runs as address and
 * length. readPatchChanges first sorts the metadata by the marker key and its version into none,
 * foreign, broken or ours, and only then hands the parsed document to ListReader. ListReader
 * rebuilds the four lists in a fixed order and stops at the first bad item; on any failure the
 * diff is emptied, so a caller never gets part of a list.
 */
#include "rom/patch_changes.h"

#include "rom/json_value.h"

#include <optional>

namespace {

// No image of the game comes near this: a run or address past it is not ours.
constexpr std::uint64_t kMaxAddress = std::uint64_t(1) << 40;

// A run holds its first and last byte inclusive, so its length is last - first + 1: a run from 512
// to 512 is written as address 512, length 1.
Json runJson(const ByteRun& run) { return {{"address", run.first}, {"length", run.last - run.first + 1}}; }

// Reads the list into a diff, stopping at the first problem, which it says.
// (The core throws no exceptions: the page's build has none to catch.)
class ListReader {
public:
    // The reader appends to the diff it is given and never clears it; readPatchChanges clears the
    // diff itself when reading fails.
    explicit ListReader(ImageDiff& diff) : m_diff(diff) {}

    // Empty until a step fails; it then holds the first failure's message only, because every step
    // returns at once after a failure.
    const std::string& problem() const { return m_problem; }

    // The lists are joined by &&, so a problem in "fields" stops the reading before "unshown" is
    // looked at. Each of the four keys must be present as an array, even an empty one, as
    // patchChangesText always writes all four.
    bool read(const Json& document)
    {
        return eachItem(document, "fields", &ListReader::field) && eachItem(document, "unshown", &ListReader::unshown)
               && eachItem(document, "missing", &ListReader::missing) && eachItem(document, "outside", &ListReader::outside);
    }

private:
    // Stores the message and returns false, so a caller can write `return fail(...)`; helpers that
    // return a pointer or an optional call it and then return their own empty value.
    bool fail(std::string why)
    {
        m_problem = std::move(why);
        return false;
    }

    using ReadItem = bool (ListReader::*)(const Json& item, const std::string& where);

    // readItem is a member-function pointer called on each element in turn. `where` names the
    // element by list and index, such as "missing[2]", and every message starts with it, so it
    // points at the element that failed.
    bool eachItem(const Json& document, const char* key, ReadItem readItem)
    {
        const auto list = document.find(key);
        if (list == document.end() || !list->is_array())
            return fail(std::string("\"") + key + "\" is not a list");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
            if (!(*list)[i].is_object())
                return fail(where + " is not an object");
            if (!(this->*readItem)((*list)[i], where))
                return false;
        }
        return true;
    }

    // The pointer points into `object` and stays valid while the parsed document lives; when the
    // key is absent the result is null and the problem is already recorded.
    const Json* member(const Json& object, const char* key, const std::string& where)
    {
        const auto found = object.find(key);
        if (found == object.end()) {
            fail(where + " has no \"" + key + "\"");
            return nullptr;
        }
        return &*found;
    }

    // Takes an unsigned JSON number, or a signed integer that is not negative; 4.5 and -1 are both
    // refused as not whole. A value over `max` is refused with both numbers in the message.
    std::optional<std::uint64_t> whole(const Json& object, const char* key, const std::string& where, std::uint64_t max)
    {
        const Json* value = member(object, key, where);
        if (!value)
            return std::nullopt;
        if (!value->is_number_unsigned() && !(value->is_number_integer() && value->get<std::int64_t>() >= 0)) {
            fail(where + "'s \"" + key + "\" is not a whole number");
            return std::nullopt;
        }
        const auto n = value->get<std::uint64_t>();
        if (n > max) {
            fail(where + "'s \"" + key + "\" is " + std::to_string(n) + ", more than " + std::to_string(max));
            return std::nullopt;
        }
        return n;
    }

    // A key that is not text and a text that names no table give the same message.
    const KeyedTable* tableOf(const Json& object, const std::string& where)
    {
        const Json* key = member(object, "table", where);
        if (!key)
            return nullptr;
        const KeyedTable* table = key->is_string() ? findKeyedTable(key->get<std::string>()) : nullptr;
        if (!table)
            fail(where + " names no table of the game");
        return table;
    }

    // The upper limit is count - 1, so in a table of 10 entries 9 is accepted and 10 is refused.
    std::optional<int> entryOf(const Json& object, const char* key, const KeyedTable& table, const std::string& where)
    {
        const auto n = whole(object, key, where, std::uint64_t(table.table->count - 1));
        return n ? std::optional<int>(int(*n)) : std::nullopt;
    }

    // "length" is read only when "address" was read, so only the first problem is kept. Each is
    // capped at kMaxAddress, and the run is made inclusive: address 512, length 11 gives bytes 512
    // to 522. A length of 0 is refused because it cannot be stored as an inclusive run.
    std::optional<ByteRun> runOf(const Json& object, const std::string& where)
    {
        const auto address = whole(object, "address", where, kMaxAddress);
        const auto length = address ? whole(object, "length", where, kMaxAddress) : std::nullopt;
        if (!length)
            return std::nullopt;
        if (*length == 0) {
            fail(where + " is a run of no bytes");
            return std::nullopt;
        }
        return ByteRun{*address, *address + *length - 1};
    }

    // A value as the field holds it: a name or chest type as text, a bit as
    // true/false, every other field as a number.
    std::optional<FieldValue> valueOf(const Json& object, const char* key, const KeyedField& field, const std::string& where)
    {
        const Json* value = member(object, key, where);
        if (!value)
            return std::nullopt;
        // The JSON kind that is accepted follows the field: text for a name or chest type, a
        // boolean for a bit, an integer for anything else. A mismatch, such as 98.5 for a number
        // field or "98" as text, falls through to the failure below.
        if (field.kind == KeyKind::Name || field.kind == KeyKind::ChestType) {
            if (value->is_string())
                return FieldValue(value->get<std::string>());
        } else if (field.field->width == Width::Bit) {
            if (value->is_boolean())
                return FieldValue(value->get<bool>());
        } else if (value->is_number_integer()) {
            return FieldValue(value->get<std::int64_t>());
        }
        fail(where + "'s \"" + key + "\" is not a value of the field " + field.key);
        return std::nullopt;
    }

    bool field(const Json& item, const std::string& where)
    {
        const KeyedTable* table = tableOf(item, where);
        const auto entry = table ? entryOf(item, "entry", *table, where) : std::nullopt;
        if (!entry)
            return false;
        const Json* key = member(item, "key", where);
        if (!key)
            return false;
        // The text must equal the found field's own key, so a text that find matches to a field
        // under another key is refused as well.
        const KeyedField* field = key->is_string() ? table->find(key->get<std::string>()) : nullptr;
        if (!field || field->key != key->get<std::string>())
            return fail(where + " names no field of " + std::string(table->key()));
        // "after" is read only once "before" was read, so the message names the first of the two
        // that is bad.
        auto before = valueOf(item, "before", *field, where);
        auto after = before ? valueOf(item, "after", *field, where) : std::nullopt;
        if (!after)
            return false;
        m_diff.fields.push_back({table, *entry, field, std::move(*before), std::move(*after), nullptr, nullptr});
        return true;
    }

    bool unshown(const Json& item, const std::string& where)
    {
        // Table, entry and run are each read only when the step before succeeded; a failed step
        // has already recorded the problem.
        const KeyedTable* table = tableOf(item, where);
        const auto entry = table ? entryOf(item, "entry", *table, where) : std::nullopt;
        const auto run = entry ? runOf(item, where) : std::nullopt;
        if (!run)
            return false;
        m_diff.unshown.push_back({table, *entry, *run});
        return true;
    }

    bool missing(const Json& item, const std::string& where)
    {
        const KeyedTable* table = tableOf(item, where);
        const auto first = table ? entryOf(item, "first", *table, where) : std::nullopt;
        const auto last = first ? entryOf(item, "last", *table, where) : std::nullopt;
        const auto run = last ? runOf(item, where) : std::nullopt;
        if (!run)
            return false;
        // Both entries were already checked against the table's range; this refuses a reversed
        // pair, such as first 3 and last 2.
        if (*last < *first)
            return fail(where + " ends before it starts");
        const Json* onlyIn = member(item, "only_in", where);
        if (!onlyIn)
            return false;
        // Only the exact texts "source" and "target" are taken; "source" sets the entry's onlyInA
        // flag, and "target" clears it.
        if (*onlyIn != "source" && *onlyIn != "target")
            return fail(where + "'s \"only_in\" is neither \"source\" nor \"target\"");
        m_diff.missing.push_back({table, *first, *last, *run, *onlyIn == "source"});
        return true;
    }

    bool outside(const Json& item, const std::string& where)
    {
        // An outside run names no table, only an address and a length.
        const auto run = runOf(item, where);
        if (run)
            m_diff.outside.push_back(*run);
        return run.has_value();
    }

    ImageDiff& m_diff;
    std::string m_problem;
};

}  // namespace

// Builds the arrays in the order, and with the key names, that ListReader checks, so
// readPatchChanges takes back what this writes. The diff's a value goes out as "before" and its b
// value as "after", each through jsonValue. The marker key carries the version number as its
// value.
std::string patchChangesText(const ImageDiff& diff)
{
    Json fields = Json::array();
    for (const FieldDifference& d : diff.fields)
        fields.push_back({{"table", d.table->key()}, {"entry", d.index}, {"key", d.field->key}, {"before", jsonValue(d.a)},
                          {"after", jsonValue(d.b)}});
    Json unshown = Json::array();
    for (const UnshownDifference& d : diff.unshown) {
        Json item = {{"table", d.table->key()}, {"entry", d.index}};
        item.update(runJson(d.bytes));
        unshown.push_back(std::move(item));
    }
    Json missing = Json::array();
    for (const MissingEntries& m : diff.missing) {
        Json item = {{"table", m.table->key()}, {"first", m.first}, {"last", m.last}};
        item.update(runJson(m.bytes));
        item["only_in"] = m.onlyInA ? "source" : "target";
        missing.push_back(std::move(item));
    }
    Json outside = Json::array();
    for (const ByteRun& run : diff.outside)
        outside.push_back(runJson(run));
    return jsonText({{kPatchChangesMarker, kPatchChangesVersion},
                     {"fields", std::move(fields)},
                     {"unshown", std::move(unshown)},
                     {"missing", std::move(missing)},
                     {"outside", std::move(outside)}},
                    -1);
}

PatchChanges readPatchChanges(std::string_view metadata)
{
    PatchChanges changes;
    // Empty metadata means the patch has none: Found::None, with no problem text.
    if (metadata.empty())
        return changes;
    // Parsed without exceptions (no callback, throwing off), so text that is not JSON gives a
    // discarded value rather than a throw.
    const Json document = Json::parse(metadata, nullptr, false);
    const auto marker = document.is_object() ? document.find(kPatchChangesMarker) : document.end();
    // Text that is not JSON counts as Broken only when the marker still shows in it in quotes, as
    // in a list that was cut off; any other bytes that are not JSON are Foreign.
    if (document.is_discarded() && metadata.find("\"" + std::string(kPatchChangesMarker) + "\"") != std::string_view::npos) {
        changes.found = PatchChanges::Found::Broken;
        changes.problem = "its list of changes is broken: it is not valid JSON (cut off or damaged)";
        return changes;
    }
    // Valid JSON that is not an object, or that lacks the marker, is another program's metadata.
    // The message gives its size, with "byte" for exactly 1.
    if (!document.is_object() || marker == document.end()) {
        changes.found = PatchChanges::Found::Foreign;
        changes.problem = "its metadata (" + std::to_string(metadata.size()) + (metadata.size() == 1 ? " byte" : " bytes")
                          + ") is not a list of changes this program wrote";
        return changes;
    }
    // From here on the marker is present, so every failure below is Broken.
    changes.found = PatchChanges::Found::Broken;
    // The marker's value must equal the version number itself: 2, or "1" as text, is refused, and
    // the message shows the value as JSON.
    if (*marker != kPatchChangesVersion) {
        changes.problem = "its list of changes is of another version (" + jsonText(*marker, -1)
                          + "), which this program cannot read";
        return changes;
    }
    ListReader reader(changes.diff);
    if (!reader.read(document)) {
        // The diff is emptied so that no part of a list that failed to read is left behind.
        changes.diff = {};
        changes.problem = "its list of changes is broken: " + reader.problem();
        return changes;
    }
    changes.found = PatchChanges::Found::Ours;
    return changes;
}
