#include "ZUT/Base/file_system.h"
#include "form_fixture.h"
#include "platform/message_box.h"
#include "support/temp_machine.h"
#include "toolkit/controls/button.h"
#include "toolkit/controls/check_box.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/folder_browser.h"
#include "toolkit/controls/hint.h"
#include "toolkit/controls/image_combo_box.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/message_dialog.h"
#include "toolkit/controls/progress_bar.h"

#include <gtest/gtest.h>

using namespace zut::ui;
using platform::ui::InputDriver;
using test_support::DrawCall;

namespace {

class ControlsTest : public test_support::FormFixture {};

} // namespace

TEST_F(ControlsTest, ButtonsClickByMouseSpaceEnterAndAccessKeyButNotWhenDisabled) {
  auto form = MakeForm();
  TZUTButton& ok = form->Add<TZUTButton>();
  ok.SetName(u"bOk");
  ok.SetCaption(u"&OK");
  ok.SetBounds(10, 10, 80, 25);
  ok.SetModalResult(mrOk);
  int clicks = 0;
  ok.onClick = [&] { ++clicks; };
  TZUTButton& other = form->Add<TZUTButton>();
  other.SetName(u"bOther");
  other.SetBounds(100, 10, 80, 25);
  other.SetDefault(true);
  int otherClicks = 0;
  other.onClick = [&] { ++otherClicks; };
  Sink sink(*form);
  InputDriver driver(sink);

  ASSERT_TRUE(driver.Click(u"bOk"));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form->ModalResult(), mrOk);
  // Space presses on the way down (the pressed look) and clicks on the way up.
  form->OnKey({platform::ui::KeyEvent::Kind::Down, platform::ui::VkSpace, 0, false});
  EXPECT_TRUE(ok.Pressed());
  EXPECT_EQ(clicks, 1);
  form->OnKey({platform::ui::KeyEvent::Kind::Up, platform::ui::VkSpace, 0, false});
  EXPECT_EQ(clicks, 2);
  // Enter on a focused button presses that button, not the default one.
  driver.Key(u"Enter");
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(otherClicks, 0);
  driver.Key(u"Alt+O");
  EXPECT_EQ(clicks, 4);
  ok.SetEnabled(false);
  ok.Click();
  driver.Key(u"Alt+O");
  EXPECT_EQ(clicks, 4);
  // With the focus moved off the disabled button, Enter goes to the default button.
  driver.Key(u"Enter");
  EXPECT_EQ(otherClicks, 1);
  auto nodes = form->DescribeControls();
  EXPECT_TRUE(nodes[1].isDefault);
  EXPECT_EQ(nodes[0].role, platform::ui::AccessibleRole::Button);
}

TEST_F(ControlsTest, CheckBoxesToggleAndRadioBoxesExcludeEachOtherWithinTheirGroup) {
  auto form = MakeForm();
  TZUTCheckBox& box = form->Add<TZUTCheckBox>();
  box.SetName(u"CB1");
  box.SetCaption(u"Create a &desktop shortcut");
  box.SetBounds(10, 10, 200, 17);
  int boxClicks = 0;
  box.onClick = [&] { ++boxClicks; };
  TZUTRadioBox* radios[3];
  for (int i = 0; i < 3; ++i) {
    radios[i] = &form->Add<TZUTRadioBox>();
    radios[i]->SetName(u"R" + std::u16string(1, char16_t(u'1' + i)));
    radios[i]->SetBounds(10, 40 + 22 * i, 200, 17);
  }
  radios[2]->SetGroupIndex(1); // another group
  radios[2]->SetChecked(true);
  Sink sink(*form);
  InputDriver driver(sink);

  driver.Click(u"CB1");
  EXPECT_TRUE(box.Checked());
  driver.Key(u"Space");
  EXPECT_FALSE(box.Checked());
  driver.Key(u"Alt+D");
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(boxClicks, 3);
  box.SetChecked(false); // in code: no click
  EXPECT_EQ(boxClicks, 3);

  driver.Click(u"R1");
  EXPECT_TRUE(radios[0]->Checked());
  driver.Key(u"Down"); // the check moves with the focus inside the group
  EXPECT_FALSE(radios[0]->Checked());
  EXPECT_TRUE(radios[1]->Checked());
  EXPECT_EQ(form->FocusedControl(), radios[1]);
  EXPECT_TRUE(radios[2]->Checked()); // the other group is untouched
  auto nodes = form->DescribeControls();
  EXPECT_EQ(nodes[2].checked, platform::ui::CheckState::Checked);
  EXPECT_EQ(nodes[1].checked, platform::ui::CheckState::Unchecked);
}

TEST_F(ControlsTest, TypingReplacesAnEditsTextWithChangeEventsAndItsButtonIsReachable) {
  auto form = MakeForm();
  TZUTEdit& edit = form->Add<TZUTEdit>();
  edit.SetName(u"PathEdit");
  edit.SetBounds(10, 10, 300, 23);
  edit.SetText(u"C:\\Program Files\\KOVA\\");
  int changes = 0;
  edit.onChange = [&] { ++changes; };
  int browsed = -1;
  edit.AddButton(u"...");
  edit.onButtonClick = [&](int index) { browsed = index; };

  edit.SetText(u"D:\\Games\\KOVA\\");
  EXPECT_EQ(edit.Text(), u"D:\\Games\\KOVA\\");
  EXPECT_EQ(changes, 1);
  Sink sink(*form);
  InputDriver driver(sink);
  ASSERT_TRUE(driver.Click(u"TZUTEditButton#1"));
  EXPECT_EQ(browsed, 0);
  driver.Key(u"Shift+Tab");
  EXPECT_EQ(form->FocusedControl(), &edit);
  EXPECT_EQ(window_->clientFocusRequests, 1); // the button took the keyboard back once
}

TEST_F(ControlsTest, ComboBoxChangesItsSelectionWithTheKeysAndTellsItsItems) {
  auto form = MakeForm();
  TZUTImageComboBox& combo = form->Add<TZUTImageComboBox>();
  combo.SetName(u"cbLanguage");
  combo.SetBounds(8, 8, 204, 24);
  for (const char16_t* name : {u"Deutsch", u"English", u"Русский"})
    combo.InsertItem(-1, {name, -1, 0});
  combo.SetItemIndex(1);
  int changes = 0;
  combo.onChange = [&] { ++changes; };
  Sink sink(*form);
  InputDriver driver(sink);

  combo.SetFocus();
  ASSERT_TRUE(driver.Choose(u"cbLanguage", u"Русский"));
  EXPECT_EQ(combo.ItemIndex(), 2);
  driver.Key(u"Up");
  EXPECT_EQ(combo.ItemIndex(), 1);
  driver.Key(u"End");
  driver.Key(u"Down"); // stays on the last item
  EXPECT_EQ(combo.ItemIndex(), 2);
  EXPECT_FALSE(driver.Choose(u"cbLanguage", u"Français"));
  auto nodes = form->DescribeControls();
  EXPECT_EQ(nodes[0].items.size(), 3u);
  EXPECT_EQ(nodes[0].text, u"Русский");
  EXPECT_GE(changes, 3);
}

TEST_F(ControlsTest, RichViewerZoomFollowsTheRuleAndTheFormsScale) {
  struct Case {
    int percent, numerator;
  };
  for (Case c :
       {Case{100, 64}, Case{125, 80}, Case{150, 96}, Case{50, 32}, Case{101, 65}, Case{200, 128}})
    EXPECT_EQ(TZUTRichViewer::ZoomNumerator(c.percent), c.numerator) << c.percent;

  auto form = MakeForm(120);
  TZUTRichViewer& viewer = form->Add<TZUTRichViewer>();
  viewer.SetBounds(28, 22, 584, 300);
  EXPECT_EQ(viewer.Zoom(), 125);
  EXPECT_FALSE(viewer.SetZoom(0)); // numerator 1: refused, the zoom stays
  EXPECT_EQ(viewer.Zoom(), 125);
  window_->ChangePpi(144, {640, 480});
  EXPECT_EQ(viewer.Zoom(), 150);
}

TEST_F(ControlsTest, AutoSizedWrappedLabelsGrowWithTheirTextAndDrawEveryLine) {
  auto form = MakeForm();
  TZUTLabel& label = form->Add<TZUTLabel>();
  label.SetWordWrap(true);
  label.SetBounds(10, 10, 70, 15); // ten characters a line with the recording font
  label.SetAutoSize(true);
  label.SetCaption(u"one two three four five");
  EXPECT_EQ(label.BoundsRect().Height(), 3 * 15);
  canvas_.calls.clear();
  window_->Paint(canvas_);
  EXPECT_EQ(canvas_.Texts(), (std::vector<std::u16string>{u"one two", u"three four", u"five"}));
}

TEST_F(ControlsTest, ProgressBarsFillTheirShareOfTheTrack) {
  auto form = MakeForm();
  TZUTProgressBar& bar = form->Add<TZUTProgressBar>();
  bar.SetBounds(30, 40, 580, 18);
  bar.SetPosition(150); // clamped to the maximum
  EXPECT_EQ(bar.Position(), 100);
  bar.SetPosition(25);
  canvas_.calls.clear();
  window_->Paint(canvas_);
  // The fill is the track's texture again, clipped to a quarter of the bar.
  std::vector<platform::ui::Rect> clips;
  for (const DrawCall& call : canvas_.calls)
    if (call.kind == DrawCall::Kind::Image)
      clips.push_back(call.clip);
  ASSERT_FALSE(clips.empty());
  EXPECT_EQ(clips.back(), (platform::ui::Rect{30, 40, 175, 58}));
}

TEST_F(ControlsTest, MessageDialogsOfferTheStandardButtonSets) {
  using namespace platform;
  EXPECT_EQ(TZUTMessageDialog::ButtonsOf(MbOkCancel), (std::vector<int>{IdOk, IdCancel}));
  EXPECT_EQ(TZUTMessageDialog::ButtonsOf(MbAbortRetryIgnore),
            (std::vector<int>{IdAbort, IdRetry, IdIgnore}));
  EXPECT_EQ(TZUTMessageDialog::CloseResult(MbYesNo), 0);
  EXPECT_EQ(TZUTMessageDialog::CloseResult(MbOk), IdOk);
  EXPECT_EQ(TZUTMessageDialog::CloseResult(MbYesNoCancel), IdCancel);

  // The close question of the wizard: OK and Cancel, question icon, Cancel the default.
  TZUTMessageDialog dialog(u"Do you want to quit the setup?", u"KOVA Setup",
                           MbOkCancel | MbIconQuestion | MbDefButton2, 0);
  ASSERT_NE(dialog.FocusedControl(), nullptr);
  EXPECT_EQ(dialog.FocusedControl()->Name(), u"bCancel");
  EXPECT_EQ(dialog.DefaultButton(), dialog.FocusedControl());
  Sink sink(dialog);
  InputDriver driver(sink);
  driver.Key(u"Escape");
  EXPECT_EQ(dialog.ModalResult(), IdCancel);
}

TEST_F(ControlsTest, PaintedFormsShowTheThemeAndScaleWithThePpi) {
  struct Case {
    int ppi;
    bool dark;
  };
  for (Case c : {Case{96, false}, Case{144, false}, Case{96, true}, Case{144, true}}) {
    SCOPED_TRACE(testing::Message() << c.ppi << (c.dark ? " dark" : " light"));
    auto form = MakeForm(c.ppi);
    form->OnThemeChanged(c.dark);
    TZUTProgressBar& bar = form->Add<TZUTProgressBar>();
    bar.SetBounds(20, 20, 200, 18);
    bar.SetPosition(50);
    TZUTCheckBox& box = form->Add<TZUTCheckBox>();
    box.SetCaption(u"Checked");
    box.SetChecked(true);
    box.SetBounds(20, 60, 200, 17);

    platform::ui::Size size = window_->ClientSize();
    platform::ui::Image image(size.width, size.height);
    {
      auto canvas = platform::ui::CreateImageCanvas(image, c.ppi);
      form->SetMeasurer(*canvas);
      window_->Paint(*canvas);
    }
    auto scaled = [&](int v) { return platform::ui::ScaleByPpi(v, c.ppi); };
    platform::ui::Color background = image.ColorAt(scaled(400), scaled(300));
    EXPECT_EQ(background, c.dark ? platform::ui::MakeColor(0x2A, 0x2A, 0x2A)
                                 : platform::ui::MakeColor(0xFF, 0xFF, 0xFF));
    // The bar's filled quarter and its empty end differ, and the fill reaches half the bar at
    // every scale.
    int middle = scaled(29);
    platform::ui::Color filled = image.ColorAt(scaled(60), middle);
    platform::ui::Color empty = image.ColorAt(scaled(200), middle);
    EXPECT_NE(filled, empty);
    EXPECT_EQ(image.ColorAt(scaled(20) + scaled(200) / 2 - 3, middle), filled);
    EXPECT_EQ(image.ColorAt(scaled(20) + scaled(200) / 2 + 3, middle), empty);
    // The ticked box draws its mark: the box's middle is not the background.
    EXPECT_NE(image.ColorAt(scaled(20) + scaled(8), scaled(68)), background);
  }
}

TEST_F(ControlsTest, AHintAppearsWhenThePointerRestsAndGoesWithAPress) {
  auto form = MakeForm();
  TZUTButton& button = form->Add<TZUTButton>();
  button.SetBounds(10, 10, 80, 25);
  button.SetHint(u"Starts the installation");
  test_support::NullWindow* formWindow = window_;
  form->OnMouse(
      {platform::ui::MouseEvent::Kind::Move, {20, 20}, platform::ui::MouseButton::None, 0, 0});
  ASSERT_EQ(formWindow->timers.size(), 1u);
  EXPECT_EQ(formWindow->timers.begin()->second, 500u);
  form->OnTimer(formWindow->timers.begin()->first);
  ASSERT_NE(form->HintWindow(), nullptr);
  EXPECT_EQ(static_cast<TZUTHintWindow*>(form->HintWindow())->Text(), u"Starts the installation");
  EXPECT_TRUE(window_->IsVisible()); // the hint's own window
  form->OnMouse(
      {platform::ui::MouseEvent::Kind::Down, {20, 20}, platform::ui::MouseButton::Left, 0, 0});
  EXPECT_EQ(form->HintWindow(), nullptr);
}

TEST_F(ControlsTest, OwnFolderDialogConfirmsATypedFolderAndMakesNewOnes) {
  TempMachine machine;
  FolderBrowserCaptions().newFolder = u"New folder";
  {
    TZUTFolderBrowserForm dialog(u"C:\\Start", 0);
    dialog.SetMeasurer(canvas_);
    Sink sink(dialog);
    InputDriver driver(sink);
    // The window here has no keyboard behind its edit field: the text is set as typing would.
    auto* edit = static_cast<TZUTEdit*>(dialog.FindControl(u"PathEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), u"C:\\Start");
    // Without a path there is nothing to confirm.
    edit->SetText(u"  ");
    ASSERT_TRUE(driver.Click(u"bOk"));
    EXPECT_EQ(dialog.ModalResult(), mrNone);
    edit->SetText(u" C:\\Media\\ ");
    ASSERT_TRUE(driver.Key(u"Enter"));
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_EQ(dialog.Path(), u"C:\\Media\\");
  }
  {
    TZUTFolderBrowserForm dialog(u"C:\\Missing", 0);
    EXPECT_FALSE(dialog.MakeNewFolder()) << "no folder to make it in";
    ASSERT_TRUE(zut::ForceDirectories(u"C:\\Media\\New folder"));
    TZUTFolderBrowserForm media(u"C:\\Media", 0);
    ASSERT_TRUE(media.MakeNewFolder());
    EXPECT_EQ(media.Path(), u"C:\\Media\\New folder (2)");
    EXPECT_TRUE(zut::DirectoryExists(u"C:\\Media\\New folder (2)"));
    Sink sink(media);
    InputDriver driver(sink);
    ASSERT_TRUE(driver.Key(u"Escape"));
    EXPECT_EQ(media.ModalResult(), mrCancel);
  }
}
