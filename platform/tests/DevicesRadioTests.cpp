// The radio interface: results come later on the radio's own thread, also for requests made
// from a result callback; they carry what the simulator's cell, operator and signal say; none
// comes after RIL_Deinitialize has returned.
#include "SimulatedDevice.h"

#include <ril.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace {

using platform::testing::SimulatedDevice;

// A client that, like the location provider, registers each command id under its lock after
// the request returns, and looks it up when the result comes.
struct Client {
    std::recursive_mutex lock;
    std::map<HRESULT, std::string> pending;
    std::vector<std::string> answers; // "<kind> <code>" in arrival order
    std::vector<std::string> faults;
    std::atomic<int> depth { 0 };
    DWORD caller_thread { GetCurrentThreadId() };
    std::function<void(Client&, HRESULT, const std::string&, const void*)> on_answer;
    HRIL handle { nullptr };
    RILCELLTOWERINFO cell {};
    RILOPERATORNAMES op {};
    RILSIGNALQUALITY signal {};

    void Ask(const std::string& kind)
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        HRESULT id = kind == "cell" ? RIL_GetCellTowerInfo(handle)
            : kind == "operator"    ? RIL_GetCurrentOperator(handle, RIL_OPFORMAT_NUM)
                                    : RIL_GetSignalQuality(handle);
        if (id <= 0)
            faults.push_back("request " + kind + " failed");
        else
            pending[id] = kind;
    }
    size_t Answered()
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        return answers.size();
    }

    static void Result(DWORD code, HRESULT id, const void* data, DWORD size, DWORD_PTR parameter)
    {
        auto& self = *reinterpret_cast<Client*>(parameter);
        if (++self.depth > 1)
            self.faults.push_back("a result inside another");
        if (GetCurrentThreadId() == self.caller_thread)
            self.faults.push_back("a result on the caller's thread");
        {
            std::lock_guard<std::recursive_mutex> hold(self.lock);
            auto it = self.pending.find(id);
            if (it == self.pending.end()) {
                self.faults.push_back("a result for an id not yet registered: " + std::to_string(id));
            } else {
                std::string kind = it->second;
                self.pending.erase(it);
                self.answers.push_back(kind + " " + std::to_string(code));
                if (code == RIL_RESULT_OK && kind == "cell" && size == sizeof self.cell)
                    std::memcpy(&self.cell, data, size);
                if (code == RIL_RESULT_OK && kind == "operator" && size == sizeof self.op)
                    std::memcpy(&self.op, data, size);
                if (code == RIL_RESULT_OK && kind == "signal" && size == sizeof self.signal)
                    std::memcpy(&self.signal, data, size);
                if (self.on_answer)
                    self.on_answer(self, code, kind, data);
            }
        }
        --self.depth;
    }
    static void Notify(DWORD, const void*, DWORD, DWORD_PTR) { }
};

class Radio : public SimulatedDevice {
protected:
    void Open(Client& client)
    {
        ASSERT_EQ(RIL_Initialize(1, Client::Result, Client::Notify, 0xFFFFFFFF, reinterpret_cast<DWORD_PTR>(&client), &client.handle), S_OK);
        ASSERT_NE(client.handle, nullptr);
    }
};

TEST_F(Radio, AnswersComeLaterOnItsOwnThreadAlsoForRequestsMadeInsideAnAnswer)
{
    Set("radio.cell", "mcc=199 mnc=15 lac=1000 cell=4321 rx=20");
    Set("radio.operator", "23415");
    Set("radio.signal", "-71");
    Client client;
    // As the location provider does: a cell answer asks for the operator, that one for the signal.
    client.on_answer = [](Client& c, DWORD code, const std::string& kind, const void*) {
        if (code == RIL_RESULT_OK && kind == "cell")
            c.Ask("operator");
        else if (code == RIL_RESULT_OK && kind == "operator")
            c.Ask("signal");
    };
    Open(client);
    client.Ask("cell");
    ASSERT_TRUE(PassTimeUntil([&] { return client.Answered() == 3; }));
    EXPECT_EQ(client.faults, std::vector<std::string> {});
    EXPECT_EQ(client.answers, (std::vector<std::string> { "cell 1", "operator 1", "signal 1" }));

    EXPECT_EQ(client.cell.dwParams, RIL_PARAM_CTI_MOBILECOUNTRYCODE | RIL_PARAM_CTI_MOBILENETWORKCODE | RIL_PARAM_CTI_LOCATIONAREACODE
                                        | RIL_PARAM_CTI_CELLID | RIL_PARAM_CTI_RXLEVEL);
    EXPECT_EQ(client.cell.dwMobileCountryCode, 199u);
    EXPECT_EQ(client.cell.dwMobileNetworkCode, 15u);
    EXPECT_EQ(client.cell.dwLocationAreaCode, 1000u);
    EXPECT_EQ(client.cell.dwCellID, 4321u);
    EXPECT_EQ(client.cell.dwRxLevel, 20u);
    EXPECT_TRUE(client.op.dwParams & RIL_PARAM_ON_NUMNAME);
    EXPECT_STREQ(client.op.szNumName, "23415");
    EXPECT_TRUE(client.signal.dwParams & RIL_PARAM_SQ_SIGNALSTRENGTH);
    EXPECT_EQ(client.signal.nSignalStrength, -71);

    // Each answer is recorded no earlier than the answer delay after its request.
    auto records = platform::simulator::Records("radio");
    std::map<std::string, DWORD> asked;
    int answers = 0;
    for (const auto& r : records) {
        if (r.text.rfind("request ", 0) == 0)
            asked[r.text.substr(8, r.text.find(' ', 8) - 8)] = r.time;
        if (r.text.rfind("answer ", 0) == 0) {
            ++answers;
            std::string id = r.text.substr(7, r.text.find(' ', 7) - 7);
            ASSERT_TRUE(asked.count(id)) << r.text;
            EXPECT_GE(r.time - asked[id], 50u) << r.text;
        }
    }
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(RIL_Deinitialize(client.handle), S_OK);
}

TEST_F(Radio, AnswersCarryWhatTheSimulatorSaysAndItsFailures)
{
    struct Case {
        const char* cell;
        const char* op;
        const char* result;
        DWORD cell_params;
        const char* num_name; // nullptr: none
        DWORD code;
    };
    const Case cases[] = {
        { "mcc=234 mnc=15 lac=7 cell=9 rx=30", "310260", "ok", 0x4F, "310260", RIL_RESULT_OK },
        { "lac=7 cell=9", nullptr, "ok", RIL_PARAM_CTI_LOCATIONAREACODE | RIL_PARAM_CTI_CELLID, nullptr, RIL_RESULT_OK },
        { "", nullptr, "ok", 0, nullptr, RIL_RESULT_OK },
        { "mcc=234", "23415", "error", 0, nullptr, RIL_RESULT_ERROR },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        Set("radio.cell", c.cell);
        Set("radio.operator", c.op ? c.op : "");
        Set("radio.result", c.result);
        Client client;
        Open(client);
        client.Ask("cell");
        client.Ask("operator");
        ASSERT_TRUE(PassTimeUntil([&] { return client.Answered() == 2; }));
        EXPECT_EQ(client.faults, std::vector<std::string> {});
        EXPECT_EQ(client.answers[0], "cell " + std::to_string(c.code));
        EXPECT_EQ(client.cell.dwParams, c.cell_params);
        EXPECT_EQ((client.op.dwParams & RIL_PARAM_ON_NUMNAME) != 0, c.num_name != nullptr);
        if (c.num_name) {
            EXPECT_STREQ(client.op.szNumName, c.num_name);
        }
        RIL_Deinitialize(client.handle);
    }
}

TEST_F(Radio, WithoutARadioNothingIsOpened)
{
    for (const char* state : { "off", "absent" }) {
        Set("radio", state);
        Client client;
        client.handle = reinterpret_cast<HRIL>(1);
        EXPECT_LT(RIL_Initialize(1, Client::Result, Client::Notify, 0xFFFFFFFF, 0, &client.handle), 0) << state;
        EXPECT_EQ(client.handle, nullptr) << state;
    }
    EXPECT_LT(RIL_GetCellTowerInfo(nullptr), 0);
    EXPECT_EQ(Texts("radio"), (std::vector<std::string> { "init refused (off)", "init refused (absent)" }));
}

TEST_F(Radio, LateAnswersStillComeAndNoneAfterDeinitialize)
{
    Set("radio.cell", "mcc=234 mnc=15 lac=7 cell=9 rx=30");
    {
        // An answer past the caller's 6 s time-out still arrives (the caller drops it).
        Set("radio.delay", "7000");
        Client client;
        Open(client);
        DWORD asked = GetTickCount();
        client.Ask("cell");
        ASSERT_TRUE(PassTimeUntil([&] { return client.Answered() == 1; }, 10000));
        EXPECT_GE(GetTickCount() - asked, 7000u);
        RIL_Deinitialize(client.handle);
    }
    Set("radio.delay", "100");
    {
        // Requests pending at deinitialisation are never answered.
        Client client;
        Open(client);
        client.Ask("cell");
        client.Ask("signal");
        EXPECT_EQ(RIL_Deinitialize(client.handle), S_OK);
        PassTime(300);
        EXPECT_EQ(client.Answered(), 0u);
    }
    {
        // Deinitialising from inside an answer: the follow-up asked just before never comes.
        Client client;
        client.on_answer = [](Client& c, DWORD, const std::string& kind, const void*) {
            if (kind == "cell") {
                c.Ask("operator");
                RIL_Deinitialize(c.handle);
            }
        };
        Open(client);
        client.Ask("cell");
        ASSERT_TRUE(PassTimeUntil([&] { return client.Answered() == 1; }));
        PassTime(300);
        EXPECT_EQ(client.answers, std::vector<std::string> { "cell 1" });
    }
    {
        // Deinitialising while an answer runs waits for it; nothing runs afterwards.
        std::atomic<bool> running { false };
        std::atomic<bool> ended { false };
        Client client;
        client.on_answer = [&](Client& c, DWORD, const std::string&, const void*) {
            running = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            c.Ask("signal");
            ended = true;
        };
        Open(client);
        client.Ask("cell");
        ASSERT_TRUE(PassTimeUntil([&] { return running.load(); }));
        EXPECT_EQ(RIL_Deinitialize(client.handle), S_OK);
        EXPECT_TRUE(ended);
        PassTime(300);
        EXPECT_EQ(client.Answered(), 1u);
    }
}

}
