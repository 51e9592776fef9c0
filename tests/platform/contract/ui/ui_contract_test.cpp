// The UI platform services' behaviour that both backends share: the canvas checked by its
// pixels, text in the stand-in face, PNG, windows with their close request and timers, and the
// two native text controls.
#include "platform/contract/contract_fixture.h"
#include "platform/errors.h"
#include "platform/messaging.h"
#include "platform/ui/canvas.h"
#include "platform/ui/window.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace platform;
using namespace platform::ui;

namespace {

constexpr Color Red = MakeColor(255, 0, 0);
constexpr Color Blue = MakeColor(0, 0, 255);
constexpr Color Green = MakeColor(0, 128, 0);

// Colours compared channel by channel with room for rounding.
::testing::AssertionResult Near(Color actual, Color expected, int tolerance = 2) {
  auto channel = [](Color c, int shift) { return int((c >> shift) & 0xFF); };
  for (int shift : {24, 16, 8, 0}) {
    if (std::abs(channel(actual, shift) - channel(expected, shift)) > tolerance) {
      char text[80];
      std::snprintf(text, sizeof(text), "#%08X is not #%08X", unsigned(actual), unsigned(expected));
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

class UiContract : public ::testing::Test {
protected:
  ContractSystem system_;
};

TEST_F(UiContract, FillsBlendAndStayInsideTheirRectangles) {
  Image image(20, 20);
  {
    auto canvas = CreateImageCanvas(image, 96);
    EXPECT_EQ(canvas->Ppi(), 96);
    canvas->FillRect({2, 2, 10, 10}, Red);
    canvas->FillRect({5, 5, 7, 7}, WithAlpha(Blue, 128));     // over red
    canvas->FillRect({12, 12, 14, 14}, WithAlpha(Blue, 128)); // over nothing
    canvas->FillRect({0, 0, 20, 20}, ColorNone);              // draws nothing
  }
  EXPECT_EQ(image.ColorAt(2, 2), Red);
  EXPECT_EQ(image.ColorAt(9, 9), Red);
  EXPECT_EQ(image.ColorAt(10, 10), ColorNone); // right and bottom are exclusive
  EXPECT_EQ(image.ColorAt(1, 2), ColorNone);
  EXPECT_TRUE(Near(image.ColorAt(5, 5), MakeColor(127, 0, 128)));
  EXPECT_TRUE(Near(image.ColorAt(12, 12), WithAlpha(Blue, 128)));
}

TEST_F(UiContract, FramesLinesAndFocusRectangles) {
  Image image(30, 30);
  {
    auto canvas = CreateImageCanvas(image, 96);
    canvas->FrameRect({0, 0, 10, 10}, Green, 2);
    canvas->DrawLine({0, 15}, {10, 15}, Red);
    canvas->DrawLine({20, 0}, {20, 8}, Blue, 3);
    canvas->DrawFocusRect({12, 20, 22, 28}, Blue);
  }
  for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {9, 9}, {8, 5}, {5, 0}})
    EXPECT_EQ(image.ColorAt(x, y), Green) << x << "," << y;
  for (auto [x, y] : {std::pair{2, 2}, {7, 5}, {5, 5}})
    EXPECT_EQ(image.ColorAt(x, y), ColorNone) << x << "," << y;
  // A line ends before its end point, as LineTo draws.
  EXPECT_EQ(image.ColorAt(0, 15), Red);
  EXPECT_EQ(image.ColorAt(9, 15), Red);
  EXPECT_EQ(image.ColorAt(10, 15), ColorNone);
  EXPECT_EQ(image.ColorAt(0, 14), ColorNone);
  // Three pixels wide around its axis.
  for (int x : {19, 20, 21})
    EXPECT_EQ(image.ColorAt(x, 4), Blue) << x;
  EXPECT_EQ(image.ColorAt(18, 4), ColorNone);
  EXPECT_EQ(image.ColorAt(22, 4), ColorNone);
  // The focus cue is dotted along its one-pixel frame and leaves the inside alone.
  int drawn = 0, gaps = 0;
  for (int x = 12; x < 22; ++x)
    (image.ColorAt(x, 20) == ColorNone ? gaps : drawn)++;
  EXPECT_GT(drawn, 2);
  EXPECT_GT(gaps, 2);
  for (int x = 13; x < 21; ++x)
    EXPECT_EQ(image.ColorAt(x, 24), ColorNone);
}

TEST_F(UiContract, TranslateClipSaveAndRestore) {
  Image image(20, 20);
  {
    auto canvas = CreateImageCanvas(image, 96);
    {
      CanvasStateSaver saver(*canvas);
      canvas->Translate(5, 5);
      canvas->IntersectClip({0, 0, 3, 3});
      canvas->Translate(1, 0); // the clip stays where it was set
      canvas->FillRect({-10, -10, 20, 20}, Red);
    }
    canvas->FillRect({0, 0, 1, 1}, Blue);
  }
  EXPECT_EQ(image.ColorAt(5, 5), Red);
  EXPECT_EQ(image.ColorAt(7, 7), Red);
  EXPECT_EQ(image.ColorAt(8, 8), ColorNone);
  EXPECT_EQ(image.ColorAt(4, 5), ColorNone);
  EXPECT_EQ(image.ColorAt(0, 0), Blue); // origin and clip restored
  EXPECT_EQ(image.ColorAt(1, 1), ColorNone);
}

TEST_F(UiContract, ImagesAreCopiedScaledSmoothlyAndFaded) {
  // Left half red, right half blue.
  std::vector<uint32_t> halves = {Red, Red, Blue, Blue, Red, Red, Blue, Blue};
  Image source = Image::FromStraightArgb(4, 2, halves);
  Image translucent =
      Image::FromStraightArgb(2, 2, std::vector<uint32_t>(4, WithAlpha(Green, 128)));
  Image image(40, 40);
  {
    auto canvas = CreateImageCanvas(image, 96);
    canvas->DrawImage(source, {0, 0, 4, 2}, {0, 0, 4, 2});
    canvas->DrawImage(source, {0, 0, 4, 2}, {0, 10, 16, 18});
    canvas->DrawImage(source, {2, 0, 4, 2}, {20, 0, 22, 2}); // a part of the source only
    canvas->DrawImage(translucent, {0, 0, 2, 2}, {0, 20, 8, 28}, 128);
  }
  EXPECT_EQ(image.ColorAt(0, 0), Red);
  EXPECT_EQ(image.ColorAt(3, 1), Blue);
  EXPECT_EQ(image.ColorAt(4, 0), ColorNone);
  EXPECT_EQ(image.ColorAt(20, 0), Blue);
  EXPECT_EQ(image.ColorAt(22, 0), ColorNone);
  // Scaled: the far ends keep their colours, the middle mixes them.
  EXPECT_TRUE(Near(image.ColorAt(1, 14), Red, 8));
  EXPECT_TRUE(Near(image.ColorAt(14, 14), Blue, 8));
  Color middle = image.ColorAt(8, 14);
  EXPECT_GT(RedOf(middle), 40);
  EXPECT_GT(BlueOf(middle), 40);
  EXPECT_EQ(image.ColorAt(16, 14), ColorNone);
  // Half-transparent pixels at half opacity: a quarter of the alpha.
  EXPECT_TRUE(Near(image.ColorAt(4, 24), WithAlpha(Green, 64), 3));
}

TEST_F(UiContract, CyrillicTextIsMeasuredAndDrawnWithItsAlpha) {
  const std::u16string text = u"Привет, мир";
  Font font;
  font.height = FontHeightFromPoints(12, 96);
  Size size = MeasureText(font, text);
  EXPECT_GT(size.width, 40);
  EXPECT_GT(size.height, 10);
  FontMetrics metrics = GetFontMetrics(font);
  EXPECT_GT(metrics.ascent, metrics.descent);
  EXPECT_GE(metrics.lineHeight, metrics.ascent + metrics.descent);
  std::vector<int> carets = MeasureCaretPositions(font, text);
  ASSERT_EQ(carets.size(), text.size());
  EXPECT_GT(carets.front(), 0);
  for (size_t i = 1; i < carets.size(); ++i)
    EXPECT_GE(carets[i], carets[i - 1]);
  EXPECT_NEAR(carets.back(), size.width, 1);
  Font bigger = font;
  bigger.height = font.height * 2;
  EXPECT_GT(MeasureText(bigger, text).width, size.width);
  EXPECT_EQ(MeasureText(font, u"").width, 0);
  // Real glyphs, not one box for every letter the face lacks.
  EXPECT_GT(MeasureText(font, u"ш").width, MeasureText(font, u"г").width);

  // On a transparent image the glyphs carry alpha and the text's colour, inside the cell only.
  Image image(size.width + 20, size.height + 20);
  {
    auto canvas = CreateImageCanvas(image, 96);
    canvas->DrawText(text, font, {10, 10}, Blue);
  }
  int inked = 0, solid = 0, outside = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      Color c = image.ColorAt(x, y);
      if (c == ColorNone)
        continue;
      bool inside = y >= 10 && y < 10 + size.height;
      (inside ? inked : outside)++;
      if (AlphaOf(c) > 200 && Near(c, WithAlpha(Blue, AlphaOf(c)), 12))
        ++solid;
    }
  }
  EXPECT_GT(inked, 40);
  EXPECT_GT(solid, 10);
  EXPECT_EQ(outside, 0);
}

TEST_F(UiContract, PngKeepsPixelsAndRejectsWhatIsNoPng) {
  Image image = Image::FromStraightArgb(3, 2,
                                        std::vector<uint32_t>{Red, WithAlpha(Blue, 128), ColorNone,
                                                              Green, MakeColor(10, 20, 30, 200),
                                                              MakeColor(255, 255, 255, 1)});
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(image, png)) << GetLastError();
  Image decoded;
  ASSERT_TRUE(DecodePng(png, decoded)) << GetLastError();
  ASSERT_EQ(decoded.Dimensions(), image.Dimensions());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(decoded.PixelAt(x, y), image.PixelAt(x, y)) << x << "," << y;

  std::vector<std::vector<uint8_t>> bad = {
      {}, {'G', 'I', 'F', '8', '9', 'a'}, {png.begin(), png.begin() + png.size() / 2}};
  for (const auto& data : bad) {
    SetLastError(0);
    EXPECT_FALSE(DecodePng(data, decoded)) << data.size();
    EXPECT_EQ(GetLastError(), ErrorBadFormat);
  }
}

// A form that paints one colour, counts what happens and refuses to close a given number of
// times.
class TestForm : public WindowEvents {
public:
  void OnPaint(Canvas& canvas, const Rect& dirty) override {
    ++paints;
    paintedPpi = canvas.Ppi();
    lastDirty = dirty;
    canvas.FillRect(dirty, Green);
  }
  bool OnCloseRequest() override {
    ++closeRequests;
    return closeRequests > refusals;
  }
  void OnTimer(uint32_t id) override {
    if (id == 7)
      ++ticks;
  }
  void OnDestroyed() override { destroyed = true; }

  int paints = 0;
  int paintedPpi = 0;
  Rect lastDirty;
  int refusals = 0;
  int closeRequests = 0;
  int ticks = 0;
  bool destroyed = false;
};

// Delivers messages until done() or the time is up.
template <typename Done> bool PumpUntil(Done done, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    MsgWaitForObjects({}, 10);
    Message message;
    while (PeekMessage(message))
      DispatchMessage(message);
  }
  return true;
}

WindowOptions Options(std::u16string className) {
  WindowOptions options;
  options.className = std::move(className);
  options.caption = u"Установка";
  options.clientSize = {200, 100};
  return options;
}

TEST_F(UiContract, WindowPaintsAndClosesWhenItsFormAgrees) {
  TestForm form;
  form.refusals = 1;
  auto window = Window::Create(Options(u"KovaContractForm"), form);
  ASSERT_TRUE(window) << GetLastError();
  WindowHandle handle = window->Handle();
  EXPECT_EQ(FindWindow(u"KovaContractForm"), handle);
  EXPECT_EQ(window->Caption(), u"Установка");
  window->SetCaption(u"Setup");
  EXPECT_EQ(window->Caption(), u"Setup");
  EXPECT_EQ(window->Ppi(), GetSystemPpi()); // one screen: the system's
  EXPECT_FALSE(AppsUseDarkTheme());         // a fresh system is light
  EXPECT_EQ(window->ClientSize(),
            (Size{ScaleByPpi(200, window->Ppi()), ScaleByPpi(100, window->Ppi())}));
  EXPECT_FALSE(window->IsVisible());

  window->Show(true);
  EXPECT_TRUE(window->IsVisible());
  window->Invalidate();
  window->Update();
  EXPECT_GE(form.paints, 1);
  EXPECT_EQ(form.paintedPpi, window->Ppi());
  EXPECT_FALSE(form.lastDirty.IsEmpty());

  window->Close(); // refused once
  EXPECT_EQ(form.closeRequests, 1);
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_FALSE(form.destroyed);
  window->Close();
  EXPECT_EQ(form.closeRequests, 2);
  EXPECT_TRUE(form.destroyed);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(FindWindow(u"KovaContractForm"), 0u);
}

TEST_F(UiContract, TimersFireThroughTheMessageLoopUntilKilled) {
  TestForm form;
  auto window = Window::Create(Options(u"KovaContractTimer"), form);
  ASSERT_TRUE(window) << GetLastError();
  window->SetTimer(7, 10);
  EXPECT_TRUE(PumpUntil([&] { return form.ticks >= 3; }, 5000));
  window->KillTimer(7);
  int ticks = form.ticks;
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(form.ticks, ticks);
}

// The setup's main loop waits in GetMessage until its form is closed; the worker's "finished"
// closes it through Synchronize, a sent call that posts nothing by itself. The loop must still
// see the window go, not wait for a message that never comes (the /AUTO run that never ended).
TEST_F(UiContract, ALoopWaitingForTheWindowsEndSeesASynchronisedCloseAtOnce) {
  TestForm form;
  auto window = Window::Create(Options(u"KovaContractWake"), form);
  ASSERT_TRUE(window) << GetLastError();
  window->Show(true);
  PumpUntil([] { return false; }, 200); // what showing it posted is taken first
  // Wakes a loop that the close alone left waiting, so that the test fails instead of hanging.
  bool watchdogWoke = false;
  WindowHandle watchdog = CreateWindow(
      u"KovaContractWatchdog", WindowKind::MessageOnly,
      [&](WindowHandle hwnd, uint32_t message, WParam wParam, LParam lParam) -> LResult {
        if (message == WmUser)
          watchdogWoke = true;
        return DefWindowProc(hwnd, message, wParam, lParam);
      });
  ASSERT_NE(watchdog, 0u) << GetLastError();
  Event done(true);
  Thread worker([&] {
    try {
      Synchronize([&] { window->Close(); });
    } catch (...) {
    }
    if (WaitForSingleObject(done, 10000) == WaitTimeout)
      PostMessage(watchdog, WmUser, 0, 0);
  });
  Message message;
  while (!form.destroyed && GetMessage(message))
    DispatchMessage(message);
  done.Set();
  worker.Join();
  EXPECT_TRUE(form.destroyed);
  EXPECT_FALSE(watchdogWoke) << "the loop only woke when another message came";
  DestroyWindow(watchdog);
}

TEST_F(UiContract, EditReportsEveryChangeAndFocus) {
  TestForm form;
  auto window = Window::Create(Options(u"KovaContractEdit"), form);
  ASSERT_TRUE(window) << GetLastError();
  window->Show(true);
  window->Activate();
  auto edit = window->CreateEdit();
  ASSERT_TRUE(edit) << GetLastError();
  int changes = 0;
  std::vector<bool> focusChanges;
  edit->onChange = [&] { ++changes; };
  edit->onFocusChanged = [&](bool focused) { focusChanges.push_back(focused); };
  edit->SetBounds({10, 10, 190, 34});
  edit->SetFont(Font{});
  edit->SetColors(MakeColor(0, 0, 0), MakeColor(255, 255, 255));

  edit->SetText(u"Программа");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit->Text(), u"Программа");
  edit->SetReadOnly(true);
  edit->SetText(u"");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(edit->Text(), u"");
  edit->SelectAll();

  edit->Focus();
  EXPECT_TRUE(edit->HasFocus());
  window->FocusClient();
  EXPECT_FALSE(edit->HasFocus());
  EXPECT_EQ(focusChanges, (std::vector<bool>{true, false}));
  edit.reset(); // before the window, as its owner must
}

TEST_F(UiContract, RichViewerLoadsRtfShowsPlainTextAndKeepsTheZoomRule) {
  TestForm form;
  auto window = Window::Create(Options(u"KovaContractViewer"), form);
  ASSERT_TRUE(window) << GetLastError();
  auto viewer = window->CreateRichViewer();
  ASSERT_TRUE(viewer) << GetLastError();
  viewer->SetBounds({0, 0, 200, 100});
  viewer->SetColors(MakeColor(0, 0, 0), MakeColor(255, 255, 255));
  auto trimmed = [](std::u16string text) {
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
      text.pop_back();
    return text;
  };
  auto bytes = [](std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); };

  viewer->LoadRtf(bytes(
      R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Hello {\b bold} \u1052?\u1080?\u1088? world\par})"));
  EXPECT_EQ(trimmed(viewer->Text()), u"Hello bold Мир world");
  viewer->SetPlainText(u"{\\rtf1 shown as it is}");
  EXPECT_EQ(trimmed(viewer->Text()), u"{\\rtf1 shown as it is}");
  viewer->LoadRtf({});
  EXPECT_EQ(viewer->Text(), u"");

  for (auto [numerator, accepted] : {std::pair{64, true},
                                     {80, true},
                                     {2, true},
                                     {4095, true},
                                     {1, false},
                                     {0, false},
                                     {-64, false},
                                     {4096, false}})
    EXPECT_EQ(viewer->SetZoom(numerator), accepted) << numerator;
  viewer.reset();
}

} // namespace
