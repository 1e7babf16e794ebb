#include "toolkit/CameraCapture.h"

#include <api/Device.h>
#include <common/TextConversion.h>

#include <aygshell.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using CaptureProc = HRESULT (*)(PSHCAMERACAPTURE);

// The folder the program keeps received and taken pictures in.
constexpr int32_t kPictureFolderKind = 2;

std::u16string PictureFolder()
{
    const int32_t length = QV_GetFilePath(kPictureFolderKind, nullptr);
    if (length <= 0)
        return {};
    std::vector<char> path(static_cast<size_t>(length), 0);
    QV_GetFilePath(kPictureFolderKind, path.data());
    return Utf8ToWide(path.data());
}

}

CameraCapture::CameraCapture(HWND owner)
    : m_owner(owner)
    , m_shell(LoadLibraryW(u"aygshell.dll"))
{
}

CameraCapture::~CameraCapture()
{
    if (m_shell)
        FreeLibrary(m_shell);
}

bool CameraCapture::Available() const
{
    return m_shell && GetProcAddressW(m_shell, u"SHCameraCapture");
}

HRESULT CameraCapture::Capture(WCHAR* file)
{
    auto capture = m_shell ? reinterpret_cast<CaptureProc>(GetProcAddressW(m_shell, u"SHCameraCapture")) : nullptr;
    if (!capture)
        return E_NOTIMPL;
    const std::u16string folder = PictureFolder();
    SHCAMERACAPTURE record {};
    record.cbSize = sizeof(record);
    record.hwndOwner = m_owner;
    record.pszInitialDir = folder.c_str();
    record.pszDefaultFileName = u"capimage.jpg";
    record.pszTitle = nullptr;
    record.StillQuality = CAMERACAPTURE_STILLQUALITY_NORMAL;
    record.VideoTypes = static_cast<CAMERACAPTURE_VIDEOTYPES>(0);
    record.nResolutionWidth = 640;
    record.nResolutionHeight = 480;
    record.nVideoTimeLimit = 0;
    record.Mode = CAMERACAPTURE_MODE_STILL;
    const HRESULT result = capture(&record);
    record.szFile[MAX_PATH - 1] = 0;
    if (file)
        std::copy(record.szFile, record.szFile + MAX_PATH, file);
    return result;
}
