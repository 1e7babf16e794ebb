// The far side of loopback tests, over the host's own sockets (kept out of the files that see
// the platform's Winsock, which stands in for them).
#pragma once

#include <string>

namespace hostsockets {

int FreePort();
// True once something accepts connections on the loopback port.
bool Accepts(int port);

// Sends one line to a loopback port and returns the one line that answers it (without its line
// end); empty when the port does not answer.
std::string ExchangeLine(int port, const std::string& line);

// A listening loopback socket and the one connection it accepts.
class Peer {
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void Accept();
    bool Write(const std::string& bytes);
    // Some received bytes; empty at the end of the stream.
    std::string Read();
    void Shut();
    int port { 0 };

private:
    int m_listener { -1 };
    int m_peer { -1 };
};

}
