#include "platform/host/ui/edit_model.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using platform::ui::host::EditModel;

namespace {

KeyEvent Down(uint16_t vk, uint8_t modifiers = 0) {
  return {KeyEvent::Kind::Down, vk, modifiers, false};
}

void Type(EditModel& edit, std::u16string_view text) {
  for (char16_t c : text)
    edit.OnChar(c);
}

TEST(EditModel, TypingReplacesTheSelectionAndReportsEachChange) {
  EditModel edit;
  edit.SetText(u"C:\\Program Files\\KOVA");
  EXPECT_TRUE(edit.TakeChanged());
  EXPECT_EQ(edit.Caret(), 0u);
  edit.OnKey(Down('A', ModControl));
  EXPECT_EQ(edit.SelectionEnd() - edit.SelectionStart(), edit.Text().size());
  EXPECT_FALSE(edit.TakeChanged()); // selecting changes nothing
  Type(edit, u"D:\\K");
  EXPECT_EQ(edit.Text(), u"D:\\K");
  EXPECT_TRUE(edit.TakeChanged());
  edit.OnChar(0x01); // the character Ctrl+A gives is not text
  edit.OnChar(u'\r');
  EXPECT_EQ(edit.Text(), u"D:\\K");
  EXPECT_FALSE(edit.TakeChanged());
}

TEST(EditModel, CaretKeysDeletionAndSelectionWithShift) {
  struct Case {
    std::vector<KeyEvent> keys;
    std::u16string text;
    size_t caret;
  };
  // Each starts from "abcd" with the caret at the end.
  std::vector<Case> cases = {
      {{Down(VkBack)}, u"abc", 3},
      {{Down(VkHome), Down(VkDelete)}, u"bcd", 0},
      {{Down(VkLeft), Down(VkLeft), Down(VkBack)}, u"acd", 1},
      {{Down(VkHome), Down(VkRight), Down(VkEnd, ModShift), Down(VkDelete)}, u"a", 1},
      {{Down(VkLeft, ModShift), Down(VkLeft, ModShift), Down(VkBack)}, u"ab", 2},
      {{Down(VkHome), Down(VkBack), Down(VkEnd), Down(VkDelete)}, u"abcd", 4},
      {{Down(VkHome, ModShift), Down(VkRight)}, u"abcd", 4}, // collapses to the end
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EditModel edit;
    edit.SetText(u"abcd");
    edit.SetCaret(4, false);
    for (const auto& key : cases[i].keys)
      EXPECT_EQ(edit.OnKey(key), EditModel::KeyResult::Handled);
    EXPECT_EQ(edit.Text(), cases[i].text) << i;
    EXPECT_EQ(edit.Caret(), cases[i].caret) << i;
  }
}

TEST(EditModel, SurrogatePairsAreOneCharacter) {
  EditModel edit;
  edit.SetText(u"a\U0001F600b");
  edit.SetCaret(3, false);
  edit.OnKey(Down(VkLeft));
  EXPECT_EQ(edit.Caret(), 1u);
  edit.SetCaret(2, false); // between the halves: moved before the pair
  EXPECT_EQ(edit.Caret(), 1u);
  edit.OnKey(Down(VkDelete));
  EXPECT_EQ(edit.Text(), u"ab");
}

TEST(EditModel, ReadOnlyMovesButNeverChanges) {
  EditModel edit;
  edit.SetText(u"fixed");
  edit.TakeChanged();
  edit.SetReadOnly(true);
  edit.OnKey(Down(VkEnd));
  edit.OnKey(Down(VkBack));
  edit.OnKey(Down('A', ModControl));
  edit.OnKey(Down(VkDelete));
  Type(edit, u"x");
  EXPECT_EQ(edit.Text(), u"fixed");
  EXPECT_FALSE(edit.TakeChanged());
  EXPECT_TRUE(edit.HasSelection());
}

TEST(EditModel, NavigationKeysAreLeftToTheForm) {
  EditModel edit;
  for (auto key : {Down(VkTab), Down(VkTab, ModShift), Down(VkReturn), Down(VkEscape),
                   Down('X', ModAlt), Down(VkF4, ModAlt)})
    EXPECT_EQ(edit.OnKey(key), EditModel::KeyResult::NotMine) << key.virtualKey;
}

} // namespace
