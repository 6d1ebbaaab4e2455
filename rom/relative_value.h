#pragma once

#include "rom/field_keys.h"
#include "rom/numeric_text.h"
#include "rom/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// A change of a number typed in the place of a value: "+10" adds 10 to the
// value the field holds, "-2" takes 2 from it, "*1.5" multiplies it. The grid
// takes it in a cell, the tool as "hp+=10", "speed-=2", "attack*=1.5".
struct RelativeChange {
    char op;         // '+', '-' or '*'
    double operand;  // never negative: "--3" and "+-3" are no changes
    std::string text;  // as typed, without the blanks around it: "*1.5"
};

// The change `text` stands for: '+', '-' or '*' and a number without a sign of
// its own (in `notation`), blanks around ignored. None for anything else ("+",
// "*x", "--3", "42").
std::optional<RelativeChange> relativeChange(std::string_view text, Notation notation = Notation::Window);

// Whether the field holds a number that a change can work on: a byte or word
// (a list field by its stored number) or a chest's value. Not a bit, a name,
// a chest's type or its raw word.
bool takesRelative(const KeyedField& field);

// The whole number `change` makes of the field's value in `record`, rounded as
// a Save rounds a typed number (an exact half to the even neighbour). Refused,
// naming the field's label, when the field holds no number or the result lies
// outside the field's range: "Level: 250 *1.5 makes 375, outside 0..255.".
Result<std::int64_t> applyRelative(const KeyedField& field, std::span<const std::uint8_t> record,
                                   const RelativeChange& change);
