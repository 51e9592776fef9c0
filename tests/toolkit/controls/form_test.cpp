#include "form_fixture.h"
#include "platform/messaging.h"
#include "platform/ui/input_driver.h"
#include "toolkit/controls/form.h"

#include <gtest/gtest.h>

using namespace zut::ui;
using platform::ui::KeyEvent;
using platform::ui::MouseEvent;
using test_support::NullWindow;
using test_support::RecordingCanvas;

namespace {

// A control that takes the focus, counts clicks released over it and paints its caption.
class Probe : public TZUTControl {
public:
  explicit Probe(std::u16string caption = {}) { SetCaption(std::move(caption)); }
  std::u16string_view ClassName() const override { return u"Probe"; }
  bool AcceptsFocus() const override { return focusable; }
  void OnPaint(Canvas& canvas) override {
    canvas.FillRect({0, 0, ClientSize().width, ClientSize().height}, 0xFF112233);
    canvas.DrawText(CaptionText().text, {}, {0, 0}, 0xFF000000);
  }
  bool OnMouseDown(const MouseEvent&) override {
    pressed = true;
    return true;
  }
  void OnMouseUp(const MouseEvent& e) override {
    if (pressed && Rect{0, 0, ClientSize().width, ClientSize().height}.Contains(e.position))
      Click();
    pressed = false;
  }
  bool OnKeyDown(const KeyEvent& e) override {
    if (e.virtualKey == platform::ui::VkSpace) {
      Click();
      return true;
    }
    return false;
  }
  void OnAccessKey() override { Click(); }
  void Click() {
    ++clicks;
    if (onClick)
      onClick();
  }
  bool focusable = true;
  bool pressed = false;
  int clicks = 0;
};

class FormTest : public test_support::FormFixture {};

std::vector<std::u16string> FocusWalk(TZUTForm& form, platform::ui::InputDriver& driver,
                                      const char* key, int steps) {
  std::vector<std::u16string> names;
  for (int i = 0; i < steps; ++i) {
    driver.Key(std::u16string(key, key + std::char_traits<char>::length(key)));
    names.push_back(form.FocusedControl() ? form.FocusedControl()->Name() : u"(none)");
  }
  return names;
}

} // namespace

TEST_F(FormTest, TabAndShiftTabCycleThroughFocusableControlsOnly) {
  auto form = MakeForm();
  auto add = [&](std::u16string name, int top) -> Probe& {
    Probe& p = form->Add<Probe>();
    p.SetName(std::move(name));
    p.SetBounds(10, top, 80, 20);
    return p;
  };
  add(u"a", 10);
  add(u"hidden", 40).SetVisible(false);
  add(u"disabled", 70).SetEnabled(false);
  TZUTControl& panel = form->Add<TZUTControl>();
  panel.SetBounds(0, 100, 200, 100);
  Probe& inner = panel.Add<Probe>();
  inner.SetName(u"inner");
  inner.SetBounds(5, 5, 50, 20);
  add(u"b", 220).focusable = true;
  add(u"static", 250).focusable = false;

  Sink sink(*form);
  platform::ui::InputDriver driver(sink);
  form->Show();
  EXPECT_EQ(form->FocusedControl()->Name(), u"a");
  EXPECT_EQ(FocusWalk(*form, driver, "Tab", 3),
            (std::vector<std::u16string>{u"inner", u"b", u"a"}));
  EXPECT_EQ(FocusWalk(*form, driver, "Shift+Tab", 3),
            (std::vector<std::u16string>{u"b", u"inner", u"a"}));

  // Hiding the focused control's container moves the focus on instead of leaving it hidden.
  driver.Key(u"Tab");
  ASSERT_EQ(form->FocusedControl(), &inner);
  panel.SetVisible(false);
  EXPECT_EQ(form->FocusedControl()->Name(), u"b");
  // Removing the focused control leaves no dangling focus.
  form->RemoveChild(*form->FocusedControl());
  EXPECT_NE(form->FocusedControl(), nullptr);
  EXPECT_EQ(form->FocusedControl()->Name(), u"a");
}

TEST_F(FormTest, LayoutScalesDesignBoundsAndKeepsAnchoredDistances) {
  struct Case {
    int ppi;
    Rect back;     // left 384, top 447, 121 x 25, anchored right and bottom
    Rect stretch;  // left 10, width 620: anchored left and right
    Rect topBand;  // aligned to the top with margins 8
    Rect bottomOk; // aligned to the bottom with margins 60, 0, 60, 8
  };
  for (const Case& c : {
           Case{96, {384, 447, 505, 472}, {10, 5, 630, 25}, {8, 8, 632, 30}, {60, 447, 580, 472}},
           Case{
               144, {576, 671, 758, 709}, {15, 8, 945, 38}, {12, 12, 948, 45}, {90, 670, 870, 708}},
       }) {
    SCOPED_TRACE(c.ppi);
    auto form = MakeForm(c.ppi);
    TZUTControl& back = form->Add<Probe>();
    back.SetBounds(384, 447, 121, 25);
    back.SetAnchors(akRight | akBottom);
    TZUTControl& stretch = form->Add<Probe>();
    stretch.SetBounds(10, 5, 620, 20);
    stretch.SetAnchors(akLeft | akTop | akRight);
    TZUTControl& top = form->Add<Probe>();
    top.SetBounds(0, 0, 100, 22);
    top.SetMargins({8, 8, 8, 8});
    top.SetAlign(TAlign::alTop);
    TZUTControl& ok = form->Add<Probe>();
    ok.SetBounds(0, 0, 100, 25);
    ok.SetMargins({60, 0, 60, 8});
    ok.SetAlign(TAlign::alBottom);
    EXPECT_EQ(back.BoundsRect(), c.back);
    EXPECT_EQ(stretch.BoundsRect(), c.stretch);
    EXPECT_EQ(top.BoundsRect(), c.topBand);
    EXPECT_EQ(ok.BoundsRect(), c.bottomOk);
  }
}

TEST_F(FormTest, AnchorsFollowAParentThatGrowsBeyondItsSizeAtPlacement) {
  auto form = MakeForm();
  TZUTControl& page = form->Add<TZUTControl>();
  page.PlaceAt({0, 67, 640, 436});
  Probe& right = page.Add<Probe>();
  right.SetBounds(500, 10, 100, 20);
  right.SetAnchors(akRight | akTop);
  Probe& both = page.Add<Probe>();
  both.SetBounds(40, 40, 560, 300);
  both.SetAnchors(akLeft | akTop | akRight | akBottom);
  page.PlaceAt({0, 67, 700, 456});
  EXPECT_EQ(right.BoundsRect(), (Rect{560, 10, 660, 30}));
  EXPECT_EQ(both.BoundsRect(), (Rect{40, 40, 660, 360}));
}

TEST_F(FormTest, PpiChangeRelayoutsFromDesignValuesWithoutDrift) {
  auto form = MakeForm(96);
  TZUTControl& back = form->Add<Probe>();
  back.SetBounds(384, 447, 121, 25);
  int scaleNotices = 0;
  form->onScaleChanged = [&] { ++scaleNotices; };
  for (int ppi : {144, 120, 192, 144})
    window_->ChangePpi(ppi, {640, 480});
  EXPECT_EQ(back.BoundsRect(), (Rect{576, 671, 758, 709}));
  window_->ChangePpi(96, {640, 480});
  EXPECT_EQ(back.BoundsRect(), (Rect{384, 447, 505, 472}));
  EXPECT_EQ(scaleNotices, 5);
}

TEST_F(FormTest, ClickIsPressAndReleaseOverTheSameControl) {
  auto form = MakeForm();
  Probe& button = form->Add<Probe>(u"&Next");
  button.SetName(u"bNext");
  button.SetBounds(100, 100, 80, 24);
  Sink sink(*form);
  platform::ui::InputDriver driver(sink);

  ASSERT_TRUE(driver.Click(u"bNext"));
  EXPECT_EQ(button.clicks, 1);
  EXPECT_EQ(form->FocusedControl(), &button);
  // Pressed on the button, released outside: no click, and the capture ends.
  form->OnMouse({MouseEvent::Kind::Down, {110, 110}, platform::ui::MouseButton::Left, 0, 0});
  EXPECT_TRUE(window_->captured);
  form->OnMouse({MouseEvent::Kind::Move, {300, 300}, platform::ui::MouseButton::Left, 0, 0});
  EXPECT_FALSE(button.Hovered());
  form->OnMouse({MouseEvent::Kind::Up, {300, 300}, platform::ui::MouseButton::Left, 0, 0});
  EXPECT_EQ(button.clicks, 1);
  EXPECT_FALSE(window_->captured);

  button.SetEnabled(false);
  EXPECT_FALSE(driver.Click(u"bNext"));
  EXPECT_EQ(driver.Error(), u"The control \"bNext\" is disabled");
  EXPECT_FALSE(driver.Click(u"nothing"));
}

TEST_F(FormTest, KeyboardReachesDefaultCancelAndAccessKeys) {
  auto form = MakeForm();
  Probe& next = form->Add<Probe>(u"&Next");
  next.SetBounds(10, 10, 80, 24);
  Probe& cancel = form->Add<Probe>(u"Cancel");
  cancel.SetBounds(100, 10, 80, 24);
  Probe& box = form->Add<Probe>(u"Create a &desktop shortcut");
  box.SetBounds(10, 50, 200, 24);
  form->SetDefaultButton(&next);
  Sink sink(*form);
  platform::ui::InputDriver driver(sink);
  form->Show();
  form->FocusControl(&box);

  driver.Key(u"Enter");
  EXPECT_EQ(next.clicks, 1);
  driver.Key(u"Space"); // the focused control takes Space itself
  EXPECT_EQ(box.clicks, 1);
  driver.Key(u"Alt+D");
  EXPECT_EQ(box.clicks, 2);
  driver.Key(u"Alt+N");
  EXPECT_EQ(next.clicks, 2);
  driver.Key(u"Alt+Q"); // no such key: nothing
  EXPECT_EQ(next.clicks + box.clicks + cancel.clicks, 4);

  // Escape without a cancel button asks to close, like the close box.
  driver.Key(u"Escape");
  EXPECT_TRUE(window_->destroyed);
  EXPECT_TRUE(form->IsClosed());
}

TEST_F(FormTest, EscapePressesTheCancelButtonWhenThereIsOne) {
  auto form = MakeForm();
  Probe& cancel = form->Add<Probe>(u"Cancel");
  cancel.SetBounds(100, 10, 80, 24);
  form->SetCancelButton(&cancel);
  Sink sink(*form);
  platform::ui::InputDriver driver(sink);
  driver.Key(u"Escape");
  EXPECT_EQ(cancel.clicks, 1);
  EXPECT_FALSE(window_->destroyed);
}

// A modal loop waits in GetMessage; a result set by a synchronised call from a worker (which
// posts nothing by itself) still ends it at once.
TEST_F(FormTest, AModalLoopEndsWhenAWorkerSetsItsResult) {
  auto form = MakeForm();
  bool watchdogWoke = false;
  platform::WindowHandle watchdog = platform::CreateWindow(
      u"KovaFormWatchdog", platform::WindowKind::MessageOnly,
      [&](platform::WindowHandle hwnd, uint32_t message, platform::WParam wParam,
          platform::LParam lParam) -> platform::LResult {
        if (message == platform::WmUser)
          watchdogWoke = true;
        return platform::DefWindowProc(hwnd, message, wParam, lParam);
      });
  ASSERT_NE(watchdog, 0u);
  platform::Event done(true);
  platform::Thread worker([&] {
    try {
      platform::Synchronize([&] { form->SetModalResult(mrOk); });
    } catch (...) {
    }
    // Wakes a loop the result alone left waiting: the test fails instead of hanging.
    if (platform::WaitForSingleObject(done, 10000) == platform::WaitTimeout)
      platform::PostMessage(watchdog, platform::WmUser, 0, 0);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  done.Set();
  worker.Join();
  EXPECT_FALSE(watchdogWoke) << "the loop only woke when another message came";
  platform::DestroyWindow(watchdog);
}

TEST_F(FormTest, AccessKeysParseAsCaptionsWriteThem) {
  struct Case {
    std::u16string caption, text;
    char16_t key;
  };
  for (const Case& c : {Case{u"&Next", u"Next", u'N'}, Case{u"Save && e&xit", u"Save & exit", u'X'},
                        Case{u"No key", u"No key", 0}, Case{u"Trailing&", u"Trailing&", 0},
                        Case{u"&a&b", u"ab", u'A'}}) {
    AccessKeyText parsed = ParseAccessKey(c.caption);
    EXPECT_EQ(parsed.text, c.text);
    EXPECT_EQ(parsed.key, c.key);
  }
}

TEST_F(FormTest, UnnamedControlsAreNamedByClassInCreationOrder) {
  auto form = MakeForm();
  TZUTControl& page = form->Add<TZUTControl>();
  page.SetBounds(0, 0, 640, 400);
  Probe& second = form->Add<Probe>(u"B"); // created before the page's child, added later
  second.SetBounds(0, 420, 50, 20);
  Probe& first = page.Add<Probe>(u"A");
  first.SetBounds(0, 0, 50, 20);
  Probe& named = page.Add<Probe>(u"C");
  named.SetName(u"bNext");
  named.SetBounds(60, 0, 50, 20);
  named.SetVisible(false);

  std::vector<std::pair<std::u16string, std::u16string>> seen;
  for (auto& node : form->DescribeControls())
    seen.emplace_back(node.name, node.text);
  EXPECT_EQ(
      seen,
      (std::vector<std::pair<std::u16string, std::u16string>>{
          {u"TZUTControl#1", u""}, {u"Probe#2", u"A"}, {u"bNext", u"C"}, {u"Probe#1", u"B"}}));
  auto nodes = form->DescribeControls();
  EXPECT_FALSE(nodes[2].visible);
  EXPECT_EQ(nodes[1].bounds, (Rect{0, 0, 50, 20}));
}

TEST_F(FormTest, PaintsVisibleChildrenInOrderTranslatedAndClipped) {
  auto form = MakeForm();
  TZUTControl& panel = form->Add<TZUTControl>();
  panel.SetBounds(100, 100, 200, 50);
  Probe& inner = panel.Add<Probe>(u"inner");
  inner.SetBounds(180, 10, 50, 20); // sticks out of the panel
  Probe& hidden = form->Add<Probe>(u"hidden");
  hidden.SetBounds(0, 0, 10, 10);
  hidden.SetVisible(false);
  Probe& last = form->Add<Probe>(u"last");
  last.SetBounds(0, 300, 30, 30);

  window_->Paint(canvas_);
  std::vector<std::u16string> texts = canvas_.Texts();
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"inner", u"last"}));
  const test_support::DrawCall* innerFill = nullptr;
  for (auto& call : canvas_.calls)
    if (call.kind == test_support::DrawCall::Kind::FillRect && call.rect.left == 280)
      innerFill = &call;
  ASSERT_NE(innerFill, nullptr);
  EXPECT_EQ(innerFill->rect, (Rect{280, 110, 330, 130}));
  EXPECT_EQ(innerFill->clip, (Rect{280, 110, 300, 130})); // cut at the panel's right edge
  EXPECT_EQ(canvas_.SavedDepth(), 0);
}

TEST(InputDriverTest, KeyNames) {
  struct Case {
    const char16_t* name;
    uint16_t vk;
    uint8_t modifiers;
    bool ok;
  };
  for (const Case& c :
       {Case{u"Enter", platform::ui::VkReturn, 0, true},
        Case{u"shift+tab", platform::ui::VkTab, platform::ui::ModShift, true},
        Case{u"Alt+X", 'X', platform::ui::ModAlt, true},
        Case{u"Ctrl+Shift+a", 'A', platform::ui::ModControl | platform::ui::ModShift, true},
        Case{u"F4", platform::ui::VkF4, 0, true}, Case{u"7", '7', 0, true},
        Case{u"Hyper+X", 0, 0, false}, Case{u"F99", 0, 0, false}}) {
    KeyEvent key;
    EXPECT_EQ(platform::ui::ParseKeyName(c.name, key), c.ok) << std::string(c.name, c.name + 3);
    if (c.ok) {
      EXPECT_EQ(key.virtualKey, c.vk);
      EXPECT_EQ(key.modifiers, c.modifiers);
    }
  }
}
