#pragma once

#include "rom/field_values.h"

#include <nlohmann/json.hpp>

#include <variant>

// The tool's JSON documents keep their keys in the order they are written.
using Json = nlohmann::ordered_json;

// A field's value in the tool's JSON output: a number, true/false, or the text
// (a name with its trailing blanks, the chest type's word).
inline Json jsonValue(const FieldValue& value)
{
    return std::visit([](const auto& v) { return Json(v); }, value);
}
