// A TCP socket read line by line: the base of the packet connection and of plain HTTP fetches.
#pragma once

#include <net/TcpSocket.h>

#include <string>

class LineSocket : public TcpSocket {
public:
    // Takes the first line off the receive buffer, cut at its last carriage return.
    bool ReadLine(std::string& line);
    // Reads header lines: `OnHeader` for each line with a colon (one space after it skipped), and
    // on the empty line that ends them `OnHeadersComplete`, whose result it returns. A line without
    // a colon is dropped and ends the step, as does an `OnHeader` that returns false; so does the
    // lack of a complete line. Those give false.
    bool ReadHeaders();
    // Moves the first n bytes (all when fewer are buffered) into out.
    void TakeBytes(std::string& out, size_t n);

protected:
    virtual bool OnHeadersComplete() { return true; }
    virtual bool OnHeader(const std::string& name, const std::string& value)
    {
        (void)name, (void)value;
        return true;
    }
};
