#pragma once

#include "rom/history/checked_write.h"
#include "rom/result.h"
#include "rom/rom_image.h"

#include <cstdint>
#include <span>
#include <string>

// Where the bytes of a history's steps live: the image file (the windows and
// the tool), or the image's bytes in memory (the web page). The undo stack
// checks and writes through it, so that every front end keeps one rule: a
// step is put back only where the store still holds what it left.
class RecordStore {
public:
    virtual ~RecordStore() = default;

    // How the store is named in a refusal: the image's path, or "the image".
    virtual std::string name() const = 0;
    virtual std::uint64_t size() const = 0;
    // `count` bytes from `position`; a failure when the store ends before them.
    virtual Result<Bytes> read(std::uint64_t position, std::size_t count) const = 0;
    // Every byte of `bytes` at `position`, inside the store's size, or a failure
    // (bytes before it may have gone in).
    virtual Status write(std::uint64_t position, std::span<const std::uint8_t> bytes) = 0;
    // The store cut or grown to `size` bytes (a patch that changed the image's length).
    virtual Status resize(std::uint64_t size) = 0;

    // Writes the runs by the checked rule (writeRunsChecked). The image file
    // takes the other steps of an in-place write around it (image_write.h).
    virtual CheckedWrite writeChecked(std::span<const ExpectedWrite> runs, const BeforeWrite& beforeWrite);
};

// The checked rule, over any store: every run is checked to hold its
// expected bytes before the first is written (one that does not refuses them
// all, nothing written); `beforeWrite` runs then; should a write fail after
// others went in, those are put back.
CheckedWrite writeRunsChecked(RecordStore& store, std::span<const ExpectedWrite> runs, const BeforeWrite& beforeWrite = {});

// Bytes in memory, owned by the caller (the web page's image).
class MemoryStore : public RecordStore {
public:
    explicit MemoryStore(Bytes& bytes) : m_bytes(bytes) {}

    std::string name() const override { return "the image"; }
    std::uint64_t size() const override { return m_bytes.size(); }
    Result<Bytes> read(std::uint64_t position, std::size_t count) const override;
    Status write(std::uint64_t position, std::span<const std::uint8_t> bytes) override;
    Status resize(std::uint64_t size) override;

private:
    Bytes& m_bytes;
};

// The image file, each call in an open of its own; its checked writes open
// it once for writing and take every step of an in-place write.
class ImageFileStore : public RecordStore {
public:
    // `place`, when given, is the image's history folder as this write found
    // it (it must outlive the store).
    explicit ImageFileStore(const RomImage& image, const HistoryPlace* place = nullptr) : m_image(image), m_place(place) {}

    std::string name() const override;
    std::uint64_t size() const override;
    Result<Bytes> read(std::uint64_t position, std::size_t count) const override;
    Status write(std::uint64_t position, std::span<const std::uint8_t> bytes) override;
    Status resize(std::uint64_t size) override;
    CheckedWrite writeChecked(std::span<const ExpectedWrite> runs, const BeforeWrite& beforeWrite) override;

private:
    const RomImage& m_image;
    const HistoryPlace* m_place;
};

// The image open for writing, its writers' lock held by `file`: what the
// steps of one in-place write read and write through.
class OpenImageStore : public RecordStore {
public:
    explicit OpenImageStore(const RomImage::Writer& file) : m_file(file) {}

    std::string name() const override;
    std::uint64_t size() const override { return m_file.size(); }
    Result<Bytes> read(std::uint64_t position, std::size_t count) const override;
    Status write(std::uint64_t position, std::span<const std::uint8_t> bytes) override;
    Status resize(std::uint64_t size) override;

private:
    const RomImage::Writer& m_file;
};
