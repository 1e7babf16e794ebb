#pragma once

#include <api/Types.h>

#include <string>
#include <string_view>

// The signed-in user's profile maps as the variants hold them; null when a variant holds none.
DataMapHandle UserDataMap();
DataMapHandle UserAclMap();

// Writes a dotted path of "my_profile/user_data" when it holds a map; an empty value removes it.
void SetUserDataAttribute(const std::string& path, std::string_view value);
// Sends one item to the server: a "SUB PROFILE UPDATE" whose only entry is key = value.
void SendProfileUpdate(const std::string& key, std::string_view value);

// The profile section of an account: "extbridge.b" and its bridge id, or "extbridge.b0" for a
// service without a type; empty when the bridge id is not known.
std::string AccountSection(HandleBlock* service);
