#include "ControlFixture.h"
#include "DialogScript.h"
#include "Gallery.h"
#include "PictureFolder.h"

#include <toolkit/FileBrowserList.h>
#include <toolkit/FileDialog.h>
#include <toolkit/FileItem.h>

#include <toolkit/ComboBox.h>
#include <toolkit/EditControl.h>

#include <common/TextConversion.h>
#include <language/LanguageManager.h>

#include <platform_shell_test.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kUntouched = u"untouched";

class FileDialogTest : public ControlTest {
protected:
    FileDialogTest()
    {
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

    struct Saved {
        bool chosen;
        std::u16string file;
        DWORD filterIndex;
    };
    Saved RunSave(std::deque<DialogScript::Step> steps, const std::u16string& proposed, DWORD capacity = MAX_PATH)
    {
        std::vector<WCHAR> file(std::max<size_t>(capacity, proposed.size()) + 1, 0);
        std::copy(proposed.begin(), proposed.end(), file.begin());
        OPENFILENAMEW record {};
        record.lStructSize = sizeof(record);
        record.hwndOwner = host.hwnd();
        record.lpstrFilter = u"JPEG pictures\0*.jpg\0PNG pictures\0*.png\0Left over\0";
        record.nFilterIndex = 9;
        record.lpstrFile = file.data();
        record.nMaxFile = capacity;
        script.Start(std::move(steps));
        const bool chosen = ShowSaveFileDialog(&record);
        script.StopWatchdog();
        EXPECT_FALSE(script.WatchdogFired()) << "the dialog outlived its last step";
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(Dialog(), nullptr) << "the form is gone";
        return { chosen, std::u16string(file.data()), record.nFilterIndex };
    }
    static std::string NameField()
    {
        FileDialog* dialog = Dialog();
        return dialog ? Narrow(dialog->Name(MAX_PATH)) : std::string("<no dialog>");
    }
    static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
    // The filter box's choice as the user makes it: the box reports the change to the form.
    static void ChooseFilter(int index)
    {
        FileDialog* dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        HWND box = dialog->FilterBox()->hwnd();
        SendMessageW(box, CB_SETCURSEL, index, 0);
        SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    }
    void Answer(std::u16string& text, int answer)
    {
        if (!platform_test::MessageBoxWindow()) {
            script.Again();
            return;
        }
        text = platform_test::MessageBoxText();
        EXPECT_TRUE(platform_test::AnswerMessageBox(answer));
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
        { "ok on a folder chooses the folder", { [] { TapRow("Album", false); }, [] { SoftKey(VK_TSOFT1); } }, MAX_PATH,
          true, u"\\My Documents\\Album" },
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
    EXPECT_EQ(seen, (std::vector<std::string> { "..", "Album", "My Pictures", "flower.png", "logo.gif", "strip.png" }));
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

TEST_F(FileDialogTest, TheSaveDialogNamesTheFileUnderTheChosenFilter)
{
    const std::u16string folder = u"\\My Documents\\";
    // The proposed name, under the first filter: the file is made, the filter reported.
    Saved saved = RunSave({ [] { EXPECT_EQ(NameField(), "holiday.jpg"); }, [] { SoftKey(VK_TSOFT1); } }, u"holiday.jpg");
    EXPECT_TRUE(saved.chosen);
    EXPECT_TRUE(saved.file == folder + u"holiday.jpg") << Narrow(saved.file);
    EXPECT_EQ(saved.filterIndex, 1u);
    EXPECT_EQ(testdevice::ReadDeviceFile(u"\\My Documents\\holiday.jpg"), "");

    // Another filter lists its files only and takes the extension off the name; the name is
    // 32 characters at most.
    std::vector<std::string> listed;
    std::string afterFilter;
    std::string typed;
    saved = RunSave({ [&] {
                         ChooseFilter(1);
                         PlatformTest_RunUntilIdle();
                         listed = Names();
                         afterFilter = NameField();
                     },
                      [&] {
                          FileDialog* dialog = Dialog();
                          SetFocus(dialog->NameField()->hwnd());
                          SetWindowTextW(dialog->NameField()->hwnd(), u"");
                          PlatformTest_TypeText(u"a-name-of-forty-characters-for-a-picture");
                          PlatformTest_RunUntilIdle();
                          typed = NameField();
                      },
                      [] { SoftKey(VK_TSOFT1); } },
                    u"beach.jpg");
    EXPECT_EQ(listed, (std::vector<std::string> { "..", "Album", "My Pictures", "flower.png", "strip.png" }));
    EXPECT_EQ(afterFilter, "beach");
    EXPECT_EQ(typed, "a-name-of-forty-characters-for-a");
    EXPECT_TRUE(saved.chosen);
    EXPECT_TRUE(saved.file == folder + u"a-name-of-forty-characters-for-a") << Narrow(saved.file);
    EXPECT_EQ(saved.filterIndex, 2u);
}

TEST_F(FileDialogTest, ReplacingIsAskedFirstAndAnUnwritableFolderIsRefused)
{
    // A tapped file gives its name; "no" keeps the dialog and the file, "yes" takes it.
    std::u16string first;
    std::u16string second;
    std::string tapped;
    std::string kept;
    Saved saved = RunSave({ [] { TapRow("beach.JPG", true); },
                            [&] { tapped = NameField(); },
                            [] { SoftKey(VK_TSOFT1); },
                            [&, this] { Answer(first, IDNO); },
                            [&] {
                                EXPECT_NE(Dialog(), nullptr) << "still up after no";
                                kept = testdevice::ReadDeviceFile(u"\\My Documents\\beach.JPG");
                            },
                            [] { SoftKey(VK_TSOFT1); },
                            [&, this] { Answer(second, IDYES); } },
                          u"");
    EXPECT_EQ(tapped, "beach.JPG");
    EXPECT_GT(kept.size(), 100u) << "no keeps the file as it was";
    const std::u16string question = Utf8ToWide(TranslatePhrase("replace existing file?"));
    EXPECT_TRUE(first == question) << Narrow(first);
    EXPECT_TRUE(second == question) << Narrow(second);
    EXPECT_TRUE(saved.chosen);
    EXPECT_TRUE(saved.file == u"\\My Documents\\beach.JPG") << Narrow(saved.file);
    EXPECT_EQ(testdevice::ReadDeviceFile(u"\\My Documents\\beach.JPG"), "") << "replaced";

    // The folder went away under the dialog (a card taken out): the user is told, nothing is chosen.
    std::u16string error;
    saved = RunSave({ [] { TapRow("Album", true); },
                      [] {
                          std::filesystem::remove_all(testdevice::Root() + "/My Documents/Album");
                          SoftKey(VK_TSOFT1);
                      },
                      [&, this] { Answer(error, IDOK); },
                      [] { SoftKey(VK_TSOFT2); } },
                    u"kept.jpg");
    EXPECT_TRUE(error == Utf8ToWide(TranslatePhrase("cannot save file here"))) << Narrow(error);
    EXPECT_FALSE(saved.chosen);
    EXPECT_TRUE(saved.file == u"kept.jpg");

    // The program closes the form while its question is up: nothing is chosen or written.
    HWND form = nullptr;
    saved = RunSave({ [&] { form = Dialog()->hwnd(); },
                      [] { SoftKey(VK_TSOFT1); },
                      [&, this] {
                          if (!platform_test::MessageBoxWindow()) {
                              script.Again();
                              return;
                          }
                          PostMessageW(form, WM_CLOSE, 0, 0);
                          PlatformTest_RunUntilIdle();
                          platform_test::AnswerMessageBox(IDYES);
                      } },
                    u"flower.png");
    EXPECT_FALSE(saved.chosen);
    EXPECT_GT(testdevice::ReadDeviceFile(u"\\My Documents\\flower.png").size(), 100u) << "not emptied";
}

TEST_F(FileDialogTest, TheSaveDialogLeftOrTooLongForTheRecordChoosesNothing)
{
    struct Case {
        const char* name;
        std::deque<DialogScript::Step> steps;
        DWORD capacity;
    };
    Case cases[] = {
        { "cancel", { [] { SoftKey(VK_TSOFT2); } }, MAX_PATH },
        // Back erases in the name field; from the list it leaves.
        { "back from the list",
          { [] {
               PlatformTest_RunUntilIdle(); // the form gives the name field the focus first
               SetFocus(Dialog()->Browser()->hwnd());
           },
            [] { SoftKey(VK_TBACK); } },
          MAX_PATH },
        { "another window comes to the front", { [this] { SetActiveWindow(host.hwnd()); } }, MAX_PATH },
        // "\My Documents\photo.jpg" needs 24 characters with its NUL.
        { "path too long", { [] { SoftKey(VK_TSOFT1); } }, 23 },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Saved saved = RunSave(std::move(c.steps), u"photo.jpg", c.capacity);
        EXPECT_FALSE(saved.chosen);
        EXPECT_TRUE(saved.file == u"photo.jpg");
        EXPECT_EQ(saved.filterIndex, 9u);
        EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\photo.jpg"), INVALID_FILE_ATTRIBUTES) << "nothing written";
    }
}

}

namespace {

// Both dialogs over the picture folder, as a user opens them to pick or save a photo.
FileDialog* GalleryDialog(bool save)
{
    picturefolder::Fill(u"\\My Documents");
    // The events only outlive the forms; nobody waits on them.
    static HANDLE accepted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    static HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto* dialog = new FileDialog(nullptr, accepted, closed, save);
    FitToWorkArea(*dialog);
    if (save) {
        dialog->AddFilter(u"JPEG pictures", u"*.jpg");
        dialog->AddFilter(u"PNG pictures", u"*.png");
        dialog->SetName(u"holiday.jpg");
    }
    return dialog;
}

const bool kFileDialogScreens
    = AddGalleryScreen({ "open-dialog", [](HWND&) -> Form* { return GalleryDialog(false); },
                         [](const Theme& theme) { return theme.WindowBackground; } })
    && AddGalleryScreen({ "save-dialog", [](HWND&) -> Form* { return GalleryDialog(true); },
                          [](const Theme& theme) { return theme.WindowBackground; } });

}
