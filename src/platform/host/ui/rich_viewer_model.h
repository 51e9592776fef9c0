// Host backend: the rich viewer's layout and state without a window: the document laid out in
// lines wrapped at spaces, the zoom (numerator / 64 of every font size), the vertical scroll
// position and the links under the mouse. The host's native viewer (host_window.cpp) paints
// it into the window's back buffer.
#pragma once

#include "platform/host/ui/rich_document.h"
#include "platform/ui/canvas.h"

namespace platform::ui::host {

struct RichFragment {
  std::u16string text;
  Font font;
  Color color = ColorNone;
  Rect box; // in content coordinates: (0, 0) is the top-left of the first line
  std::u16string link;
};

class RichViewerModel {
public:
  void SetDocument(RichDocument document);
  const RichDocument& Document() const { return document_; }
  // The text as the viewer's text: paragraphs joined by CR LF.
  std::u16string Text() const;

  // The font and colour of runs that give none, and the PPI that point sizes are taken at.
  void SetBase(const Font& font, Color text, int ppi);
  bool SetZoom(int numerator);
  int Zoom() const { return zoom_; }

  // Lays the document out for a width in pixels; measured with measurer.
  void Layout(TextMeasurer& measurer, int width);
  const std::vector<RichFragment>& Fragments() const { return fragments_; }
  int ContentHeight() const { return contentHeight_; }

  int ScrollY() const { return scrollY_; }
  // Scrolls by dy pixels, kept between the top and the last screenful of a view that high.
  void ScrollBy(int dy, int viewHeight);
  // The link at a point of the view (scroll applied), or nullptr.
  const std::u16string* LinkAt(Point viewPoint) const;

  // Paints the view of `view` size at the canvas origin: the background, then what the scroll
  // position shows.
  void Paint(Canvas& canvas, Size view, Color background) const;

private:
  Font RunFont(const RichRun& run) const;

  RichDocument document_;
  Font baseFont_;
  Color baseColor_ = MakeColor(0, 0, 0);
  int ppi_ = DefaultPpi;
  int zoom_ = 64;
  std::vector<RichFragment> fragments_;
  int contentHeight_ = 0;
  int scrollY_ = 0;
};

} // namespace platform::ui::host
