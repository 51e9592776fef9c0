// Forms on a window with no system behind it, measured with the recording canvas's fixed-width
// font, and driven through the input driver that `setup-host ui` uses.
#pragma once

#include "platform/ui/input_driver.h"
#include "support/null_window.h"
#include "support/recording_canvas.h"
#include "toolkit/controls/form.h"

#include <gtest/gtest.h>
#include <memory>

namespace test_support {

using platform::ui::KeyEvent;
using platform::ui::MouseEvent;
using zut::ui::ScopedWindowFactory;
using zut::ui::TFormOptions;
using zut::ui::TZUTForm;

class FormFixture : public ::testing::Test {
protected:
  FormFixture()
      : factory_(
            [this](const platform::ui::WindowOptions& options, platform::ui::WindowEvents& events) {
              auto w = std::make_unique<NullWindow>(options, events, ppi_);
              window_ = w.get();
              return w;
            }) {}

  std::unique_ptr<TZUTForm> MakeForm(int ppi = 96) {
    ppi_ = ppi;
    TFormOptions options;
    options.caption = u"Test";
    auto form = std::make_unique<TZUTForm>(options);
    form->SetMeasurer(canvas_);
    return form;
  }

  // Sends input through the driver that `setup-host ui` uses.
  struct Sink : platform::ui::InputSink {
    TZUTForm& form;
    explicit Sink(TZUTForm& f) : form(f) {}
    std::vector<platform::ui::AccessibleNode> Describe() override {
      return form.DescribeControls();
    }
    void SendMouse(const MouseEvent& e) override { form.OnMouse(e); }
    void SendKey(const KeyEvent& e) override { form.OnKey(e); }
    void SendChar(char16_t c) override { form.OnChar(c); }
  };

  int ppi_ = 96;
  NullWindow* window_ = nullptr;
  RecordingCanvas canvas_;
  ScopedWindowFactory factory_;
};

} // namespace test_support
