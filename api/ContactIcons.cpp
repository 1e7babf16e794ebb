// Icons of contacts and groups: the cached avatar or the program's icon for the device type,
// greyed for offline contacts and marked with the presence overlay.
#include <api/Connection.h>
#include <api/Icons.h>
#include <api/Names.h>

#include <api/Contacts.h>
#include <api/Functions.h>
#include <api/Groups.h>
#include <api/Handles.h>
#include <api/Services.h>
#include <api/Settings.h>
#include <common/BitmapDC.h>
#include <common/IconComposer.h>
#include <common/Image.h>
#include <common/ScreenDC.h>
#include <common/TextConversion.h>

#include <imaging.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int32_t kAvatarRequestSize = 52;
// Pictures whose cropped long side would be this many times the icon are not drawn.
constexpr int64_t kLongestScaledSide = 64;

int32_t Bucket(int32_t size)
{
    if (size < 22)
        return 16;
    if (size < 32)
        return 22;
    if (size < 44)
        return 32;
    return 44;
}

bool LooksOffline(int32_t status)
{
    return status == 0 || status == 100;
}

HMODULE ProgramModule()
{
    return GetModuleHandleW(nullptr);
}

bool AvatarsShown()
{
    return IsImagingAvailable() && QV_GetSettingLong(kSettingShowAvatars, 1) != 0;
}

std::string AvatarPathOf(const char* key, const std::string& id)
{
    char path[MAX_PATH * 4] = {};
    QV_GetAvatarPath(key, id.c_str(), path, sizeof path);
    return path;
}

void RequestAvatar(int64_t id, int32_t iconId, bool group)
{
    AvatarRequestRecord record {};
    record.id = id;
    record.iconId = iconId;
    record.isGroup = group ? 1 : 0;
    record.size = kAvatarRequestSize;
    QV_CallFunction(kFunctionGetAvatar, &record);
}

bool FileExists(const std::string& path)
{
    FILE* file = _wfopen(Utf8StringToWide(path).c_str(), u"rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

void Grey(DibSurface& surface)
{
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            uint8_t* pixel = surface.Pixel(x, y);
            int w = ((pixel[2] + pixel[0]) * 85 + pixel[1] * 86) / 256;
            auto value = static_cast<uint8_t>((w >> 1) + (w >> 2) + 63);
            pixel[0] = pixel[1] = pixel[2] = value;
        }
    }
}

// The avatar file drawn into a d x d square, its shorter side fitting and the longer one cropped
// equally at both ends; none when the picture cannot be drawn.
HICON AvatarIcon(const std::string& path, int32_t d, bool grey, const IconResource& overlay, int32_t bucket)
{
    std::unique_ptr<Image> image = LoadImageFile(Utf8StringToWide(path).c_str());
    UINT width = 0;
    UINT height = 0;
    if (!image || !image->Size(width, height) || width == 0 || height == 0 || d <= 0)
        return nullptr;
    int64_t shorter = std::min(width, height);
    int64_t scaledWidth = int64_t { d } * width / shorter;
    int64_t scaledHeight = int64_t { d } * height / shorter;
    if (std::max(scaledWidth, scaledHeight) > kLongestScaledSide * d)
        return nullptr;
    IconComposer composer(d, d);
    if (!composer.Colour().Bits() || !composer.Mask().Bits())
        return nullptr;
    {
        ScreenDC screen;
        BitmapDC dc(screen.Handle(), composer.Colour().Bitmap());
        RECT area { static_cast<LONG>((d - scaledWidth) / 2), static_cast<LONG>((d - scaledHeight) / 2), 0, 0 };
        area.right = area.left + static_cast<LONG>(scaledWidth);
        area.bottom = area.top + static_cast<LONG>(scaledHeight);
        if (FAILED(image->Decoded()->Draw(dc.Handle(), &area, nullptr)))
            return nullptr;
    }
    std::memset(composer.Mask().Bits(), 0, static_cast<size_t>(composer.Mask().Stride()) * d);
    if (grey)
        Grey(composer.Colour());
    if (overlay.module)
        composer.DrawResourceIcon(overlay.module, overlay.name, true, bucket, grey);
    return composer.CreateIcon();
}

// The icon resource at size x size. Composed from its palette image, as the platform here has no
// icon loader of its own; the images are the same.
HICON ResourceIcon(HMODULE module, LPCWSTR name, int32_t size)
{
    IconComposer composer(size, size);
    if (!composer.DrawResourceIcon(module, name, false))
        return nullptr;
    return composer.CreateIcon();
}

}

QV_API IconResource* QV_GetContactIconResource(IconResource* out, ContactHandle contact)
{
    ContactData data = ContactDataOf(contact);
    ServiceData service = ServiceDataOf(data.service);
    if (service.iconModule && service.iconResource) {
        *out = { service.iconModule, service.iconResource };
        return out;
    }
    LPCWSTR name = u"CONTACT_ONLINE";
    if (!LooksOffline(data.onlineStatus)) {
        switch (data.deviceType) {
        case 1:
            name = u"CONTACT_BOT";
            break;
        case 2:
            name = u"CONTACT_PC";
            break;
        case 3:
            name = u"CONTACT_MOBILE";
            break;
        case 4:
            name = u"CONTACT_MAC";
            break;
        case 5:
        case 6:
            name = u"CONTACT_IPHONE";
            break;
        default:
            break;
        }
    }
    *out = { ProgramModule(), name };
    return out;
}

QV_API IconResource* QV_GetStateOverlayIconResource(IconResource* out, int32_t presence)
{
    LPCWSTR name = nullptr;
    if (presence == 2 || (presence >= 6 && presence <= 9))
        name = u"OVERLAY_AWAY";
    else if (presence == 3)
        name = u"OVERLAY_INVISIBLE";
    else if (presence == 4 || presence == 5)
        name = u"OVERLAY_BUSY";
    *out = name ? IconResource { ProgramModule(), name } : IconResource { nullptr, nullptr };
    return out;
}

QV_API HICON QV_GetContactIcon(ContactHandle contact, int32_t* size)
{
    int32_t d = *size;
    int32_t bucket = Bucket(d);
    ContactData data = ContactDataOf(contact);
    bool avatar = false;
    std::string path;
    if (AvatarsShown()) {
        ServiceData service = ServiceDataOf(data.service);
        ServiceHandle primary = QV_GetPrimaryService();
        if (data.service == primary) {
            if (data.iconId != 0)
                RequestAvatar(data.id, data.iconId, false);
            path = AvatarPathOf(service.key, std::to_string(data.id));
            avatar = data.avatarCached;
        } else {
            path = AvatarPathOf(service.key, data.userName ? data.userName : "");
            avatar = data.avatarCached;
            if (!avatar && FileExists(path)) {
                ContactData cached {};
                cached.size = sizeof(cached);
                cached.mask = kContactMaskAvatarCached;
                cached.avatarCached = 1;
                QV_SetContactData(contact, &cached, 1);
                avatar = true;
            }
        }
        QV_ReleaseService(primary);
    }
    bool grey = LooksOffline(data.onlineStatus);
    IconResource overlay {};
    QV_GetStateOverlayIconResource(&overlay, data.onlineStatus);
    if (avatar) {
        if (HICON icon = AvatarIcon(path, d, grey, overlay, bucket))
            return icon;
    }
    IconResource resource {};
    QV_GetContactIconResource(&resource, contact);
    *size = bucket;
    if (overlay.module || grey) {
        IconComposer composer(bucket, bucket);
        composer.DrawResourceIcon(resource.module, resource.name, false, 0, grey);
        if (overlay.module)
            composer.DrawResourceIcon(overlay.module, overlay.name, true);
        return composer.CreateIcon();
    }
    return ResourceIcon(resource.module, resource.name, bucket);
}

QV_API HICON QV_GetGroupIcon(GroupHandle group, int32_t* size)
{
    int32_t d = *size;
    int32_t bucket = Bucket(d);
    GroupData data = GroupDataOf(group);
    if (AvatarsShown() && data.service) {
        ServiceHandle primary = QV_GetPrimaryService();
        bool own = data.service == primary;
        QV_ReleaseService(primary);
        if (own) {
            if (data.iconId != 0)
                RequestAvatar(data.id, data.iconId, true);
            char id[32];
            std::snprintf(id, sizeof(id), "group%lld", static_cast<long long>(data.id));
            std::string path = AvatarPathOf(ServiceDataOf(data.service).key, id);
            if (data.avatarCached) {
                if (HICON icon = AvatarIcon(path, d, false, IconResource {}, bucket))
                    return icon;
            }
        }
    }
    *size = bucket;
    return ResourceIcon(ProgramModule(), u"GROUP", bucket);
}
