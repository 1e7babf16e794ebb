// A chat of 1,000 messages at 480x640, shown at its end as a chat opens: a full repaint beside a
// memset of the same framebuffer timed in the same run.
#include "chat/MessageView.h"

#include <toolkit/ControlWindowClass.h>
#include <toolkit/FontCache.h>
#include <toolkit/Window.h>

#include <api/Api.h>

#include <platform_test.h>

#include <benchmark/benchmark.h>

#include "PaintYardstick.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr int kMessages = 1000;

class Screen {
public:
    Screen()
    {
        PlatformTest_ConfigureScreen(kWidth, kHeight, 192, u"PocketPC");
        ResetFonts();
        for (const char* name : { "Alice", "Bob" }) {
            ContactData data {};
            data.size = sizeof data;
            data.mask = kContactMaskNickname;
            data.nickname = name;
            contacts.push_back(QV_CreateContact(&data));
        }
        host = std::make_unique<Window>(GetControlWindowClass().Name(), u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                        kHeight, nullptr, nullptr);
        view = std::make_unique<MessageView>(host->hwnd(), nullptr);
        MoveWindow(view->hwnd(), 0, 0, kWidth, kHeight, TRUE);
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
    ~Screen()
    {
        view.reset();
        host.reset();
        for (ContactHandle contact : contacts)
            QV_ReleaseContact(contact);
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
    }

    std::vector<ContactHandle> contacts;
    std::unique_ptr<Window> host;
    std::unique_ptr<MessageView> view;
};

void BM_ChatFullRepaint(benchmark::State& state)
{
    Screen screen;
    state.counters["rows"] = static_cast<double>(screen.view->GetRows().size());
    state.counters["rows_painted"] = screen.view->PaintedRowCount();
    TimeFullRepaints(state, screen.view->hwnd(), kWidth, kHeight);
}
BENCHMARK(BM_ChatFullRepaint)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return RunPaintBenchmarks(argc, argv);
}
