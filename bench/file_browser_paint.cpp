// The first paint of a file browser over a folder of 50 photos of 640x480 at 480x640, thumbnails
// made for the rows it shows, beside the imaging factory making the same thumbnails directly,
// timed in the same run. Goal: within 1.5 times the direct thumbnails.
#include <toolkit/ControlWindowClass.h>
#include <toolkit/FileBrowserList.h>
#include <toolkit/FileItem.h>
#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>
#include <toolkit/Window.h>

#include <api/Api.h>
#include <common/BitmapDC.h>
#include <common/DibSurface.h>
#include <common/Image.h>
#include <common/ScreenDC.h>

#include <imaging.h>
#include <objbase.h>
#include <platform_test.h>

#include "PaintYardstick.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include <stdlib.h>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr int kPhotos = 50;
constexpr const char16_t* kFolder = u"\\Photos";

const CLSID kImagingFactoryClass = { 0x327abda8, 0x072b, 0x11d3, { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
const IID kImagingFactoryInterface = { 0x327abda7, 0x072b, 0x11d3, { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };

std::u16string PhotoPath(int index)
{
    const std::string name = "photo" + std::to_string(100 + index) + ".jpg";
    return std::u16string(kFolder) + u"\\" + std::u16string(name.begin(), name.end());
}

// A device root of its own holding the photos: a sky over a field, a little different each.
class PhotoFolder {
public:
    PhotoFolder()
    {
        char folder[] = "/tmp/bench-photos-XXXXXX";
        if (const char* made = mkdtemp(folder))
            m_root = made;
        PlatformTest_SetDeviceRoot(m_root.c_str());
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CreateDirectoryW(kFolder, nullptr);
        DibSurface surface(640, 480);
        for (int i = 0; i < kPhotos; ++i) {
            for (int y = 0; y < 480; ++y) {
                for (int x = 0; x < 640; ++x) {
                    uint8_t* pixel = surface.Pixel(x, y);
                    const bool sky = y < 200 + (x * (i + 1)) % 80;
                    pixel[0] = static_cast<uint8_t>(sky ? 230 : 40 + (x + i * 5) % 60);
                    pixel[1] = static_cast<uint8_t>(sky ? 160 + y / 4 : 150 + (y + x) % 50);
                    pixel[2] = static_cast<uint8_t>(sky ? 90 : 60 + (i * 9) % 80);
                }
            }
            std::unique_ptr<Image> image = Image::FromBitmap(surface.Bitmap());
            uint8_t* jpeg = nullptr;
            uint32_t length = 0;
            if (!image || !image->Encode(&jpeg, &length, 0, u"image/jpeg", 0))
                continue;
            HANDLE file = CreateFileW(PhotoPath(i).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD written = 0;
            WriteFile(file, jpeg, length, &written, nullptr);
            CloseHandle(file);
            std::free(jpeg);
        }
    }
    ~PhotoFolder()
    {
        CoUninitialize();
        if (!m_root.empty())
            std::filesystem::remove_all(m_root);
    }

private:
    std::string m_root { "/tmp" };
};

PhotoFolder& Photos()
{
    static PhotoFolder folder;
    return folder;
}

// What the browser does for one row, done by hand: the picture from its file, a thumbnail
// covering the square, drawn into a bitmap of the square.
void DirectThumbnail(IImagingFactory* factory, const std::u16string& path, int edge)
{
    IImage* image = nullptr;
    if (FAILED(factory->CreateImageFromFile(path.c_str(), &image)) || !image)
        return;
    ImageInfo info {};
    image->GetImageInfo(&info);
    const int width = static_cast<int>(static_cast<uint64_t>(edge) * info.Width / info.Height);
    IImage* thumbnail = nullptr;
    if (SUCCEEDED(image->GetThumbnail(static_cast<UINT>(width), static_cast<UINT>(edge), &thumbnail)) && thumbnail) {
        DibSurface square(edge, edge);
        ScreenDC screen;
        BitmapDC dc(screen.Handle(), square.Bitmap());
        RECT place { (edge - width) / 2, 0, (edge + width) / 2, edge };
        thumbnail->Draw(dc.Handle(), &place, nullptr);
        thumbnail->Release();
    }
    image->Release();
}

void BM_FileBrowserFirstPaint(benchmark::State& state)
{
    Photos();
    PlatformTest_ConfigureScreen(kWidth, kHeight, 192, u"PocketPC");
    Window host(GetControlWindowClass().Name(), u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
    int thumbnails = 0;
    double browser = 0;
    for (auto _ : state) {
        const double start = CpuNanoseconds();
        {
            FileBrowserList list(host.hwnd());
            MoveWindow(list.hwnd(), 0, 0, kWidth, kHeight, FALSE);
            list.SetFolder(kFolder);
            list.Reload();
            UpdateWindow(list.hwnd());
            thumbnails = 0;
            for (auto& row : list.GetRows())
                thumbnails += static_cast<FileItem&>(*row).Icon() != nullptr;
        }
        browser += CpuNanoseconds() - start;
    }

    // The same thumbnails straight from the imaging factory, as many times.
    IImagingFactory* factory = nullptr;
    CoCreateInstance(kImagingFactoryClass, nullptr, CLSCTX_ALL, kImagingFactoryInterface,
                     reinterpret_cast<void**>(&factory));
    const int edge = ItemHeightForLines(2);
    const double start = CpuNanoseconds();
    for (int64_t round = 0; factory && round < state.iterations(); ++round) {
        for (int i = 0; i < thumbnails; ++i)
            DirectThumbnail(factory, PhotoPath(i), edge);
    }
    const double direct = CpuNanoseconds() - start;
    if (factory)
        factory->Release();

    state.counters["thumbnails"] = thumbnails;
    state.counters["direct_us"] = direct / 1000.0 / static_cast<double>(state.iterations());
    state.counters["x_direct"] = direct > 0 ? browser / direct : 0; // goal: within 1.5
    PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
}
BENCHMARK(BM_FileBrowserFirstPaint)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    return RunPaintBenchmarks(argc, argv);
}
