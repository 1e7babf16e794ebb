// A bitmap's pixels: a device-independent section whose bits the program reads and writes
// directly, or a device-dependent bitmap (32-bit colour, or 1-bit monochrome).
#pragma once

#include "gdi/GdiObject.h"
#include "gdi/PixelBuffer.h"

#include <win/gdi.h>

#include <cstdlib>
#include <memory>

namespace platform::gdi {

class Bitmap : public GdiObject {
public:
    // A section of 1, 24 or 32 bits per pixel; null for a header this layer cannot hold.
    static std::shared_ptr<Bitmap> create_section(const BITMAPINFO& info);
    // 1 bit per pixel gives a monochrome bitmap, anything else 32-bit colour that reports the
    // depth it was made with.
    static std::shared_ptr<Bitmap> create_device(int width, int height, int bits_per_pixel);

    Bitmap();
    ~Bitmap() override;

    int width() const { return m_pixels.width(); }
    int height() const { return m_pixels.height(); }
    PixelBuffer& pixels() { return m_pixels; }
    bool is_section() const { return m_section; }
    bool is_monochrome() const { return m_pixels.bits_per_pixel() == 1; }
    // The depth the bitmap reports: a device bitmap's as asked, though its pixels are held in 32 bits.
    int reported_bits_per_pixel() const { return m_reported_bits; }
    // A monochrome device bitmap takes the DC's text and background colours when blitted to colour.
    bool is_monochrome_device() const { return is_monochrome() && !m_section; }
    const BITMAPINFOHEADER& header() const { return m_header; }

    void describe(BITMAP& out) const;
    void describe(DIBSECTION& out) const;

private:
    bool allocate(int width, int height, int bits_per_pixel, bool bottom_up);

    struct FreeBits {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, FreeBits> m_storage;
    PixelBuffer m_pixels;
    bool m_section { false };
    int m_reported_bits { 0 };
    BITMAPINFOHEADER m_header {};
};

}
