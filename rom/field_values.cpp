/*
 * Reads and writes the fields of one record held as bytes: typed text becomes stored bytes, and
 * stored bytes become values or list labels. applyInputs copies the record and stores each plain
 * or name input as it meets it. It holds back the chest inputs so that storeChest can apply type,
 * value and raw word together at the end. storeFieldText takes one path per field: a single bit, a
 * list entry, or a number passed through the field's entry rule into a byte or word. Each refusal
 * records the input's position and a message, and a refused input leaves the bytes it would have
 * set as they were.
 */
#include "rom/field_values.h"

#include "rom/chest_contents.h"
#include "rom/enemy_names.h"
#include "rom/game_text.h"
#include "rom/rom_image.h"
#include "rom/field_lists.h"

#include <algorithm>

namespace {

// Every space and tab is removed, wherever it stands, and A to Z become lower case while other
// bytes pass unchanged, so " TRUE\t" and "t rue" both become "true".
std::string lowered(std::string_view text)
{
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t')
            s += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// Only true, false, 1 or 0 are accepted once lowered has run, so "True" and " 0 " both parse; any
// other text fails with the label and the text exactly as typed.
Result<bool> bitFromText(std::string_view text, std::string_view label)
{
    const std::string t = lowered(text);
    if (t == "true" || t == "1")
        return true;
    if (t == "false" || t == "0")
        return false;
    return Result<bool>::failure(std::string(label) + " must be true or false; it holds \"" + std::string(text) + "\".");
}

// A number that the field's entry rule would turn into another (300 into 255
// in a clamped byte field): refused where the value must be stored as given.
// An empty text, which the rule makes 0, is left to the rule.
Status outsideRange(const Field& f, std::string_view text, const std::string& ruled, Notation notation)
{
    // A text the rule left unchanged has nothing to refuse, so it passes at once.
    if (ruled == text || text.find_first_not_of(" \t") == std::string_view::npos)
        return success();
    const auto typed = numericValue(text, notation);
    const auto kept = numericValue(ruled, notation);
    // Text that is not a number, before or after the rule, is left for the parse that follows to
    // refuse; numbers whose roundHalfEven values match count as kept.
    if (!typed || !kept || roundHalfEven(*typed) == roundHalfEven(*kept))
        return success();
    // The message shows the typed text trimmed at both ends; first cannot be npos here because
    // blank text has already returned above.
    const std::size_t first = text.find_first_not_of(" \t");
    const std::string shown(text.substr(first, text.find_last_not_of(" \t") - first + 1));
    return Status::failure(std::string(f.label) + ": " + shown + " is outside 0.."
                           + std::to_string(f.width == Width::Word ? 65535 : 255) + ".");
}

// Stores through storeFieldText with no list given by the caller and drops the chosen entry,
// keeping only success or the error text.
Status storePlain(const KeyedField& k, Bytes& record, std::string_view text, Notation notation, ValueFit fit)
{
    auto stored = storeFieldText(*k.field, record, text, notation, fit);
    return stored ? success() : Status::failure(stored.error());
}

Status storeName(Bytes& record, std::string_view text)
{
    // an unchanged name keeps its bytes, even those the codec cannot reproduce
    if (decodeGameText(record) == text)
        return success();
    // A changed name is checked against the record's size before anything is encoded, so a name
    // that does not fit leaves every byte as it was.
    if (Status fits = checkGameText(text, record.size(), kEnemyNameLabel); !fits)
        return fits;
    encodeGameText(text, record);
    return success();
}

// The type and value of a chest are stored together, as its window's Save
// does. Inputs are given by their position among the entry's inputs.
void storeChest(Bytes& record, std::span<const FieldInput> inputs, const int (&at)[3],
                std::vector<InputRefusal>& refusals, Notation notation, ValueFit fit)
{
    // A position is -1 when that input is absent; applyInputs calls this only when at least one is
    // present, so the largest of the three is a real input, and its field gives the word's offset.
    const int typeAt = at[0], valueAt = at[1], contentsAt = at[2];
    const Field& f = *inputs[std::size_t(std::max({typeAt, valueAt, contentsAt}))].field->field;
    const std::uint16_t before = wordAt(record, f.offset);
    const ChestContents current = decodeChestContents(before);
    // Each refusal is recorded against the input that caused it, and every path that refuses
    // returns before putWord, so a refused chest keeps its old word.
    const auto refuse = [&](int input, std::string reason) { refusals.push_back({std::size_t(input), std::move(reason)}); };
    // the raw word is shown beside type and value: it may be given as it is,
    // or as type and value make it, never as a change of its own
    const auto contentsRefused = [&](std::uint16_t made) {
        if (contentsAt < 0)
            return false;
        // The raw word passes when it parses and equals either the word before or the word type
        // and value make, so a form showing the old word beside a new type is accepted.
        const auto given = wholeFromText(inputs[std::size_t(contentsAt)].text, f.label, 0, 65535, notation);
        if (given && (*given == before || *given == made))
            return false;
        refuse(contentsAt, "Contents is shown, not settable: set type and value instead.");
        return true;
    };
    // With only the raw word given there is nothing to store: it is merely checked against the
    // current word.
    if (typeAt < 0 && valueAt < 0) {
        contentsRefused(before);
        return;
    }
    // An absent type keeps the current type and an absent value keeps the current value, written
    // in decimal, so an input given alone changes only its own half.
    ChestType newType = current.type;
    if (typeAt >= 0) {
        const std::string_view typed = inputs[std::size_t(typeAt)].text;
        const auto parsed = chestTypeFromText(typed);
        if (!parsed) {
            refuse(typeAt, "Treasure Type must be gold, event or item; it holds \"" + std::string(typed) + "\".");
            return;
        }
        newType = *parsed;
    }
    const std::string valueText =
        valueAt >= 0 ? std::string(inputs[std::size_t(valueAt)].text) : std::to_string(current.value);
    ChestChoice choice{newType == ChestType::Gold, newType == ChestType::Event, valueText, std::nullopt};
    // an item's value may name an entry of the item list, as typed into the window's drop-down
    if (valueAt >= 0 && newType == ChestType::Item)
        choice.itemShown = current.type == ChestType::Item ? current.value : 0;
    // storeChestContents builds the new word from the old one and the choice; its error goes on
    // the value input when there is one, otherwise on the type input.
    const auto stored = storeChestContents(before, choice, notation, fit);
    if (!stored) {
        refuse(valueAt >= 0 ? valueAt : typeAt, stored.error());
        return;
    }
    // The raw word is checked only after the new word is made, so a raw word equal to the result
    // is accepted.
    if (!contentsRefused(stored->word))
        putWord(record, f.offset, stored->word);
}

}  // namespace

// Bit gives 0 or 1 from bit f.bit of the byte at f.offset, Word reads the word at f.offset, and
// Byte and Text both give the single byte at f.offset.
std::int64_t fieldNumber(const Field& f, std::span<const std::uint8_t> record)
{
    switch (f.width) {
    case Width::Bit:
        return (record[f.offset] >> f.bit) & 1;
    case Width::Word:
        return wordAt(record, f.offset);
    case Width::Byte:
    case Width::Text:
        break;
    }
    return record[f.offset];
}

Result<ValueChoice> storeFieldText(const Field& f, std::span<std::uint8_t> record, std::string_view text,
                                   Notation notation, ValueFit fit, const ListShown* list)
{
    using Stored = Result<ValueChoice>;
    // Each branch returns the entry chosen and the value stored, with -1 as the entry when no list
    // is involved. A bit field changes only its own bit and keeps the other seven.
    if (f.width == Width::Bit) {
        auto bit = bitFromText(text, f.label);
        if (!bit)
            return Stored::failure(bit.error());
        const auto mask = static_cast<std::uint8_t>(1u << f.bit);
        record[f.offset] = *bit ? (record[f.offset] | mask) : (record[f.offset] & ~mask);
        return ValueChoice{-1, *bit ? 1 : 0};
    }
    // A list passed in by the caller takes the place of the field's own list, along with its shown
    // choice; otherwise the shown choice is the entry matching the byte stored now. Only the one
    // byte at f.offset is written.
    if (f.list != ValueListId::None || list) {
        const auto entries = list ? list->entries : valueList(f.list);
        const ValueChoice shown = list ? list->shown : ValueChoice{entryShowing(entries, record[f.offset]), record[f.offset]};
        auto choice = resolveListText(entries, text, shown, f.label, notation, fit);
        if (!choice)
            return choice;
        record[f.offset] = static_cast<std::uint8_t>(choice->value);
        return choice;
    }
    // The entry rule rewrites the text before parsing; with ValueFit::Exact, a number the rule
    // would change is refused instead of stored in its changed form.
    const std::string ruled = applyEntryRule(f.rule, text, notation);
    if (fit == ValueFit::Exact)
        if (Status kept = outsideRange(f, text, ruled, notation); !kept)
            return Stored::failure(kept.error());
    // Each parse fails before any byte is written, so a refused value leaves the record unchanged.
    if (f.width == Width::Word) {
        auto word = wordFromText(ruled, f.label, notation);
        if (!word)
            return Stored::failure(word.error());
        putWord(record, f.offset, *word);
        return ValueChoice{-1, *word};
    }
    auto byte = byteFromText(ruled, f.label, notation);
    if (!byte)
        return Stored::failure(byte.error());
    record[f.offset] = *byte;
    return ValueChoice{-1, *byte};
}

// Gives a bool for bit fields, decoded text for names, the type's name for chest types and a whole
// number for the other kinds; ChestContents gives the raw word.
FieldValue readFieldValue(const KeyedField& k, std::span<const std::uint8_t> record)
{
    const Field& f = *k.field;
    switch (k.kind) {
    case KeyKind::Plain:
        if (f.width == Width::Bit)
            return fieldNumber(f, record) != 0;
        return fieldNumber(f, record);
    case KeyKind::Name:
        return decodeGameText(record);
    case KeyKind::ChestType:
        return std::string(chestTypeName(decodeChestContents(wordAt(record, f.offset)).type));
    case KeyKind::ChestValue:
        return static_cast<std::int64_t>(decodeChestContents(wordAt(record, f.offset)).value);
    case KeyKind::ChestContents:
        break;
    }
    return static_cast<std::int64_t>(wordAt(record, f.offset));
}

// Null unless the key has a value list, the value is a whole number and an entry of that list
// shows it; a chest value has a label only while the chest holds an item.
const std::string* valueLabel(const KeyedField& field, std::span<const std::uint8_t> record)
{
    if (field.list == ValueListId::None)
        return nullptr;
    if (field.kind == KeyKind::ChestValue
        && decodeChestContents(wordAt(record, field.field->offset)).type != ChestType::Item)
        return nullptr;
    const FieldValue value = readFieldValue(field, record);
    if (!std::holds_alternative<std::int64_t>(value))
        return nullptr;
    const auto list = valueList(field.list);
    const int entry = entryShowing(list, static_cast<int>(std::get<std::int64_t>(value)));
    return entry >= 0 ? &list[std::size_t(entry)].label : nullptr;
}

Bytes applyInputs(std::span<const std::uint8_t> record, std::span<const FieldInput> inputs,
                  std::vector<InputRefusal>& refusals, Notation notation, ValueFit fit)
{
    // The caller's record stays untouched and all inputs change this copy in input order, so of
    // two plain inputs on one byte the later one wins.
    Bytes out(record.begin(), record.end());
    // A later chest input of the same kind replaces the position of an earlier one.
    int chest[3] = {-1, -1, -1};  // type, value, contents
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const KeyedField& k = *inputs[i].field;
        Status stored = success();
        switch (k.kind) {
        case KeyKind::Plain:
            stored = storePlain(k, out, inputs[i].text, notation, fit);
            break;
        case KeyKind::Name:
            stored = storeName(out, inputs[i].text);
            break;
        case KeyKind::ChestType:
            chest[0] = static_cast<int>(i);
            break;
        case KeyKind::ChestValue:
            chest[1] = static_cast<int>(i);
            break;
        case KeyKind::ChestContents:
            chest[2] = static_cast<int>(i);
            break;
        }
        if (!stored)
            refusals.push_back({i, stored.error()});
    }
    // Chest inputs are applied after all the others, so they work on a copy that already holds the
    // plain and name changes.
    if (chest[0] >= 0 || chest[1] >= 0 || chest[2] >= 0)
        storeChest(out, inputs, chest, refusals, notation, fit);
    return out;
}
