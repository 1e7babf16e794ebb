// A folder of files as a phone collects them: photos in every format the imaging factory reads, a
// picture that is not one, notes, hidden and dot files and an album folder. Each picture is made
// of three bands across its long side (a quarter, a half, a quarter), so a thumbnail that covers
// its square shows the middle band alone.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace picturefolder {

enum class Format { Jpeg, Png, Gif, Bmp };

struct Bands {
    COLORREF first, middle, last;
};

// The encoded picture; empty when the encoder failed.
std::string MakePicture(Format format, int width, int height, const Bands& bands);
// Writes a picture or any bytes at a device path.
bool WritePicture(const std::u16string& path, Format format, int width, int height, const Bands& bands);
bool WriteBytes(const std::u16string& path, const std::string& bytes);

// The middle colours of the folder's photos.
inline constexpr COLORREF kJpegMiddle = RGB(0, 160, 0);
inline constexpr COLORREF kPngMiddle = RGB(0, 0, 200);
inline constexpr COLORREF kGifMiddle = RGB(220, 0, 0);
inline constexpr COLORREF kBmpMiddle = RGB(230, 200, 0);

// Fills `folder` (made when missing):
//   Album\inside.png           a folder with one picture
//   beach.JPG                  320x160, landscape                 (kJpegMiddle)
//   flower.png                 100x200, portrait                  (kPngMiddle)
//   logo.gif                   64x32                              (kGifMiddle)
//   scan.bmp                   48x48, square                      (kBmpMiddle)
//   broken.jpg                 not a picture
//   strip.png                  2400x2, far too wide to thumbnail
//   notes.txt                  1,536 bytes
//   photo.jpg.zip              a name that merely holds ".jpg"
//   secret.png                 hidden
//   .thumbs.db                 a dot file
void Fill(const std::u16string& folder);

}
