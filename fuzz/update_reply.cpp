// The update service's reply as a hostile service could send it: the bytes, cut into arrivals as
// the first byte says, go through the update library's HTTP reader; every complete reply is then
// checked and unpacked as the package it claims to be, asked for or not, with a part of an
// earlier download kept or not.
#include "FuzzDeviceRoot.h"
#include "FuzzLibrary.h"

#include <HttpConnection.h>
#include <UpdateSession.h>

#include <api/Api.h>

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Reader final : HttpConnection {
    void OnResponse(Packet& reply) override { replies.push_back(reply); }
    std::vector<Packet> replies;
};

bool Prepare()
{
    if (FuzzDeviceRoot("update_reply").empty())
        return false;
    CreateDirectoryW(u"\\Program Files", nullptr);
    CreateDirectoryW(u"\\Program Files\\Yarvo", nullptr);
    QV_SetSettingString(kSettingExecutablePath, "\\Program Files\\Yarvo\\Yarvo.exe");
    KeepProfileMapsInSight();
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Prepare();
    if (!ready || size < 1)
        return 0;
    const uint8_t flags = data[0];
    const size_t piece = 1 + (flags & 0x0F) * 97;
    const bool wantFile = (flags & 0x10) != 0;
    const bool partKept = (flags & 0x20) != 0;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    Reader reader;
    for (size_t at = 0; at < stream.size(); at += piece)
        reader.Arrive(stream.substr(at, piece));
    // The service closes the connection after its reply.
    reader.Close();

    const std::string part = ProgramFilePath(UpdateSession::kPartFile);
    if (partKept) {
        if (FILE* file = fopen(part.c_str(), "wb")) {
            fwrite(stream.data(), 1, stream.size() < 64 ? stream.size() : 64, file);
            fclose(file);
        }
    } else {
        remove(part.c_str());
    }
    for (Packet& reply : reader.replies)
        UpdateSession::Evaluate(reply, wantFile);
    return 0;
}
