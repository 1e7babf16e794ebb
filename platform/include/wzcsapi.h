// Wireless zero configuration: the WiFi interfaces and the access points their scans saw.
// Loaded at run time ("wzcsapi.dll"); absent on a device without WiFi.
#pragma once

#include <windows.h>

typedef struct {
    DWORD dwDataLen;
    LPBYTE pData;
} RAW_DATA, *PRAW_DATA;

typedef struct {
    LPWSTR wszGuid;
} INTF_KEY_ENTRY, *PINTF_KEY_ENTRY;

// pIntfs is allocated with LocalAlloc; the caller frees it with LocalFree.
typedef struct {
    DWORD dwNumIntfs;
    PINTF_KEY_ENTRY pIntfs;
} INTFS_KEY_TABLE, *PINTFS_KEY_TABLE;

typedef struct {
    LPWSTR wszGuid;
    LPWSTR wszDescr;
    ULONG ulMediaState;
    ULONG ulMediaType;
    ULONG ulPhysicalMediaType;
    INT nInfraMode;
    INT nAuthMode;
    INT nWepStatus;
    DWORD dwCtlFlags;
    DWORD dwCapabilities;
    RAW_DATA rdSSID;
    RAW_DATA rdBSSID;
    RAW_DATA rdBSSIDList;
    RAW_DATA rdStSSIDList;
    RAW_DATA rdCtrlData;
    // 0 while the BSSID list holds NDIS_WLAN_BSSID items; otherwise the items are the longer
    // kind (WZC_BSSID_EXTENDED_SIZE bytes, each field WZC_BSSID_EXTENDED_SHIFT bytes further on).
    BOOL bInitialized;
} INTF_ENTRY, *PINTF_ENTRY;

#define INTF_ALL 0xFFFFFFFFu
#define INTF_DESCR 0x00010000u
#define INTF_NDISMEDIA 0x00020000u
#define INTF_ALL_OIDS 0xFFF00000u
#define INTF_INFRAMODE 0x00100000u
#define INTF_AUTHMODE 0x00200000u
#define INTF_WEPSTATUS 0x00400000u
#define INTF_SSID 0x00800000u
#define INTF_BSSID 0x01000000u
#define INTF_BSSIDLIST 0x04000000u
#define INTF_LIST_SCAN 0x08000000u

#define INTFCTL_ENABLED 0x00008000u
#define INTFCTL_FALLBACK 0x00004000u
#define INTFCTL_OIDSSUPP 0x00002000u

typedef UCHAR NDIS_802_11_MAC_ADDRESS[6];
typedef struct _NDIS_802_11_SSID {
    ULONG SsidLength;
    UCHAR Ssid[32];
} NDIS_802_11_SSID;
typedef struct _NDIS_802_11_CONFIGURATION_FH {
    ULONG Length;
    ULONG HopPattern;
    ULONG HopSet;
    ULONG DwellTime;
} NDIS_802_11_CONFIGURATION_FH;
typedef struct _NDIS_802_11_CONFIGURATION {
    ULONG Length;
    ULONG BeaconPeriod;
    ULONG ATIMWindow;
    ULONG DSConfig;
    NDIS_802_11_CONFIGURATION_FH FHConfig;
} NDIS_802_11_CONFIGURATION;
typedef enum { Ndis802_11IBSS = 0, Ndis802_11Infrastructure, Ndis802_11AutoUnknown } NDIS_802_11_NETWORK_INFRASTRUCTURE;

typedef struct _NDIS_WLAN_BSSID {
    ULONG Length;
    NDIS_802_11_MAC_ADDRESS MacAddress;
    UCHAR Reserved[2];
    NDIS_802_11_SSID Ssid;
    ULONG Privacy;
    LONG Rssi; // dBm
    ULONG NetworkTypeInUse;
    NDIS_802_11_CONFIGURATION Configuration;
    ULONG InfrastructureMode;
    UCHAR SupportedRates[8];
} NDIS_WLAN_BSSID, *PNDIS_WLAN_BSSID;
static_assert(sizeof(NDIS_WLAN_BSSID) == 104, "the device's record size");

// The list in rdBSSIDList: a count, then the items at a fixed stride.
typedef struct _NDIS_802_11_BSSID_LIST {
    ULONG NumberOfItems;
    NDIS_WLAN_BSSID Bssid[1];
} NDIS_802_11_BSSID_LIST, *PNDIS_802_11_BSSID_LIST;

#define WZC_BSSID_EXTENDED_SIZE 196
#define WZC_BSSID_EXTENDED_SHIFT 8

PLATFORM_API DWORD WZCEnumInterfaces(LPWSTR server, PINTFS_KEY_TABLE interfaces);
// Answers the last finished scan of the interface named by wszGuid; frees nothing in `entry`.
PLATFORM_API DWORD WZCQueryInterface(LPWSTR server, DWORD fields, PINTF_ENTRY entry, LPDWORD answered);
// Starts a new scan; its results are there for WZCQueryInterface once it ends.
PLATFORM_API DWORD WZCRefreshInterface(LPWSTR server, DWORD fields, PINTF_ENTRY entry, LPDWORD answered);
// Frees what WZCQueryInterface allocated inside `entry`.
PLATFORM_API void WZCDeleteIntfObj(PINTF_ENTRY entry);
