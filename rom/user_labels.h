#pragma once

#include "rom/result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A user's own list texts: a folder of UTF-8 text files named like the ones
// supplied with the program (enemies.txt, items.txt, ...), one label a line,
// in the same order and with the same count. A file the folder lacks keeps
// the texts supplied with the program. The windows and the tool read a folder
// here, and refuse it for the same reasons in the same words.

// The files a set may hold, by name without ".txt" (about.txt holds the about
// box's credits, not list texts).
std::span<const std::string_view> labelFileNames();

// The longest label a set may hold, in characters: 16 for a character name
// (seven of them stand side by side as check boxes), 32 for any other list's.
// A label is shown whole wherever it is used (list, drop-down, check box, the
// status line's captions) and the windows grow to show it; up to these
// lengths every window still fits an 800-pixel-wide screen at the usual font,
// even in the widest letters.
int maxLabelLength(std::string_view fileName);

// The largest label file read: 260 labels of the longest kind, several times over.
inline constexpr std::int64_t kMaxLabelFileBytes = 1024 * 1024;

// The lines of a label file's bytes: a line ends in LF, CR LF or CR; a final
// line break ends the last line rather than starting an empty one; a leading
// byte-order mark is dropped. Refused, with the 1-based number of the line
// ("line 17: ..."), at the first line that is not UTF-8 or is longer than
// `longest` characters.
Result<std::vector<std::string>> splitLabelLines(std::string_view bytes, int longest);

class UserLabels {
public:
    // Reads and checks every label file in `folder` (a UTF-8 name).
    // `expectedCount` gives the number of lines each file must have. Refused,
    // naming the file and the line, when a file is not UTF-8, has a label
    // longer than maxLabelLength() or has another number of lines; refused,
    // before anything is read, when a file is larger than kMaxLabelFileBytes
    // or is not a regular file; refused when the folder holds none of the files.
    static Result<UserLabels> read(const std::string& folder,
                                   const std::function<int(std::string_view)>& expectedCount);
    // The same, each file with as many lines as the list supplied with the program.
    static Result<UserLabels> read(const std::string& folder);

    // The folder as an absolute path, without "." or ".." or a final separator.
    const std::string& folder() const { return m_folder; }
    // A list of the set; none for a file the folder lacks.
    const std::vector<std::string>* list(std::string_view name) const;

private:
    std::string m_folder;
    std::map<std::string, std::vector<std::string>, std::less<>> m_lists;
};

// The list texts the core's lists are made of (the items and enemies a list
// field names, the names of a table's entries): those of the label set in
// use, where it has the list, else those supplied with the program.
const std::vector<std::string>& listLabels(std::string_view name);

// Puts `labels` in use for the core's lists while it lives; the texts
// supplied with the program are in use again after it. The tool holds one for
// a command given --labels; a list taken while it lives must not be kept past
// it.
class LabelsInUse {
public:
    explicit LabelsInUse(UserLabels labels);
    ~LabelsInUse();
    LabelsInUse(const LabelsInUse&) = delete;
    LabelsInUse& operator=(const LabelsInUse&) = delete;
};

// Counts every change of the labels in use, so that a list made of them is
// made again when it changes.
std::uint64_t labelsInUseGeneration();
