// Reading the public profile ("ext") of a user-data map, and the lists and texts made of it.
#pragma once

#include <api/Location.h>
#include <api/Types.h>

#include <windows.h>

#include <memory>
#include <string>

class ListControl;

inline constexpr const char* kProfileSection = "ext";
// The phrases of the "sex" and "relstatus" values, which count from 1 (0 for none).
inline constexpr const char* kGenderPhrases[] = { "male", "female" };
inline constexpr const char* kRelationshipPhrases[]
    = { "single", "in relationship", "engaged", "married", "its complicated", "in open relationship" };

// The profile entry `key` into `text`; left unchanged when absent or empty.
void ReadProfileString(DataMapHandle userData, std::string& text, const char* key);
// The same read as a decimal number into `value`.
void ReadProfileInt(DataMapHandle userData, int& value, const char* key);
// A bordered list for profile lines.
std::unique_ptr<ListControl> ProfileLineList(HWND parent);
// Appends a line to the list; a `deletable` line's menu can remove it.
void AddProfileLine(ListControl& list, std::u16string text, bool deletable);
// Adds a line per value of an encoded map, in the map's order, and refreshes the list.
void FillProfileLines(ListControl& list, const std::string& encoded, bool deletable);
// The location's full address text.
std::u16string AddressText(const LocationData& location);
