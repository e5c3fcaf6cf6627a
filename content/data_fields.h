// Helpers the content readers share on top of the platform's DataReader.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/data.h"
#include "platform/engine.h"

namespace content {

// Refuses a field the reader does not know, so a misspelt key is told (naming file and field)
// instead of leaving its value at a default. "note" is free text for the author everywhere.
void CheckFields(const dm::DataReader& r, std::initializer_list<std::string_view> known);
void CheckFields(const dm::DataReader& r, std::initializer_list<std::string_view> known,
                 std::initializer_list<std::string_view> more);

// A number read with a bound; the error names the field and says what it must be.
float Positive(const dm::DataReader& r, const std::string& key);
float Positive(const dm::DataReader& r, const std::string& key, float def);
float NotNegative(const dm::DataReader& r, const std::string& key);
float NotNegative(const dm::DataReader& r, const std::string& key, float def);

// A colour: [red, green, blue] or [red, green, blue, alpha], each from 0 to 1.
dm::Color ReadColor(const dm::DataReader& r, const std::string& key);
// A list of at least one colour.
std::vector<dm::Color> ReadColors(const dm::DataReader& r, const std::string& key);

}  // namespace content
