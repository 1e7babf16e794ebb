// One exchange with the update service: a POST describing this build, the user and any partial
// download, then either the size of the update on offer or the package itself, checked against
// its digest and unpacked into "update.cab". A download broken off is kept in "update.part" and
// the next request asks the service to go on from there.
#pragma once

#include "HttpConnection.h"

#include <cstdint>
#include <string>

class UpdateSession final : public HttpConnection {
public:
    enum State : int32_t {
        kWaiting = 0, // connecting, or waiting for the reply
        kDownloading = 1,
        kAnswered = 2,
        kFailed = 3,
        kNoUpdate = 4,
        kAvailable = 5, // the package was not asked for
        kDownloaded = 6,
    };

    // What the session tells the plug-in.
    class Owner {
    public:
        // flag 1: an update of `size` bytes is on offer; 0: none (or the check failed).
        virtual void SetUpdateAvailable(bool flag, uint32_t size) = 0;
        virtual void OnUpdateDownloaded() = 0;

    protected:
        ~Owner() = default;
    };

    // Connects at once.
    UpdateSession(Owner& owner, bool wantFile);
    // Keeps a broken-off download, then closes.
    ~UpdateSession() override;

    // Connects (again) to "Updates/ServerHost" and "Updates/ServerPort".
    void Connect();

    State CurrentState() const { return m_state; }
    bool WantFile() const { return m_wantFile; }
    void SetWantFile(bool wantFile) { m_wantFile = wantFile; }

    // The XML body of the request, as it would be sent now.
    std::string RequestBody() const;

    // The state a complete reply leads to; a package asked for (`wantFile`) is checked and
    // unpacked into "update.cab", a resumed one first joined to "update.part".
    static State Evaluate(Packet& reply, bool wantFile);

    void OnConnected() override;
    void OnClosed() override;

    static constexpr const char* kPartFile = "update.part";
    static constexpr const char* kCabinetFile = "update.cab";
    // A download broken off after fewer bytes is not worth keeping.
    static constexpr size_t kMinimumPartial = 8192;
    // More than any installer holds: an unpacked length above it is refused, not allocated.
    static constexpr uint32_t kMaxUnpackedLength = 64 * 1024 * 1024;
    // A check is answered with the package's head; no more than this is taken for it.
    static constexpr uint64_t kMaxCheckReply = 1024;
    // The longest package a download may bring, resumed part included: a head and the
    // deflated form of the longest installer.
    static uint64_t MaxPackageLength();

protected:
    void OnResponse(Packet& reply) override;
    void OnProgress(uint32_t received, uint32_t total) override;
    void OnTooLarge() override;

private:
    static State Unpack(const std::string& package);
    void SavePartial();

    Owner& m_owner;
    State m_state { kWaiting };
    bool m_wantFile { false };
};

// The device path (UTF-8) of a file in the program folder.
std::string ProgramFilePath(const char* name);
