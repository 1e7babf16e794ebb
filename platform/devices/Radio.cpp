// The radio interface. Every request answers a command id at once and its result later, on the
// radio's own thread, after the simulator's answer delay: never inside the request call, also
// when the request is made from inside a result callback. After RIL_Deinitialize returns, no
// callback of that handle runs again.
#include "devices/DeviceProfile.h"
#include "devices/DeviceSimulator.h"
#include "devices/DeviceWorker.h"
#include "kernel/KernelObject.h"

#include <ril.h>

#include <atomic>
#include <cstring>
#include <sstream>

using namespace platform;

namespace {

class RilClient : public KernelObject {
public:
    RILRESULTCALLBACK result { nullptr };
    DWORD_PTR parameter { 0 };
    std::atomic<bool> open { true };
};

enum class Request { CellTower, Operator, Signal };

const char* name_of(Request r)
{
    switch (r) {
    case Request::CellTower:
        return "cell";
    case Request::Operator:
        return "operator";
    case Request::Signal:
        return "signal";
    }
    return "";
}

// "mcc=234 mnc=15 lac=1000 cell=4321 rx=20", each field optional.
RILCELLTOWERINFO cell_tower(const std::string& text)
{
    RILCELLTOWERINFO info {};
    info.cbSize = sizeof info;
    std::istringstream in(text);
    std::string field;
    while (in >> field) {
        auto eq = field.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = field.substr(0, eq);
        DWORD value = static_cast<DWORD>(std::strtoul(field.c_str() + eq + 1, nullptr, 10));
        if (key == "mcc") {
            info.dwMobileCountryCode = value;
            info.dwParams |= RIL_PARAM_CTI_MOBILECOUNTRYCODE;
        } else if (key == "mnc") {
            info.dwMobileNetworkCode = value;
            info.dwParams |= RIL_PARAM_CTI_MOBILENETWORKCODE;
        } else if (key == "lac") {
            info.dwLocationAreaCode = value;
            info.dwParams |= RIL_PARAM_CTI_LOCATIONAREACODE;
        } else if (key == "cell") {
            info.dwCellID = value;
            info.dwParams |= RIL_PARAM_CTI_CELLID;
        } else if (key == "rx") {
            info.dwRxLevel = value;
            info.dwParams |= RIL_PARAM_CTI_RXLEVEL;
        }
    }
    return info;
}

class Radio {
public:
    static Radio& Get()
    {
        static auto* radio = new Radio;
        return *radio;
    }

    HRESULT Ask(HRIL handle, Request request)
    {
        auto client = LookupHandleAs<RilClient>(handle);
        if (!client || !client->open)
            return E_INVALIDARG;
        auto& simulator = DeviceSimulator::Get();
        HRESULT id = m_next_id.fetch_add(1);
        simulator.Record("radio", "request " + std::to_string(id) + " " + name_of(request));
        DWORD delay = static_cast<DWORD>(std::strtoul(simulator.Setting("radio.delay").value_or("50").c_str(), nullptr, 10));
        m_worker.After(delay, client.get(), [client, id, request] { Answer(*client, id, request); });
        return id;
    }

    void Close(HRIL handle)
    {
        auto client = LookupHandleAs<RilClient>(handle);
        if (!client)
            return;
        client->open = false;
        m_worker.Cancel(client.get());
        RemoveHandle(handle);
        DeviceSimulator::Get().Record("radio", "deinit");
    }

private:
    // What the radio sees when it answers.
    static void Answer(RilClient& client, HRESULT id, Request request)
    {
        if (!client.open)
            return;
        auto& simulator = DeviceSimulator::Get();
        DWORD failure = simulator.Setting("radio").value_or("on") != "on" ? RIL_RESULT_RADIOOFF
            : simulator.Setting("radio.result").value_or("ok") == "error"  ? RIL_RESULT_ERROR
                                                                           : 0;
        simulator.Record("radio", "answer " + std::to_string(id) + (failure ? " error" : " ok"));
        if (failure) {
            client.result(failure, id, nullptr, 0, client.parameter);
            return;
        }
        switch (request) {
        case Request::CellTower: {
            RILCELLTOWERINFO info = cell_tower(simulator.Setting("radio.cell").value_or(""));
            client.result(RIL_RESULT_OK, id, &info, sizeof info, client.parameter);
            break;
        }
        case Request::Operator: {
            RILOPERATORNAMES names {};
            names.cbSize = sizeof names;
            if (auto numeric = simulator.Setting("radio.operator")) {
                std::strncpy(names.szNumName, numeric->c_str(), sizeof names.szNumName - 1);
                names.dwParams |= RIL_PARAM_ON_NUMNAME;
            }
            client.result(RIL_RESULT_OK, id, &names, sizeof names, client.parameter);
            break;
        }
        case Request::Signal: {
            RILSIGNALQUALITY quality {};
            quality.cbSize = sizeof quality;
            if (auto strength = simulator.Setting("radio.signal")) {
                quality.nSignalStrength = std::atoi(strength->c_str());
                quality.dwParams |= RIL_PARAM_SQ_SIGNALSTRENGTH;
            }
            client.result(RIL_RESULT_OK, id, &quality, sizeof quality, client.parameter);
            break;
        }
        }
    }

    std::atomic<HRESULT> m_next_id { 1 };
    DeviceWorker m_worker;
};

}

HRESULT RIL_Initialize(DWORD, RILRESULTCALLBACK result, RILNOTIFYCALLBACK, DWORD, DWORD_PTR parameter, HRIL* handle)
{
    if (!handle || !result)
        return E_INVALIDARG;
    *handle = nullptr;
    std::string state = DeviceSimulator::Get().Setting("radio").value_or("on");
    if (!DevicePresent(Device::Radio) || state != "on") {
        DeviceSimulator::Get().Record("radio", "init refused (" + state + ")");
        return DevicePresent(Device::Radio) ? E_RIL_RADIOOFF : E_RIL_RADIONOTPRESENT;
    }
    auto client = std::make_shared<RilClient>();
    client->result = result;
    client->parameter = parameter;
    *handle = AddHandle(client);
    DeviceSimulator::Get().Record("radio", "init");
    return S_OK;
}

HRESULT RIL_Deinitialize(HRIL handle)
{
    if (!LookupHandleAs<RilClient>(handle))
        return E_INVALIDARG;
    Radio::Get().Close(handle);
    return S_OK;
}

HRESULT RIL_GetCellTowerInfo(HRIL handle)
{
    return Radio::Get().Ask(handle, Request::CellTower);
}

HRESULT RIL_GetCurrentOperator(HRIL handle, DWORD format)
{
    if (format < RIL_OPFORMAT_LONG || format > RIL_OPFORMAT_NUM)
        return E_INVALIDARG;
    return Radio::Get().Ask(handle, Request::Operator);
}

HRESULT RIL_GetSignalQuality(HRIL handle)
{
    return Radio::Get().Ask(handle, Request::Signal);
}
