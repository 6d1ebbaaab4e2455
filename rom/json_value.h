#pragma once

#include "rom/field_values.h"

#include <nlohmann/json.hpp>

#include <string>
#include <variant>

// The JSON documents of the tool and of the core (a patch's list of changes)
// keep their keys in the order they are written.
using Json = nlohmann::ordered_json;

// A field's value in the tool's JSON output: a number, true/false, or the text
// (a name with its trailing blanks, the chest type's word).
inline Json jsonValue(const FieldValue& value)
{
    return std::visit([](const auto& v) { return Json(v); }, value);
}

// A JSON document as the tool prints it (two-blank indent, one line with
// `indent` -1). Text that is not valid UTF-8 (a name as the image holds it, a
// label in a hand-edited journal) is written with U+FFFD in place of the
// broken bytes rather than stopping the command.
inline std::string jsonText(const Json& json, int indent = 2)
{
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}
