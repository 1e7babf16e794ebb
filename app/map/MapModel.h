// Everything a map shows but its pixels: the view's centre, zoom and size, a marker per contact
// and one free location marker, the contacts and group it follows, and spherical Web Mercator on
// 256-pixel tiles at zoom 0 to 16. Before each paint it builds the draw list from the tiles the
// connection plug-in's tile manager holds; it never downloads anything itself. UI thread only.
#pragma once

#include "map/MapDrawList.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

struct MapMarker {
    float latitude { 0 };
    float longitude { 0 };
    // Metres.
    float accuracy { 0 };
    std::string label;
    bool selected { false };
};

struct MapContactEntry {
    OwnedContact contact;
    OwnedSubscription subscription;
    // The contact's location had a latitude or a longitude when last read.
    bool hasPosition { false };
};

class MapModel {
public:
    static constexpr int32_t kTileSize = 256;

    MapModel();
    virtual ~MapModel() = default;
    MapModel(const MapModel&) = delete;
    MapModel& operator=(const MapModel&) = delete;

    // View geometry; every caller follows a change with ConstrainView.
    void SetCentre(float latitude, float longitude);
    void SetZoom(int32_t zoom);
    void PanBy(int32_t dx, int32_t dy);
    // Zooms one step keeping the point at (dx, dy) from the centre where it is on the screen.
    void ZoomInAt(int32_t dx, int32_t dy);
    void ZoomOutAt(int32_t dx, int32_t dy);
    // Keeps the world filling the view wherever it can, and marks the tiles for a rebuild.
    void ConstrainView();
    // The view's size in pixels, as the control sets it on a resize.
    void SetViewSize(int32_t width, int32_t height);

    static double LongitudeToX(double longitude, int32_t zoom);
    static double LatitudeToY(double latitude, int32_t zoom);
    static double XToLongitude(double x, int32_t zoom);
    static double YToLatitude(double y, int32_t zoom);

    // Markers; the null contact keys the free location marker.
    void SetMarker(ContactHandle contact, float latitude, float longitude, float accuracy, const std::string& label);
    void SetMarkerAtPoint(int32_t x, int32_t y);
    void SetMarkerSelected(ContactHandle contact, bool selected);
    bool GetMarkerPosition(ContactHandle contact, float* latitude, float* longitude, float* accuracy) const;
    void RemoveMarker(ContactHandle contact);

    // One contact alone, selected (a profile's or the user's own location).
    void ShowContact(ContactHandle contact);
    // The group's members and the user; null shows nobody.
    void ShowGroup(GroupHandle group);
    void LoadGroupMarkers();
    void AddContact(ContactHandle contact);
    void ClearContacts();
    void UpdateContactMarker(ContactHandle contact);
    void SelectContact(ContactHandle contact);

    // Hit tests at a view pixel.
    bool IsSelectedMarkerAt(int32_t x, int32_t y) const;
    int32_t CountMarkersAt(int32_t x, int32_t y) const;
    // Selects the next marker under the point after the selected one, so taps step through a pile.
    void SelectMarkerAt(int32_t x, int32_t y);

    // True when something was rebuilt or the attribution picture was taken.
    bool BuildDrawList(MapDrawList& list);

    float resetLatitude { 0 };
    float resetLongitude { 0 };
    int32_t resetZoom { 1 };

    float centreLatitude() const { return m_centreLatitude; }
    float centreLongitude() const { return m_centreLongitude; }
    int32_t centreX() const { return m_centreX; }
    int32_t centreY() const { return m_centreY; }
    int32_t zoom() const { return m_zoom; }
    int32_t minZoom() const { return m_minZoom; }
    int32_t maxZoom() const { return m_maxZoom; }
    int32_t viewWidth() const { return m_viewWidth; }
    int32_t viewHeight() const { return m_viewHeight; }
    int32_t halfWidth() const { return m_halfWidth; }
    int32_t halfHeight() const { return m_halfHeight; }
    int32_t offsetX() const { return m_offsetX; }
    int32_t offsetY() const { return m_offsetY; }
    ContactHandle selectedContact() const { return m_selectedContact.Get(); }
    GroupHandle group() const { return m_group.Get(); }
    const std::map<ContactHandle, MapMarker>& markers() const { return m_markers; }
    const std::map<ContactHandle, MapContactEntry>& contacts() const { return m_contacts; }

protected:
    TileManagerInterface* tileManager() const { return m_tileManager; }
    // The plug-in published another tile manager, or none: tiles of the old one must be given
    // back now, while it still exists.
    virtual void OnTileManagerChanged() { }

private:
    struct WorldPoint {
        int32_t x;
        int32_t y;
    };
    struct HitBox {
        float latitudeLow, latitudeHigh, longitudeLow, longitudeHigh;
        bool Contains(const MapMarker& marker) const;
    };

    int32_t WorldSize() const { return kTileSize << m_zoom; }
    // The world point at (dx, dy) from the centre stays there on the screen at the new zoom.
    void ZoomAbout(int32_t dx, int32_t dy, int32_t zoom);
    WorldPoint ViewToWorld(int32_t x, int32_t y) const;
    HitBox HitBoxAt(int32_t x, int32_t y) const;
    void ReleaseGroup();
    void BuildMarkerItems(MapDrawList& list, int32_t left, int32_t top);
    void BuildTileItems(MapDrawList& list, int32_t left, int32_t top, int32_t right, int32_t bottom);
    bool AddTileItem(MapDrawList& list, int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t srcX, int32_t srcY,
                     int32_t srcZoom, const char* key);

    static intptr_t OnTileManagerVariant(void* context, void* parameter);
    static intptr_t OnGroupChanged(void* context, void* parameter);
    static intptr_t OnContactChanged(void* context, void* parameter);

    std::map<ContactHandle, MapMarker> m_markers;
    float m_centreLatitude { 0 };
    float m_centreLongitude { 0 };
    int32_t m_centreX { 0 };
    int32_t m_centreY { 0 };
    int32_t m_zoom { 0 };
    int32_t m_maxZoom { 16 };
    int32_t m_minZoom { 0 };
    int32_t m_viewWidth { 256 };
    int32_t m_viewHeight { 256 };
    int32_t m_halfWidth { 128 };
    int32_t m_halfHeight { 128 };
    int32_t m_offsetX { 0 };
    int32_t m_offsetY { 0 };
    bool m_tilesDirty { true };
    bool m_markersDirty { true };
    TileManagerInterface* m_tileManager { nullptr };
    OwnedGroup m_group;
    OwnedContact m_selectedContact;
    std::map<ContactHandle, MapContactEntry> m_contacts;
    OwnedSubscription m_newTileSubscription;
    OwnedSubscription m_tileManagerSubscription;
    OwnedSubscription m_groupSubscription;
};
