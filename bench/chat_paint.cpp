// A chat of 1,000 messages at 480x640, shown at its end as a chat opens: a full repaint beside a
// memset of the same framebuffer timed in the same run.
#include "chat/MessageView.h"

#include <toolkit/FontCache.h>

#include <api/Api.h>

#include <platform_test.h>

#include <benchmark/benchmark.h>

#include "PaintYardstick.h"
#include "ViewScreen.h"

#include <string>
#include <vector>

namespace {

constexpr int kMessages = 1000;

class Screen : public ViewScreen<MessageView> {
public:
    Screen()
    {
        ResetFonts();
        for (const char* name : { "Alice", "Bob" }) {
            ContactData data {};
            data.size = sizeof data;
            data.mask = kContactMaskNickname;
            data.nickname = name;
            contacts.push_back(QV_CreateContact(&data));
        }
        Place(nullptr);
        // Runs of one to three lines from each side, short and long, some the user's own.
        for (int i = 0; i < kMessages; ++i) {
            const int run = i / 2 % 3;
            std::string body = "Message " + std::to_string(i) + ": " + std::string(static_cast<size_t>(i * 37 % 160), 'w');
            for (size_t at = 12; at < body.size(); at += 9)
                body[at] = ' ';
            MessageData record {};
            record.size = sizeof record;
            record.mask = kMessageMaskSender | kMessageMaskContentType | kMessageMaskBody | kMessageMaskComplete
                | kMessageMaskOrigin | kMessageMaskTotalLength2;
            record.sender = run == 2 ? nullptr : contacts[static_cast<size_t>(run)];
            record.contentType = "text/plain";
            record.body = body.data();
            record.bodyLength = static_cast<int32_t>(body.size());
            record.complete = 1;
            record.origin = run == 2 ? 0 : 1;
            record.totalLength2 = run == 2 ? record.bodyLength : 0;
            MessageHandle message = QV_CreateMessage(&record);
            view->AddMessage(message);
            QV_ReleaseMessage(message);
        }
        view->JumpTo(false);
        UpdateWindow(view->hwnd());
        PlatformTest_RunUntilIdle();
    }
};

void BM_ChatFullRepaint(benchmark::State& state)
{
    Screen screen;
    state.counters["rows"] = static_cast<double>(screen.view->GetRows().size());
    state.counters["rows_painted"] = screen.view->PaintedRowCount();
    TimeFullRepaints(state, screen.view->hwnd(), Screen::kWidth, Screen::kHeight);
}
BENCHMARK(BM_ChatFullRepaint)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return RunPaintBenchmarks(argc, argv);
}
