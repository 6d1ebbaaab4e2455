#pragma once

#include "rom/rom_image.h"
#include "rom/tables.h"

#include <cstdint>
#include <span>

// Where a record lies is recordPosition's to say (rom/tables.h); these are
// the one way to reach its bytes from it, in a file or in a file's bytes.

// A record read whole, at the position its table gives for the entry, and
// never outside the file. Records are written through the checked write of
// the save history (rom/history/checked_write.h), which compares them with
// what was read first.
Result<Bytes> readRecord(const RomImage& image, const Table& table, int index);

// The bytes of entry `index` of `table` in the bytes of a whole image: refused
// for an entry outside the table or one that the bytes end before.
Result<std::span<const std::uint8_t>> recordIn(std::span<const std::uint8_t> image, const Table& table, int index);
// How many entries of `table`, from the first, an image of `size` bytes holds whole.
int wholeRecords(const Table& table, std::uint64_t size);
// The same, to change the record in place.
Result<std::span<std::uint8_t>> writableRecordIn(std::span<std::uint8_t> image, const Table& table, int index);
