// Pictures of one colour, encoded as the phone's imaging encodes them, for messages in tests.
#pragma once

#include <common/BitmapDC.h>
#include <common/Image.h>
#include <common/ScreenDC.h>

#include <nettle/base64.h>

#include <cstdlib>
#include <memory>
#include <string>

constexpr COLORREF kPictureColour = RGB(200, 30, 40);

inline std::string SolidPicture(int width, int height, const char16_t* type = u"image/png",
                                COLORREF colour = kPictureColour)
{
    ScreenDC screen;
    HBITMAP bitmap = CreateCompatibleBitmap(screen.Handle(), width, height);
    {
        BitmapDC dc(screen.Handle(), bitmap);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all { 0, 0, width, height };
        FillRect(dc.Handle(), &all, brush);
        DeleteObject(brush);
    }
    std::unique_ptr<Image> image = Image::FromBitmap(bitmap);
    DeleteObject(bitmap);
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (!image || !image->Encode(&bytes, &length, 0, type, 0))
        return {};
    std::string encoded(reinterpret_cast<const char*>(bytes), length);
    std::free(bytes);
    return encoded;
}

// The bytes as the development server's control port takes them ("body_b64").
inline std::string Base64(const std::string& bytes)
{
    std::string text(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(text.data(), bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    return text;
}
