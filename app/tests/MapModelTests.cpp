// The map's model: projection, view limits, zooming about a point, markers and their hit tests,
// contacts and groups followed through their subscriptions, and the draw list built from the
// tiles the tile manager holds, with cached parents and children standing in for missing tiles.
#include "MapFixture.h"

#include "map/MapModel.h"

#include <cmath>

namespace {

class MapModelTest : public MapWorldTest {
protected:
    // The view pixel of a position (before any margin).
    POINT ViewPixel(float latitude, float longitude) const
    {
        return { static_cast<LONG>(MapModel::LongitudeToX(longitude, model.zoom()) - model.centreX() + model.halfWidth()),
                 static_cast<LONG>(MapModel::LatitudeToY(latitude, model.zoom()) - model.centreY()
                                   + model.halfHeight()) };
    }
    const MapMarkerItem* ItemLabelled(const std::string& label)
    {
        for (const MapMarkerItem& item : list.markerItems)
            if (item.label == label)
                return &item;
        return nullptr;
    }

    MapModel model;
    MapDrawList list;
};

TEST_F(MapModelTest, ProjectionPlacesKnownPointsAndRoundTrips)
{
    struct Case {
        double latitude, longitude;
        int zoom;
        double x, y;
    };
    const Case cases[] = {
        { 0, 0, 0, 128, 128 },
        { 0, -180, 1, 0, 256 },
        { 0, 90, 2, 768, 512 },
        { 85.0511287798, 180, 3, 2048, 0 },
        { -85.0511287798, -180, 16, 0, 256.0 * 65536 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_NEAR(MapModel::LongitudeToX(c.longitude, c.zoom), c.x, 1e-6);
        EXPECT_NEAR(MapModel::LatitudeToY(c.latitude, c.zoom), c.y, 1e-3);
        EXPECT_NEAR(MapModel::XToLongitude(c.x, c.zoom), c.longitude, 1e-9);
        EXPECT_NEAR(MapModel::YToLatitude(c.y, c.zoom), c.latitude, 1e-6);
    }
    // Berlin at zoom 10 lies in tile (550, 335).
    EXPECT_EQ(static_cast<int>(MapModel::LongitudeToX(13.4, 10)) >> 8, 550);
    EXPECT_EQ(static_cast<int>(MapModel::LatitudeToY(52.52, 10)) >> 8, 335);
}

TEST_F(MapModelTest, CentreAndZoomAreKeptInsideTheWorld)
{
    EXPECT_EQ(model.zoom(), 1);
    EXPECT_EQ(model.centreX(), 256);
    EXPECT_EQ(model.centreY(), 256);
    model.SetCentre(90, 200);
    EXPECT_EQ(model.centreLatitude(), 85.0f);
    EXPECT_EQ(model.centreLongitude(), 180.0f);
    model.SetZoom(20);
    EXPECT_EQ(model.zoom(), 16);
    model.SetZoom(-3);
    EXPECT_EQ(model.zoom(), 0);
    // A 240 x 320 view at zoom 3 (a 2048-pixel world): the centre stays half a view from the edges.
    model.SetViewSize(240, 320);
    model.SetZoom(3);
    model.SetCentre(84, -179);
    model.ConstrainView();
    EXPECT_NEAR(model.centreX(), 120, 1);
    EXPECT_NEAR(model.centreY(), 160, 1);
    model.SetCentre(-84, 179);
    model.ConstrainView();
    EXPECT_NEAR(model.centreX(), 2048 - 120, 1);
    EXPECT_NEAR(model.centreY(), 2048 - 160, 1);
}

TEST_F(MapModelTest, ZoomingKeepsThePointUnderTheOffsetAndStopsAtTheLimits)
{
    model.SetViewSize(240, 320);
    model.SetZoom(8);
    model.SetCentre(48.85f, 2.35f);
    model.ConstrainView();
    const POINT offsets[] = { { 0, 0 }, { 60, -90 }, { -110, 150 }, { 119, 159 } };
    for (const POINT& offset : offsets) {
        SCOPED_TRACE(std::to_string(offset.x) + "," + std::to_string(offset.y));
        const int zoom = model.zoom();
        const double longitude = MapModel::XToLongitude(model.centreX() + offset.x, zoom);
        const double latitude = MapModel::YToLatitude(model.centreY() + offset.y, zoom);
        model.ZoomInAt(offset.x, offset.y);
        ASSERT_EQ(model.zoom(), zoom + 1);
        EXPECT_NEAR(MapModel::LongitudeToX(longitude, zoom + 1) - model.centreX(), offset.x, 1.5);
        EXPECT_NEAR(MapModel::LatitudeToY(latitude, zoom + 1) - model.centreY(), offset.y, 1.5);
        model.ZoomOutAt(offset.x, offset.y);
        EXPECT_EQ(model.zoom(), zoom);
        EXPECT_NEAR(MapModel::LongitudeToX(longitude, zoom) - model.centreX(), offset.x, 1.5);
    }
    model.SetZoom(16);
    const float latitude = model.centreLatitude();
    model.ZoomInAt(50, 50);
    EXPECT_EQ(model.zoom(), 16);
    EXPECT_EQ(model.centreLatitude(), latitude);
    model.SetZoom(0);
    model.ZoomOutAt(50, 50);
    EXPECT_EQ(model.zoom(), 0);
}

TEST_F(MapModelTest, AWorldSmallerThanTheViewIsCentredAndHitTestsAllowForTheMargin)
{
    model.SetViewSize(480, 640);
    model.SetZoom(0);
    model.ConstrainView();
    model.SetMarker(nullptr, 0, 0, 0, "");
    ASSERT_TRUE(model.BuildDrawList(list));
    EXPECT_EQ(model.offsetX(), 112);
    EXPECT_EQ(model.offsetY(), 192);
    ASSERT_EQ(list.markerItems.size(), 1u);
    EXPECT_EQ(list.markerItems.front().x, 240);
    EXPECT_EQ(list.markerItems.front().y, 320);
    EXPECT_EQ(model.CountMarkersAt(240, 320), 1);
    EXPECT_EQ(model.CountMarkersAt(128, 128), 0);
    // The one world tile, drawn at the margin.
    ASSERT_EQ(list.tileItems.size(), 1u);
    EXPECT_EQ(list.tileItems[0].destX, 112);
    EXPECT_EQ(list.tileItems[0].destY, 192);
    // Placing the free marker at a view pixel reads the pixel the same way.
    model.SetMarkerAtPoint(112 + 64, 192 + 128);
    float latitude = 1;
    float longitude = 0;
    ASSERT_TRUE(model.GetMarkerPosition(nullptr, &latitude, &longitude, nullptr));
    EXPECT_NEAR(longitude, -90, 1e-4);
    EXPECT_NEAR(latitude, 0, 1e-4);
}

TEST_F(MapModelTest, SelectedMarkerGetsACircleAndIsDrawnLastOthersOnlyNearTheView)
{
    model.SetViewSize(240, 320);
    model.SetZoom(16);
    model.SetCentre(51.5f, -0.12f);
    model.ConstrainView();
    ContactHandle alice = AddContact("alice", 51.5f, -0.12f, 10);
    model.AddContact(alice);
    model.SelectContact(alice);
    // Markers just beyond the view's left edge: 11 pixels out is not drawn, 9 pixels out is.
    const double leftEdge = model.centreX() - model.halfWidth();
    auto longitudeAt = [&](double x) { return static_cast<float>(MapModel::XToLongitude(leftEdge + x, 16)); };
    model.SetMarker(reinterpret_cast<ContactHandle>(0x10), 51.5f, longitudeAt(-10.5), 50, "far");
    model.SetMarker(reinterpret_cast<ContactHandle>(0x20), 51.5f, longitudeAt(-8.5), 50, "near");
    ASSERT_TRUE(model.BuildDrawList(list));
    EXPECT_EQ(ItemLabelled("far"), nullptr);
    ASSERT_NE(ItemLabelled("near"), nullptr);
    EXPECT_EQ(ItemLabelled("near")->hasCircle, 0);
    ASSERT_EQ(list.markerItems.size(), 2u);
    const MapMarkerItem& selected = list.markerItems.back();
    EXPECT_EQ(selected.label, "alice");
    EXPECT_EQ(selected.hasCircle, 1);
    // 10 m is about 4 pixels at zoom 16 this far north: raised to 7.
    EXPECT_EQ(selected.radiusX, 7);
    EXPECT_EQ(selected.radiusY, 7);
    EXPECT_NEAR(selected.x, 120, 1);
    EXPECT_NEAR(selected.y, 160, 1);
    // A wider circle follows the metres: 100 m is about 67 pixels at zoom 16 this far north.
    MoveContact(alice, 51.5f, -0.12f, 100);
    ASSERT_TRUE(model.BuildDrawList(list));
    EXPECT_NEAR(list.markerItems.back().radiusX, 67, 2);
    EXPECT_NEAR(list.markerItems.back().radiusY, 67, 2);
}

TEST_F(MapModelTest, RepeatedTapsStepThroughMarkersUnderThePoint)
{
    model.SetViewSize(240, 320);
    model.SetZoom(10);
    model.SetCentre(40, 10);
    model.ConstrainView();
    ContactHandle first = AddContact("first", 40, 10);
    ContactHandle second = AddContact("second", 40.0005f, 10.0005f);
    ContactHandle elsewhere = AddContact("elsewhere", 41, 11);
    for (ContactHandle contact : { first, second, elsewhere })
        model.AddContact(contact);
    const POINT at = ViewPixel(40, 10);
    EXPECT_EQ(model.CountMarkersAt(at.x, at.y), 2);
    EXPECT_FALSE(model.IsSelectedMarkerAt(at.x, at.y));
    model.SelectMarkerAt(at.x, at.y);
    const ContactHandle picked = model.selectedContact();
    ASSERT_TRUE(picked == first || picked == second);
    EXPECT_TRUE(model.IsSelectedMarkerAt(at.x, at.y));
    const POINT again = ViewPixel(40, 10);
    model.SelectMarkerAt(again.x, again.y);
    EXPECT_EQ(model.selectedContact(), picked == first ? second : first);
    model.SelectMarkerAt(again.x, again.y);
    EXPECT_EQ(model.selectedContact(), picked);
    // Six pixels off both markers is outside the hit box.
    EXPECT_EQ(model.CountMarkersAt(again.x - 6, again.y), 0);
}

TEST_F(MapModelTest, AContactIsShownAtItsPositionAndFollowedWhenItMoves)
{
    model.SetViewSize(240, 320);
    ContactHandle bob = AddContact("bob", 59.33f, 18.06f, 25);
    model.ShowContact(bob);
    EXPECT_EQ(model.zoom(), 12);
    EXPECT_EQ(model.selectedContact(), bob);
    EXPECT_FLOAT_EQ(model.centreLatitude(), 59.33f);
    EXPECT_FLOAT_EQ(model.centreLongitude(), 18.06f);
    EXPECT_FLOAT_EQ(model.resetLatitude, 59.33f);
    EXPECT_EQ(model.resetZoom, 12);
    float accuracy = 0;
    ASSERT_TRUE(model.GetMarkerPosition(bob, nullptr, nullptr, &accuracy));
    EXPECT_EQ(accuracy, 25.0f);
    EXPECT_TRUE(model.markers().at(bob).selected);

    MoveContact(bob, 60.17f, 24.94f, 5);
    float latitude = 0;
    ASSERT_TRUE(model.GetMarkerPosition(bob, &latitude, nullptr, &accuracy));
    EXPECT_FLOAT_EQ(latitude, 60.17f);
    EXPECT_EQ(accuracy, 10.0f); // raised to the least a position claims
    EXPECT_FLOAT_EQ(model.resetLatitude, 60.17f);

    // Without a location: no marker, and the whole world.
    ContactHandle nowhere = AddContact("nowhere", 0, 0, 0, false);
    model.ShowContact(nowhere);
    EXPECT_TRUE(model.markers().empty());
    EXPECT_EQ(model.zoom(), 1);
    EXPECT_EQ(model.selectedContact(), nowhere);
    model.ShowContact(nullptr);
    EXPECT_TRUE(model.contacts().empty());
}

TEST_F(MapModelTest, AGroupShowsItsLocatedMembersAndFollowsMembershipChanges)
{
    model.SetViewSize(240, 320);
    GroupHandle group = QV_GetGroup(77, 1);
    ContactHandle carol = AddContact("carol", 48.2f, 16.37f);
    ContactHandle dave = AddContact("dave", 0, 0, 0, false);
    ContactHandle erin = AddContact("erin", 45.46f, 9.19f, 300);
    QV_AddGroupMember(group, carol);
    QV_AddGroupMember(group, dave);
    model.ShowGroup(group);
    EXPECT_EQ(model.contacts().size(), 2u);
    EXPECT_EQ(model.markers().size(), 1u);
    EXPECT_EQ(model.markers().at(carol).accuracy, 100.0f); // none given
    QV_AddGroupMember(group, erin);
    EXPECT_EQ(model.contacts().size(), 3u);
    EXPECT_EQ(model.markers().size(), 2u);
    QV_RemoveGroupMember(group, carol);
    EXPECT_EQ(model.markers().count(carol), 0u);
    model.ShowGroup(nullptr);
    EXPECT_TRUE(model.contacts().empty());
    // Released: the group no longer reaches the model.
    QV_AddGroupMember(group, carol);
    EXPECT_TRUE(model.contacts().empty());
    QV_ReleaseGroup(group);
}

TEST_F(MapModelTest, MissingTilesAreAskedForAndCachedParentsOrChildrenStandIn)
{
    model.SetViewSize(256, 256);
    model.SetZoom(4);
    // The view exactly over tile (5, 9) (half a pixel on, as the centre's floats round).
    model.SetCentre(static_cast<float>(MapModel::YToLatitude(9 * 256 + 128.5, 4)),
                    static_cast<float>(MapModel::XToLongitude(5 * 256 + 128.5, 4)));
    ASSERT_EQ(model.centreX(), 5 * 256 + 128);
    ASSERT_EQ(model.centreY(), 9 * 256 + 128);

    // Nothing cached: the cell's own tile alone, asked for (after the attribution's pseudo-tile).
    model.ConstrainView();
    ASSERT_TRUE(model.BuildDrawList(list));
    ASSERT_EQ(list.tileItems.size(), 1u);
    EXPECT_STREQ(list.tileItems[0].tile()->key, "4-5-9");
    EXPECT_EQ(asked.front(), kPlaceholderTileKey);
    EXPECT_EQ(tiles->RequestQueue().front(), "4-5-9");

    // Two of the four children cached: two quarters over the cell's own item.
    Deliver(10, 19, 5, "child-a");
    Deliver(11, 18, 5, "child-b");
    ASSERT_TRUE(model.BuildDrawList(list)); // the new tile marked the tiles dirty
    ASSERT_EQ(list.tileItems.size(), 3u);
    EXPECT_STREQ(list.tileItems[1].tile()->key, "5-11-18");
    EXPECT_EQ(list.tileItems[1].destX, 128);
    EXPECT_EQ(list.tileItems[1].destY, 0);
    EXPECT_EQ(list.tileItems[1].destWidth, 128);
    EXPECT_EQ(list.tileItems[1].srcWidth, 256);
    EXPECT_STREQ(list.tileItems[2].tile()->key, "5-10-19");
    EXPECT_EQ(list.tileItems[2].destY, 128);

    // The parent cached: its lower-right quarter doubled, and the children no longer needed.
    Deliver(2, 4, 3, "parent", "Parent Survey");
    ASSERT_TRUE(model.BuildDrawList(list));
    ASSERT_EQ(list.tileItems.size(), 2u);
    const MapTileItem& quarter = list.tileItems[1];
    EXPECT_STREQ(quarter.tile()->key, "3-2-4");
    EXPECT_EQ(quarter.srcX, 128);
    EXPECT_EQ(quarter.srcY, 128);
    EXPECT_EQ(quarter.srcWidth, 128);
    EXPECT_EQ(quarter.srcHeight, 128);
    EXPECT_EQ(quarter.destWidth, 256);
    EXPECT_EQ(quarter.destHeight, 256);
    EXPECT_EQ(list.attributionText, ", Parent Survey");

    // The tile itself: alone again, and nothing rebuilt while nothing changed.
    Deliver(5, 9, 4, "own", "Own Survey");
    ASSERT_TRUE(model.BuildDrawList(list));
    ASSERT_EQ(list.tileItems.size(), 1u);
    EXPECT_EQ(list.attributionText, ", Own Survey");
    EXPECT_FALSE(model.BuildDrawList(list));
}

TEST_F(MapModelTest, TilesAreClippedToTheViewAndHeldWhileListed)
{
    model.SetViewSize(240, 320);
    model.SetZoom(2);
    model.SetCentre(20, 30);
    model.ConstrainView();
    Deliver(100, 100, 100, "attribution picture", "Base Maps");
    ASSERT_TRUE(model.BuildDrawList(list));
    EXPECT_EQ(list.attributionImage, "attribution picture");
    EXPECT_EQ(list.attributionText, "Base Maps");
    int covered = 0;
    for (const MapTileItem& item : list.tileItems) {
        EXPECT_GE(item.destX, 0);
        EXPECT_GE(item.destY, 0);
        EXPECT_LE(item.destX + item.destWidth, 240);
        EXPECT_LE(item.destY + item.destHeight, 320);
        // At the tile's own zoom, source and destination are the same size.
        EXPECT_EQ(item.srcWidth, item.destWidth);
        EXPECT_EQ(item.srcX, item.destX - item.left);
        EXPECT_EQ(item.tile()->UseCount(), 1);
        covered += item.destWidth * item.destHeight;
    }
    EXPECT_EQ(covered, 240 * 320);
    list.tileItems.clear();
    EXPECT_EQ(tiles->GetTile(0, 0, 2, "2-0-0")->UseCount(), 0);
}

}
