// The keypad phone's home-screen scheme as its system image carries it: a scheme file among the
// system's files, and the user's choice of scheme (HKEY_CURRENT_USER "ControlPanel\Home",
// "Scheme" and "SchemeFailSafe") pointing at it until someone chooses another, and the folder
// the user's own schemes go to.
#pragma once

namespace platform::shell {

// Once per device root in a process of a keypad phone: puts the file back when it is gone and
// chooses it when no scheme was ever chosen. A chosen scheme is left alone, readable or not.
void LayDefaultHomeScheme();

}
