#include "map/MapModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kOneOverTwoPi = 0.15915494309189535;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kHalfPi = 1.5707963267948966;

// Latitudes beyond this have no square tile.
constexpr float kLatitudeLimit = 85.0f;
// Degrees of latitude per metre along a meridian: 360 over the Earth's 40,075,162 m girth.
constexpr float kDegreesPerMetre = 360.0f * 2.4953112e-8f;
constexpr float kMinimumAccuracy = 10.0f;
constexpr float kUnknownAccuracy = 100.0f;
// An accuracy circle smaller than this would hide under the marker's dot.
constexpr int32_t kMinimumRadius = 7;
// Half the side of a marker's tap target, and how far off the view a marker may still be seen.
constexpr int32_t kHitReach = 5;
constexpr int32_t kMarkerReach = 10;
constexpr int32_t kAttributionSize = 256;
constexpr int32_t kShowContactZoom = 12;

int32_t Truncate(double value)
{
    return static_cast<int32_t>(value);
}

// Cuts a span of the screen to [0, limit) and its source span by as much, `scale` source pixels a
// screen pixel.
void ClipSpan(int32_t& dest, int32_t& destLength, int32_t& src, int32_t& srcLength, int32_t limit, double scale)
{
    if (dest < 0) {
        const int32_t cut = -dest;
        destLength -= cut;
        src += Truncate(cut * scale);
        srcLength -= Truncate(cut * scale);
        dest = 0;
    }
    if (dest + destLength > limit) {
        const int32_t excess = dest + destLength - limit;
        destLength -= excess;
        srcLength -= Truncate(excess * scale);
    }
}

// The part of the world a view shows along one axis; a world narrower than the view is centred,
// and the margin that centres it is returned (else 0).
int32_t WorldWindow(int32_t size, int32_t view, int32_t centre, int32_t half, int32_t& low, int32_t& high)
{
    if (size < view) {
        const int32_t margin = (view - size) / 2;
        low = -margin;
        high = size + 2 * margin;
        return margin;
    }
    low = centre - half;
    high = centre + half;
    return 0;
}

float Clamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

}

MapModel::MapModel()
    : m_tileManager(static_cast<TileManagerInterface*>(QV_GetVariantPtr(kVariantMapTileManager)))
{
    SetCentre(0, 0);
    SetZoom(1);
    m_newTileSubscription.Reset(QV_EventSubscribe(&CallSubscriber<MapModel, &MapModel::ConstrainView>,
                                                  kEventNewTile, this, 0));
    m_tileManagerSubscription.Reset(QV_VariantSubscribe(&MapModel::OnTileManagerVariant, kVariantMapTileManager, this));
}

double MapModel::LongitudeToX(double longitude, int32_t zoom)
{
    const double size = kTileSize << zoom;
    return (longitude + 180) * kRadiansPerDegree * (size * kOneOverTwoPi);
}

double MapModel::LatitudeToY(double latitude, int32_t zoom)
{
    const double size = kTileSize << zoom;
    const double s = std::sin(latitude * kRadiansPerDegree);
    return static_cast<double>(128 << zoom) - (size * kOneOverTwoPi) * (0.5 * std::log((1 + s) / (1 - s)));
}

double MapModel::XToLongitude(double x, int32_t zoom)
{
    const double size = kTileSize << zoom;
    return x / (size * kOneOverTwoPi) * kDegreesPerRadian - 180;
}

double MapModel::YToLatitude(double y, int32_t zoom)
{
    const double size = kTileSize << zoom;
    const double half = 128 << zoom;
    return (kHalfPi - 2 * std::atan(std::exp(-((half - y) / (size * kOneOverTwoPi))))) * kDegreesPerRadian;
}

void MapModel::SetCentre(float latitude, float longitude)
{
    longitude = Clamp(longitude, -180.0f, 180.0f);
    latitude = Clamp(latitude, -kLatitudeLimit, kLatitudeLimit);
    if (latitude == m_centreLatitude && longitude == m_centreLongitude)
        return;
    m_centreLatitude = latitude;
    m_centreLongitude = longitude;
    m_centreY = Truncate(LatitudeToY(latitude, m_zoom));
    m_centreX = Truncate(LongitudeToX(longitude, m_zoom));
}

void MapModel::SetZoom(int32_t zoom)
{
    zoom = std::min(std::max(zoom, m_minZoom), m_maxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    m_centreY = Truncate(LatitudeToY(m_centreLatitude, m_zoom));
    m_centreX = Truncate(LongitudeToX(m_centreLongitude, m_zoom));
}

void MapModel::PanBy(int32_t dx, int32_t dy)
{
    const double latitude = YToLatitude(LatitudeToY(m_centreLatitude, m_zoom) + dy, m_zoom);
    const double longitude = XToLongitude(LongitudeToX(m_centreLongitude, m_zoom) + dx, m_zoom);
    SetCentre(static_cast<float>(latitude), static_cast<float>(longitude));
}

void MapModel::ZoomInAt(int32_t dx, int32_t dy)
{
    if (m_zoom < m_maxZoom)
        ZoomAbout(dx, dy, m_zoom + 1);
}

void MapModel::ZoomOutAt(int32_t dx, int32_t dy)
{
    if (m_zoom > m_minZoom)
        ZoomAbout(dx, dy, m_zoom - 1);
}

void MapModel::ZoomAbout(int32_t dx, int32_t dy, int32_t zoom)
{
    const double longitude = XToLongitude(m_centreX + dx, m_zoom);
    const double latitude = YToLatitude(m_centreY + dy, m_zoom);
    SetZoom(zoom);
    const int32_t nx = Truncate(LongitudeToX(longitude, m_zoom) - m_centreX);
    const int32_t ny = Truncate(LatitudeToY(latitude, m_zoom) - m_centreY);
    PanBy(nx - dx, ny - dy);
}

void MapModel::ConstrainView()
{
    const int32_t size = WorldSize();
    // Each test sees the centre as the one before left it; when the world is smaller than the
    // view the last two win and the draw list centres the world.
    if (m_centreX - m_halfWidth < 0)
        SetCentre(m_centreLatitude, static_cast<float>(XToLongitude(m_halfWidth, m_zoom)));
    if (m_centreY - m_halfHeight < 0)
        SetCentre(static_cast<float>(YToLatitude(m_halfHeight, m_zoom)), m_centreLongitude);
    if (m_centreX + m_halfWidth > size)
        SetCentre(m_centreLatitude, static_cast<float>(XToLongitude(size - m_halfWidth, m_zoom)));
    if (m_centreY + m_halfHeight > size)
        SetCentre(static_cast<float>(YToLatitude(size - m_halfHeight, m_zoom)), m_centreLongitude);
    m_tilesDirty = true;
}

void MapModel::SetViewSize(int32_t width, int32_t height)
{
    m_viewWidth = width;
    m_viewHeight = height;
    m_halfWidth = width >> 1;
    m_halfHeight = height >> 1;
    m_markersDirty = true;
}

void MapModel::SetMarker(ContactHandle contact, float latitude, float longitude, float accuracy,
                         const std::string& label)
{
    MapMarker& marker = m_markers[contact];
    marker.latitude = latitude;
    marker.longitude = longitude;
    marker.accuracy = accuracy;
    marker.label = label;
    m_markersDirty = true;
}

MapModel::WorldPoint MapModel::ViewToWorld(int32_t x, int32_t y) const
{
    return { m_offsetX ? x - m_offsetX : x + m_centreX - m_halfWidth,
             m_offsetY ? y - m_offsetY : y + m_centreY - m_halfHeight };
}

void MapModel::SetMarkerAtPoint(int32_t x, int32_t y)
{
    const WorldPoint world = ViewToWorld(x, y);
    MapMarker& marker = m_markers[nullptr];
    marker.latitude = Clamp(static_cast<float>(YToLatitude(world.y, m_zoom)), -90.0f, 90.0f);
    marker.longitude = Clamp(static_cast<float>(XToLongitude(world.x, m_zoom)), -180.0f, 180.0f);
    m_markersDirty = true;
}

void MapModel::SetMarkerSelected(ContactHandle contact, bool selected)
{
    auto found = m_markers.find(contact);
    if (found != m_markers.end())
        found->second.selected = selected;
    m_markersDirty = true;
}

bool MapModel::GetMarkerPosition(ContactHandle contact, float* latitude, float* longitude, float* accuracy) const
{
    auto found = m_markers.find(contact);
    if (found == m_markers.end())
        return false;
    if (latitude)
        *latitude = found->second.latitude;
    if (longitude)
        *longitude = found->second.longitude;
    if (accuracy)
        *accuracy = found->second.accuracy;
    return true;
}

void MapModel::RemoveMarker(ContactHandle contact)
{
    m_markers.erase(contact);
    m_markersDirty = true;
}

void MapModel::ReleaseGroup()
{
    m_groupSubscription.Reset();
    m_group.Reset();
}

void MapModel::ShowContact(ContactHandle contact)
{
    ReleaseGroup();
    ClearContacts();
    if (!contact)
        return;
    AddContact(contact);
    auto entry = m_contacts.find(contact);
    if (entry != m_contacts.end() && entry->second.hasPosition)
        SetZoom(kShowContactZoom);
    SelectContact(contact);
}

void MapModel::ShowGroup(GroupHandle group)
{
    ReleaseGroup();
    if (group) {
        m_group.ResetShared(group);
        m_groupSubscription.Reset(QV_GroupSubscribe(&MapModel::OnGroupChanged, m_group.Get(), this));
    }
    LoadGroupMarkers();
}

void MapModel::LoadGroupMarkers()
{
    ClearContacts();
    if (!m_group)
        return;
    const OwnedContact own = OwnPrimaryContact();
    // The root group is the user's own contacts, who do not count themselves among them.
    if (QV_GetGroupID(m_group.Get()) == 0 && own)
        AddContact(own.Get());
    uint32_t count = 0;
    QV_GetGroupMembers(m_group.Get(), nullptr, nullptr, &count);
    if (count) {
        std::vector<ContactHandle> members(count);
        std::vector<int32_t> values(count);
        QV_GetGroupMembers(m_group.Get(), members.data(), values.data(), &count);
        members.resize(std::min<size_t>(count, members.size()));
        for (ContactHandle member : members)
            AddContact(member);
    }
    if (!m_selectedContact && own)
        SelectContact(own.Get());
}

void MapModel::AddContact(ContactHandle contact)
{
    if (!contact || m_contacts.count(contact))
        return;
    MapContactEntry& entry = m_contacts[contact];
    entry.contact = OwnedContact::Share(contact);
    UpdateContactMarker(contact);
    entry.subscription.Reset(QV_ContactSubscribe(&MapModel::OnContactChanged, contact, this));
}

void MapModel::ClearContacts()
{
    m_markers.clear();
    m_contacts.clear();
    m_markersDirty = true;
}

void MapModel::UpdateContactMarker(ContactHandle contact)
{
    auto entry = m_contacts.find(contact);
    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskCustomNickname | kContactMaskNickname | kContactMaskUserData;
    QV_GetContactData(contact, &record);
    LocationData location {};
    location.size = sizeof location;
    QV_GetLocationData(record.userData, &location);
    if (!(location.mask & (kLocationMaskLatitude | kLocationMaskLongitude))) {
        RemoveMarker(contact);
        if (entry != m_contacts.end())
            entry->second.hasPosition = false;
        return;
    }
    const float accuracy = (location.mask & kLocationMaskAccuracy) ? std::max(location.accuracy, kMinimumAccuracy)
                                                                    : kUnknownAccuracy;
    const char* label = record.customNickname && *record.customNickname ? record.customNickname : record.nickname;
    SetMarker(contact, location.latitude, location.longitude, accuracy, label ? label : "");
    if (contact == m_selectedContact.Get()) {
        SetMarkerSelected(contact, true);
        resetLatitude = location.latitude;
        resetLongitude = location.longitude;
        resetZoom = m_zoom;
    }
    if (entry != m_contacts.end())
        entry->second.hasPosition = true;
}

void MapModel::SelectContact(ContactHandle contact)
{
    if (contact == m_selectedContact.Get())
        return;
    if (m_selectedContact) {
        SetMarkerSelected(m_selectedContact.Get(), false);
        m_selectedContact.Reset();
    }
    if (contact) {
        m_selectedContact.ResetShared(contact);
        auto entry = m_contacts.find(contact);
        if (entry == m_contacts.end() || !entry->second.hasPosition) {
            resetLatitude = 0;
            resetLongitude = 0;
            resetZoom = m_zoom;
            SetCentre(0, 0);
            SetZoom(1);
        } else {
            SetMarkerSelected(contact, true);
            float latitude = 0;
            float longitude = 0;
            if (GetMarkerPosition(contact, &latitude, &longitude, nullptr)) {
                resetLatitude = latitude;
                resetLongitude = longitude;
                resetZoom = m_zoom;
                SetCentre(latitude, longitude);
            }
        }
    }
    ConstrainView();
}

bool MapModel::HitBox::Contains(const MapMarker& marker) const
{
    return latitudeLow < marker.latitude && marker.latitude < latitudeHigh && longitudeLow < marker.longitude
        && marker.longitude < longitudeHigh;
}

MapModel::HitBox MapModel::HitBoxAt(int32_t x, int32_t y) const
{
    const WorldPoint world = ViewToWorld(x, y);
    const int32_t size = WorldSize();
    auto limit = [size](int32_t value) { return std::min(std::max(value, 0), size); };
    HitBox box {};
    box.longitudeLow = static_cast<float>(XToLongitude(limit(world.x - kHitReach), m_zoom));
    box.longitudeHigh = static_cast<float>(XToLongitude(limit(world.x + kHitReach), m_zoom));
    box.latitudeLow = static_cast<float>(YToLatitude(limit(world.y + kHitReach), m_zoom));
    box.latitudeHigh = static_cast<float>(YToLatitude(limit(world.y - kHitReach), m_zoom));
    return box;
}

bool MapModel::IsSelectedMarkerAt(int32_t x, int32_t y) const
{
    if (m_markers.empty() || !m_selectedContact)
        return false;
    auto found = m_markers.find(m_selectedContact.Get());
    return found != m_markers.end() && HitBoxAt(x, y).Contains(found->second);
}

int32_t MapModel::CountMarkersAt(int32_t x, int32_t y) const
{
    const HitBox box = HitBoxAt(x, y);
    return static_cast<int32_t>(std::count_if(m_markers.begin(), m_markers.end(),
                                              [&box](const auto& marker) { return box.Contains(marker.second); }));
}

void MapModel::SelectMarkerAt(int32_t x, int32_t y)
{
    if (m_markers.empty())
        return;
    const HitBox box = HitBoxAt(x, y);
    auto start = m_markers.begin();
    if (m_selectedContact) {
        auto selected = m_markers.find(m_selectedContact.Get());
        if (selected != m_markers.end() && ++selected != m_markers.end())
            start = selected;
    }
    auto marker = start;
    do {
        if (box.Contains(marker->second)) {
            SelectContact(marker->first);
            return;
        }
        if (++marker == m_markers.end())
            marker = m_markers.begin();
    } while (marker != start);
}

bool MapModel::BuildDrawList(MapDrawList& list)
{
    if (!m_tileManager)
        m_tileManager = static_cast<TileManagerInterface*>(QV_GetVariantPtr(kVariantMapTileManager));
    if (!m_tileManager)
        return false;
    bool changed = false;
    if (list.attributionImage.empty()) {
        Tile* placeholder = m_tileManager->PlaceholderTile();
        if (placeholder && placeholder->imageSize > 0) {
            list.attributionImage.assign(reinterpret_cast<const char*>(placeholder->image),
                                         static_cast<size_t>(placeholder->imageSize));
            changed = true;
        }
    }
    if (!m_tilesDirty && !m_markersDirty)
        return changed;

    const int32_t size = WorldSize();
    int32_t left, right, top, bottom;
    m_offsetX = WorldWindow(size, m_viewWidth, m_centreX, m_halfWidth, left, right);
    m_offsetY = WorldWindow(size, m_viewHeight, m_centreY, m_halfHeight, top, bottom);
    // Markers sit on the tiles, so a moved view moves them too.
    BuildMarkerItems(list, left, top);
    if (m_tilesDirty)
        BuildTileItems(list, left, top, right, bottom);
    return true;
}

void MapModel::BuildMarkerItems(MapDrawList& list, int32_t left, int32_t top)
{
    m_markersDirty = false;
    list.markerItems.clear();
    for (const auto& [contact, marker] : m_markers) {
        MapMarkerItem item;
        item.x = Truncate(LongitudeToX(marker.longitude, m_zoom) - left);
        item.y = Truncate(LatitudeToY(marker.latitude, m_zoom) - top);
        item.label = marker.label;
        if (marker.selected && marker.accuracy > 0) {
            const float dLatitude = marker.accuracy * kDegreesPerMetre;
            const float dLongitude = dLatitude / std::cos(marker.latitude * 0.017453292f);
            const float east = marker.longitude + dLongitude;
            const float north = marker.latitude + dLatitude;
            item.radiusX = std::max(
                std::abs(Truncate(LongitudeToX(east, m_zoom) - LongitudeToX(marker.longitude, m_zoom))), kMinimumRadius);
            item.radiusY = std::max(
                std::abs(Truncate(LatitudeToY(north, m_zoom) - LatitudeToY(marker.latitude, m_zoom))), kMinimumRadius);
            item.hasCircle = 1;
        } else if (!(0 < item.x + kMarkerReach && item.x - kMarkerReach < m_viewWidth && 0 < item.y + kMarkerReach
                     && item.y - kMarkerReach < m_viewHeight)) {
            continue;
        }
        list.markerItems.push_back(std::move(item));
    }
    list.markerItems.sort();
}

void MapModel::BuildTileItems(MapDrawList& list, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_tilesDirty = false;
    list.tileItems.clear();
    list.attributionText.clear();
    std::vector<std::string> keys;
    char key[16];
    for (int32_t tx = left >> 8; tx <= right >> 8; ++tx) {
        for (int32_t ty = top >> 8; ty <= bottom >> 8; ++ty) {
            const int32_t sx = tx * kTileSize - left;
            const int32_t sy = ty * kTileSize - top;
            if (!m_tileManager->MakeTileKey(tx, ty, m_zoom, key))
                continue;
            if (AddTileItem(list, sx, sy, tx, ty, tx, ty, m_zoom, key))
                keys.emplace_back(key);
            if (m_tileManager->IsTileReady(key))
                continue;
            // While the tile travels, a cached parent's quarter or cached children stand in.
            char other[16];
            if (m_zoom > m_minZoom && m_tileManager->MakeTileKey(tx >> 1, ty >> 1, m_zoom - 1, other)
                && m_tileManager->IsTileReady(other)
                && AddTileItem(list, sx, sy, tx, ty, tx >> 1, ty >> 1, m_zoom - 1, other)) {
                keys.emplace_back(other);
                continue;
            }
            if (m_zoom >= m_maxZoom)
                continue;
            const int32_t half = kTileSize / 2;
            const struct {
                int32_t x, y, sx, sy;
            } children[] = { { 2 * tx, 2 * ty, sx, sy },
                             { 2 * tx + 1, 2 * ty, sx + half, sy },
                             { 2 * tx, 2 * ty + 1, sx, sy + half },
                             { 2 * tx + 1, 2 * ty + 1, sx + half, sy + half } };
            for (const auto& child : children) {
                if (m_tileManager->MakeTileKey(child.x, child.y, m_zoom + 1, other) && m_tileManager->IsTileReady(other)
                    && AddTileItem(list, child.sx, child.sy, tx, ty, child.x, child.y, m_zoom + 1, other))
                    keys.emplace_back(other);
            }
        }
    }
    std::vector<const char*> texts;
    texts.reserve(keys.size());
    for (const std::string& k : keys)
        texts.push_back(k.c_str());
    char attribution[kAttributionSize] = {};
    if (m_tileManager->GetAttribution(texts.data(), static_cast<int32_t>(texts.size()), attribution, kAttributionSize))
        list.attributionText = attribution;
}

bool MapModel::AddTileItem(MapDrawList& list, int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t srcX,
                           int32_t srcY, int32_t srcZoom, const char* key)
{
    MapTileItem item;
    item.left = sx;
    item.top = sy;
    item.destX = sx;
    item.destY = sy;
    double scale = 1.0;
    const int32_t d = m_zoom - srcZoom;
    if (d == -1) {
        // A child: the whole tile in a quarter of the cell.
        item.destWidth = item.destHeight = kTileSize / 2;
        scale = 2.0;
    } else if (d == 1) {
        // The parent: its quarter over this cell, doubled.
        item.srcX = tx == 2 * srcX ? 0 : kTileSize / 2;
        item.srcY = ty == 2 * srcY ? 0 : kTileSize / 2;
        item.srcWidth = item.srcHeight = kTileSize / 2;
        scale = 0.5;
    }
    ClipSpan(item.destX, item.destWidth, item.srcX, item.srcWidth, m_viewWidth, scale);
    ClipSpan(item.destY, item.destHeight, item.srcY, item.srcHeight, m_viewHeight, scale);
    // Checked before the tile is asked for: a tile off the view would push a wanted one out of
    // the manager's short queue.
    if (item.destWidth < 1 || item.destHeight < 1)
        return false;
    item.Hold(m_tileManager->GetTile(srcX, srcY, srcZoom, key));
    list.tileItems.push_back(std::move(item));
    return true;
}

intptr_t MapModel::OnTileManagerVariant(void* context, void*)
{
    auto* model = static_cast<MapModel*>(context);
    model->OnTileManagerChanged();
    model->m_tileManager = static_cast<TileManagerInterface*>(QV_GetVariantPtr(kVariantMapTileManager));
    model->m_tilesDirty = true;
    return 0;
}

intptr_t MapModel::OnGroupChanged(void* context, void*)
{
    auto* model = static_cast<MapModel*>(context);
    model->LoadGroupMarkers();
    model->ConstrainView();
    return 0;
}

intptr_t MapModel::OnContactChanged(void* context, void* parameter)
{
    auto* model = static_cast<MapModel*>(context);
    model->UpdateContactMarker(static_cast<ContactHandle>(parameter));
    model->ConstrainView();
    return 0;
}
