/*
 * Reads a relative change typed as an operator and a number, and applies it to a field's current
 * value. relativeChange parses the text. applyRelative first uses takesRelative to refuse fields
 * that hold no number, then reads the value, works out the result in double, rounds it half to
 * even and checks it against the field's range.
 */
#include "rom/relative_value.h"

#include "rom/field_values.h"

#include <cstdio>

namespace {

}  // namespace

std::optional<RelativeChange> relativeChange(std::string_view text, Notation notation)
{
    const std::string_view t = trimmed(text);
    // At least two characters, so a lone "+" is refused, and "42" is refused because it starts
    // with no operator.
    if (t.size() < 2 || (t[0] != '+' && t[0] != '-' && t[0] != '*'))
        return std::nullopt;
    // Blanks between the operator and the number are allowed: "+ 10" has the operand "10".
    const std::string_view operand = trimmed(t.substr(1));
    // the operand's own sign would make "--3" a change by -3: no one means that
    if (operand.empty() || operand[0] == '+' || operand[0] == '-')
        return std::nullopt;
    const auto value = numericValue(operand, notation);
    if (!value)
        return std::nullopt;
    // The trimmed text is kept so that messages show the change as typed.
    return RelativeChange{t[0], *value, std::string(t)};
}

bool takesRelative(const KeyedField& field)
{
    return (field.kind == KeyKind::Plain && field.field->width != Width::Bit) || field.kind == KeyKind::ChestValue;
}

Result<std::int64_t> applyRelative(const KeyedField& field, std::span<const std::uint8_t> record,
                                   const RelativeChange& change)
{
    if (!takesRelative(field)) {
        const bool bit = field.kind == KeyKind::Plain && field.field->width == Width::Bit;
        return Result<std::int64_t>::failure(field.label + ": " + change.text + " changes a number, and this field holds "
                                             + (bit ? "a bit (true or false)." : "no number."));
    }
    // std::get assumes readFieldValue gives a whole number for every field that takesRelative lets
    // through.
    const std::int64_t now = std::get<std::int64_t>(readFieldValue(field, record));
    const double base = double(now);
    const double result = change.op == '+' ? base + change.operand
                          : change.op == '-' ? base - change.operand
                                             : base * change.operand;
    // A field with no bound of its own is checked against 0..65535.
    const std::int64_t min = field.min.value_or(0);
    const std::int64_t max = field.max.value_or(65535);
    // rounded as a Save rounds a typed number: half to even
    const std::int64_t whole = roundHalfEven(result).value_or(max + 1);
    if (whole < min || whole > max) {
        char shown[32];
        // The message shows the result before rounding, with up to 15 significant digits.
        std::snprintf(shown, sizeof shown, "%.15g", result);
        return Result<std::int64_t>::failure(field.label + ": " + std::to_string(now) + " " + change.text + " makes "
                                             + shown + ", outside " + std::to_string(min) + ".." + std::to_string(max)
                                             + ".");
    }
    return whole;
}
