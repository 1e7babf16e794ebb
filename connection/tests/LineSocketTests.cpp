// Header lines read off a line socket's buffer, whatever the pieces the bytes arrive in.
#include <DeviceTest.h>

#include <api/Api.h>
#include <net/LineSocket.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the bytes as they arrive and reads headers until a step ends the block.
class HeaderLog : public LineSocket {
public:
    void Put(const std::string& bytes) { ReceiveBuffer() += bytes; }
    void Arrive(const std::string& bytes)
    {
        Put(bytes);
        while (!complete && ReceiveBuffer().find('\n') != std::string::npos) {
            const size_t before = ReceiveBuffer().size();
            if (ReadHeaders())
                break;
            // A dropped line ends the step; the lines after it are read by the next one.
            if (ReceiveBuffer().size() == before)
                break;
        }
    }
    std::vector<std::string> seen;
    bool complete { false };
    std::string Rest() { return ReceiveBuffer(); }
    // Stops the step at a header of this name.
    std::string refuse;

protected:
    bool OnHeader(const std::string& name, const std::string& value) override
    {
        seen.push_back(name + "=" + value);
        return name != refuse;
    }
    bool OnHeadersComplete() override
    {
        complete = true;
        seen.push_back("end");
        return true;
    }
};

class LineSocketTest : public testdevice::DeviceTest {
protected:
    // The socket's notice window reads settings, which makes the library's state.
    void TearDown() override { QV_API_Cleanup(); }
};

TEST_F(LineSocketTest, HeadersAreTheSameWhetherTheBytesArriveWholeOrInPieces)
{
    struct Case {
        const char* stream;
        std::vector<std::string> seen;
        std::string rest;
    };
    const Case cases[] = {
        { "A: 1\r\nB:2\n\nbody", { "A=1", "B=2", "end" }, "body" },
        { "Name:  two spaces\n\n", { "Name= two spaces", "end" }, "" },
        { "no colon here\nA: 1\n\n", { "A=1", "end" }, "" },
        { "A: x: y\nEmpty:\n\n", { "A=x: y", "Empty=", "end" }, "" },
        { "A: 1\nB: 2", { "A=1" }, "B: 2" },
        { "\nafter", { "end" }, "after" },
    };
    for (const Case& c : cases) {
        const std::string stream = c.stream;
        for (size_t piece : { size_t { 1 }, size_t { 2 }, size_t { 3 }, size_t { 7 }, stream.size() }) {
            SCOPED_TRACE(std::string(c.stream) + " in pieces of " + std::to_string(piece));
            HeaderLog log;
            for (size_t at = 0; at < stream.size(); at += piece)
                log.Arrive(stream.substr(at, piece));
            EXPECT_EQ(log.seen, c.seen);
            EXPECT_EQ(log.Rest(), c.rest);
        }
    }
}

TEST_F(LineSocketTest, AHeaderTheReaderRefusesEndsTheStepAndTheRestWaits)
{
    HeaderLog log;
    log.refuse = "Stop";
    log.Arrive("A: 1\nStop: now\nB: 2\n\n");
    EXPECT_EQ(log.seen, (std::vector<std::string> { "A=1", "Stop=now", "B=2", "end" }));
    // Alone, one step ends at the refused header.
    HeaderLog step;
    step.refuse = "Stop";
    step.Put("A: 1\nStop: now\nB: 2\n\n");
    EXPECT_FALSE(step.ReadHeaders());
    EXPECT_EQ(step.seen, (std::vector<std::string> { "A=1", "Stop=now" }));
    EXPECT_EQ(step.Rest(), "B: 2\n\n");
}

}
