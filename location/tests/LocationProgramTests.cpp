// Yarvo.exe with location.dll in its folder, as the user runs it: the program loads the plug-in
// with the others, and a phone whose user agreed before reports its cell and access points to
// the server once signed in.
#include "../../app/tests/ProgramEndToEnd.h"

#include "LocationNames.h"

#include <api/Settings.h>

#include <fstream>

namespace {

class LocationProgram : public ProgramEndToEnd {
protected:
    size_t Reports(const std::string& beacon)
    {
        const std::string answer = Control(R"({"cmd": "received", "command": "PLS SUBMIT", "user": "demo"})");
        size_t n = 0;
        for (size_t at = answer.find(beacon); at != std::string::npos; at = answer.find(beacon, at + 1))
            ++n;
        return n;
    }
};

TEST_F(LocationProgram, TheProgramLoadsThePlugInAndThePhoneIsReported)
{
    StartServer();
    std::filesystem::create_directories(root + "/.device");
    std::ofstream(root + "/.device/simulator.ini") << "radio.cell = mcc=262 mnc=1 lac=5100 cell=77 rx=18\n"
                                                   << "wifi = present\n"
                                                   << "wifi.ap.0 = 1 0024A5B6C7D8 -52 infra Bahnhof\n";
    QV_SetSettingLong(kSettingLocationOptIn, 1);
    QV_SetSettingString(kSettingLocationLastUser, "1001");
    QV_SetSettingLong(kSettingLocationMode, kLocationModeBeacons);
    StoreDemoAccount();
    programtest::LayProgramFolder(root, { "libplatform.so", "api.dll", "connection.dll", "location.dll", "0409.lang" });
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return Reports("c262-1-5100-77") > 0; }));
    EXPECT_GT(Reports("w0024A5B6C7D8"), 0u);
    // The home page's location row, its last, says how the position is found, for people to look at.
    for (int row = 0; row < 20; ++row)
        Device().Key(VK_DOWN);
    Device().WaitIdle();
    EXPECT_TRUE(Screenshot("location-overview-row-240x320.png"));
}

}
