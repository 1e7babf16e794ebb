// The camera dialog. The simulator decides what the user does: take a picture (a given file or
// a generated test pattern, saved as a JPEG under the folder and name asked for), cancel, or
// fail with a given code. While the user takes their time the caller's thread keeps
// dispatching its messages, as under a modal dialog.
#include "devices/DeviceProfile.h"
#include "devices/DeviceSimulator.h"
#include "gdi/PictureCodec.h"
#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"

#include <aygshell.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace platform;

namespace {

bool host_exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A picture a user would recognise as a test shot: colour bars over a grey ramp.
gdi::Picture test_pattern(int width, int height)
{
    static const uint32_t kBars[] = { 0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00, 0xFFFF00FF, 0xFFFF0000, 0xFF0000FF };
    gdi::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.argb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t colour;
            if (y < height * 2 / 3) {
                colour = kBars[x * 7 / width];
            } else {
                uint32_t level = static_cast<uint32_t>(x * 255 / std::max(1, width - 1));
                colour = 0xFF000000 | level << 16 | level << 8 | level;
            }
            picture.argb[static_cast<size_t>(y) * width + x] = colour;
        }
    }
    return picture;
}

// The JPEG the camera saves: the given picture as it is when it is a JPEG, else re-encoded.
bool shot(const std::string& given, int width, int height, std::vector<uint8_t>& jpeg)
{
    if (given.empty())
        return gdi::EncodeJpeg(test_pattern(width, height), 85, jpeg);
    std::ifstream in(given, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return false;
    if (gdi::SniffPicture(bytes.data(), bytes.size()) == gdi::PictureFormat::Jpeg) {
        jpeg = std::move(bytes);
        return true;
    }
    auto picture = gdi::DecodePicture(bytes.data(), bytes.size());
    return picture && gdi::EncodeJpeg(*picture, 85, jpeg);
}

// "<folder>\<name>", or "<folder>\<stem>_<n><extension>" when that is taken.
std::u16string free_name(const std::u16string& folder, const std::u16string& name)
{
    std::u16string base = folder.empty() || folder.back() == u'\\' ? folder : folder + u"\\";
    std::u16string candidate = base + name;
    auto dot = name.rfind(u'.');
    std::u16string stem = dot == std::u16string::npos ? name : name.substr(0, dot);
    std::u16string extension = dot == std::u16string::npos ? u"" : name.substr(dot);
    for (int n = 1; host_exists(HostPathFromDevicePath(candidate.c_str())); ++n)
        candidate = base + stem + u"_" + WideFromUtf8(std::to_string(n)) + extension;
    return candidate;
}

// Keeps the caller's thread serving its windows for `milliseconds` of device time.
void take_time(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        DWORD spent = GetTickCount() - start;
        if (spent >= milliseconds)
            return;
        Sleep(std::min<DWORD>(milliseconds - spent, 10));
    }
}

std::string text_of(LPCWSTR text)
{
    return text ? Utf8FromWide(text) : "(none)";
}

}

HRESULT SHCameraCapture(PSHCAMERACAPTURE capture)
{
    if (!capture)
        return E_INVALIDARG;
    auto& simulator = DeviceSimulator::Get();
    char asked[640];
    std::snprintf(asked, sizeof asked, "capture owner %s dir %s name %s %ux%u quality %d mode %d",
                  capture->hwndOwner ? "set" : "none", text_of(capture->pszInitialDir).c_str(),
                  text_of(capture->pszDefaultFileName).c_str(), capture->nResolutionWidth, capture->nResolutionHeight,
                  static_cast<int>(capture->StillQuality), static_cast<int>(capture->Mode));
    if (!DevicePresent(Device::Camera)) {
        simulator.Record("camera", std::string(asked) + " -> no camera");
        return E_NOTIMPL;
    }
    take_time(static_cast<DWORD>(std::strtoul(simulator.Setting("camera.delay").value_or("0").c_str(), nullptr, 10)));

    std::istringstream result(simulator.Setting("camera.result").value_or("pattern"));
    std::string what;
    result >> what;
    if (what == "cancel") {
        simulator.Record("camera", std::string(asked) + " -> cancelled");
        return S_FALSE;
    }
    if (what == "fail") {
        std::string code;
        result >> code;
        HRESULT failure = static_cast<HRESULT>(std::strtoul(code.c_str(), nullptr, 16));
        if (failure >= 0)
            failure = E_FAIL; // a failure is never a success code
        char text[32];
        std::snprintf(text, sizeof text, " -> 0x%08X", static_cast<unsigned>(failure));
        simulator.Record("camera", asked + std::string(text));
        return failure;
    }
    std::string given;
    if (what == "picture")
        std::getline(result >> std::ws, given);
    if (capture->Mode != CAMERACAPTURE_MODE_STILL) {
        simulator.Record("camera", std::string(asked) + " -> not supported");
        return E_NOTIMPL; // this camera takes stills only
    }
    int width = capture->nResolutionWidth ? static_cast<int>(capture->nResolutionWidth) : 640;
    int height = capture->nResolutionHeight ? static_cast<int>(capture->nResolutionHeight) : 480;
    std::vector<uint8_t> jpeg;
    std::u16string folder = capture->pszInitialDir ? capture->pszInitialDir : u"\\My Documents\\My Pictures";
    std::u16string name = capture->pszDefaultFileName && *capture->pszDefaultFileName ? capture->pszDefaultFileName : u"IMG.jpg";
    std::u16string path = free_name(folder, name);
    if (path.size() >= MAX_PATH || !shot(given, width, height, jpeg)) {
        simulator.Record("camera", std::string(asked) + " -> 0x80004005");
        return E_FAIL;
    }
    std::string host = HostPathFromDevicePath(path.c_str());
    std::ofstream out(host, std::ios::binary);
    out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    out.close();
    if (!out) {
        std::remove(host.c_str());
        simulator.Record("camera", std::string(asked) + " -> path not found");
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    }
    std::memcpy(capture->szFile, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    simulator.Record("camera", std::string(asked) + " -> " + Utf8FromWide(path));
    return S_OK;
}
