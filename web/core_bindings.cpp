// Everything the page asks of the core, in one place. The page holds no rule
// of its own: which tables and fields exist, what a record shows, whether
// typed text can be stored and what it stores, entry names, filters, patches
// and image facts all come from the same functions the windows and the tool
// call. Results go back to the page as JSON text, one call per user action.
//
// The image lives here as bytes (the browser has no files): reads, stores and
// facts work on the buffer directly. The jobs whose checks and messages are
// written for files (identity check on load, strip header, fix checksum,
// patch create and apply) run unchanged on emscripten's in-memory file system,
// under the file's own name, so that they refuse exactly what the tool
// refuses, in the same words.
#include "rom/change_text.h"
#include "rom/chest_contents.h"
#include "rom/edit_plan.h"
#include "rom/enemy_names.h"
#include "rom/entry_filter.h"
#include "rom/entry_names.h"
#include "rom/field_keys.h"
#include "rom/field_lists.h"
#include "rom/field_place.h"
#include "rom/field_values.h"
#include "rom/files.h"
#include "rom/formats/patch_format.h"
#include "rom/history/journal.h"
#include "rom/history/kept_steps.h"
#include "rom/history/record_store.h"
#include "rom/history/undo_stack.h"
#include "rom/identity.h"
#include "rom/image_diff.h"
#include "rom/image_facts.h"
#include "rom/image_facts_text.h"
#include "rom/image_jobs.h"
#include "rom/image_merge.h"
#include "rom/record_io.h"
#include "rom/patch_jobs.h"
#include "rom/relative_value.h"
#include "rom/user_labels.h"
#include "rom/value_text.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using emscripten::val;
using Json = nlohmann::ordered_json;

namespace {

// the folder of the in-memory file system where jobs find their files
const fs::path kWorkFolder = "/work";

// The changes panel is the core's undo stack over the image's bytes: a
// stored cell and a fixed checksum are steps of their records, a patch
// applied is a step of the runs of bytes it changed. Undo and redo put a step
// back only where the image still holds what it left, as the windows' do.
struct Session {
    std::string name;  // the file's name as chosen
    Bytes image;       // the image being edited
    Bytes original;    // the image as opened: the source of a patch
    Bytes pending;     // a headered file waiting for the user's answer
    UndoStack history;
    // each step's lines in the panel, as the tool prints the change, by the
    // step's place in `history`
    std::vector<std::vector<std::string>> stepLines;
};

Session session;

// What a window's list calls entry `index` of a table: the list text, or the
// name in the image where the page shows the names from the image.
std::string shownEntryName(const Table& table, int index);

std::string text(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json refused(const std::string& reason) { return Json{{"ok", false}, {"reason", reason}}; }

Bytes bytesOf(const val& array)
{
    return emscripten::convertJSArrayToNumberVector<std::uint8_t>(array);
}

val arrayOf(const Bytes& bytes)
{
    // a copy the page owns: the view into the module's memory would move as it grows
    return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data())).call<val>("slice");
}

// A file name as the in-memory file system takes it: the browser gives a bare
// name, but nothing may climb out of the work folder.
fs::path workPath(std::string name)
{
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    if (name.empty() || name == "." || name == "..")
        name = "image";
    // relative names in the jobs' messages name the file alone
    static const bool ready = [] {
        std::error_code ignored;
        fs::create_directories(kWorkFolder, ignored);
        fs::current_path(kWorkFolder, ignored);
        return true;
    }();
    (void)ready;
    return kWorkFolder / name;
}

// A file put into the work folder for one job and taken away after it.
class WorkFile {
public:
    WorkFile(const std::string& name, std::span<const std::uint8_t> bytes) : m_path(workPath(name))
    {
        std::error_code ignored;
        fs::remove(m_path, ignored);
        m_written = writeNewFile(m_path, bytes, Existing::Replace).ok();
    }
    ~WorkFile()
    {
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    const fs::path& path() const { return m_path; }
    bool written() const { return m_written; }

private:
    fs::path m_path;
    bool m_written = false;
};

// a name for an output that is neither input
std::string outputName(const std::string& base, const std::string& other)
{
    std::string name = base;
    while (name == other || workPath(name) == workPath(other))
        name = "_" + name;
    return name;
}

const KeyedTable* tableByKey(const std::string& key) { return findKeyedTable(key); }

// What a cell shows, as the grid shows it (the Cell style): a list field by
// its entry's label where one shows it, a name as decoded, anything else as
// its number; a bit goes to the page as true/false, for its check box.
Json cellValue(const KeyedField& field, std::span<const std::uint8_t> record)
{
    const FieldValue value = readFieldValue(field, record);
    if (const auto* bit = std::get_if<bool>(&value))
        return *bit;
    return valueText(field, value, valueLabel(field, record), ValueStyle::Cell);
}

Json rowCells(const KeyedTable& table, std::span<const std::uint8_t> record)
{
    Json cells = Json::array();
    for (const KeyedField& field : table.fields)
        cells.push_back(cellValue(field, record));
    return cells;
}

std::vector<std::string> changeLines(const KeyedTable& table, int index, std::span<const std::uint8_t> before,
                                     std::span<const std::uint8_t> after)
{
    std::vector<std::string> lines;
    for (const FieldChange& change : fieldChanges(table, before, after))
        lines.push_back(changeLine(table, index, change));
    return lines;
}

// Writes the records of a new step where the image still holds what they
// were read from, all or none, and keeps it as the newest step (the steps
// undone before it are dropped). False when nothing was written.
bool keepStep(std::vector<SavedRecord> records, std::vector<std::string> lines)
{
    std::vector<ExpectedWrite> writes;
    for (const SavedRecord& r : records)
        writes.push_back({r.table, r.index, r.before, r.after, r.position});
    MemoryStore store(session.image);
    if (!store.writeChecked(writes, {}))
        return false;
    session.stepLines.resize(session.history.applied());
    session.history.record({std::move(records), "", "page", std::chrono::system_clock::now()});
    if (session.history.entries().size() > session.stepLines.size())
        session.stepLines.push_back(std::move(lines));
    return true;
}

void accept(const std::string& name, Bytes bytes)
{
    session.name = name;
    session.original = bytes;
    session.image = std::move(bytes);
    session.pending.clear();
    session.history.clear();
    session.stepLines.clear();
}

// ---- what the page calls ----

// Where a field lies, as the desktop grid's tooltip gives it: the first
// entry's byte, then the width and range ("0x0C4917 · byte · 0..255").
std::string fieldPlace(const Table& table, const KeyedField& field)
{
    const Result<std::uint32_t> position = recordPosition(table, 0);
    if (!position)
        return fieldKind(table, *field.field).substr(1);
    return hexWord(*position + field.field->offset, 6) + fieldKind(table, *field.field);
}

// The tables with their fields, in the tool's order and names.
std::string describeTables()
{
    Json out = Json::array();
    for (const KeyedTable& table : keyedTables()) {
        Json fields = Json::array();
        for (const KeyedField& field : table.fields) {
            Json values = nullptr;
            if (field.list != ValueListId::None) {
                values = Json::array();
                for (const ValueListEntry& entry : valueList(field.list))
                    values.push_back(Json{{"value", entry.value}, {"label", entry.label}});
            }
            const char* kind = field.kind == KeyKind::Name ? "name"
                               : field.width == "bit"       ? "bit"
                               : field.kind == KeyKind::ChestType ? "chest-type"
                                                                  : "number";
            fields.push_back(Json{{"key", field.key},
                                  {"label", field.label},
                                  {"kind", kind},
                                  {"width", field.width},
                                  {"min", field.min ? Json(*field.min) : Json(nullptr)},
                                  {"max", field.max ? Json(*field.max) : Json(nullptr)},
                                  {"list", field.list == ValueListId::None ? Json(nullptr) : Json(int(field.list))},
                                  {"values", values},
                                  {"settable", field.settable},
                                  {"place", fieldPlace(*table.table, field)}});
        }
        Json types = Json::array();
        if (table.table == &tables::chests)
            for (const ChestTypeEntry& type : chestTypes())
                types.push_back(type.name);
        out.push_back(Json{{"key", table.key()},
                           {"caption", tableCaption(*table.table)},
                           {"count", table.table->count},
                           {"chestTypes", types},
                           {"fields", fields}});
    }
    return text(out);
}

// Opens a file as File > Load does: the identity check on the file itself; a
// file with a copier header is held until the user says whether to drop it.
std::string openImage(const std::string& name, const val& array)
{
    Bytes bytes = bytesOf(array);
    Result<std::int32_t> identity = Result<std::int32_t>::failure("");
    {
        // the check reads the 4 bytes at the identity position: the file up to
        // them answers it as the whole file would
        const std::size_t prefix = std::min<std::size_t>(bytes.size(), kIdentityPosition + 4);
        WorkFile file(name, std::span(bytes).first(prefix));
        if (!file.written())
            return text(Json{{"status", "refused"}, {"message", "This is not a Veldra Saga ROM. (it cannot be read)"}});
        identity = readIdentityValue(file.path().filename());  // relative: messages name the file alone
    }
    if (identity && *identity == kIdentityValue) {
        accept(name, std::move(bytes));
        return text(Json{{"status", "ok"}, {"name", name}});
    }
    if (identity && hasCopierHeader(bytes)) {
        session.pending = std::move(bytes);
        return text(Json{{"status", "header"},
                         {"message", name + " carries a 512-byte copier header in front of the image. Load it "
                                            "without the header? The file itself stays as it is."}});
    }
    std::string message = "This is not a Veldra Saga ROM.";
    if (!identity)
        message += " (" + identity.error() + ")";
    return text(Json{{"status", "refused"}, {"message", message}});
}

// The held headered file, without its header, through the tool's strip-header.
std::string dropHeader(const std::string& name)
{
    if (session.pending.empty())
        return text(refused("no file with a copier header is waiting"));
    const std::string outName = outputName("without-header-" + name, name);
    Result<Bytes> stripped = Result<Bytes>::failure("");
    {
        WorkFile in(name, session.pending);
        const fs::path out = workPath(outName);
        if (Status written = stripHeaderFile(in.path().filename(), out.filename(), Existing::Replace); !written)
            return text(refused(written.error()));
        stripped = readWholeFile(out);
        std::error_code ignored;
        fs::remove(out, ignored);
    }
    session.pending.clear();
    if (!stripped)
        return text(refused(stripped.error()));
    if (!isGameImage(*stripped))
        return text(refused("This is not a Veldra Saga ROM."));
    // the image is no longer the headered file: it goes by a name of its own
    accept(outName, std::move(stripped.value()));
    return text(Json{{"ok", true}, {"name", outName}});
}

// Every entry of a table: its name as the window's list shows it, and every
// field's shown value. An entry past the end of a short image has no cells.
std::string tableRows(const std::string& key)
{
    const KeyedTable* table = tableByKey(key);
    if (!table)
        return text(refused("no table " + key));
    const RecordReader read = recordsOf(session.image);
    Json names = Json::array();
    Json rows = Json::array();
    for (int i = 0; i < table->table->count; ++i) {
        names.push_back(shownEntryName(*table->table, i));
        const Result<Bytes> record = read(*table->table, i);
        rows.push_back(record ? rowCells(*table, *record) : Json(nullptr));
    }
    return text(Json{{"ok", true}, {"names", names}, {"rows", rows}});
}

// The entries of a table that pass the filter, by index.
std::string filterRows(const std::string& key, const std::string& filter)
{
    const KeyedTable* table = tableByKey(key);
    if (!table)
        return text(refused("no table " + key));
    Json shown = Json::array();
    for (int i = 0; i < table->table->count; ++i)
        if (entryFilterMatches(filter, shownEntryName(*table->table, i), i))
            shown.push_back(i);
    return text(shown);
}

// Typed text for one field of one entry, checked and stored as `veldra-cli
// set` stores it. A refusal stores nothing and gives the tool's reason.
std::string storeValue(const std::string& key, int index, const std::string& fieldKey, const std::string& typed)
{
    const KeyedTable* table = tableByKey(key);
    if (!table)
        return text(refused("no table " + key));
    const KeyedField* field = table->find(fieldKey);
    if (!field)
        return text(refused("the " + key + " table has no field " + fieldKey));
    // "+10", "-2", "*1.5" change the number the record holds, by the rule the
    // desktop grid and the tool's "hp+=10" apply (a name may read "+10")
    const bool relative = field->kind != KeyKind::Name && relativeChange(typed, Notation::Tool).has_value();
    const FieldEdit edit{table, index, field, typed, {}, relative};
    const EditPlan plan = planEdits(std::span<const std::uint8_t>(session.image), std::span(&edit, 1));
    if (!plan.refusals.empty())
        return text(refused(plan.refusals.front().reason));
    Json out{{"ok", true}, {"changed", false}};
    if (!plan.changes.empty()) {
        const RecordChange& change = plan.changes.front();
        const Result<std::uint32_t> position = recordPosition(*change.table->table, change.index);
        if (!position)
            return text(refused(position.error()));
        if (!keepStep({{change.table->table, change.index, change.before, change.after}},
                      changeLines(*change.table, change.index, change.before, change.after)))
            return text(refused("the image does not hold what was read; nothing was stored"));
        out["changed"] = true;
    }
    const Result<Bytes> record = recordsOf(session.image)(*table->table, index);
    out["cells"] = record ? rowCells(*table, *record) : Json(nullptr);
    out["name"] = shownEntryName(*table->table, index);  // a stored enemy name renames its row
    return text(out);
}

// The changes panel: every step, the undone ones marked.
std::string changeList()
{
    Json steps = Json::array();
    for (std::size_t i = 0; i < session.history.entries().size(); ++i)
        steps.push_back(Json{{"lines", session.stepLines[i]}, {"undone", i >= session.history.applied()}});
    return text(Json{{"steps", steps}, {"canUndo", session.history.canUndo()}, {"canRedo", session.history.canRedo()}});
}

std::string moveStep(bool undo)
{
    MemoryStore store(session.image);
    const auto moved = undo ? session.history.undo(store) : session.history.redo(store);
    return text(moved ? Json{{"ok", true}} : refused(moved.error()));
}

std::string undoStep() { return moveStep(true); }

std::string redoStep() { return moveStep(false); }

val imageBytes() { return arrayOf(session.image); }

// A patch from the image as opened to the image as edited, by the tool's
// patch create (both are checked to be images of the game).
val makePatch(const std::string& format, const std::string& patchName)
{
    const auto chosen = patchFormatFromName(format);
    if (!chosen)
        return val(text(refused("no patch format " + format + " (bps or ips)")));
    const std::string originalName = outputName("original-" + session.name, session.name);
    WorkFile original(originalName, session.original);
    WorkFile edited(session.name, session.image);
    const fs::path out = workPath(outputName(outputName(patchName, session.name), originalName));
    const auto made = createPatchFile(original.path().filename(), edited.path().filename(), out.filename(), *chosen,
                                      Existing::Replace);
    if (!made)
        return val(text(refused(made.error())));
    const auto bytes = readWholeFile(out);
    std::error_code ignored;
    fs::remove(out, ignored);
    if (!bytes)
        return val(text(refused(bytes.error())));
    return arrayOf(*bytes);
}

// The changes from one image to another in the tool's words: the fields
// that differ, the runs of bytes outside the tables, a change of size.
std::vector<std::string> differenceLines(const Bytes& was, const Bytes& now)
{
    std::vector<std::string> lines;
    const ImageDiff diff = diffImages(was, now);
    for (const FieldDifference& d : diff.fields)
        lines.push_back(changeLine(d));
    for (const ByteRun& run : diff.outside)
        lines.push_back("bytes " + hexWord(run.first, 6) + ".." + hexWord(run.last, 6) + " outside the tables");
    if (diff.sizesDiffer)
        lines.push_back("size: " + std::to_string(was.size()) + " -> " + std::to_string(now.size()));
    return lines;
}

// The step that turns one image into another: the runs of bytes that differ,
// not two whole images; a run that reaches the end of the shorter image
// carries the length change.
std::vector<SavedRecord> differingRuns(const Bytes& was, const Bytes& now)
{
    std::vector<SavedRecord> runs;
    for (const ByteRun& run : differingBytes(was, now)) {
        const auto part = [&](const Bytes& bytes) {
            const std::size_t from = std::min<std::size_t>(run.first, bytes.size());
            const std::size_t to = std::min<std::size_t>(run.last + 1, bytes.size());
            return Bytes(bytes.begin() + long(from), bytes.begin() + long(to));
        };
        runs.push_back({nullptr, 0, part(was), part(now), static_cast<std::uint32_t>(run.first)});
    }
    return runs;
}

// Applies a BPS or IPS patch to the image being edited, by the tool's patch
// apply with all its checks; the result becomes the image being edited, as one
// step of the changes panel.
std::string applyPatchBytes(const std::string& patchName, const val& array)
{
    const Bytes patch = bytesOf(array);
    const std::string patchFile = outputName(patchName, session.name);
    WorkFile image(session.name, session.image);
    WorkFile patchIn(patchFile, patch);
    const fs::path out = workPath(outputName(outputName("patched-" + session.name, session.name), patchFile));
    const auto applied = applyPatchFile(image.path().filename(), patchIn.path().filename(), out.filename(),
                                        Existing::Replace);
    if (!applied)
        return text(refused(applied.error()));
    auto result = readWholeFile(out);
    std::error_code ignored;
    fs::remove(out, ignored);
    if (!result)
        return text(refused(result.error()));
    if (*result == session.image)
        return text(Json{{"ok", true}, {"changed", false}});
    std::vector<std::string> lines{"applied " + patchName};
    for (std::string& line : differenceLines(session.image, *result))
        lines.push_back(std::move(line));
    std::vector<SavedRecord> runs = differingRuns(session.image, *result);
    if (!keepStep(std::move(runs), std::move(lines)))
        return text(refused("the patched image could not be put in place; nothing was changed"));
    return text(Json{{"ok", true}, {"changed", true}});
}

// The facts `veldra-cli info` prints, for the image being edited.
std::string imageInfo()
{
    const ImageFacts facts = describeImage(session.image);
    Json lines = Json::array();
    for (const FactLine& line : factLines(facts))
        lines.push_back(Json{{"label", line.label}, {"text", line.text}});
    return text(Json{{"name", session.name}, {"lines", lines}, {"checksumOk", facts.checksumOk}});
}

// Writes the computed checksum and its complement by the tool's checksum
// --fix, as one step of the changes panel.
std::string fixChecksum()
{
    // the fix is worked out on the bytes held here, as the tool works it out
    // on a file, and kept as a step of the checksum record (4 bytes:
    // complement and checksum)
    const auto plan = planChecksumFix(session.image, session.name);
    if (!plan)
        return text(refused(plan.error()));
    if (plan->after.empty())
        return text(Json{{"ok", true}, {"changed", false}, {"message", "matches: nothing written"}});
    if (plan->headered || plan->position != kComplementPosition)
        return text(refused("the image holds a copier header; nothing was stored"));
    const ChecksumFixed& fixed = plan->checksum;
    SavedRecord fix{&checksumRecord(), 0, plan->before, plan->after};
    const std::string message = "wrote checksum " + hexWord(fixed.after) + " and complement " + hexWord(fixed.after ^ 0xFFFFu);
    if (!keepStep({std::move(fix)}, {"checksum: " + hexWord(fixed.before) + " -> " + hexWord(fixed.after)}))
        return text(refused("the image does not hold what the fix read; nothing was stored"));
    return text(Json{{"ok", true}, {"changed", true}, {"message", message}});
}

// Files larger than the tool reads are refused before the page reads them.
double inputLimit() { return double(kMaxInputSize); }

std::string tooLarge(const std::string& name)
{
    return "cannot read " + name + ": it is larger than " + std::to_string(kMaxInputSize >> 20)
           + " MiB, far too large for an image or a patch";
}

// ---- the grid's batch edits ----

// Typed text for many cells of one table (a value typed over a selection, a
// pasted block), checked all together by the tool's rules and stored as ONE
// step of the changes panel: one refused value stores nothing of the batch,
// and every refused cell is named with its reason. `cells` is an array of
// [index, fieldKey, text] (read from the page's array as it is: a JSON
// parser would add a tenth to the module); "+n", "-n", "*n" change each
// cell's own number, as storeValue's do.
std::string storeValues(const std::string& key, const val& cells)
{
    const KeyedTable* table = tableByKey(key);
    if (!table)
        return text(refused("no table " + key));
    if (!cells.isArray())
        return text(refused("the cells to store are not a list"));
    std::vector<FieldEdit> edits;
    const unsigned count = cells["length"].as<unsigned>();
    for (unsigned i = 0; i < count; ++i) {
        const val cell = cells[i];
        if (!cell.isArray() || cell["length"].as<unsigned>() != 3 || !cell[0].isNumber() || !cell[1].isString()
            || !cell[2].isString())
            return text(refused("a cell to store is not [index, field, text]"));
        const std::string fieldKey = cell[1].as<std::string>();
        const KeyedField* field = table->find(fieldKey);
        if (!field)
            return text(refused("the " + key + " table has no field " + fieldKey));
        const std::string typed = cell[2].as<std::string>();
        const bool relative = field->kind != KeyKind::Name && relativeChange(typed, Notation::Tool).has_value();
        const double index = cell[0].as<double>();
        if (index != std::trunc(index) || std::abs(index) > 1e9)
            return text(refused("a cell to store is not [index, field, text]"));
        edits.push_back({table, static_cast<std::int64_t>(index), field, typed, {}, relative});
    }
    const EditPlan plan = planEdits(std::span<const std::uint8_t>(session.image), edits);
    if (!plan.refusals.empty()) {
        // each refusal names its cell as placeOf does: back to the cells
        Json refusals = Json::array();
        for (const Refusal& refusal : plan.refusals)
            for (const FieldEdit& edit : edits)
                if (placeOf(edit) == refusal.where)
                    refusals.push_back(Json{{"index", edit.index}, {"key", edit.field->key}, {"reason", refusal.reason}});
        return text(Json{{"ok", false}, {"reason", plan.refusals.front().reason}, {"refusals", refusals}});
    }
    std::vector<SavedRecord> records;
    std::vector<std::string> lines;
    for (const RecordChange& change : plan.changes) {
        const Result<std::uint32_t> position = recordPosition(*change.table->table, change.index);
        if (!position)
            return text(refused(position.error()));
        records.push_back({change.table->table, change.index, change.before, change.after});
        for (std::string& line : changeLines(*change.table, change.index, change.before, change.after))
            lines.push_back(std::move(line));
    }
    Json out{{"ok", true}, {"changed", !records.empty()}, {"rows", Json::object()}};
    if (!records.empty() && !keepStep(std::move(records), std::move(lines)))
        return text(refused("the image does not hold what was read; nothing was stored"));
    const RecordReader read = recordsOf(session.image);
    for (const RecordChange& change : plan.changes) {
        const Result<Bytes> record = read(*table->table, change.index);
        out["rows"][std::to_string(change.index)] = record ? rowCells(*table, *record) : Json(nullptr);
    }
    return text(out);
}

}  // namespace

// ---- label sets and names from the image ----
namespace {

// The label set the page took, in use for every list of the core while it lives.
std::unique_ptr<LabelsInUse> labelsInUse;

// Where the files of a label set are put for the core's reader, which names
// them in its messages: the prefix is taken off again.
const std::string kLabelRoot = "/label-sets/";

// A name as one file or folder of the in-memory file system takes it.
std::string bareName(std::string name)
{
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    return name;
}

// The label files the core reads, by file name ("enemies.txt").
std::string labelFileList()
{
    Json names = Json::array();
    for (const std::string_view name : labelFileNames())
        names.push_back(std::string(name) + ".txt");
    return text(names);
}

// Reads the files of a label set as Settings > Label Set... reads a folder,
// with the same checks and messages, and puts it in use; refused, the labels
// in use stay. `folder` is the chosen folder's name, empty for files chosen
// one by one (named alone in the messages).
std::string useLabelSet(const std::string& folder, const val& names, const val& files)
{
    std::string shown = bareName(folder);
    if (shown.empty() || shown == "." || shown == "..")
        shown = folder.empty() ? "the selection" : "label set";
    const std::string place = kLabelRoot + shown;
    // "/label-sets/x/items.txt, line 3" as "x/items.txt, line 3" (or "items.txt, line 3")
    const auto refusedAsNamed = [&](std::string reason) {
        const auto replaceAll = [&reason](const std::string& from, const std::string& to) {
            for (std::size_t at = reason.find(from); at != std::string::npos; at = reason.find(from, at + to.size()))
                reason.replace(at, from.size(), to);
        };
        replaceAll(place + "/", folder.empty() ? "" : shown + "/");
        replaceAll(place, shown);
        return text(refused(reason));
    };
    std::error_code ignored;
    fs::remove_all(kLabelRoot, ignored);
    fs::create_directories(place, ignored);
    const auto fileNames = emscripten::vecFromJSArray<std::string>(names);
    for (std::size_t i = 0; i < fileNames.size(); ++i) {
        const Bytes bytes = bytesOf(files[i]);
        if (Status written = writeNewFile(fs::path(place) / bareName(fileNames[i]), bytes, Existing::Replace); !written)
            return refusedAsNamed(written.error());
    }
    auto read = UserLabels::read(place);
    fs::remove_all(kLabelRoot, ignored);
    if (!read)
        return refusedAsNamed(read.error());
    Json lists = Json::array();
    for (const std::string_view name : labelFileNames())
        if (read->list(name))
            lists.push_back(std::string(name) + ".txt");
    labelsInUse.reset();  // before the new one: its end puts the built-in texts back
    labelsInUse = std::make_unique<LabelsInUse>(std::move(read.value()));
    return text(Json{{"ok", true}, {"folder", folder.empty() ? "" : shown}, {"files", lists}});
}

std::string useBuiltInLabels()
{
    labelsInUse.reset();
    return text(Json{{"ok", true}});
}

// The enemy names the image holds, read as the enemy window's "Read Names
// from ROM?" reads them, and what they were read from: they are read again
// only when those bytes change.
struct ImageNames {
    bool shown = false;
    Bytes readFrom;
    std::vector<std::string> names;
};
ImageNames imageNames;

// The bytes the names depend on: the name table, the identity value the read
// checks first, the image's length.
Bytes nameSource()
{
    const auto part = [](std::size_t from, std::size_t count) {
        from = std::min(from, session.image.size());
        const std::size_t to = std::min(from + count, session.image.size());
        return Bytes(session.image.begin() + long(from), session.image.begin() + long(to));
    };
    Bytes source = part(tables::enemyNames.base, std::size_t(tables::enemyNames.recordSize) * tables::enemyNames.count);
    const Bytes identity = part(kIdentityPosition, 4);
    source.insert(source.end(), identity.begin(), identity.end());
    const auto size = static_cast<std::uint64_t>(session.image.size());
    for (int shift = 0; shift < 64; shift += 8)
        source.push_back(std::uint8_t(size >> shift));
    return source;
}

Status readImageNames()
{
    Bytes source = nameSource();
    if (!imageNames.names.empty() && source == imageNames.readFrom)
        return success();
    WorkFile file(session.name, session.image);
    if (!file.written())
        return Status::failure("the image cannot be read");
    auto names = readEnemyNames(RomImage(file.path().filename()));
    if (!names)
        return Status::failure(names.error());
    imageNames.names = std::move(names.value());
    imageNames.readFrom = std::move(source);
    return success();
}

std::string shownEntryName(const Table& table, int index)
{
    // the tables listed by the enemy list are the ones the names stand in for
    const EntryListSource* source = entryListSource(table);
    if (imageNames.shown && source && source->labels == "enemies" && readImageNames()) {
        const long at = long(source->first) + index;
        if (at >= 0 && at < long(imageNames.names.size()))
            return imageNames.names[std::size_t(at)];
    }
    return entryListText(table, index);
}

// Shows or hides the names from the image in the entry names; refused, with
// the reason, when the image's names cannot be read (they are not shown then).
std::string showImageNames(bool shown)
{
    imageNames.shown = false;
    if (shown) {
        if (Status read = readImageNames(); !read)
            return text(refused(read.error()));
        imageNames.shown = true;
    }
    return text(Json{{"ok", true}});
}
// ---- the kept work: history steps handed out and the history rebuilt ----

// Where the history stands, without its steps: what a store costs must not
// grow with the history.
std::string historyState()
{
    return text(Json{{"count", session.history.entries().size()},
                     {"applied", session.history.applied()},
                     {"canUndo", session.history.canUndo()},
                     {"canRedo", session.history.canRedo()}});
}

// The steps from `from` to before `to`, oldest first: their lines, who made
// them and when (ms since 1970), whether they are undone.
std::string historySteps(int from, int to)
{
    Json steps = Json::array();
    const auto entries = session.history.entries();
    const std::size_t end = std::min<std::size_t>(std::max(to, 0), entries.size());
    for (std::size_t i = std::max(from, 0); i < end; ++i)
        steps.push_back(Json{{"lines", session.stepLines[i]},
                             {"source", entries[i].source},
                             {"time", std::chrono::duration_cast<std::chrono::milliseconds>(
                                          entries[i].time.time_since_epoch()).count()},
                             {"undone", i >= session.history.applied()}});
    return text(steps);
}

// One step as the core keeps it (rom/history/kept_steps.h), for the page to
// store; an empty array when there is no such step.
val keptStep(int index)
{
    const auto entries = session.history.entries();
    if (index < 0 || std::size_t(index) >= entries.size())
        return arrayOf({});
    return arrayOf(keptStepBytes(entries[index]));
}

// The kept work opened again: the image as opened, its steps (their bytes and
// their lines) and the place Undo and Redo stood at. Refused, with nothing
// changed, when the kept bytes are not the game's image or a step does not
// fit them.
std::string resumeImage(const std::string& name, const val& original, const val& steps, const std::string& linesJson,
                        int applied)
{
    Bytes opened = bytesOf(original);
    if (!isGameImage(opened))
        return text(refused("the kept image is not a Veldra Saga ROM"));
    const Json lines = Json::parse(linesJson, nullptr, false);
    const int count = steps["length"].as<int>();
    if (!lines.is_array() || int(lines.size()) != count)
        return text(refused("the kept history's lines do not match its steps"));
    std::vector<SaveEntry> entries;
    std::vector<std::vector<std::string>> stepLines;
    for (int i = 0; i < count; ++i) {
        const Bytes bytes = bytesOf(steps[i]);
        Result<SaveEntry> step = keptStepFrom(bytes);
        if (!step)
            return text(refused("step " + std::to_string(i + 1) + " of the kept history cannot be read: " + step.error()));
        entries.push_back(std::move(step.value()));
        std::vector<std::string> text;
        for (const Json& line : lines[i])
            if (line.is_string())
                text.push_back(line.get<std::string>());
        stepLines.push_back(std::move(text));
    }
    Bytes image = opened;
    UndoStack history;
    if (Status rebuilt = rebuildHistory(image, history, std::move(entries), std::size_t(std::max(applied, 0))); !rebuilt)
        return text(refused(rebuilt.error()));
    accept(name, std::move(opened));
    session.image = std::move(image);
    session.history = std::move(history);
    session.stepLines = std::move(stepLines);
    return text(Json{{"ok", true}, {"name", name}});
}

// The image as it was opened brought back, as one step of the history (Undo
// takes it back).
std::string restoreOpened()
{
    if (session.image == session.original)
        return text(Json{{"ok", true}, {"changed", false}});
    std::vector<std::string> lines{"restored " + session.name + " as opened"};
    for (std::string& line : differenceLines(session.image, session.original))
        lines.push_back(std::move(line));
    if (!keepStep(differingRuns(session.image, session.original), std::move(lines)))
        return text(refused("the image as opened could not be put in place; nothing was changed"));
    return text(Json{{"ok", true}, {"changed", true}});
}

// The core's memory, in bytes: for the benchmark.
double memoryBytes() { return double(__builtin_wasm_memory_size(0)) * 65536.0; }

}  // namespace

// ---- compare and merge ----
namespace {

// The other side of a compare: an image, or the image being edited with a
// patch applied (made once, so that the values taken from it leave the list).
struct CompareSide {
    std::string name;
    Bytes bytes;
    bool patch = false;
};
std::optional<CompareSide> compared;

// What the compare lists, grouped by table as the desktop's compare window
// lists it: each field that differs with its line, the bytes no field shows,
// the entries one image lacks, the runs outside every table.
std::string compareList()
{
    if (!compared)
        return text(refused("nothing is compared"));
    const ImageDiff diff = diffImages(session.image, compared->bytes);
    Json groups = Json::array();
    std::size_t count = 0;
    for (const KeyedTable& table : keyedTables()) {
        Json items = Json::array();
        for (const FieldDifference& d : diff.fields) {
            if (d.table != &table)
                continue;
            if (!listsDifference(diff, d))
                continue;
            items.push_back(Json{{"index", d.index},
                                 {"key", d.field->key},
                                 {"entry", shownEntryName(*table.table, d.index)},
                                 {"text", changeLine(FieldChange{d.field, d.a, d.b, d.labelA, d.labelB}, ValueStyle::Compare)},
                                 {"take", true}});
        }
        for (const UnshownDifference& d : diff.unshown)
            if (d.table == &table)
                items.push_back(Json{{"index", d.index},
                                     {"entry", shownEntryName(*table.table, d.index)},
                                     {"text", "bytes differ that no field shows: " + byteRunText(d.bytes)},
                                     {"take", false}});
        for (const MissingEntries& m : diff.missing)
            if (m.table == &table)
                items.push_back(Json{{"index", m.first},
                                     {"entry", m.first == m.last ? "entry " + std::to_string(m.first)
                                                                 : "entries " + std::to_string(m.first) + ".." + std::to_string(m.last)},
                                     {"text", (m.onlyInA ? "only in this image: " : "only in the other image: ") + byteRunText(m.bytes)},
                                     {"take", false}});
        if (items.empty())
            continue;
        count += items.size();
        groups.push_back(Json{{"key", table.key()}, {"caption", tableCaption(*table.table)}, {"items", std::move(items)}});
    }
    if (!diff.outside.empty()) {
        Json items = Json::array();
        for (const ByteRun& run : diff.outside)
            items.push_back(Json{{"text", byteRunText(run)}, {"take", false}});
        count += items.size();
        groups.push_back(Json{{"key", ""}, {"caption", "Outside all tables"}, {"items", std::move(items)}});
    }
    const std::string other = compared->patch ? "the patched image (" + compared->name + ")" : compared->name;
    std::string summary;
    if (count == 0 && !diff.sizesDiffer)
        summary = "No differences: this image and " + other + " hold the same bytes.";
    else
        summary = std::to_string(count) + (count == 1 ? " difference" : " differences") + " between this image and " + other + ".";
    if (diff.sizesDiffer)
        summary += " File size: " + std::to_string(session.image.size()) + " -> " + std::to_string(compared->bytes.size()) + " bytes.";
    return text(Json{{"ok", true}, {"summary", summary}, {"groups", std::move(groups)}});
}

// Compares the image being edited with another image, or with itself patched
// by a BPS or IPS patch; refused, with the reason, for a file that is neither
// the game's image nor a patch that applies to this image.
std::string compareWith(const std::string& name, const val& array)
{
    Bytes bytes = bytesOf(array);
    CompareSide side{name, {}, false};
    if (patchFormatFromExtension(fs::path(name)) || patchFormatOf(bytes)) {
        auto patched = patchedImage(session.image, bytes);
        if (!patched)
            return text(refused(name + " cannot be applied to this image: " + patched.error() + ". Nothing was compared."));
        side.bytes = std::move(patched.value());
        side.patch = true;
    } else if (isGameImage(bytes)) {
        side.bytes = std::move(bytes);
    } else if (hasCopierHeader(bytes) && isGameImage(std::span<const std::uint8_t>(bytes).subspan(kCopierHeaderSize))) {
        side.bytes.assign(bytes.begin() + std::ptrdiff_t(kCopierHeaderSize), bytes.end());
    } else {
        return text(refused(name + " is not a Veldra Saga ROM; nothing was compared."));
    }
    compared = std::move(side);
    return compareList();
}

// The other side's value of one field written into the image being edited, as
// one step of the history (Take Value): only the field's own bytes, or bit.
std::string takeValue(const std::string& key, int index, const std::string& fieldKey)
{
    if (!compared)
        return text(refused("nothing is compared"));
    const KeyedTable* table = tableByKey(key);
    const KeyedField* field = table ? table->find(fieldKey) : nullptr;
    if (!field)
        return text(refused("no field " + key + "." + fieldKey));
    const auto ours = recordIn(session.image, *table->table, index);
    const auto theirs = recordIn(compared->bytes, *table->table, index);
    if (!ours || !theirs)
        return text(refused(!ours ? ours.error() : theirs.error()));
    Bytes before(ours->begin(), ours->end());
    Bytes after = before;
    copyFieldValue(*field, after, *theirs);
    if (after == before)
        return text(Json{{"ok", true}, {"changed", false}});
    std::vector<std::string> lines = changeLines(*table, index, before, after);
    if (!keepStep({{table->table, index, std::move(before), std::move(after)}}, std::move(lines)))
        return text(refused("the image does not hold what was compared; nothing was stored"));
    return text(Json{{"ok", true}, {"changed", true}});
}

void endCompare() { compared.reset(); }

// A merge in progress: the image being edited is ours, as it was when merged.
struct MergeState {
    std::string baseName, theirsName;
    Bytes base, ours, theirs;
    ImageMerge merge;
};
std::optional<MergeState> merging;

std::string sideWord(MergeSide side) { return side == MergeSide::Ours ? "ours" : "theirs"; }

// Every changed field grouped by table, with base, ours, theirs and the result;
// the conflicts marked and counted.
std::string mergeList()
{
    if (!merging)
        return text(refused("nothing is merged"));
    const ImageMerge& m = merging->merge;
    Json groups = Json::array();
    const auto shown = [](const FieldMerge& f, const FieldValue& v, const std::string* label) {
        return valueText(*f.field, v, label, ValueStyle::Shown);
    };
    for (const KeyedTable& table : keyedTables()) {
        Json items = Json::array();
        for (std::size_t i = 0; i < m.fields.size(); ++i) {
            const FieldMerge& f = m.fields[i];
            if (f.table != &table)
                continue;
            std::string result;
            if (f.conflict && !f.settled)
                result = "conflict";
            else if (f.conflict)
                result = (*f.settled == MergeSide::Ours ? shown(f, f.ours, f.oursLabel) : shown(f, f.theirs, f.theirsLabel))
                         + " (" + sideWord(*f.settled) + ")";
            else
                result = (f.oursChanged ? shown(f, f.ours, f.oursLabel) : shown(f, f.theirs, f.theirsLabel))
                         + (f.oursChanged && f.theirsChanged ? " (both)" : f.oursChanged ? " (ours)" : " (theirs)");
            items.push_back(Json{{"kind", "field"},
                                 {"at", i},
                                 {"entry", shownEntryName(*table.table, f.index)},
                                 {"path", fieldPath(table, f.index, *f.field)},
                                 {"label", f.field->label},
                                 {"base", shown(f, f.base, f.baseLabel)},
                                 {"ours", shown(f, f.ours, f.oursLabel)},
                                 {"theirs", shown(f, f.theirs, f.theirsLabel)},
                                 {"result", result},
                                 {"conflict", f.conflict},
                                 {"open", f.conflict && !f.settled},
                                 {"line", f.conflict ? conflictLine(f) : ""}});
        }
        if (!items.empty())
            groups.push_back(Json{{"caption", tableCaption(*table.table)}, {"items", std::move(items)}});
    }
    Json items = Json::array();
    for (std::size_t i = 0; i < m.outside.size(); ++i) {
        const ByteMerge& r = m.outside[i];
        const Bytes& from = r.settled ? (*r.settled == MergeSide::Ours ? merging->ours : merging->theirs) : merging->ours;
        items.push_back(Json{{"kind", "bytes"},
                             {"at", i},
                             {"entry", ""},
                             {"path", byteRunText(r.bytes)},
                             {"label", ""},
                             {"base", runBytes(r.bytes, merging->base)},
                             {"ours", runBytes(r.bytes, merging->ours)},
                             {"theirs", runBytes(r.bytes, merging->theirs)},
                             {"result", r.conflict && !r.settled ? "conflict"
                                        : r.settled ? runBytes(r.bytes, from) + " (" + sideWord(*r.settled) + ")"
                                                    : "merged by byte"},
                             {"conflict", r.conflict},
                             {"open", r.conflict && !r.settled},
                             {"line", r.conflict ? conflictLine(r, merging->base, merging->ours, merging->theirs) : ""}});
    }
    if (!items.empty())
        groups.push_back(Json{{"caption", "Bytes no field covers"}, {"items", std::move(items)}});
    return text(Json{{"ok", true},
                     {"base", merging->baseName},
                     {"theirs", merging->theirsName},
                     {"changes", m.fields.size() + m.outside.size()},
                     {"conflicts", m.conflicts()},
                     {"open", m.open()},
                     {"groups", std::move(groups)}});
}

// Merges the image being edited (ours) with `theirs` over `base`; refused,
// with the core's reason, for files that are not images of the game or
// images of different sizes.
std::string mergeWith(const std::string& baseName, const val& baseBytes, const std::string& theirsName,
                      const val& theirsBytes)
{
    MergeState state{baseName, theirsName, bytesOf(baseBytes), session.image, bytesOf(theirsBytes), {}};
    for (const auto& [name, bytes] : {std::pair{&baseName, &state.base}, std::pair{&theirsName, &state.theirs}})
        if (!isGameImage(*bytes))
            return text(refused(*name + " is not a Veldra Saga ROM; nothing was merged."));
    auto merge = mergeImages(state.base, state.ours, state.theirs);
    if (!merge)
        return text(refused("Nothing was merged: " + merge.error()));
    state.merge = std::move(merge.value());
    merging = std::move(state);
    return mergeList();
}

// Settles one conflict (`kind` "field" or "bytes", `at` its place in the list) on a side.
std::string settleMerge(const std::string& kind, int at, const std::string& side)
{
    if (!merging)
        return text(refused("nothing is merged"));
    const MergeSide chosen = side == "ours" ? MergeSide::Ours : MergeSide::Theirs;
    ImageMerge& m = merging->merge;
    if (kind == "field" && at >= 0 && std::size_t(at) < m.fields.size() && m.fields[std::size_t(at)].conflict)
        settle(m, std::size_t(at), chosen);
    else if (kind == "bytes" && at >= 0 && std::size_t(at) < m.outside.size() && m.outside[std::size_t(at)].conflict)
        m.outside[std::size_t(at)].settled = chosen;
    else
        return text(refused("no such conflict"));
    return mergeList();
}

// The merged image stored as ONE step of the history: the runs of bytes it
// changes, fields and bytes outside the tables alike. Refused while a conflict
// is open, or when the image was edited since it was merged (the page merges
// again after every change, followMerge).
std::string saveMerge()
{
    if (!merging)
        return text(refused("Nothing is merged."));
    const std::size_t open = merging->merge.open();
    if (open > 0)
        return text(refused("Settle the " + (open == 1 ? std::string("open conflict") : std::to_string(open) + " open conflicts")
                            + " first (Take ours or Take theirs)."));
    if (session.image != merging->ours)
        return text(refused("The image was changed since it was merged: merge again. Nothing was written."));
    auto merged = mergedImage(merging->merge, merging->base, merging->ours, merging->theirs);
    if (!merged)
        return text(refused("Not merged: " + merged.error()));
    if (*merged == session.image)
        return text(Json{{"ok", true}, {"changed", false}});
    std::vector<std::string> lines{"merged " + merging->theirsName + " over " + merging->baseName};
    for (std::string& line : differenceLines(session.image, *merged))
        lines.push_back(std::move(line));
    if (!keepStep(differingRuns(session.image, *merged), std::move(lines)))
        return text(refused("the merged image could not be put in place; nothing was changed"));
    merging.reset();
    return text(Json{{"ok", true}, {"changed", true}});
}

// The image was edited since it was merged (a store, Undo, a patch): merged
// again with the image as it is now as ours, each conflict settled before
// that is still one settled on the same side. Unchanged, the merge stays.
std::string followMerge()
{
    if (!merging)
        return text(refused("nothing is merged"));
    if (session.image == merging->ours)
        return mergeList();
    auto merge = mergeImages(merging->base, session.image, merging->theirs);
    if (!merge) {
        merging.reset();
        return text(refused("Nothing is merged: " + merge.error()));
    }
    const ImageMerge before = std::move(merging->merge);
    ImageMerge& now = merge.value();
    for (const FieldMerge& was : before.fields) {
        if (!was.settled)
            continue;
        for (std::size_t i = 0; i < now.fields.size(); ++i) {
            const FieldMerge& f = now.fields[i];
            if (f.conflict && !f.settled && f.table == was.table && f.index == was.index && f.field == was.field)
                settle(now, i, *was.settled);
        }
    }
    for (const ByteMerge& was : before.outside)
        for (ByteMerge& run : now.outside)
            if (was.settled && run.conflict && run.bytes.first == was.bytes.first && run.bytes.last == was.bytes.last)
                run.settled = was.settled;
    merging->merge = std::move(now);
    merging->ours = session.image;
    return mergeList();
}

void endMerge() { merging.reset(); }

}  // namespace

EMSCRIPTEN_BINDINGS(veldra_core)
{
    emscripten::function("describeTables", &describeTables);
    emscripten::function("openImage", &openImage);
    emscripten::function("dropHeader", &dropHeader);
    emscripten::function("tableRows", &tableRows);
    emscripten::function("filterRows", &filterRows);
    emscripten::function("storeValue", &storeValue);
    emscripten::function("changeList", &changeList);
    emscripten::function("undoStep", &undoStep);
    emscripten::function("redoStep", &redoStep);
    emscripten::function("imageBytes", &imageBytes);
    emscripten::function("makePatch", &makePatch);
    emscripten::function("applyPatchBytes", &applyPatchBytes);
    emscripten::function("imageInfo", &imageInfo);
    emscripten::function("fixChecksum", &fixChecksum);
    emscripten::function("inputLimit", &inputLimit);
    emscripten::function("tooLarge", &tooLarge);
    // label sets and names from the image
    emscripten::function("labelFileList", &labelFileList);
    emscripten::function("useLabelSet", &useLabelSet);
    emscripten::function("useBuiltInLabels", &useBuiltInLabels);
    emscripten::function("showImageNames", &showImageNames);
    // the grid's batch edits: many cells as one step
    emscripten::function("storeValues", &storeValues);
    // the kept work: steps handed out, the history rebuilt, the image as opened restored
    emscripten::function("historyState", &historyState);
    emscripten::function("historySteps", &historySteps);
    emscripten::function("keptStep", &keptStep);
    emscripten::function("resumeImage", &resumeImage);
    emscripten::function("restoreOpened", &restoreOpened);
    emscripten::function("memoryBytes", &memoryBytes);
    // compare and merge: the differences from another image or a patch, Take
    // Value, a three-way merge saved as one step
    emscripten::function("compareWith", &compareWith);
    emscripten::function("compareList", &compareList);
    emscripten::function("takeValue", &takeValue);
    emscripten::function("endCompare", &endCompare);
    emscripten::function("mergeWith", &mergeWith);
    emscripten::function("mergeList", &mergeList);
    emscripten::function("settleMerge", &settleMerge);
    emscripten::function("saveMerge", &saveMerge);
    emscripten::function("followMerge", &followMerge);
    emscripten::function("endMerge", &endMerge);
}
