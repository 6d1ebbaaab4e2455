#pragma once

#include "rom/history/undo_stack.h"
#include "rom/result.h"

#include <cstddef>
#include <span>
#include <vector>

// The steps of an undo stack kept outside the program, one by one as they
// are made (the web page keeps them in the browser's storage, next to the
// image as opened), and the stack rebuilt from them.
//
// A step as bytes, every number little-endian:
//   u8 layout (1), u64 time (ms since 1970), u16 + bytes source,
//   u16 + bytes entry label, u16 record count, and per record:
//   u8 + bytes table key (none for a run of bytes no table names),
//   u16 entry index, u32 position of a run, u32 + bytes before, u32 + bytes after
Bytes keptStepBytes(const SaveEntry& step);

// The step those bytes hold; a failure, naming what is wrong, for bytes that
// do not hold one this program wrote (damaged, cut short, an unknown table).
Result<SaveEntry> keptStepFrom(std::span<const std::uint8_t> bytes);

// The history of `image` (the image as opened) rebuilt: every step written
// again in order by the checked rule, then the steps past `applied` undone,
// so that Undo and Redo go on where they stopped. All or nothing: on a
// failure (a step that does not fit what the image holds then) `image` and
// `history` stay as they were.
Status rebuildHistory(Bytes& image, UndoStack& history, std::vector<SaveEntry> steps, std::size_t applied);
