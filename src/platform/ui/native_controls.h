// The two text controls the toolkit does not draw itself: a single-line edit field and the
// read-only rich-text viewer. On Windows they are the system's EDIT and RICHEDIT50W child
// windows; on the host, models with the same behaviour that paint into the window's
// screenshots and take the keys `setup-host ui` sends.
//
// Created by their Window (window.h), owned by the control that asked, destroyed before the
// window. Bounds are client coordinates of the window in device pixels.
#pragma once

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/input.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace platform::ui {

class NativeControl {
public:
  virtual ~NativeControl() = default;
  virtual void SetBounds(const Rect& bounds) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetFont(const Font& font) = 0;
  virtual void SetColors(Color text, Color background) = 0;
  virtual void Focus() = 0;
  virtual bool HasFocus() const = 0;

  // Keys the control does not consume (Tab, Shift+Tab, Enter, Escape, and Alt combinations) go
  // to the form through this, so that navigation works while the native control has the focus.
  std::function<void(const KeyEvent&)> onNavigationKey;
  std::function<void(bool focused)> onFocusChanged;
};

class NativeEdit : public NativeControl {
public:
  virtual void SetText(std::u16string_view text) = 0;
  virtual std::u16string Text() const = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual void SelectAll() = 0;
  // After every change of the text, by the user or by SetText.
  std::function<void()> onChange;
};

// The viewer's font (SetFont) is its default for text without a format of its own, designed at
// 96 PPI: the zoom alone scales what the viewer shows, as the system's rich edit control does.
class NativeRichViewer : public NativeControl {
public:
  // Replaces the content with an RTF document; an empty span leaves the viewer empty.
  virtual void LoadRtf(std::span<const uint8_t> rtf) = 0;
  // Replaces the content with plain text shown as it is.
  virtual void SetPlainText(std::u16string_view text) = 0;
  // Zoom as numerator / 64 of the text at 96 PPI, whatever scale the system draws the control
  // at; false (and nothing changed) outside 1 < numerator < 4096.
  virtual bool SetZoom(int numerator) = 0;
  virtual std::u16string Text() const = 0;
  // A left-button release on a link, with the link's text.
  std::function<void(const std::u16string& target)> onLinkClick;
};

} // namespace platform::ui
