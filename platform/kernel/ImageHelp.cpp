// MapAndLoad: a module file's image header. A device's module file begins with it; a module of
// this layer carries it in its image-header section (<platform/ModuleRegistration.h>).
#include "kernel/DeviceRoot.h"
#include "kernel/ModuleSections.h"

#include <imagehlp.h>
#include <platform/ModuleRegistration.h>
#include <win/errors.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr size_t kDosHeader = 64;
constexpr uint64_t kLargestHeader = 4096;

struct MappedImage {
    std::string name;
    std::vector<BYTE> header;
    IMAGE_NT_HEADERS nt {};
};

std::mutex& mapped_mutex()
{
    static auto* m = new std::mutex;
    return *m;
}

// Each image MapAndLoad filled in, by its header, until UnMapAndLoad.
std::map<const void*, std::unique_ptr<MappedImage>>& mapped()
{
    static auto* m = new std::map<const void*, std::unique_ptr<MappedImage>>;
    return *m;
}

uint32_t u32(const BYTE* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The DOS header, the signature and the file header at the start of `bytes`.
bool parse(const std::vector<BYTE>& bytes, IMAGE_NT_HEADERS& nt)
{
    if (bytes.size() < kDosHeader || bytes[0] != 'M' || bytes[1] != 'Z')
        return false;
    const uint32_t at = u32(bytes.data() + 60);
    if (at > bytes.size() || bytes.size() - at < 4 + sizeof(IMAGE_FILE_HEADER) || u32(bytes.data() + at) != IMAGE_NT_SIGNATURE)
        return false;
    nt.Signature = IMAGE_NT_SIGNATURE;
    std::memcpy(&nt.FileHeader, bytes.data() + at + 4, sizeof nt.FileHeader);
    return true;
}

// A device's image file from its start, as far as its file header; nothing when it is no such file.
std::optional<std::vector<BYTE>> read_file_header(const std::string& host_path)
{
    std::ifstream in(host_path, std::ios::binary);
    std::vector<BYTE> bytes(kDosHeader);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) || bytes[0] != 'M'
        || bytes[1] != 'Z')
        return std::nullopt;
    const uint64_t end = uint64_t { u32(bytes.data() + 60) } + 4 + sizeof(IMAGE_FILE_HEADER);
    if (end > kLargestHeader)
        return std::nullopt;
    bytes.resize(static_cast<size_t>(end));
    if (!in.read(reinterpret_cast<char*>(bytes.data() + kDosHeader), static_cast<std::streamsize>(end - kDosHeader)))
        return std::nullopt;
    return bytes;
}

}

BOOL MapAndLoad(PCSTR image_name, PCSTR, PLOADED_IMAGE image, BOOL, BOOL read_only)
{
    if (!image_name || !image) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string host_path = platform::HostPathFromDevicePath(std::string(image_name));
    if (!std::ifstream(host_path)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    auto image_header = read_file_header(host_path);
    if (!image_header)
        image_header = platform::ReadModuleSection(host_path, PLATFORM_IMAGE_HEADER_SECTION, kLargestHeader);
    auto loaded = std::make_unique<MappedImage>();
    if (!image_header || !parse(*image_header, loaded->nt)) {
        SetLastError(ERROR_BAD_FORMAT);
        return FALSE;
    }
    loaded->name = image_name;
    loaded->header = std::move(*image_header);
    *image = LOADED_IMAGE {};
    image->ModuleName = loaded->name.data();
    image->MappedAddress = loaded->header.data();
    image->FileHeader = &loaded->nt;
    image->NumberOfSections = loaded->nt.FileHeader.NumberOfSections;
    image->Characteristics = loaded->nt.FileHeader.Characteristics;
    image->fReadOnly = read_only ? 1 : 0;
    image->SizeOfImage = static_cast<ULONG>(loaded->header.size());
    std::lock_guard lock(mapped_mutex());
    mapped()[image->FileHeader] = std::move(loaded);
    return TRUE;
}

BOOL UnMapAndLoad(PLOADED_IMAGE image)
{
    if (!image) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::unique_ptr<MappedImage> released;
    {
        std::lock_guard lock(mapped_mutex());
        auto it = mapped().find(image->FileHeader);
        if (it == mapped().end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        released = std::move(it->second);
        mapped().erase(it);
    }
    *image = LOADED_IMAGE {};
    return TRUE;
}
