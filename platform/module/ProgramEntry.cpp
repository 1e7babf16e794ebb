// The program's start-up code, as the device's C runtime has it: the program defines WinMain and
// receives its own instance and the command line without the program's name.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);

int main()
{
    return WinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOW);
}
