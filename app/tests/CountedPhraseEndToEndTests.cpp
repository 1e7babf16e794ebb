// Yarvo.exe with a language file whose phrase with a number asks printf for more than a number:
// the contact list still shows the row of a contact with unread messages, and the program lives.
#include "ProgramEndToEnd.h"

#include <fstream>
#include <iterator>
#include <map>

namespace {

// The build's English phrases with some replaced, written as the program's language file.
void WriteLanguageFile(const std::filesystem::path& file, const std::map<std::string, std::string>& replaced)
{
    std::ifstream in(std::filesystem::path(YARVO_PROGRAM_DIR) / "0409.lang", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t keyEnd = bytes.find('\0', at);
        size_t valueEnd = bytes.find('\0', keyEnd + 1);
        ASSERT_NE(valueEnd, std::string::npos);
        std::string key = bytes.substr(at, keyEnd - at);
        auto found = replaced.find(key);
        std::string value = found != replaced.end() ? found->second : bytes.substr(keyEnd + 1, valueEnd - keyEnd - 1);
        out += key + '\0' + value + '\0';
        at = valueEnd + 1;
    }
    std::ofstream(file, std::ios::binary) << out;
}

TEST_F(ProgramEndToEnd, APhraseWithTheWrongConversionsShowsAsWrittenWithTheCount)
{
    StartServer();
    programtest::LayProgramFolder(root, { "libplatform.so", "api.dll", "connection.dll" });
    WriteLanguageFile(ProgramFolder() / "0409.lang", { { "x new messages", "%s%s%s%n new messages" },
                                                       { "x members", "%s members" },
                                                       { "x hours ago", "%n hours ago" } });
    QV_SetSettingString("connection.user", "demo");
    QV_SetSettingString("connection.pass", "demo");
    QV_API_Cleanup();
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return Online("demo"); }));
    // Bob's one stored message and two more: his row reads the broken phrase with 3.
    for (const char* text : { "one", "two" })
        Control(std::string(R"({"cmd": "inject_message", "from": "bob", "to": "demo", "text": ")") + text + "\"}");
    int delivered = 0;
    ASSERT_TRUE(WaitFor([&] {
        std::string sent = Control(R"({"cmd": "sent", "user": "demo", "command": "MESG"})");
        delivered = 0;
        for (size_t at = sent.find("\"two\""); at != std::string::npos; at = sent.find("\"two\"", at + 1))
            ++delivered;
        return delivered > 0;
    }));
    // The unread icon of the rows with messages waiting comes on the screen.
    auto envelope = [&] {
        for (int y = 40; y < 300; ++y)
            for (int x : { 6, 9, 12 }) {
                COLORREF colour = Device().Pixel(x, y);
                if (GetRValue(colour) > 200 && GetGValue(colour) > 150 && GetGValue(colour) < 230
                    && GetBValue(colour) < 120)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(WaitFor(envelope));
    ASSERT_TRUE(Screenshot("contact-rows-broken-phrase-240x320.png"));
    EXPECT_TRUE(Running());
}

}
