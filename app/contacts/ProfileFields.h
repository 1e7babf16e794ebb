// Reading the public profile ("ext") of a user-data map, and the lists and texts made of it.
#pragma once

#include <api/Location.h>
#include <api/Types.h>

#include <string>

class ListControl;

inline constexpr const char* kProfileSection = "ext";

// The profile entry `key` into `text`; left unchanged when absent or empty.
void ReadProfileString(DataMapHandle userData, std::string& text, const char* key);
// The same read as a decimal number into `value`.
void ReadProfileInt(DataMapHandle userData, int& value, const char* key);
// Adds a row per value of an encoded map, in the map's order, and refreshes the list.
void FillProfileLines(ListControl& list, const std::string& encoded, bool deletable);
// The location's full address text.
std::u16string AddressText(const LocationData& location);
