#pragma once

#include "rom/history/checked_write.h"

#include "rom/files.h"
#include "rom/image_facts.h"

#include <filesystem>
#include <functional>
#include <vector>

// The image facts of a file on disk, and the two commands that act on them.

// Reads any file and tells what it is; fails only when it cannot be read.
Result<ImageFacts> readImageFacts(const std::filesystem::path& path);

struct ChecksumFixed {
    std::uint16_t before = 0;  // the checksum stored before
    std::uint16_t after = 0;   // the checksum stored now
    bool written = false;      // false when it matched already
};

// What fixing the checksum of an image of the game (with or without copier
// header) writes: the computed checksum and its complement, four bytes at
// `position` of `bytes`; `before` and `after` are empty when the stored
// checksum matches already. `name` names the image in a refusal.
struct ChecksumFix {
    ChecksumFixed checksum;
    bool headered = false;
    std::uint32_t position = 0;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};
Result<ChecksumFix> planChecksumFix(std::span<const std::uint8_t> bytes, const std::string& name);

// Writes the computed checksum and its complement (4 bytes, in place) into an
// image of the game, with or without copier header. Nothing else changes.
// `through`, when given, is told the four bytes before and after once the
// fix is known, with the writers' lock held, and writes them by calling
// `write` with the BeforeWrite that keeps the journal entry (run after the
// restore point, before the first byte; its failure refuses the fix).
// `headered` tells whether the image has a copier header (its bytes then lie
// 512 further on).
using ChecksumWrite = std::function<Status(bool headered, const std::vector<std::uint8_t>& before,
                                           const std::vector<std::uint8_t>& after,
                                           const std::function<Status(const BeforeWrite&)>& write)>;
Result<ChecksumFixed> fixChecksumFile(const std::filesystem::path& path, const ChecksumWrite& through = {});

class ImageHistory;
// fixChecksumFile as a step of the image's history, kept under `source`: its
// journal entry goes in before the four bytes, so that the fix can be undone
// like a save. An image with a copier header keeps no step (its bytes lie
// 512 further on than in the images the editors open).
Result<ChecksumFixed> fixChecksumInHistory(const std::filesystem::path& path, ImageHistory& history,
                                           const std::string& source);

// A copy of a headered image without its 512-byte copier header; the original
// stays as it is.
Status stripHeaderFile(const std::filesystem::path& image, const std::filesystem::path& output,
                       Existing existing = Existing::Refuse);
