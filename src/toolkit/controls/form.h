// A form: one top-level window of the platform, the root of its controls. It paints them into
// the window's back buffer (never erasing separately), hands mouse input to the control under
// the pointer (or the one that captured it), keyboard input to the focused control and then to
// its own navigation (Tab and Shift+Tab in tab order, Enter for the default button, Escape for
// the cancel button or the close question, Alt with an access key), follows PPI and theme
// changes, and describes its controls for assistive technology and `setup-host ui`.
//
// Threading: main thread only.
#pragma once

#include "ZUT/Base/localization.h"
#include "platform/ui/window.h"
#include "toolkit/controls/control.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zut::ui {

struct TFormOptions {
  std::u16string className = u"TZUTForm";
  std::u16string caption;
  Size clientSize{640, 480}; // at 96 PPI
  bool closeBox = true;
  platform::WindowHandle owner = 0;
  bool topmost = false;
  // A drop-down popup at a screen position (no caption, not activated).
  bool popup = false;
  Point screenPosition;
};

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

using WindowFactory = std::function<std::unique_ptr<platform::ui::Window>(
    const platform::ui::WindowOptions&, platform::ui::WindowEvents&)>;

// Replaces how forms make their windows while it lives (tests put a window without a system
// behind their forms). Not thread-safe; one at a time.
class ScopedWindowFactory {
public:
  explicit ScopedWindowFactory(WindowFactory factory);
  ~ScopedWindowFactory();
  ScopedWindowFactory(const ScopedWindowFactory&) = delete;
  ScopedWindowFactory& operator=(const ScopedWindowFactory&) = delete;

private:
  WindowFactory previous_;
};

class TZUTForm : public TZUTControl, public platform::ui::WindowEvents {
public:
  // Makes the window (hidden); raises EOSError when the platform cannot.
  explicit TZUTForm(const TFormOptions& options);
  ~TZUTForm() override;

  std::u16string_view ClassName() const override { return u"TZUTForm"; }

  platform::ui::Window& Window() { return *window_; }
  int FormPpi() const { return ppi_; }
  Size DesignClientSize() const { return designClientSize_; }
  platform::ui::TextMeasurer& Measurer() { return *measurer_; }
  // Tests measure with a font-independent measurer.
  void SetMeasurer(platform::ui::TextMeasurer& measurer) { measurer_ = &measurer; }

  void Show();
  void Hide();
  // Shows the form and runs the message loop until ModalResult is set or the window closes;
  // the owner form (when given) takes no input meanwhile. Returns the modal result (mrCancel
  // when closed).
  int ShowModal(TZUTForm* owner = nullptr);
  void SetModalResult(int result);
  int ModalResult() const { return modalResult_; }
  // As the close box: asks CloseQuery, then closes.
  void Close();
  bool IsClosed() const { return closed_; }

  // --- Focus and navigation ---------------------------------------------------------------
  TZUTControl* FocusedControl() const { return focused_; }
  // The hint popup on show, or null.
  TZUTForm* HintWindow() const { return hintWindow_.get(); }
  // False when the control cannot take the focus now.
  bool FocusControl(TZUTControl* control);
  // The focusable controls in tab order (depth-first, children in their order).
  std::vector<TZUTControl*> TabOrder() const;
  // Moves the focus to the next (or previous) focusable control, wrapping around.
  void AdvanceFocus(bool reverse);
  void SetDefaultButton(TZUTControl* button) { defaultButton_ = button; }
  TZUTControl* DefaultButton() const { return defaultButton_; }
  void SetCancelButton(TZUTControl* button) { cancelButton_ = button; }

  // --- Painting ---------------------------------------------------------------------------
  // The colour the default background is filled with; none follows the theme.
  void SetBackgroundColor(platform::ui::Color color);
  platform::ui::Color BackgroundColor() const;
  bool DarkTheme() const { return dark_; }
  void InvalidateRect(const Rect& rect);
  void InvalidateAll();

  // Destroys a form (a popup closing from its own handler) once the current message is done.
  void DeferDelete(std::unique_ptr<TZUTForm> form);

  // --- Timers -----------------------------------------------------------------------------
  // Calls fn every intervalMs on the main thread until KillTimer; returns the timer's id.
  uint32_t SetTimer(uint32_t intervalMs, std::function<void()> fn);
  void KillTimer(uint32_t id);

  // --- The control tree's bookkeeping (called by TZUTControl) ------------------------------
  void ControlAdded(TZUTControl& control);
  void ControlRemoving(TZUTControl& control);
  void ControlRemoved();
  void ShowingChanged(TZUTControl& control);

  // --- WindowEvents -----------------------------------------------------------------------
  using TZUTControl::OnPaint;
  void OnPaint(Canvas& canvas, const Rect& dirty) override;
  void OnMouse(const platform::ui::MouseEvent& event) override;
  void OnKey(const platform::ui::KeyEvent& event) override;
  void OnChar(char16_t c) override;
  void OnActivate(bool active) override;
  bool OnCloseRequest() override;
  void OnDpiChanged(int ppi) override;
  void OnThemeChanged(bool dark) override;
  void OnTimer(uint32_t id) override;
  void OnDestroyed() override;
  std::vector<platform::ui::AccessibleNode> DescribeControls() override;

  // Runs after the form and every control were told of the new PPI or theme.
  std::function<void()> onScaleChanged;
  std::function<void()> onThemeChanged;

protected:
  // Whether the form may close now (the close box, Escape without a cancel button, Close()).
  virtual bool CloseQuery() { return true; }
  // Paints the client area before the controls; the form's default fills it with the
  // background colour of the current theme.
  virtual void PaintBackground(Canvas& canvas, const Rect& dirty);
  // Every open form is told when the library's language file has changed (LangChanged), so
  // that it re-reads its captions; the default has none of its own to read.
  virtual void LanguageChanged() {}

private:
  void PaintTree(Canvas& canvas, TZUTControl& control, const Rect& dirty);
  TZUTControl* HitTest(TZUTControl& control, Point formPoint);
  TZUTControl* FindAccessKey(TZUTControl& control, char16_t key);
  void UpdateHover(TZUTControl* target);
  void ShowHint();
  void HideHint();
  // Moves the focus on when the focused control can no longer have it.
  void RevalidateFocus();
  void FocusAfter(uint64_t serial);
  void RelayoutForPpi();

  std::unique_ptr<platform::ui::Window> window_;
  Size designClientSize_;
  int ppi_ = platform::ui::DefaultPpi;
  platform::ui::TextMeasurer* measurer_;
  TZUTControl* focused_ = nullptr;
  TZUTControl* captured_ = nullptr;
  TZUTControl* hovered_ = nullptr;
  TZUTControl* defaultButton_ = nullptr;
  TZUTControl* cancelButton_ = nullptr;
  std::map<uint32_t, std::function<void()>> timers_;
  uint32_t nextTimerId_ = 1;
  int modalResult_ = mrNone;
  bool closed_ = false;
  bool active_ = false;
  bool dark_ = false;
  uint64_t lostFocusSerial_ = 0;
  std::vector<std::unique_ptr<TZUTForm>> deferred_;
  std::unique_ptr<TZUTForm> hintWindow_;
  uint32_t hintTimer_ = 0;
  Point lastMouse_;
  uint32_t deferTimer_ = 0;
  platform::ui::Color backgroundColor_ = platform::ui::ColorNone;
  // Tells the form of a language change while the form lives.
  class LanguageListener : public IZUTLanguageListener {
  public:
    explicit LanguageListener(TZUTForm& form);
    ~LanguageListener() override;
    void LanguageChanging() override {}
    void LanguageChanged() override { form_.LanguageChanged(); }
    void LanguageChangeComplete() override {}

  private:
    TZUTForm& form_;
  };
  LanguageListener languageListener_{*this};
};

// The application's error display: what becomes of an exception raised while a message was
// handled in a loop of the toolkit (ShowModal, ProcessMessages, HandleMessage), so that the
// program goes on. Without one the exception propagates to the loop's caller.
using TApplicationExceptionHandler = std::function<void(const std::exception_ptr&)>;
void SetApplicationExceptionHandler(TApplicationExceptionHandler handler);
// Dispatches the message; an exception of its handling goes to the handler when one is set.
void HandleMessage(const platform::Message& message);

// Delivers what the calling thread's queue holds now (repaints, input) and returns without
// waiting; a quit request stays queued for the message loop.
void ProcessMessages();

} // namespace zut::ui
