#include <connmgr.h>

#include "devices/DeviceSimulator.h"
#include "kernel/KernelObject.h"

#include <thread>

using namespace platform;

const GUID IID_DestNetInternet = { 0x436ef144, 0xb4fb, 0x4863, { 0xa0, 0x41, 0x8f, 0x90, 0x5a, 0x62, 0xc5, 0x72 } };

namespace {

class DataConnection : public KernelObject {
public:
    explicit DataConnection(DWORD status) : status(status) { }
    DWORD status { CONNMGR_STATUS_UNKNOWN };
};

}

HRESULT ConnMgrMapURL(LPCWSTR url, GUID* network, DWORD* index)
{
    if (!url || !network)
        return E_INVALIDARG;
    *network = IID_DestNetInternet;
    if (index)
        *index = 0;
    return S_OK;
}

HRESULT ConnMgrEstablishConnectionSync(CONNMGR_CONNECTIONINFO* info, HANDLE* connection, DWORD timeout, DWORD* status)
{
    if (!info || !connection)
        return E_INVALIDARG;
    DeviceSimulator::Get().CountDataConnectionRequest();
    DWORD result = CONNMGR_STATUS_CONNECTED;
    HRESULT hr = S_OK;
    switch (DeviceSimulator::Get().data_connection()) {
    case simulator::DataConnection::Up:
        break;
    case simulator::DataConnection::Fails:
        result = CONNMGR_STATUS_CONNECTIONFAILED;
        hr = E_FAIL;
        break;
    case simulator::DataConnection::TimesOut:
        Sleep(timeout == INFINITE ? 30000 : timeout);
        result = CONNMGR_STATUS_WAITINGCONNECTION;
        hr = E_FAIL;
        break;
    }
    *connection = AddHandle(std::make_shared<DataConnection>(result));
    if (status)
        *status = result;
    return hr;
}

HRESULT ConnMgrEstablishConnection(CONNMGR_CONNECTIONINFO* info, HANDLE* connection)
{
    DWORD status;
    HRESULT hr = ConnMgrEstablishConnectionSync(info, connection, 0, &status);
    return hr == S_OK || status == CONNMGR_STATUS_WAITINGCONNECTION ? S_OK : hr;
}

HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD* status)
{
    auto c = LookupHandleAs<DataConnection>(connection);
    if (!c || !status)
        return E_INVALIDARG;
    *status = c->status;
    return S_OK;
}

HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG)
{
    auto c = LookupHandleAs<DataConnection>(connection);
    if (!c)
        return E_INVALIDARG;
    c->status = CONNMGR_STATUS_DISCONNECTED;
    return S_OK;
}
