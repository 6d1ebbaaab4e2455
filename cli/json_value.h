#pragma once

// The tool writes its JSON as the core does: one document type, one way of
// writing a field's value.
#include "rom/json_value.h"
