// The named functions that change the user's contacts and groups, called as the user interface
// calls them, against the development server: what goes on the wire, and what each result code
// does to the store, to the blocked list and to the caller's callback; offline, each caller hears
// 100 before the call returns.
#include "EventCounter.h"
#include "RequestAnswers.h"
#include "ServerFixture.h"
#include "StoreViews.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using servertest::SessionTest;

namespace {

class ContactGroupRequestTest : public SessionTest {
protected:
    intptr_t Call(const char* pattern, void* parameter)
    {
        const OwnedService service(QV_GetPrimaryService());
        return QV_CallFunction(ServiceFunctionName(pattern, service.Get()).c_str(), parameter);
    }

    TextRequestRecord Text(const char* first, const char* second)
    {
        return TextRequestRecord { sizeof(TextRequestRecord), first, second, &RequestAnswers::Record, &answers };
    }

    // Every answer the server sent before now has been handled: it answers in order, and a tile
    // request always gets its answer.
    void Settle()
    {
        RequestAnswers barrier;
        TileQuery tile {};
        tile.size = sizeof tile;
        tile.callback = &RequestAnswers::Record;
        tile.userData = &barrier;
        ASSERT_EQ(QV_CallFunction(kFunctionGetTile, &tile), 1);
        ASSERT_TRUE(PumpUntil([&] { return !barrier.codes.empty(); }, 10));
    }

    // The headers of the last packet of that command the server received, as JSON text.
    std::string LastReceived(const char* command)
    {
        std::string answer = Control(std::string(R"({"cmd": "received", "user": "demo", "command": ")") + command + "\"}");
        size_t at = answer.rfind("\"headers\": {");
        return at == std::string::npos ? std::string() : answer.substr(at, answer.find('}', at) - at + 1);
    }

    int32_t Blocked(uint64_t id)
    {
        ContactHandleQuery query {};
        query.id = id;
        Call(kServiceGetContactHandle, &query);
        const OwnedContact contact(query.contact);
        ContactData record {};
        record.size = sizeof record;
        QV_GetContactData(contact.Get(), &record);
        return record.blocked;
    }

    OwnedContact Contact(uint64_t id)
    {
        ContactHandleQuery query {};
        query.id = id;
        query.create = 1;
        Call(kServiceGetContactHandle, &query);
        return OwnedContact(query.contact);
    }

    GroupData Group(int64_t id)
    {
        GroupData record {};
        record.size = sizeof record;
        const OwnedGroup group(QV_GetGroup(id, 0));
        if (group)
            QV_GetGroupData(group.Get(), &record);
        return record;
    }

    RequestAnswers answers;
};

TEST_F(ContactGroupRequestTest, EachFunctionWithEachResultCode)
{
    SignInAsDemo();
    EventCounter blockedChanges(kEventBlockedChanged);
    BlockRecord block { 1003, 3, 0, {} };
    ContactAnswerRecord accept { 1005, 1, {} };
    OwnedContact echo = Contact(1004);
    ContactHandle toDelete = echo.Get();
    TextRequestRecord addById = Text("1003", "hello");
    TextRequestRecord subscribe = Text("Secret room", "letmein");
    TextRequestRecord create = Text("Fresh room", nullptr);

    struct Row {
        const char* function;
        const char* command;
        std::function<void*()> parameter;
        // What the store shows after the answer: true when the request took effect.
        std::function<bool()> tookEffect;
        bool callsBack;
    };
    const Row rows[] = {
        { kServiceSetIgnore, "IGNORE", [&] { return static_cast<void*>(&block); },
          [&] { return Blocked(1003) == 3 && blockedChanges.count == 1; }, false },
        { kServiceAcceptContact, "CONTACT ADD RESP", [&] { return static_cast<void*>(&accept); }, nullptr, false },
        { kServiceDeleteContact, "CONTACT UPDATE", [&] { return static_cast<void*>(&toDelete); },
          [&] { return GroupMembers(0).count(1004) == 0; }, false },
        { kServiceAddContact, "CONTACT ADD", [&] { return static_cast<void*>(&addById); }, nullptr, true },
        { kServiceGroupSubscribe, "GROUP SUBSCRIBE", [&] { return static_cast<void*>(&subscribe); }, nullptr, true },
        { kServiceLeaveGroup, "GROUP UNSUB", [&] { return static_cast<void*>(OwnedGroup(QV_GetGroup(5001, 0)).Get()); },
          [] { return !GroupKnown(5001); }, false },
        { kServiceCreateGroup, "GROUP CREATE", [&] { return static_cast<void*>(&create); }, nullptr, true },
    };
    for (int64_t code : { 11, 0 }) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.command) + " answered " + std::to_string(code));
            Control(std::string(R"({"cmd": "faults", "answer_codes": {")") + row.command + "\": " + std::to_string(code) + "}}");
            answers.codes.clear();
            ASSERT_EQ(Call(row.function, row.parameter()), 1);
            if (row.function == std::string(kServiceLeaveGroup) && code != 0) {
                EXPECT_EQ(Group(5001).state, 1) << "under way until the answer";
            }
            Settle();
            if (row.callsBack) {
                EXPECT_EQ(answers.codes, std::vector<int64_t> { code });
            }
            if (row.tookEffect) {
                EXPECT_EQ(row.tookEffect(), code == 0);
            }
        }
        EXPECT_EQ(Group(5001).state, 0);
        Control(R"({"cmd": "reset_faults"})");
    }
    // The wire of the last round: each packet's headers, and no others but its Mesg-Id.
    const std::string chatGroup = QV_GetPhrase("chat group");
    const std::pair<const char*, std::vector<std::pair<std::string, std::string>>> wire[] = {
        { "IGNORE", { { "target-id", "1003" }, { "private", "T" }, { "group", "T" } } },
        { "CONTACT ADD RESP", { { "source-id", "1005" }, { "accepted", "1" } } },
        { "CONTACT UPDATE", { { "contact-id", "1004" }, { "remove", "1" } } },
        { "CONTACT ADD", { { "target-id", "1003" }, { "content-length", "5" } } },
        { "GROUP SUBSCRIBE", { { "name", "Secret room" }, { "content-length", "7" } } },
        { "GROUP UNSUB", { { "group-id", "5001" } } },
        { "GROUP CREATE", { { "name", "Fresh room" }, { "desc", chatGroup }, { "content-length", "0" } } },
    };
    for (const auto& [command, headers] : wire) {
        const std::string received = LastReceived(command);
        size_t fields = 2; // "headers" and the Mesg-Id
        for (const auto& [name, value] : headers) {
            EXPECT_NE(received.find("\"" + name + "\": \"" + value + "\""), std::string::npos) << command << ": " << received;
            ++fields;
        }
        EXPECT_EQ(static_cast<size_t>(std::count(received.begin(), received.end(), ':')), fields) << received;
    }
}

TEST_F(ContactGroupRequestTest, ServerAnswersReachTheCallerAndTheStore)
{
    SignInAsDemo();
    struct Case {
        const char* function;
        const char* first;
        const char* second;
        int64_t code;
    };
    const Case cases[] = {
        { kServiceAddContact, "bob", "hi", 12 },
        { kServiceAddContact, "12a45", nullptr, 2 },
        { kServiceGroupSubscribe, "Secret room", "wrong", 13 },
        { kServiceGroupSubscribe, "Secret room", "letmein", 0 },
        { kServiceCreateGroup, "Test room", "taken", 11 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + std::to_string(c.code));
        answers.codes.clear();
        TextRequestRecord record = Text(c.first, c.second);
        ASSERT_EQ(Call(c.function, &record), 1);
        ASSERT_TRUE(PumpUntil([&] { return !answers.codes.empty(); }, 10));
        EXPECT_EQ(answers.codes, std::vector<int64_t> { c.code });
    }
    EXPECT_NE(LastReceived("CONTACT ADD").find(R"("name": "12a45")"), std::string::npos) << LastReceived("CONTACT ADD");
    // The group joined arrives with the server's next profile.
    ASSERT_TRUE(PumpUntil([&] { return GroupMembers(5002).count(1001) == 1; }, 10));
    // The user leaves it again; the server agrees and the group goes.
    ASSERT_EQ(Call(kServiceLeaveGroup, OwnedGroup(QV_GetGroup(5002, 0)).Get()), 1);
    ASSERT_TRUE(PumpUntil([] { return !GroupKnown(5002); }, 10));
    // Blocked and unblocked again, and the named function's list follows.
    BlockRecord block { 1002, 1, 0, {} };
    ASSERT_EQ(Call(kServiceSetIgnore, &block), 1);
    Settle();
    EXPECT_EQ(Blocked(1002), 1);
    uint64_t ids[4] = {};
    BlockedList list { ids, 1 };
    ASSERT_EQ(Call(kServiceGetBlockedContacts, &list), 1);
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(ids[0], 1002u);
    block.remove = 1;
    ASSERT_EQ(Call(kServiceSetIgnore, &block), 1);
    Settle();
    EXPECT_EQ(Blocked(1002), 0);
}

TEST_F(ContactGroupRequestTest, OfflineCallersHearOneHundredBeforeTheCallReturns)
{
    m_needsServer = false;
    UseServers({ 9 });
    LoadAndStart();
    ASSERT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    for (const char* function : { kServiceAddContact, kServiceGroupSubscribe, kServiceCreateGroup }) {
        SCOPED_TRACE(function);
        answers.codes.clear();
        TextRequestRecord record = Text("someone", nullptr);
        EXPECT_EQ(Call(function, &record), 1);
        EXPECT_EQ(answers.codes, std::vector<int64_t> { kRequestNotConnected });
    }
    BlockRecord block { 1003, 1, 0, {} };
    EXPECT_EQ(Call(kServiceSetIgnore, &block), 0);
    // A leave that cannot be sent leaves the group as it was.
    const OwnedGroup group(QV_GetGroup(5001, 1));
    EXPECT_EQ(Call(kServiceLeaveGroup, group.Get()), 1);
    EXPECT_EQ(Group(5001).state, 0);
    EXPECT_TRUE(GroupKnown(5001));
}

}
