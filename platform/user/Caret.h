// The calling thread's caret, as its owner draws it.
#pragma once

#include <win/types.h>

namespace platform::user {

// The window that owns the thread's caret, or null.
HWND CaretOwner();
// Whether `hwnd` owns the thread's caret and it is shown.
bool CaretShownIn(HWND hwnd);

}
