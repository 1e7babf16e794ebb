#pragma once

// The unread messages per contact and per group; the message store defines it here.
class UnreadLists {
public:
};
