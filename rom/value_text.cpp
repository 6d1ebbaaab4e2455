/*
 * Turns a field's value into text by ValueStyle and writes strings as JSON string literals.
 * valueText picks by the variant a FieldValue holds: a bit becomes on/off or true/false, a number
 * goes through numberText with its list label, and a string goes through nameText when the field
 * is a name. jsonQuoted walks its text with sequenceLength, copying whole multi-byte UTF-8
 * sequences, putting one U+FFFD for each broken start and escaping the quote, the backslash and
 * control bytes.
 */
#include "rom/value_text.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence starting at `text[at]` when it is whole
// and well formed (no overlong form, no surrogate, nothing past U+10FFFF);
// otherwise, as a negative number, how many bytes its broken start spans (at
// least 1), which one U+FFFD stands for.
int sequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    int length = 0;
    // The second-byte bounds rule out the forms that are whole but not allowed: E0 needs A0..BF
    // (else below U+0800), ED 80..9F (else a surrogate), F0 90..BF, F4 80..8F (else past
    // U+10FFFF).
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else
        return -1;
    for (int k = 1; k < length; ++k) {
        const std::size_t i = at + std::size_t(k);
        // The size check comes first, so a sequence cut off by the end counts as broken rather
        // than being read past: E2 82 at the end gives -2, one U+FFFD for both bytes.
        const bool fits = i < text.size() && (k == 1 ? byte(i) >= low && byte(i) <= high : byte(i) >= 0x80 && byte(i) <= 0xBF);
        if (!fits)
            return -k;
    }
    return length;
}

std::string numberText(std::int64_t n, const std::string* label, ValueStyle style)
{
    std::string number = std::to_string(n);
    if (!label)
        return number;
    switch (style) {
    case ValueStyle::Plain:
        return number;
    case ValueStyle::Shown:
    case ValueStyle::Sentence:
        return number + " (" + *label + ")";
    case ValueStyle::Cell:
    case ValueStyle::Compare:
        return *label;
    }
    // Reached only for a style value outside the enumerators.
    return number;
}

std::string nameText(const std::string& name, ValueStyle style)
{
    switch (style) {
    case ValueStyle::Plain:
    case ValueStyle::Cell:
        return name;
    case ValueStyle::Shown:
        return jsonQuoted(name);
    case ValueStyle::Sentence:
    case ValueStyle::Compare:
        break;
    }
    // a name slot is padded with blanks; the padding says nothing
    return jsonQuoted(std::string_view(name).substr(0, name.find_last_not_of(' ') + 1));
}

}  // namespace

std::string valueText(const KeyedField& field, const FieldValue& value, const std::string* label, ValueStyle style)
{
    if (const auto* bit = std::get_if<bool>(&value)) {
        if (style == ValueStyle::Sentence || style == ValueStyle::Compare)
            return *bit ? "on" : "off";
        return *bit ? "true" : "false";
    }
    if (const auto* n = std::get_if<std::int64_t>(&value))
        return numberText(*n, label, style);
    const std::string& text = std::get<std::string>(value);
    // A string field that is not a name, such as the chest type, is the same text in every style.
    return field.kind == KeyKind::Name ? nameText(text, style) : text;
}

std::string valueText(const KeyedField& field, std::span<const std::uint8_t> record, ValueStyle style)
{
    return valueText(field, readFieldValue(field, record), valueLabel(field, record), style);
}

std::string jsonQuoted(std::string_view text)
{
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const int length = sequenceLength(text, i);
        if (length < 0) {
            // A negative length is the count of broken bytes, all of which this one U+FFFD
            // replaces.
            out += "\xEF\xBF\xBD";  // U+FFFD
            i += std::size_t(-length);
            continue;
        }
        if (length > 1) {
            out.append(text.substr(i, std::size_t(length)));
            i += std::size_t(length);
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}
