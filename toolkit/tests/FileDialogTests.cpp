#include "ControlFixture.h"
#include "DialogScript.h"
#include "Gallery.h"
#include "PictureFolder.h"

#include <toolkit/FileBrowserList.h>
#include <toolkit/FileDialog.h>
#include <toolkit/FileItem.h>

#include <platform_shell_test.h>

#include <string>
#include <vector>

namespace {

constexpr const char16_t* kUntouched = u"untouched";

class FileDialogTest : public ControlTest {
protected:
    FileDialogTest()
    {
        CreateDirectoryW(u"\\My Documents", nullptr);
        picturefolder::Fill(u"\\My Documents");
    }

    static FileDialog* Dialog()
    {
        HWND form = GetForegroundWindow();
        return form ? dynamic_cast<FileDialog*>(static_cast<Window*>(GetPropW(form, u"Yarvo"))) : nullptr;
    }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        if (FileDialog* dialog = Dialog()) {
            for (auto& row : dialog->Browser()->GetRows()) {
                const std::u16string& name = static_cast<FileItem&>(*row).Name();
                names.emplace_back(name.begin(), name.end());
            }
        }
        return names;
    }
    // The stylus on a row of the dialog's list, once or twice.
    static void TapRow(const std::string& name, bool twice)
    {
        FileDialog* dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        std::vector<std::string> names = Names();
        auto found = std::find(names.begin(), names.end(), name);
        ASSERT_NE(found, names.end()) << name;
        FileBrowserList& list = *dialog->Browser();
        const int index = static_cast<int>(found - names.begin());
        list.EnsureVisible(index);
        PlatformTest_RunUntilIdle();
        const RECT row = list.GetItemRect(index);
        const int x = (row.left + row.right) / 2;
        const int y = (row.top + row.bottom) / 2;
        if (twice)
            DoubleTap(list.hwnd(), x, y);
        else
            Tap(list.hwnd(), x, y);
    }

    struct Outcome {
        bool chosen;
        std::u16string file;
    };
    Outcome RunOpen(std::deque<DialogScript::Step> steps, DWORD capacity = MAX_PATH, LPCWSTR filter = nullptr)
    {
        std::vector<WCHAR> file(capacity + 1, 0);
        std::copy_n(kUntouched, std::char_traits<char16_t>::length(kUntouched) + 1, file.data());
        OPENFILENAMEW record {};
        record.lStructSize = sizeof(record);
        record.hwndOwner = host.hwnd();
        record.lpstrFilter = filter;
        record.lpstrFile = file.data();
        record.nMaxFile = capacity;
        script.Start(std::move(steps));
        const bool chosen = ShowOpenFileDialog(&record);
        script.StopWatchdog();
        EXPECT_FALSE(script.WatchdogFired()) << "the dialog outlived its last step";
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(Dialog(), nullptr) << "the form is gone";
        return { chosen, std::u16string(file.data()) };
    }

    DialogScript script;
};

// Only the key goes in: the dialog's own loop must see what the soft key posts.
void SoftKey(UINT key)
{
    PlatformTest_KeyPress(key);
}

TEST_F(FileDialogTest, TheOpenDialogHandsBackTheFileTheUserChose)
{
    struct Case {
        const char* name;
        std::deque<DialogScript::Step> steps;
        DWORD capacity;
        bool chosen;
        std::u16string file;
    };
    const std::u16string notes = u"\\My Documents\\notes.txt";
    Case cases[] = {
        { "double tap on a file", { [] { TapRow("notes.txt", true); } }, MAX_PATH, true, notes },
        // Nothing else happens after "ok": the loop must notice the accepted file by itself.
        { "ok on the selected file", { [] { TapRow("notes.txt", false); }, [] { SoftKey(VK_TSOFT1); } }, MAX_PATH, true,
          notes },
        { "into a folder and a file there",
          { [] { TapRow("Album", true); }, [] { TapRow("inside.png", true); } },
          MAX_PATH, true, u"\\My Documents\\Album\\inside.png" },
        { "ok on a folder enters it",
          { [] { TapRow("Album", false); }, [] { SoftKey(VK_TSOFT1); }, [] {
              PlatformTest_RunUntilIdle();
              EXPECT_EQ(Names().at(1), "inside.png");
          },
            [] { SoftKey(VK_TSOFT2); } },
          MAX_PATH, false, kUntouched },
        { "cancel", { [] { TapRow("notes.txt", false); }, [] { SoftKey(VK_TSOFT2); } }, MAX_PATH, false, kUntouched },
        { "back", { [] { TapRow("notes.txt", false); }, [] { SoftKey(VK_TBACK); } }, MAX_PATH, false, kUntouched },
        { "another window comes to the front", { [this] { SetActiveWindow(host.hwnd()); } }, MAX_PATH, false,
          kUntouched },
        // The path needs 24 characters with its NUL: one fewer leaves the record as it was.
        { "path too long", { [] { TapRow("notes.txt", true); } }, 23, false, kUntouched },
        { "path just fits", { [] { TapRow("notes.txt", true); } }, 24, true, notes },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = RunOpen(std::move(c.steps), c.capacity);
        EXPECT_EQ(outcome.chosen, c.chosen);
        EXPECT_TRUE(outcome.file == c.file) << std::string(outcome.file.begin(), outcome.file.end());
    }
}

TEST_F(FileDialogTest, TheOpenDialogShowsTheFirstFilterAndItsSoftKeys)
{
    std::vector<std::string> seen;
    std::u16string keys;
    Outcome outcome = RunOpen(
        { [&] {
             seen = Names();
             HWND form = GetForegroundWindow();
             keys = platform_test::SoftKeyText(form, 0) + u"|" + platform_test::SoftKeyText(form, 1);
         },
          [] { SoftKey(VK_TSOFT2); } },
        MAX_PATH, u"Pictures\0*.png;*.GIF\0Everything\0*.*\0");
    EXPECT_FALSE(outcome.chosen);
    EXPECT_EQ(seen, (std::vector<std::string> { "..", "Album", "flower.png", "logo.gif", "strip.png" }));
    EXPECT_TRUE(keys == u"ok|cancel") << std::string(keys.begin(), keys.end());
}

TEST_F(FileDialogTest, AQuittingProgramChoosesNothingAndStillQuits)
{
    Outcome outcome = RunOpen({ [] { TapRow("notes.txt", false); }, [] { PostQuitMessage(3); } });
    EXPECT_FALSE(outcome.chosen);
    EXPECT_TRUE(outcome.file == kUntouched);
    MSG quit {};
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the program's own loop ends too";
    EXPECT_EQ(quit.wParam, 3u);
}

}

namespace {

// The open dialog over the picture folder, as a user opens it to pick a photo.
const bool kFileDialogScreens = AddGalleryScreen({ "open-dialog",
                                                   [](HWND&) -> Form* {
                                                       CreateDirectoryW(u"\\My Documents", nullptr);
                                                       picturefolder::Fill(u"\\My Documents");
                                                       // The events only outlive the form; nobody waits on them.
                                                       static HANDLE accepted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
                                                       static HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
                                                       auto* dialog = new FileDialog(nullptr, accepted, closed);
                                                       FitToWorkArea(*dialog);
                                                       return dialog;
                                                   },
                                                   [](const Theme& theme) { return theme.WindowBackground; } });

}
