// A TCP socket read line by line: the base of the packet connection and of plain HTTP fetches.
#pragma once

#include <net/TcpSocket.h>

#include <string>

class LineSocket : public TcpSocket {
public:
    // Takes the first line off the receive buffer, cut at its last carriage return.
    bool ReadLine(std::string& line);
    // Moves the first n bytes (all when fewer are buffered) into out.
    void TakeBytes(std::string& out, size_t n);
};
