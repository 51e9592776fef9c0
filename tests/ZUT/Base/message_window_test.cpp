#include "ZUT/Base/message_window.h"
#include "platform/machine_fixture.h"

#include <thread>

namespace {
class MessageWindow : public MachineTest {};
} // namespace

TEST_F(MessageWindow, OnlyTheMainThreadMakesThem) {
  platform::WindowHandle window = zut::AllocateHWnd(
      u"TSetup", [](platform::WindowHandle, uint32_t, platform::WParam w, platform::LParam) {
        return static_cast<platform::LResult>(w);
      });
  EXPECT_EQ(platform::SendMessage(window, platform::WmUser, 5, 0), 5);
  std::u16string message;
  std::thread worker([&] {
    try {
      zut::AllocateHWnd(u"TSetup", {});
    } catch (const EInvalidOperation& e) {
      message = e.Message();
    }
  });
  worker.join();
  EXPECT_EQ(message, u"Cannot create window in non-main thread");
  zut::DeallocateHWnd(window);
  EXPECT_FALSE(platform::IsWindow(window));
}
