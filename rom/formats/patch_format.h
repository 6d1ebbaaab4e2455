#pragma once

#include "rom/formats/byte_stretches.h"
#include "rom/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class PatchFormat { Bps, Ips };

// ".bps" or ".ips", in any case; nothing for other names.
std::optional<PatchFormat> patchFormatFromExtension(const std::filesystem::path& path);
// "bps" or "ips", as a user names the format.
std::optional<PatchFormat> patchFormatFromName(std::string_view name);
std::string_view patchFormatName(PatchFormat format);

// The format the bytes start as: "BPS1" or "PATCH"; nothing for other files.
std::optional<PatchFormat> patchFormatOf(std::span<const std::uint8_t> bytes);

// `metadata` goes into a BPS patch's metadata block; IPS has none.
Result<std::vector<std::uint8_t>> createPatch(PatchFormat format, std::span<const std::uint8_t> source,
                                              std::span<const std::uint8_t> target, std::string_view metadata = {});
// Applies a BPS or IPS patch, told apart by its first bytes.
Result<std::vector<std::uint8_t>> applyPatch(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch);

// What a patch says of itself, read without the image it is for. IPS tells
// neither sizes nor CRC32s, only the size it may cut the result to.
struct PatchContents {
    PatchFormat format = PatchFormat::Bps;
    std::uint64_t patchSize = 0;
    std::optional<std::uint64_t> sourceSize;
    std::optional<std::uint64_t> targetSize;
    std::optional<std::uint32_t> sourceCrc;
    std::optional<std::uint32_t> targetCrc;
    std::optional<std::uint32_t> patchCrc;
    std::string metadata;              // a BPS patch's, as it holds it
    std::vector<ByteStretch> writes;   // the stretches of the result it writes, in order
};
Result<PatchContents> readPatchContents(std::span<const std::uint8_t> patch);
