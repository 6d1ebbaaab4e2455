/*
 * Names, recognises and dispatches between the two patch formats. A format is chosen by a user's
 * name, by a file's extension, or by a patch's first bytes. Creating, applying and describing a
 * patch then call the BPS or IPS code for that format. Describing fills PatchContents from either
 * reader, leaving empty the fields IPS cannot supply.
 */
#include "rom/formats/patch_format.h"

#include "rom/formats/bps_patch.h"
#include "rom/formats/ips_patch.h"
#include "rom/platform/path_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

std::optional<PatchFormat> patchFormatFromName(std::string_view name)
{
    std::string lower(name);
    // The char is cast to unsigned char first, since std::tolower is undefined for negative values
    // other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "bps")
        return PatchFormat::Bps;
    if (lower == "ips")
        return PatchFormat::Ips;
    return std::nullopt;
}

std::optional<PatchFormat> patchFormatFromExtension(const std::filesystem::path& path)
{
    const std::string extension = pathToUtf8(path.extension());
    // The extension keeps its dot, so anything shorter than 2 is no extension or a bare dot.
    // "game.IPS" gives ".IPS", then "IPS", then Ips.
    if (extension.size() < 2)
        return std::nullopt;
    return patchFormatFromName(std::string_view(extension).substr(1));
}

// Any value that is not Bps is named "ips".
std::string_view patchFormatName(PatchFormat format) { return format == PatchFormat::Bps ? "bps" : "ips"; }

std::optional<PatchFormat> patchFormatOf(std::span<const std::uint8_t> bytes)
{
    auto startsWith = [&](std::string_view magic) {
        return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
    };
    if (startsWith("BPS1"))
        return PatchFormat::Bps;
    if (startsWith("PATCH"))
        return PatchFormat::Ips;
    return std::nullopt;
}

Result<std::vector<std::uint8_t>> createPatch(PatchFormat format, std::span<const std::uint8_t> source,
                                              std::span<const std::uint8_t> target, std::string_view metadata)
{
    // IPS has no place for metadata, so it is dropped for that format.
    if (format == PatchFormat::Bps)
        return createBps(source, target, metadata);
    return createIps(source, target);
}

namespace {

const char* const kNotAPatch = "not a patch: it starts neither with \"BPS1\" (BPS) nor with \"PATCH\" (IPS)";

}  // namespace

Result<std::vector<std::uint8_t>> applyPatch(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch)
{
    const auto format = patchFormatOf(patch);
    if (!format)
        return Result<std::vector<std::uint8_t>>::failure(kNotAPatch);
    return *format == PatchFormat::Bps ? applyBps(source, patch) : applyIps(source, patch);
}

Result<PatchContents> readPatchContents(std::span<const std::uint8_t> patch)
{
    using R = Result<PatchContents>;
    const auto format = patchFormatOf(patch);
    if (!format)
        return R::failure(kNotAPatch);
    PatchContents contents;
    contents.format = *format;
    contents.patchSize = patch.size();
    if (*format == PatchFormat::Bps) {
        auto bps = readBpsContents(patch);
        if (!bps)
            return R::failure(bps.error());
        contents.sourceSize = bps->sourceSize;
        contents.targetSize = bps->targetSize;
        contents.sourceCrc = bps->sourceCrc;
        contents.targetCrc = bps->targetCrc;
        contents.patchCrc = bps->patchCrc;
        contents.metadata = std::move(bps.value().metadata);
        contents.writes = std::move(bps.value().writes);
        return contents;
    }
    auto ips = readIpsContents(patch);
    if (!ips)
        return R::failure(ips.error());
    // An IPS patch gives only its cut length, which may itself be empty. Sizes and CRCs stay empty
    // and metadata stays blank; patchSize is set for both formats.
    contents.targetSize = ips->cutTo;
    contents.writes = std::move(ips.value().writes);
    return contents;
}
