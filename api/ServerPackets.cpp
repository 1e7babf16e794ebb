#include "ServerPackets.h"

#include <api/Connection.h>
#include <api/DataMaps.h>
#include <api/Functions.h>
#include <api/Library.h>
#include <api/Profile.h>

std::string BuildPacket(const char* command, const std::string& body)
{
    std::string packet = command;
    packet += "\nContent-Length: ";
    packet += std::to_string(body.size());
    packet += "\nMesg-Id: ";
    packet += std::to_string(QV_GetLUID());
    packet += "\n\n";
    packet += body;
    return packet;
}

intptr_t SendDataMapPacket(const char* command, DataMapHandle body)
{
    std::string encoded(static_cast<size_t>(QV_EncodeDataMap(body, nullptr)), '\0');
    QV_EncodeDataMap(body, encoded.data());
    std::string packet = BuildPacket(command, encoded);
    PacketBytes record { packet.data(), static_cast<uint32_t>(packet.size()) };
    return QV_CallFunction(kFunctionSendPacket, &record);
}
