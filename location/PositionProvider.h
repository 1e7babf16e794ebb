// What every position provider offers the managers and the report: beacon providers list the
// radio transmitters they heard, location providers a position fix. A refresh that IsAsync
// ends later with the manager's refreshed event.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>

// Provider kinds, which choose the report's id prefixes and type texts. Beacon providers:
inline constexpr int32_t kCellBeacons = 0;
inline constexpr int32_t kWifiBeacons = 1;
// WiFi beacons reported with the type "WiFi" whatever type they carry.
inline constexpr int32_t kTypedWifiBeacons = 3;
// Location providers:
inline constexpr int32_t kComboLocation = 0;
inline constexpr int32_t kGpsLocation = 1;

struct Beacon {
    std::string name; // for display: "Primary Cell", "SSID: <network>"
    std::string type; // "Cell", "WiFi"
    std::string id;   // cell "mcc-mnc-lac-cell", access point 12 hex digits
};

struct BeaconReading {
    Beacon beacon;
    int32_t signal { 0 };
};

// Readings are kept once per (type, id), ordered byte-wise.
struct BeaconReadingOrder {
    bool operator()(const BeaconReading& a, const BeaconReading& b) const
    {
        return std::tie(a.beacon.type, a.beacon.id) < std::tie(b.beacon.type, b.beacon.id);
    }
};
using BeaconReadingSet = std::set<BeaconReading, BeaconReadingOrder>;

// A position fix as the report carries it: decimal texts with a point.
struct LocationReading {
    std::string kind;
    std::string latitude;
    std::string longitude;
    std::string accuracy;
    std::string satellites;
};

class PositionProvider {
public:
    virtual ~PositionProvider() = default;

    virtual std::string Name() const = 0;
    // Chooses the report's id prefix and type text.
    virtual int32_t Kind() const = 0;
    // Starts a refresh; true when one was started.
    virtual bool Refresh() = 0;
    // True when a started refresh ends later with the refreshed event.
    virtual bool IsAsync() const = 0;
    virtual void Start() { m_enabled = true; }
    virtual void Stop() { m_enabled = false; }

    bool Enabled() const { return m_enabled; }

protected:
    bool m_enabled { false };
};

class BeaconProvider : public PositionProvider {
public:
    // Adds this provider's readings to `out`.
    virtual void ListBeacons(BeaconReadingSet& out) = 0;
};

class LocationProvider : public PositionProvider {
public:
    // True with the fix's texts written, false without a fix.
    virtual bool GetReading(LocationReading& out) = 0;
    virtual bool IsActive() { return m_enabled; }
};
