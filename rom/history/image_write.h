#pragma once

#include "rom/history/checked_write.h"
#include "rom/history/data_folder.h"
#include "rom/rom_image.h"

#include <span>

// The steps of every in-place write of the image, decided here once, so that
// a save, an undo, a redo, the checksum fix, a text slot and the taking back
// of a step cut off by a crash all take them in the same order:
//   1. the image is open for writing, its writers' lock held (the caller's
//      Writer, so that what it read under the lock is what is written over);
//   2. every run is checked to hold what the writer expects, all or none;
//   3. a restore point is kept when the image is not as the program left it
//      (image_state.h) or has none yet;
//   4. `beforeWrite` runs: the journal entry of the step;
//   5. the runs are written; should one fail, those written are put back;
//   6. `afterWrite` runs: a mark the journal takes after the bytes;
//   7. the state the image was left in is recorded.
// The image's history folder (`place`) is worked out once by the caller, for
// the journal and for these steps alike.
struct InPlaceWrite {
    std::span<const ExpectedWrite> runs;
    BeforeWrite beforeWrite;
    BeforeWrite afterWrite;
    // the image as the caller read it whole through this Writer, when it did
    // (spares a second reading to judge it and to keep its point)
    std::span<const std::uint8_t> whole;
};

CheckedWrite writeInPlace(const RomImage::Writer& file, const HistoryPlace& place, const InPlaceWrite& write);
