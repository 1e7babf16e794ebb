#include "HomeSchemeInstaller.h"

#include "GlimmetNames.h"

#include <common/MappedFile.h>
#include <common/RegistryValues.h>

#include <cstdio>
#include <memory>

namespace {

const WideString kHomeKey = u"ControlPanel\\Home";
const std::u16string kFirstCopy = u"\\Application Data\\Home\\Yarvo.home.xml";
const std::u16string kSecondCopy = u"\\Application Data\\Home\\Yarvo2.home.xml";
constexpr const char* kTitleMark = " (Yarvo)";
constexpr const char* kTitleEnd = "</title>";
constexpr const char* kHomeEnd = "</home>";

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::u16string SchemePath(LPCWSTR value)
{
    WCHAR path[MAX_PATH] {};
    DWORD size = sizeof path - sizeof(WCHAR);
    if (!QueryRegistryValue(HKEY_CURRENT_USER, kHomeKey, value, path, size))
        return {};
    return path;
}

}

const std::string& HomeSchemeInstaller::SchemeElement()
{
    static const std::string element
        = std::string("\t<plugin clsid=\"") + kGlimmetClassText + "\" name=\"Yarvo\">\r\n\t</plugin>\r\n";
    return element;
}

bool HomeSchemeInstaller::ReadScheme(std::string& text, std::u16string& path)
{
    for (LPCWSTR value : { u"Scheme", u"SchemeFailSafe" }) {
        path = SchemePath(value);
        if (!path.empty() && ReadWholeFile(path.c_str(), text))
            return true;
    }
    return false;
}

bool HomeSchemeInstaller::IsInstalled()
{
    std::string text;
    std::u16string path;
    return ReadScheme(text, path) && text.find(SchemeElement()) != std::string::npos;
}

void HomeSchemeInstaller::Apply(bool install)
{
    std::string text;
    std::u16string path;
    if (!ReadScheme(text, path))
        return;
    const std::string& element = SchemeElement();
    if (install) {
        for (size_t at = text.find(kTitleEnd); at != std::string::npos; at = text.find(kTitleEnd, at + strlen(kTitleMark) + strlen(kTitleEnd))) {
            text.insert(at, kTitleMark);
        }
        const size_t home = text.find(kHomeEnd);
        if (home == std::string::npos)
            return;
        text.insert(home, element);
    } else {
        const std::string marked = std::string(kTitleMark) + kTitleEnd;
        for (size_t at = text.find(marked); at != std::string::npos; at = text.find(marked, at))
            text.erase(at, strlen(kTitleMark));
        const size_t found = text.find(element);
        if (found == std::string::npos)
            return;
        text.erase(found, element.size());
    }
    WriteAndSelect(text, path);
}

void HomeSchemeInstaller::WriteAndSelect(const std::string& text, const std::u16string& readPath)
{
    const std::u16string& target = readPath == kFirstCopy ? kSecondCopy : kFirstCopy;
    File file(fopen(WideToUtf8(target).c_str(), "wb"));
    if (!file)
        return;
    // A copy written only in part must not become the home screen.
    const bool written = fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    if (fclose(file.release()) != 0 || !written)
        return;
    if (WriteRegistryValue(HKEY_CURRENT_USER, kHomeKey, u"Scheme", target))
        PostMessageW(HWND_BROADCAST, WM_WININICHANGE, kHomeSettingsChange, 0);
}
