// A small form for the window tests: a few self-drawn fake controls (a button, a check box, a
// list, a label, a hidden one) and a native edit, described for `setup-host ui`, painting
// rectangles and text, with Tab focus. What happens is written as lines to `log` (stdout in
// the helper program), so a test in another process can follow it.
#pragma once

#include "platform/messaging.h"
#include "platform/text.h"
#include "platform/ui/window.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace test_ui {

using namespace platform::ui;

inline constexpr Color LightBackground = MakeColor(0xF0, 0xF0, 0xF0);
inline constexpr Color DarkBackground = MakeColor(0x20, 0x20, 0x20);
inline constexpr Color ButtonColor = MakeColor(0x33, 0x66, 0xCC);
inline constexpr Color CheckedColor = MakeColor(0x22, 0xAA, 0x44);

class TestForm : public WindowEvents {
public:
  struct FakeControl {
    std::u16string name, className, text;
    Rect bounds;
    bool visible = true, enabled = true, focusable = true;
    CheckState checked = CheckState::NotCheckable;
    std::vector<std::u16string> items;
    int selected = -1;
  };

  explicit TestForm(std::function<void(const std::string&)> log) : log_(std::move(log)) {
    controls_ = {
        {u"OkButton", u"TestButton", u"OK", {20, 20, 120, 50}},
        {u"AgreeCheck",
         u"TestCheckBox",
         u"I agree",
         {20, 60, 200, 80},
         true,
         true,
         true,
         CheckState::Unchecked},
        {u"NameEdit", u"TestEdit", u"", {20, 90, 220, 114}},
        {u"LanguageList",
         u"TestList",
         u"",
         {20, 124, 220, 144},
         true,
         true,
         true,
         CheckState::NotCheckable,
         {u"English", u"Deutsch", u"Русский"},
         0},
        {u"TestLabel#1", u"TestLabel", u"Привет, мир", {20, 154, 300, 174}, true, true, false},
        {u"Hidden", u"TestButton", u"Hidden", {0, 0, 10, 10}, false},
        {u"LicenceViewer", u"TestViewer", u"", {20, 180, 300, 200}},
    };
  }

  // Creates the window and its edit; false when the window cannot be made.
  bool Open(const std::u16string& className) {
    window_ = Window::Create({className, u"Test form — Тест", {320, 240}}, *this);
    if (!window_)
      return false;
    edit_ = window_->CreateEdit();
    edit_->SetBounds(ScaleByPpi(controls_[Edit].bounds, window_->Ppi()));
    edit_->onChange = [this] { log_("change " + platform::Utf16ToUtf8(edit_->Text())); };
    edit_->onFocusChanged = [this](bool focused) {
      if (focused)
        focus_ = Edit;
      window_->Invalidate();
    };
    edit_->onNavigationKey = [this](const KeyEvent& key) { OnKey(key); };
    viewer_ = window_->CreateRichViewer();
    viewer_->SetBounds(ScaleByPpi(controls_[ViewerIndex].bounds, window_->Ppi()));
    viewer_->SetFont({u"Segoe UI", FontHeightFromPoints(9, window_->Ppi())});
    viewer_->onLinkClick = [this](const std::u16string& target) {
      log_("link " + platform::Utf16ToUtf8(target));
    };
    viewer_->onFocusChanged = [this](bool focused) {
      if (focused)
        focus_ = ViewerIndex;
    };
    viewer_->onNavigationKey = [this](const KeyEvent& key) { OnKey(key); };
    window_->Show(true);
    return true;
  }
  Window& GetWindow() { return *window_; }
  NativeRichViewer& Viewer() { return *viewer_; }
  void SetAllowClose(bool allow) { allowClose_ = allow; }
  // The helper program ends its message loop when the window is gone; a test in-process not.
  void SetQuitOnDestroy(bool quit) { quitOnDestroy_ = quit; }
  // Pressing OK runs a modal loop (as a dialog would) until Escape.
  void SetModalOk(bool modal) { modalOk_ = modal; }

  void OnPaint(Canvas& canvas, const Rect&) override {
    int ppi = canvas.Ppi();
    canvas.FillRect({0, 0, window_->ClientSize().width, window_->ClientSize().height},
                    dark_ ? DarkBackground : LightBackground);
    Color ink = dark_ ? MakeColor(0xFF, 0xFF, 0xFF) : MakeColor(0, 0, 0);
    Font font{u"Segoe UI", FontHeightFromPoints(9, ppi)};
    for (size_t i = 0; i < controls_.size(); ++i) {
      const FakeControl& c = controls_[i];
      if (!c.visible || i == Edit || i == ViewerIndex)
        continue;
      Rect r = ScaleByPpi(c.bounds, ppi);
      if (c.className == u"TestButton")
        canvas.FillRect(r, ButtonColor);
      if (c.checked == CheckState::Checked)
        canvas.FillRect({r.left, r.top, r.left + r.Height(), r.bottom}, CheckedColor);
      std::u16string text = c.items.empty() ? c.text : c.items[size_t(c.selected)];
      canvas.DrawText(text, font, {r.left + r.Height() + 2, r.top}, ink);
      if (int(i) == focus_)
        canvas.DrawFocusRect(r, ink);
    }
  }

  void OnMouse(const MouseEvent& e) override {
    if (e.kind != MouseEvent::Kind::Up)
      return;
    for (size_t i = 0; i < controls_.size(); ++i) {
      FakeControl& c = controls_[i];
      if (c.visible && c.enabled && ScaleByPpi(c.bounds, window_->Ppi()).Contains(e.position)) {
        SetFocus(int(i));
        Press(c);
      }
    }
  }

  void OnKey(const KeyEvent& e) override {
    if (e.kind != KeyEvent::Kind::Down)
      return;
    if (e.virtualKey == VkTab) {
      int n = int(controls_.size());
      int next = focus_;
      for (int step = 0; step < n; ++step) {
        next = (next + (e.modifiers & ModShift ? n - 1 : 1)) % n;
        if (controls_[size_t(next)].visible && controls_[size_t(next)].focusable)
          break;
      }
      SetFocus(next);
      return;
    }
    if (e.virtualKey == VkEscape) {
      log_("escape");
      modalDone_ = true;
      return;
    }
    if (e.modifiers == ModAlt) {
      log_("alt " + std::string(1, char(e.virtualKey)));
      return;
    }
    if (focus_ < 0)
      return;
    FakeControl& c = controls_[size_t(focus_)];
    if (e.virtualKey == VkSpace || e.virtualKey == VkReturn)
      Press(c);
    if (!c.items.empty() && e.virtualKey == VkHome)
      Select(c, 0);
    if (!c.items.empty() && e.virtualKey == VkDown)
      Select(c, std::min(c.selected + 1, int(c.items.size()) - 1));
  }

  bool OnCloseRequest() override {
    log_(allowClose_ ? "close accepted" : "close refused");
    return allowClose_;
  }
  void OnDpiChanged(int ppi) override {
    edit_->SetBounds(ScaleByPpi(controls_[Edit].bounds, ppi));
    viewer_->SetBounds(ScaleByPpi(controls_[ViewerIndex].bounds, ppi));
    viewer_->SetFont({u"Segoe UI", FontHeightFromPoints(9, ppi)});
    log_("dpi " + std::to_string(ppi) + " " + std::to_string(window_->ClientSize().width) + "x" +
         std::to_string(window_->ClientSize().height));
  }
  void OnThemeChanged(bool dark) override {
    dark_ = dark;
    log_(dark ? "theme dark" : "theme light");
  }
  void OnTimer(uint32_t id) override { log_("timer " + std::to_string(id)); }
  void OnDestroyed() override {
    log_("destroyed");
    edit_.reset();
    viewer_.reset();
    if (quitOnDestroy_)
      platform::PostQuitMessage(0);
  }

  std::vector<AccessibleNode> DescribeControls() override {
    std::vector<AccessibleNode> nodes;
    int ppi = window_->Ppi();
    for (size_t i = 0; i < controls_.size(); ++i) {
      const FakeControl& c = controls_[i];
      AccessibleNode n;
      n.name = c.name;
      n.className = c.className;
      n.text = i == Edit && edit_            ? edit_->Text()
               : i == ViewerIndex && viewer_ ? viewer_->Text()
                                             : c.text;
      n.bounds = ScaleByPpi(c.bounds, ppi);
      n.visible = c.visible;
      n.enabled = c.enabled;
      n.focusable = c.focusable;
      n.focused = int(i) == focus_;
      n.checked = c.checked;
      n.items = c.items;
      n.selectedIndex = c.selected;
      nodes.push_back(n);
    }
    return nodes;
  }

private:
  static constexpr int Edit = 2;
  static constexpr int ViewerIndex = 6;

  void SetFocus(int index) {
    focus_ = index;
    if (index == Edit)
      edit_->Focus();
    else if (index == ViewerIndex)
      viewer_->Focus();
    else
      window_->FocusClient();
    window_->Invalidate();
  }
  void Press(FakeControl& c) {
    if (c.checked != CheckState::NotCheckable)
      c.checked = c.checked == CheckState::Checked ? CheckState::Unchecked : CheckState::Checked;
    log_("click " + platform::Utf16ToUtf8(c.name));
    window_->Invalidate();
    if (modalOk_ && c.name == u"OkButton") {
      log_("modal open");
      modalDone_ = false;
      platform::Message message;
      while (!modalDone_ && platform::GetMessage(message))
        platform::DispatchMessage(message);
      log_("modal closed");
    }
  }
  void Select(FakeControl& c, int index) {
    c.selected = index;
    log_("select " + platform::Utf16ToUtf8(c.items[size_t(index)]));
    window_->Invalidate();
  }

  std::function<void(const std::string&)> log_;
  std::vector<FakeControl> controls_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<NativeEdit> edit_;
  std::unique_ptr<NativeRichViewer> viewer_;
  int focus_ = -1;
  bool dark_ = false;
  bool allowClose_ = true;
  bool quitOnDestroy_ = true;
  bool modalOk_ = false;
  bool modalDone_ = false;
};

} // namespace test_ui
