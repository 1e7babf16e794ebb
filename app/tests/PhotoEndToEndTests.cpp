// "Take photo" in a chat of the running program on a phone without a camera: the first press
// already says that the phone cannot take one, as "edit", "take photo" in the window says it; on
// a phone with a camera the window offers to load or take one, without opening the camera.
#include "ProgramEndToEnd.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <windows.h>

namespace {

std::u16string Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}

class PhotoProgram : public SignedInProgram {
protected:
    // The chat with the echo bot in photo mode, and its "take photo" button pressed by Enter.
    void OpenPhotoWindow()
    {
        std::vector<std::u16string> rows;
        ASSERT_TRUE(WaitFor([&] {
            rows = ReadContactList(u"Echo Bot");
            return !rows.empty() && rows.back() == u"Echo Bot";
        })) << WideToUtf8(Join(rows));
        // Right from the empty input to the mode bar's "voice", and on to "photo".
        ASSERT_TRUE(Device().Key(VK_RIGHT) && Device().WaitIdle() && Device().Key(VK_RIGHT) && Device().WaitIdle());
        ASSERT_TRUE(Device().Key(VK_RETURN) && Device().WaitIdle());
        ASSERT_TRUE(WaitFor([&] { return TopLevel(Phrase("send a photo")).has_value(); }));
    }

    // The top of the picture area, where its text stands, every other pixel; the focus frame
    // round it is left out.
    std::vector<COLORREF> PictureText()
    {
        std::vector<COLORREF> pixels;
        std::optional<WindowInfo> picture = LargestChild(Phrase("send a photo"));
        if (!picture)
            return pixels;
        const int scale = GetParam().dpi / 96;
        for (int y = picture->rect.top + 5 * scale; y < picture->rect.top + 40 * scale; y += 2)
            for (int x = picture->rect.left + 5 * scale; x < picture->rect.right - 5 * scale; x += 2)
                pixels.push_back(Device().Pixel(x, y));
        return pixels;
    }

    size_t CameraAsked() { return Device().Records("camera").size(); }
};

TEST_P(PhotoProgram, TheFirstTakePhotoSaysThePhoneHasNoCamera)
{
    ASSERT_TRUE(Device().Call("set camera absent").ok);
    ASSERT_NO_FATAL_FAILURE(OpenPhotoWindow());
    const std::vector<COLORREF> first = PictureText();
    ASSERT_FALSE(first.empty());
    Screenshot("end-to-end-photo-no-camera-" + ScreenName() + ".png");

    // "edit", "take photo": what the window says stays the same.
    ASSERT_TRUE(SoftKey(0));
    ASSERT_EQ(Device().Call("menu").text, "1");
    ASSERT_TRUE(Device().Call("menu-choose 1").ok && Device().WaitIdle());
    ASSERT_EQ(Device().Call("menu").text, "0");
    EXPECT_EQ(PictureText(), first);
}

TEST_P(PhotoProgram, WithACameraTheWindowOffersToLoadOrTakeAPhoto)
{
    ASSERT_TRUE(Device().Call("set camera absent").ok);
    ASSERT_NO_FATAL_FAILURE(OpenPhotoWindow());
    const std::vector<COLORREF> without = PictureText();
    ASSERT_TRUE(SoftKey(1)); // "ok" without a picture closes it
    ASSERT_TRUE(WaitFor([&] { return !TopLevel(Phrase("send a photo")); }));

    ASSERT_TRUE(Device().Call("set camera present").ok);
    // The chat is still open in photo mode, its button focused.
    ASSERT_TRUE(Device().Key(VK_RETURN) && Device().WaitIdle());
    ASSERT_TRUE(WaitFor([&] { return TopLevel(Phrase("send a photo")).has_value(); }));
    EXPECT_NE(PictureText(), without);
    EXPECT_EQ(CameraAsked(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Screens, PhotoProgram, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
