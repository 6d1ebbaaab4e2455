/*
 * Reads a folder of label text files into a UserLabels set, checking each file's kind, size,
 * encoding, label lengths and line count, and keeps one such set in use process-wide for the
 * core's lists. read walks labelFileNames, skips the files the folder lacks, reads each file into
 * a buffer one byte past the size limit, splits it with splitLabelLines and compares its line
 * count with expectedCount. LabelsInUse puts a set into a mutex-guarded shared state for its
 * lifetime. listLabels looks a list up in that state and falls back to builtinLabels for each list
 * the set lacks. Each install or removal bumps a generation counter that labelsInUseGeneration
 * reports.
 */
#include "rom/user_labels.h"

#include "rom/label_data.h"
#include "rom/platform/path_text.h"
#include "rom/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

namespace {

// The characters of one line, or none when it is not UTF-8: every sequence
// shortest, no surrogate halves, nothing past U+10FFFF.
std::optional<std::size_t> utf8Characters(std::string_view line)
{
    // count grows in the for step, which also runs after the ASCII continue, so each lead byte
    // counts one character whatever its length: "é!" (C3 A9 21) counts 2.
    std::size_t count = 0;
    for (std::size_t i = 0; i < line.size(); ++count) {
        const auto lead = static_cast<unsigned char>(line[i]);
        std::size_t more = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 could only begin overlong two-byte forms, and 0xF5..0xFF would begin
        // values past U+10FFFF, so both fall to the final else and are refused.
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            code = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // The bytes after the lead must hold every continuation byte; i is below size here, so the
        // subtraction cannot wrap.
        if (line.size() - i - 1 < more)
            return std::nullopt;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(line[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            // Each continuation adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest value each length may encode; anything smaller is an overlong form, so E0
        // 80 80 (value 0) is refused, as are surrogates and F4 90 80 80 (0x110000).
        const std::uint32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        i += more + 1;
    }
    return count;
}

// "folder/items.txt", as the messages name a file of the set
std::string filePath(const std::string& folder, std::string_view name)
{
    // A separator is added only when the folder lacks one: ("labels", "items") and ("labels/",
    // "items") both give "labels/items.txt".
    const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
    return folder + (separated ? "" : "/") + std::string(name) + ".txt";
}

// The folder as shown in messages and by folder(); when absolute() fails, the path as given is
// normalized instead.
std::string absoluteFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(pathFromUtf8(folder), error);
    if (error)
        path = pathFromUtf8(folder);
    std::string text = pathToUtf8(path.lexically_normal());
#ifdef _WIN32
    for (char& c : text)
        if (c == '\\')
            c = '/';  // as the windows show a folder
#endif
    // lexically_normal can leave a trailing separator; size > 1 keeps a root "/" whole.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Shared by listLabels, LabelsInUse and labelsInUseGeneration, always under guard; labels is null
// while no set is in use.
struct InUse {
    std::mutex guard;
    std::shared_ptr<const UserLabels> labels;
    std::uint64_t generation = 0;
};

// A function-local static is built on first use, so it exists whatever order static initialisation
// runs in.
InUse& inUse()
{
    static InUse state;
    return state;
}

}  // namespace

// read checks the files in this order and lists them in this order when the folder holds none.
std::span<const std::string_view> labelFileNames()
{
    static constexpr std::string_view names[] = {"characters", "npcs", "enemies", "items", "gato_place"};
    return names;
}

// Any name other than "characters", unknown names included, gets 32.
int maxLabelLength(std::string_view fileName) { return fileName == "characters" ? 16 : 32; }

Result<std::vector<std::string>> splitLabelLines(std::string_view bytes, int longest)
{
    using Lines = Result<std::vector<std::string>>;
    // The byte-order mark is dropped only at the very start, never inside the text.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    // a line ends in LF, CR LF or CR alone (as older Mac text files do): a
    // text editor shows each of them as a line break
    std::vector<std::string> lines;
    // On a CR followed by LF the LF is skipped, so "a\r\nb" gives "a","b" while "a\n\nb" gives
    // "a","","b"; a final break leaves start at the end and adds no empty line.
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        lines.emplace_back(bytes.substr(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.emplace_back(bytes.substr(start));  // the last line without a line break
    // Checking runs only after the whole split, so the first failing line in file order is
    // reported, numbered from 1.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        const auto length = utf8Characters(lines[i]);
        if (!length)
            return Lines::failure("line " + number + ": this line is not UTF-8 text");
        if (*length > std::size_t(longest))
            return Lines::failure("line " + number + ": this label has " + std::to_string(*length)
                                  + " characters; a label of this list may have at most " + std::to_string(longest)
                                  + ", so that the windows showing it still fit on the screen");
    }
    return lines;
}

Result<UserLabels> UserLabels::read(const std::string& folder, const std::function<int(std::string_view)>& expectedCount)
{
    using Read = Result<UserLabels>;
    std::error_code error;
    // The error overload returns false on any error, so an unreadable folder is reported as not
    // existing too.
    if (!std::filesystem::is_directory(pathFromUtf8(folder), error))
        return Read::failure("the label set folder " + folder + " does not exist");
    UserLabels set;
    // The absolute form is used only by folder() and the "holds none" message; each file's own
    // messages use the folder as given.
    set.m_folder = absoluteFolder(folder);
    for (const std::string_view name : labelFileNames()) {
        const std::string path = filePath(folder, name);
        // A file whose status cannot be read gets an unknown status, which exists() rejects, so it
        // is skipped like an absent one.
        const auto status = std::filesystem::status(pathFromUtf8(path), error);
        if (!std::filesystem::exists(status))
            continue;
        // a named pipe or a device would keep the program waiting
        if (!std::filesystem::is_regular_file(status))
            return Read::failure(path + " is not a regular file");
        // the size is checked before anything is read, and the read stops past
        // the limit should the file grow meanwhile
        const std::uintmax_t size = std::filesystem::file_size(pathFromUtf8(path), error);
        // When file_size fails, this check is passed over and the read limit below still catches
        // an oversized file.
        if (!error && size > std::uintmax_t(kMaxLabelFileBytes))
            return Read::failure(path + " is " + std::to_string(size) + " bytes long; a label file may have at most "
                                 + std::to_string(kMaxLabelFileBytes) + " bytes (1 MiB)");
        auto file = openRegularFile(pathFromUtf8(path), false);
        if (!file)
            return Read::failure("cannot read " + path + ": " + file.error());
        // One byte past the limit: a read that fills the buffer proves the file is over the limit
        // even if it grew after file_size.
        std::string bytes(std::size_t(kMaxLabelFileBytes) + 1, '\0');
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file->get()));
        // ferror tells a failing read from a short one; either way the buffer was already cut to
        // the bytes read.
        if (std::ferror(file->get()))
            return Read::failure("cannot read " + path + ": " + fileErrorReason(EIO));
        if (bytes.size() > std::size_t(kMaxLabelFileBytes))
            return Read::failure(path + " is longer than " + std::to_string(kMaxLabelFileBytes)
                                 + " bytes, the most a label file may have (1 MiB)");
        auto lines = splitLabelLines(bytes, maxLabelLength(name));
        if (!lines)
            return Read::failure(path + ", " + lines.error());
        const int expected = expectedCount(name);
        const int count = int(lines->size());
        if (count < expected)
            return Read::failure(path + ", line " + std::to_string(count + 1) + ": the file ends here, but it needs "
                                 + std::to_string(expected) + " labels, one a line");
        if (count > expected)
            return Read::failure(path + ", line " + std::to_string(expected + 1)
                                 + ": one line too many; the file needs " + std::to_string(expected)
                                 + " labels, one a line");
        // Each name appears once in labelFileNames, so emplace never meets a duplicate key.
        set.m_lists.emplace(std::string(name), std::move(lines.value()));
    }
    // With all five files absent, every name is listed, comma-separated, after the absolute
    // folder.
    if (set.m_lists.empty()) {
        std::string files;
        for (const std::string_view name : labelFileNames())
            files += (files.empty() ? "" : ", ") + std::string(name) + ".txt";
        return Read::failure(set.m_folder + " holds none of the label files (" + files + ")");
    }
    return set;
}

Result<UserLabels> UserLabels::read(const std::string& folder)
{
    // Each file must have exactly as many lines as the built-in list of its name.
    return read(folder, [](std::string_view name) { return int(builtinLabels(name).size()); });
}

const std::vector<std::string>* UserLabels::list(std::string_view name) const
{
    // The transparent comparator std::less<> lets a string_view find a key without building a
    // string.
    const auto it = m_lists.find(name);
    return it == m_lists.end() ? nullptr : &it->second;
}

const std::vector<std::string>& listLabels(std::string_view name)
{
    // The reference returned points into the shared set, which stays alive only while the
    // LabelsInUse that installed it does; the lock covers the lookup alone.
    InUse& state = inUse();
    const std::lock_guard lock(state.guard);
    if (state.labels)
        if (const std::vector<std::string>* own = state.labels->list(name))
            return *own;
    return builtinLabels(name);
}

// Replaces any set already in use, and bumps the generation so lists built from the old texts can
// be rebuilt.
LabelsInUse::LabelsInUse(UserLabels labels)
{
    InUse& state = inUse();
    const std::lock_guard lock(state.guard);
    state.labels = std::make_shared<const UserLabels>(std::move(labels));
    ++state.generation;
}

// Clears whichever set is in use at this moment, returning every list to the built-in texts.
LabelsInUse::~LabelsInUse()
{
    InUse& state = inUse();
    const std::lock_guard lock(state.guard);
    state.labels.reset();
    ++state.generation;
}

// Callers compare this with a number they saved earlier to learn that the labels in use changed.
std::uint64_t labelsInUseGeneration()
{
    InUse& state = inUse();
    const std::lock_guard lock(state.guard);
    return state.generation;
}
