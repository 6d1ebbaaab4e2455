/*
 * Converts between UTF-8 text and the game's one-byte character codes. The codes are held in a
 * 256-entry table built once, in which an empty entry is a byte with no character. decodeGameText
 * appends each byte's entry. encodeGameText splits the text into UTF-8 characters and finds each
 * one's lowest matching code. checkGameText rejects the two cases encoding passes over silently:
 * text too long, or a character without a code.
 */
#include "rom/game_text.h"

#include "rom/history/image_write.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::array<std::string_view, 256> buildCharTable()
{
    static constexpr std::string_view upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr std::string_view lower = "abcdefghijklmnopqrstuvwxyz";
    static constexpr std::string_view digits = "0123456789";
    // Entries not set below stay empty views: such bytes decode to nothing and are never matched
    // by encoding.
    std::array<std::string_view, 256> t{};
    for (std::size_t i = 0; i < 26; ++i) {
        t[0xA0 + i] = upper.substr(i, 1);
        t[0xBA + i] = lower.substr(i, 1);
    }
    for (std::size_t i = 0; i < 10; ++i)
        t[0xD4 + i] = digits.substr(i, 1);
    t[0xDE] = "!";
    t[0xDF] = "?";
    t[0xE1] = "`";
    t[0xE2] = "'";
    t[0xE3] = ":";
    t[0xE7] = "'";  // a second apostrophe; encoding always picks 0xE2
    t[0xE8] = ".";
    t[0xE9] = ",";
    t[0xEF] = " ";
    t[0xF1] = "...";  // one byte, never produced by encoding
    return t;
}

// Splits UTF-8 into characters (code point sequences); a broken sequence counts
// as one character of its own, which has no code.
std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xC3 of "é" has top bits 110, so 2 bytes. A continuation
        // or invalid lead byte stands alone. A sequence cut off by the text's end takes only the
        // bytes left.
        std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        if (i + len > text.size())
            len = text.size() - i;
        out.push_back(text.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace

const std::array<std::string_view, 256>& CharTable()
{
    // A function-local static, so the table is built on the first call only.
    static const std::array<std::string_view, 256> table = buildCharTable();
    return table;
}

std::string decodeGameText(std::span<const std::uint8_t> bytes)
{
    std::string s;
    for (std::uint8_t b : bytes)
        s += CharTable()[b];
    return s;
}

void encodeGameText(std::string_view text, std::span<std::uint8_t> slot)
{
    const auto& table = CharTable();
    auto chars = characters(text);
    // A shorter text is padded with spaces to fill the slot. A longer one has only its first
    // slot.size() characters written.
    while (chars.size() < slot.size())
        chars.emplace_back(" ");
    for (std::size_t i = 0; i < slot.size(); ++i) {
        // The search runs upward and stops at the first match, so the lowest code wins. A
        // character with no code leaves the slot's byte as it was.
        for (std::size_t code = 0; code < table.size(); ++code) {
            if (!table[code].empty() && table[code] == chars[i]) {
                slot[i] = static_cast<std::uint8_t>(code);
                break;
            }
        }
    }
}

Status checkGameText(std::string_view text, std::size_t length, std::string_view label)
{
    const auto chars = characters(text);
    // Length is counted in characters, not UTF-8 bytes, because each character takes one byte in
    // the slot.
    if (chars.size() > length)
        return Status::failure(std::string(label) + " \"" + std::string(text) + "\" has " + std::to_string(chars.size())
                               + " characters; the slot holds " + std::to_string(length) + ".");
    const auto& table = CharTable();
    for (std::string_view c : chars)
        if (std::none_of(table.begin(), table.end(), [c](std::string_view code) { return !code.empty() && code == c; }))
            return Status::failure(std::string(label) + " \"" + std::string(text) + "\": the character \"" + std::string(c)
                                   + "\" has no code in the game's text.");
    return success();
}

Result<std::string> ReadGameText(const RomImage& image, std::int32_t position, std::int16_t count)
{
    if (position < 0 || count < 0)
        return Result<std::string>::failure("no text slot at a negative position or length");
    auto bytes = image.read(static_cast<std::uint32_t>(position), static_cast<std::size_t>(count));
    if (!bytes)
        return Result<std::string>::failure(bytes.error());
    return decodeGameText(*bytes);
}

Status WriteGameText(const RomImage& image, std::int32_t position, std::string_view text, std::int16_t length)
{
    if (position < 0 || length < 0)
        return Status::failure("no text slot at a negative position or length");
    // the slot is read and written in one open under the writers' lock
    const auto file = image.openForWriting();
    if (!file)
        return Status::failure(file.error());
    auto slot = file->read(static_cast<std::uint32_t>(position), static_cast<std::size_t>(length));
    if (!slot)
        return Status::failure(slot.error());
    // The bytes just read become the expected side, so writeInPlace checks against what this same
    // open found.
    const Bytes before = slot.value();
    encodeGameText(text, slot.value());
    const ExpectedWrite run{nullptr, 0, before, std::move(slot.value()), static_cast<std::uint32_t>(position)};
    const CheckedWrite written = writeInPlace(*file, HistoryPlace::of(file->path()), {{&run, 1}, {}, {}, {}});
    return written ? success() : Status::failure(written.message);
}
