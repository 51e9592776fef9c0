// A platform window with no system behind it, for forms in unit tests: it remembers what the
// form asked of it (caption, size, invalidations, timers, cursor, capture, close box) and paints
// on demand into whatever canvas the test gives. Native edits are plain text models.
#pragma once

#include "platform/ui/window.h"

#include <map>
#include <memory>
#include <string>

namespace test_support {

class NullEdit : public platform::ui::NativeEdit {
public:
  void SetBounds(const platform::ui::Rect& b) override { bounds = b; }
  void SetVisible(bool v) override { visible = v; }
  void SetEnabled(bool e) override { enabled = e; }
  void SetFont(const platform::ui::Font& f) override { font = f; }
  void SetColors(platform::ui::Color t, platform::ui::Color b) override {
    text = t;
    background = b;
  }
  void Focus() override {
    focused = true;
    if (onFocusChanged)
      onFocusChanged(true);
  }
  bool HasFocus() const override { return focused; }
  void SetText(std::u16string_view t) override {
    value = std::u16string(t);
    if (onChange)
      onChange();
  }
  std::u16string Text() const override { return value; }
  void SetReadOnly(bool r) override { readOnly = r; }
  void SelectAll() override {}

  platform::ui::Rect bounds;
  bool visible = true, enabled = true, focused = false, readOnly = false;
  platform::ui::Font font;
  platform::ui::Color text = 0, background = 0;
  std::u16string value;
};

class NullRichViewer : public platform::ui::NativeRichViewer {
public:
  void SetBounds(const platform::ui::Rect& b) override { bounds = b; }
  void SetVisible(bool v) override { visible = v; }
  void SetEnabled(bool) override {}
  void SetFont(const platform::ui::Font&) override {}
  void SetColors(platform::ui::Color, platform::ui::Color) override {}
  void Focus() override { focused = true; }
  bool HasFocus() const override { return focused; }
  void LoadRtf(std::span<const uint8_t> rtf) override { value.assign(rtf.begin(), rtf.end()); }
  void SetPlainText(std::u16string_view t) override { value = std::u16string(t); }
  bool SetZoom(int n) override {
    if (n <= 1 || n >= 4096)
      return false;
    zoom = n;
    return true;
  }
  std::u16string Text() const override { return value; }

  platform::ui::Rect bounds;
  bool visible = true, focused = false;
  int zoom = 64;
  std::u16string value;
};

class NullWindow : public platform::ui::Window {
public:
  NullWindow(const platform::ui::WindowOptions& options, platform::ui::WindowEvents& events,
             int ppi)
      : events_(events), ppi_(ppi),
        caption_(options.caption), client_{platform::ui::ScaleByPpi(options.clientSize.width, ppi),
                                           platform::ui::ScaleByPpi(options.clientSize.height,
                                                                    ppi)},
        closeEnabled_(options.closeBox), topmost_(options.topmost) {}

  platform::WindowHandle Handle() const override { return 0; }
  int Ppi() const override { return ppi_; }
  platform::ui::Size ClientSize() const override { return client_; }
  platform::ui::Point ClientToScreen(platform::ui::Point p) const override {
    return {p.x + screenOrigin.x, p.y + screenOrigin.y};
  }
  void SetClientSize(platform::ui::Size size) override { client_ = size; }
  void SetCaption(std::u16string_view caption) override { caption_ = caption; }
  std::u16string Caption() const override { return caption_; }
  void Show(bool visible) override { visible_ = visible; }
  bool IsVisible() const override { return visible_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  void Activate() override {}
  void Invalidate(const platform::ui::Rect* rect) override {
    ++invalidations;
    dirty = rect ? dirty.Union(*rect) : platform::ui::Rect{0, 0, client_.width, client_.height};
  }
  void Update() override {}
  void SetTimer(uint32_t id, uint32_t ms) override { timers[id] = ms; }
  void KillTimer(uint32_t id) override { timers.erase(id); }
  void FocusClient() override { ++clientFocusRequests; }
  void SetCursor(platform::ui::Cursor c) override { cursor = c; }
  void SetMouseCapture(bool c) override { captured = c; }
  void SetCloseEnabled(bool e) override { closeEnabled_ = e; }
  void SetDarkTitleBar(bool d) override { darkTitleBar = d; }
  void Close() override {
    if (!destroyed && events_.OnCloseRequest())
      Destroy();
  }
  void Destroy() override {
    if (destroyed)
      return;
    destroyed = true;
    events_.OnDestroyed();
  }
  std::unique_ptr<platform::ui::NativeEdit> CreateEdit() override {
    return std::make_unique<NullEdit>();
  }
  std::unique_ptr<platform::ui::NativeRichViewer> CreateRichViewer() override {
    return std::make_unique<NullRichViewer>();
  }

  // Paints the whole client area into canvas, as a WM_PAINT would.
  void Paint(platform::ui::Canvas& canvas) {
    events_.OnPaint(canvas, {0, 0, client_.width, client_.height});
    dirty = {};
  }
  // A PPI change, as WM_DPICHANGED gives it: the window keeps its size at 96 PPI.
  void ChangePpi(int ppi, platform::ui::Size designClient) {
    ppi_ = ppi;
    client_ = {platform::ui::ScaleByPpi(designClient.width, ppi),
               platform::ui::ScaleByPpi(designClient.height, ppi)};
    events_.OnDpiChanged(ppi);
  }
  bool CloseEnabled() const { return closeEnabled_; }
  bool Topmost() const { return topmost_; }
  bool Enabled() const { return enabled_; }

  int invalidations = 0;
  int clientFocusRequests = 0;
  platform::ui::Rect dirty;
  std::map<uint32_t, uint32_t> timers;
  platform::ui::Cursor cursor = platform::ui::Cursor::Arrow;
  bool captured = false;
  bool darkTitleBar = false;
  bool destroyed = false;
  platform::ui::Point screenOrigin{100, 100};

private:
  platform::ui::WindowEvents& events_;
  int ppi_;
  std::u16string caption_;
  platform::ui::Size client_;
  bool visible_ = false;
  bool enabled_ = true;
  bool closeEnabled_;
  bool topmost_ = false;
};

} // namespace test_support
