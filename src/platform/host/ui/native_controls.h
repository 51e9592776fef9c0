// Host backend: the two native text controls as models that paint into their window's back
// buffer and take the input the window routes to them: the edit field (edit_model.h) and the
// rich viewer (rich_viewer_model.h). Their window is a NativeHost.
#pragma once

#include "platform/ui/canvas.h"
#include "platform/ui/native_controls.h"

#include <memory>

namespace platform::ui::host {

// What the window needs of a native control: where it is, painting and input.
class NativePart {
public:
  virtual ~NativePart() = default;
  virtual const Rect& Bounds() const = 0;
  virtual bool Visible() const = 0;
  virtual bool Enabled() const = 0;
  virtual void Paint(Canvas& canvas) = 0;
  // Coordinates relative to the control.
  virtual void Mouse(const MouseEvent& event) = 0;
  virtual void Key(const KeyEvent& event) = 0;
  virtual void Char(char16_t c) = 0;
  virtual void FocusChanged(bool focused) = 0;
  virtual void Detach() = 0; // the window is gone
};

// What a native control needs of its window.
class NativeHost {
public:
  virtual ~NativeHost() = default;
  virtual void AddNative(NativePart* part) = 0;
  virtual void RemoveNative(NativePart* part) = 0;
  // Moves the keyboard focus to part (nullptr: to the window itself).
  virtual void SetNativeFocus(NativePart* part) = 0;
  virtual NativePart* FocusedNative() const = 0;
  virtual void InvalidateNative(const Rect& rect) = 0;
  virtual int NativePpi() const = 0;
};

std::unique_ptr<NativeEdit> CreateHostEdit(NativeHost& window);
std::unique_ptr<NativeRichViewer> CreateHostRichViewer(NativeHost& window);

} // namespace platform::ui::host
