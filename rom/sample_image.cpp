/*
 * Builds a made-up image of the game's size and writes it to a new file. The image is first filled
 * with noise from a fixed seed, so every call gives the same bytes. Over that noise go the
 * identity value, the enemy names, equipment, enemy and chest records, the gato slot, and an
 * internal header. The header goes last because its checksum is worked out over the bytes set
 * before it.
 */
#include "rom/sample_image.h"

#include "rom/files.h"
#include "rom/game_text.h"
#include "rom/image_facts.h"
#include "rom/record_io.h"
#include "rom/tables.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

// A 32-bit xorshift generator with a fixed starting state, so every Noise yields the same
// sequence; a state that is not zero never becomes zero under these shifts.
class Noise {
public:
    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // byte takes the top 8 bits of the next value; below reduces it modulo n, so n must not be 0.
    std::uint8_t byte() { return static_cast<std::uint8_t>(next() >> 24); }
    std::uint32_t below(std::uint32_t n) { return next() % n; }

private:
    std::uint32_t m_state = 0x5EED1234u;
};

std::uint8_t* recordAt(Bytes& image, const Table& table, int index)
{
    // Assumes every entry asked for lies whole within the image: the Result is dereferenced
    // without a check.
    return writableRecordIn(image, table, index)->data();
}

void fillNames(Bytes& image, Noise& noise)
{
    static constexpr std::array<std::string_view, 8> stems{"Grub", "Imp", "Wisp", "Shade", "Golem", "Bat", "Knave", "Ooze"};
    for (int i = 0; i < tables::enemyNames.count; ++i) {
        // A random stem and the index, such as "Imp 12"; entries 5, 22, 39 and so on get "Ol'"
        // before the first eight characters of that name.
        std::string name = std::string(stems[noise.below(stems.size())]) + " " + std::to_string(i);
        if (i % 17 == 5)
            name = "Ol'" + name.substr(0, 8);
        // The name is encoded into the record's fixed size.
        encodeGameText(name, std::span(recordAt(image, tables::enemyNames, i), tables::enemyNames.recordSize));
    }
}

void fillEquipment(Bytes& image, Noise& noise)
{
    static constexpr std::array<std::uint8_t, 15> weaponEffects{0, 2, 12, 13, 22, 24, 25, 36, 38, 39, 40, 41, 46, 47, 56};
    for (int i = 0; i < tables::weapons.count; ++i) {
        std::uint8_t* r = recordAt(image, tables::weapons, i);
        // Byte 1 is 3 for every ninth weapon from 0, and 0 for the rest.
        r[1] = (i % 9 == 0) ? 3 : 0;
        // Byte 3 is 5 when i % 11 is 7; otherwise it is a value drawn from the list.
        r[3] = (i % 11 == 7) ? 5 : weaponEffects[noise.below(weaponEffects.size())];
        // Byte 4 is 2 when i % 13 is 4; otherwise it is 1 if byte 3 is not 0, and 0 if it is.
        r[4] = (i % 13 == 4) ? 2 : (r[3] != 0);
    }
    static constexpr std::array<std::uint8_t, 17> armorEffects{0, 23, 26, 27, 28, 29, 31, 32, 33, 34, 42, 43, 44, 45, 49, 50, 51};
    for (int i = 0; i < tables::armor.count; ++i) {
        std::uint8_t* r = recordAt(image, tables::armor, i);
        r[1] = (i % 10 == 6) ? 30 : armorEffects[noise.below(armorEffects.size())];
        // Byte 2 is 1 exactly when byte 1 is not 0.
        r[2] = r[1] != 0;
    }
}

void fillEnemies(Bytes& image, Noise& noise)
{
    for (int i = 0; i < tables::enemyStats.count; ++i) {
        std::uint8_t* r = recordAt(image, tables::enemyStats, i);
        r[22] = static_cast<std::uint8_t>(i % 25);  // 23 and 24 have no Hit Effect entry
        std::uint8_t* reward = recordAt(image, tables::enemyRewards, i);
        // About one reward in four gets 0. A random byte is drawn only for the others, so the
        // noise used varies with the draw.
        reward[4] = static_cast<std::uint8_t>(noise.below(4) == 0 ? 0 : noise.byte());
    }
}

void fillChests(Bytes& image, Noise& noise)
{
    for (int i = 0; i < tables::chests.count; ++i) {
        std::uint8_t* r = recordAt(image, tables::chests, i);
        std::uint16_t word = 0;
        // The kind follows i % 4. Case 0 sets the top bit with 15 random bits, case 1 sets 0x4000
        // with 14 random bits, case 2 gives 1..259, and the default gives 0..259, with 0x2600
        // added when i % 8 is 3.
        switch (i % 4) {
        case 0: word = 0x8000 | static_cast<std::uint16_t>(noise.below(0x8000)); break;  // gold
        case 1: word = 0x4000 | static_cast<std::uint16_t>(noise.below(0x4000)); break;  // event
        case 2: word = static_cast<std::uint16_t>(1 + noise.below(259)); break;          // item
        default: word = static_cast<std::uint16_t>(noise.below(260) | (i % 8 == 3 ? 0x2600 : 0)); break;
        }
        // The word goes at byte offset 2 of the record's first four bytes.
        putWord(std::span(r, 4), 2, word);
    }
}

// A plausible internal header with a checksum that matches the contents.
void fillInternalHeader(Bytes& image)
{
    // 21 characters, padded with blanks at the end.
    const std::string_view title = "VELDRA SAGA SAMPLE   ";
    std::copy(title.begin(), title.end(), image.begin() + kInternalHeaderPosition);
    image[kMapModePosition] = 0x31;  // fast, high-mapped
    image[kRomSizePosition] = 0x0C;  // 1 KiB << 12 = 4 MiB
    // The checksum is computed over the image with the title and mode bytes already in place, then
    // its field bytes are copied in at kComplementPosition.
    const auto fields = checksumFieldBytes(computeChecksum(image));
    std::copy(fields.begin(), fields.end(), image.begin() + kComplementPosition);
}

}  // namespace

Bytes makeSampleImage()
{
    Bytes image(kImageSize);
    Noise noise;
    for (auto& b : image)
        b = noise.byte();
    // The identity value is stored low byte first, over the noise, at kIdentityPosition.
    const auto id = static_cast<std::uint32_t>(kIdentityValue);
    for (int k = 0; k < 4; ++k)
        image[kIdentityPosition + k] = static_cast<std::uint8_t>(id >> (8 * k));
    fillNames(image, noise);
    fillEquipment(image, noise);
    fillEnemies(image, noise);
    fillChests(image, noise);
    *recordAt(image, tables::gatoSlot, 0) = 0x92;
    fillInternalHeader(image);  // last: the checksum covers everything above
    return image;
}

Status writeSampleImage(const std::filesystem::path& path)
{
    // a new file only: the path may well name someone's real image
    return writeNewFile(path, makeSampleImage(), Existing::Refuse);
}
