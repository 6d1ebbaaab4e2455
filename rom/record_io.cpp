/*
 * Reaches a table record's bytes from the position recordPosition gives, either through a RomImage
 * or in a span holding a whole image. The two span versions share startIn, which refuses a record
 * that does not lie whole within the bytes; wholeRecords counts the entries a given size holds.
 */
#include "rom/record_io.h"

#include <algorithm>

namespace {

// where the record starts in bytes of `size`, if it lies whole within them
Result<std::size_t> startIn(std::size_t size, const Table& table, int index)
{
    const auto position = recordPosition(table, index);
    if (!position)
        return Result<std::size_t>::failure(position.error());
    const std::size_t at = *position;
    // `at > size` is tested first so that `size - at` cannot wrap. For example, with size 100, at
    // 95 and recordSize 8, only 5 bytes are left, fewer than 8, so the record is refused.
    if (at > size || size - at < table.recordSize)
        return Result<std::size_t>::failure("the file ends before this entry of the " + std::string(table.name) + " table");
    return at;
}

}  // namespace

Result<Bytes> readRecord(const RomImage& image, const Table& table, int index)
{
    auto position = recordPosition(table, index);
    if (!position)
        return Result<Bytes>::failure(position.error());
    // Unlike recordIn, this leaves the bounds check against the file to image.read.
    return image.read(*position, table.recordSize);
}

Result<std::span<const std::uint8_t>> recordIn(std::span<const std::uint8_t> image, const Table& table, int index)
{
    const auto at = startIn(image.size(), table, index);
    if (!at)
        return Result<std::span<const std::uint8_t>>::failure(at.error());
    return image.subspan(*at, table.recordSize);
}

Result<std::span<std::uint8_t>> writableRecordIn(std::span<std::uint8_t> image, const Table& table, int index)
{
    const auto at = startIn(image.size(), table, index);
    if (!at)
        return Result<std::span<std::uint8_t>>::failure(at.error());
    return image.subspan(*at, table.recordSize);
}

int wholeRecords(const Table& table, std::uint64_t size)
{
    // A size at or below the table's base holds no entry.
    if (table.base >= size)
        return 0;
    // Full records after the base, capped at the table's count: base 100, recordSize 10 and size
    // 135 give 35 / 10 = 3 entries.
    return static_cast<int>(std::min<std::uint64_t>(table.count, (size - table.base) / table.recordSize));
}
