// The end-to-end message tests' fixture: the signed-in plug-in, the messages the store tells of,
// and what the server took.
#pragma once

#include "ServerFixture.h"

#include <api/Crypto.h>

#include <algorithm>
#include <cstdio>

namespace messagetest {


class MessageTest : public servertest::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        m_newSub = QV_EventSubscribe(&MessageTest::OnNew, kEventMessagesNew, this, 0);
        m_completeSub = QV_EventSubscribe(&MessageTest::OnComplete, kEventMessagesNewComplete, this, 0);
    }

    void TearDown() override
    {
        QV_PluginStopAll();
        QV_EventUnsubscribe(m_completeSub);
        QV_EventUnsubscribe(m_newSub);
        for (MessageHandle message : created)
            QV_ReleaseMessage(message);
        for (MessageHandle message : completed)
            QV_ReleaseMessage(message);
        for (auto& [id, contact] : m_contacts)
            QV_ReleaseContact(contact);
        SessionTest::TearDown();
    }

    // Starts the server and signs in as "demo" until online.
    void SignIn(const std::vector<std::string>& serverArguments = {})
    {
        StartServer(serverArguments);
        UseServers(ports);
        WriteCredentials("demo", "demo");
        LoadAndStart();
        ASSERT_TRUE(WaitForState(100)) << "state " << QV_GetVariantLong(kVariantConnectionState);
    }

    // A text or number field of a control answer, read without a JSON parser: the tests ask
    // only for flat answers whose texts carry no escapes.
    static std::string TextField(const std::string& answer, const std::string& key)
    {
        const std::string marker = "\"" + key + "\": \"";
        size_t at = answer.find(marker);
        if (at == std::string::npos)
            return {};
        at += marker.size();
        return answer.substr(at, answer.find('"', at) - at);
    }

    static int64_t NumberField(const std::string& answer, const std::string& key)
    {
        const std::string marker = "\"" + key + "\": ";
        size_t at = answer.find(marker);
        return at == std::string::npos ? -1 : std::strtoll(answer.c_str() + at + marker.size(), nullptr, 10);
    }

    static MessageData Record(MessageHandle message)
    {
        MessageData record {};
        record.size = sizeof record;
        QV_GetMessageData(message, &record);
        return record;
    }

    static std::string BodyOf(MessageHandle message)
    {
        MessageData record = Record(message);
        return record.bodyLength > 0 ? std::string(static_cast<const char*>(record.body), size_t(record.bodyLength))
                                     : std::string();
    }

    static int64_t SenderId(MessageHandle message)
    {
        ContactData contact {};
        contact.size = sizeof contact;
        QV_GetContactData(Record(message).sender, &contact);
        return contact.id;
    }

    // Printable text of that length, different for every tag.
    static std::string Text(size_t length, const std::string& tag)
    {
        std::string text = tag + ":";
        for (size_t i = 0; text.size() < length; ++i)
            text += static_cast<char>('a' + (i * 7 + tag.size()) % 26);
        text.resize(length);
        return text;
    }

    static std::string Md5Hex(const std::string& bytes)
    {
        MD5Context context;
        QV_MD5_Starts(&context);
        QV_MD5_Update(&context, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
        uint8_t digest[16];
        QV_MD5_Finish(&context, digest);
        char hex[33] = {};
        for (int i = 0; i < 16; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        return hex;
    }

    // A message from another account to the user, cut by the server into pieces of that size.
    void Inject(const std::string& from, const std::string& text, int pieceSize = 512)
    {
        Control("{\"cmd\": \"inject_message\", \"from\": \"" + from
                                          + "\", \"to\": \"demo\", \"text\": \"" + text
                                          + "\", \"piece_size\": " + std::to_string(pieceSize) + "}");
    }

    // A raw "MESG" with these headers (a JSON object) to the user.
    void Push(const std::string& headers, const std::string& body)
    {
        Control("{\"cmd\": \"push\", \"user\": \"demo\", \"command\": \"MESG\", \"headers\": "
                                          + headers + ", \"body\": \"" + body + "\"}");
    }

    // The user's outgoing message to a contact or group of the messaging service.
    MessageHandle Send(int64_t targetId, bool group, const std::string& body)
    {
        HandleBlock* target = group ? static_cast<HandleBlock*>(GroupOnService(targetId)) : ContactOnService(targetId);
        MessageHandle message = nullptr;
        QV_SendMessage(target, group ? 1 : 0, "text/plain", body.data(), static_cast<int32_t>(body.size()), 1,
                       &message);
        if (group)
            QV_ReleaseGroup(static_cast<GroupHandle>(target));
        return message;
    }

    std::string PieceSummary()
    {
        return TextField(Control("{\"cmd\": \"piece_summary\", \"user\": \"demo\"}"), "summary");
    }

    // How many messages with exactly this body the server took from the user for that account.
    int ServerCount(const std::string& to, const std::string& body)
    {
        std::string digests = TextField(
            Control("{\"cmd\": \"message_digests\", \"from\": \"demo\", \"to\": \"" + to + "\"}"), "digests");
        size_t at = digests.find(Md5Hex(body) + "=");
        return at == std::string::npos ? 0 : std::atoi(digests.c_str() + at + 33);
    }

    bool compressedSeen()
    {
        return Control("{\"cmd\": \"sent\", \"user\": \"demo\", \"command\": \"MESG\"}").find("\"compression\": \"1\"")
            != std::string::npos;
    }

    // A contact of the messaging service, made once per id and kept by the fixture.
    ContactHandle ContactOnService(int64_t id)
    {
        ContactHandle& contact = m_contacts[id];
        if (!contact) {
            ServiceHandle service = QV_GetPrimaryService();
            ContactData record {};
            record.size = sizeof record;
            record.mask = kContactMaskId | kContactMaskService;
            record.id = id;
            record.service = service;
            contact = QV_CreateContact(&record);
            QV_ReleaseService(service);
        }
        return contact;
    }

    std::vector<MessageHandle> created;
    std::vector<MessageHandle> completed;

private:
    static GroupHandle GroupOnService(int64_t id)
    {
        GroupHandle group = QV_GetGroup(id, 1);
        ServiceHandle service = QV_GetPrimaryService();
        GroupData record {};
        record.size = sizeof record;
        record.mask = kGroupMaskService;
        record.service = service;
        QV_SetGroupData(group, &record);
        QV_ReleaseService(service);
        return group;
    }

    static intptr_t OnNew(void* context, void* parameter)
    {
        auto* message = static_cast<MessageHandle>(parameter);
        static_cast<MessageTest*>(context)->created.push_back(QV_DuplicateMessageHandle(message));
        return 0;
    }

    static intptr_t OnComplete(void* context, void* parameter)
    {
        auto* message = static_cast<MessageHandle>(parameter);
        static_cast<MessageTest*>(context)->completed.push_back(QV_DuplicateMessageHandle(message));
        return 0;
    }

    Subscription* m_newSub { nullptr };
    Subscription* m_completeSub { nullptr };
    std::map<int64_t, ContactHandle> m_contacts;
};

}
