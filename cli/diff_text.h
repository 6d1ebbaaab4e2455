#pragma once

#include "rom/change_text.h"
#include "rom/image_diff.h"

#include <string>

// The lines in which the tool lists what differs between two images: diff's
// text, and the changes a patch lists (patch info).

// Each difference on a line of its own: the sizes (when they differ), the
// fields, the records whose bytes no field shows, the entries only one image
// holds, the runs outside all tables. `withLabels`: a list value with its
// entry's label, as --labels asks.
std::string diffText(const ImageDiff& diff, std::size_t sizeA, std::size_t sizeB, bool withLabels);
