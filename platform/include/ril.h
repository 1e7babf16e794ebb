// The radio interface: the serving cell, the operator and the signal. Requests answer later,
// through the result callback on the radio's own thread.
#pragma once

#include <windows.h>

typedef HANDLE HRIL;
typedef HRIL* LPHRIL;

// dwCode of a result.
#define RIL_RESULT_OK 0x00000001u
#define RIL_RESULT_NOCARRIER 0x00000002u
#define RIL_RESULT_ERROR 0x00000003u
#define RIL_RESULT_NODIALTONE 0x00000004u
#define RIL_RESULT_BUSY 0x00000005u
#define RIL_RESULT_NOANSWER 0x00000006u
#define RIL_RESULT_RADIOOFF 0x00000008u

#define RIL_NCLASS_ALL 0x00FF0000u

#define RIL_OPFORMAT_LONG 0x00000001u
#define RIL_OPFORMAT_SHORT 0x00000002u
#define RIL_OPFORMAT_NUM 0x00000003u

#define E_RIL_RADIOOFF ((HRESULT)0x80072005L)
#define E_RIL_RADIONOTPRESENT ((HRESULT)0x80072008L)

// The parameter is pointer-sized so that an object fits.
typedef void (*RILRESULTCALLBACK)(DWORD code, HRESULT command_id, const void* data, DWORD size, DWORD_PTR parameter);
typedef void (*RILNOTIFYCALLBACK)(DWORD code, const void* data, DWORD size, DWORD_PTR parameter);

typedef struct rilcelltowerinfo_tag {
    DWORD cbSize;
    DWORD dwParams;
    DWORD dwMobileCountryCode;
    DWORD dwMobileNetworkCode;
    DWORD dwLocationAreaCode;
    DWORD dwCellID;
    DWORD dwBaseStationID;
    DWORD dwBroadcastControlChannel;
    DWORD dwRxLevel;
    DWORD dwRxLevelFull;
    DWORD dwRxLevelSub;
    DWORD dwRxQuality;
    DWORD dwRxQualityFull;
    DWORD dwRxQualitySub;
    DWORD dwIdleTimeSlot;
    DWORD dwTimingAdvance;
    DWORD dwGPRSCellID;
    DWORD dwGPRSBaseStationID;
    DWORD dwNumBCCH;
    BYTE rgbBCCH[48];
    BYTE rgbNMR[16];
} RILCELLTOWERINFO, *LPRILCELLTOWERINFO;

#define RIL_PARAM_CTI_MOBILECOUNTRYCODE 0x00000001u
#define RIL_PARAM_CTI_MOBILENETWORKCODE 0x00000002u
#define RIL_PARAM_CTI_LOCATIONAREACODE 0x00000004u
#define RIL_PARAM_CTI_CELLID 0x00000008u
#define RIL_PARAM_CTI_BASESTATIONID 0x00000010u
#define RIL_PARAM_CTI_BROADCASTCONTROLCHANNEL 0x00000020u
#define RIL_PARAM_CTI_RXLEVEL 0x00000040u

#define MAXLENGTH_OPERATOR_LONG 32
#define MAXLENGTH_OPERATOR_SHORT 16
#define MAXLENGTH_OPERATOR_NUMERIC 16
#define MAXLENGTH_OPERATOR_COUNTRY_CODE 8

typedef struct riloperatornames_tag {
    DWORD cbSize;
    DWORD dwParams;
    char szLongName[MAXLENGTH_OPERATOR_LONG];
    char szShortName[MAXLENGTH_OPERATOR_SHORT];
    char szNumName[MAXLENGTH_OPERATOR_NUMERIC];
    char szCountryCode[MAXLENGTH_OPERATOR_COUNTRY_CODE];
} RILOPERATORNAMES, *LPRILOPERATORNAMES;

#define RIL_PARAM_ON_LONGNAME 0x00000001u
#define RIL_PARAM_ON_SHORTNAME 0x00000002u
#define RIL_PARAM_ON_NUMNAME 0x00000004u
#define RIL_PARAM_ON_COUNTRY_CODE 0x00000008u

typedef struct rilsignalquality_tag {
    DWORD cbSize;
    DWORD dwParams;
    int nSignalStrength;
    int nMinSignalStrength;
    int nMaxSignalStrength;
    DWORD dwBitErrorRate;
    int nLowSignalStrength;
    int nHighSignalStrength;
} RILSIGNALQUALITY, *LPRILSIGNALQUALITY;

#define RIL_PARAM_SQ_SIGNALSTRENGTH 0x00000001u
#define RIL_PARAM_SQ_MINSIGNALSTRENGTH 0x00000002u
#define RIL_PARAM_SQ_MAXSIGNALSTRENGTH 0x00000004u
#define RIL_PARAM_SQ_BITERRORRATE 0x00000008u

PLATFORM_API HRESULT RIL_Initialize(DWORD index, RILRESULTCALLBACK result, RILNOTIFYCALLBACK notify,
                                    DWORD notification_classes, DWORD_PTR parameter, HRIL* handle);
// After it returns no callback of `handle` runs any more.
PLATFORM_API HRESULT RIL_Deinitialize(HRIL handle);
// Each answers a command id (> 0) now and the result later, or an error.
PLATFORM_API HRESULT RIL_GetCellTowerInfo(HRIL handle);
PLATFORM_API HRESULT RIL_GetCurrentOperator(HRIL handle, DWORD format);
PLATFORM_API HRESULT RIL_GetSignalQuality(HRIL handle);
