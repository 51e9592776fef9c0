#include "platform/ui/input_driver.h"

#include <algorithm>
#include <array>

namespace platform::ui {

namespace {

struct NamedKey {
  std::u16string_view name;
  uint16_t vk;
};

constexpr std::array<NamedKey, 14> kNamedKeys{{
    {u"enter", VkReturn},
    {u"escape", VkEscape},
    {u"tab", VkTab},
    {u"space", VkSpace},
    {u"backspace", VkBack},
    {u"delete", VkDelete},
    {u"up", VkUp},
    {u"down", VkDown},
    {u"left", VkLeft},
    {u"right", VkRight},
    {u"home", VkHome},
    {u"end", VkEnd},
    {u"pageup", VkPrior},
    {u"pagedown", VkNext},
}};

std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z')
      c = char16_t(c + 32);
  return out;
}

// The character a key types, as the keyboard layout would give it to WM_CHAR (US layout for
// letters; Control and Alt combinations type nothing, Enter and Escape their control codes).
char16_t TypedCharacter(const KeyEvent& key) {
  if ((key.modifiers & (ModControl | ModAlt)) != 0)
    return 0;
  bool shift = (key.modifiers & ModShift) != 0;
  if (key.virtualKey >= 'A' && key.virtualKey <= 'Z')
    return shift ? char16_t(key.virtualKey) : char16_t(key.virtualKey + 32);
  if (key.virtualKey >= '0' && key.virtualKey <= '9' && !shift)
    return char16_t(key.virtualKey);
  switch (key.virtualKey) {
  case VkSpace:
    return u' ';
  case VkReturn:
    return u'\r';
  case VkEscape:
    return 0x1B;
  case VkBack:
    return 0x08;
  case VkTab:
    return u'\t';
  default:
    return 0;
  }
}

} // namespace

bool ParseKeyName(std::u16string_view name, KeyEvent& key) {
  key = KeyEvent{};
  std::u16string rest = Lower(name);
  for (;;) {
    if (rest.starts_with(u"shift+")) {
      key.modifiers |= ModShift;
      rest.erase(0, 6);
    } else if (rest.starts_with(u"ctrl+")) {
      key.modifiers |= ModControl;
      rest.erase(0, 5);
    } else if (rest.starts_with(u"alt+")) {
      key.modifiers |= ModAlt;
      rest.erase(0, 4);
    } else {
      break;
    }
  }
  for (const NamedKey& k : kNamedKeys)
    if (rest == k.name) {
      key.virtualKey = k.vk;
      return true;
    }
  if (rest.size() == 1 &&
      ((rest[0] >= u'a' && rest[0] <= u'z') || (rest[0] >= u'0' && rest[0] <= u'9'))) {
    key.virtualKey = rest[0] >= u'a' ? uint16_t(rest[0] - 32) : uint16_t(rest[0]);
    return true;
  }
  if (rest.size() >= 2 && rest[0] == u'f') {
    int n = 0;
    for (size_t i = 1; i < rest.size(); ++i) {
      if (rest[i] < u'0' || rest[i] > u'9')
        return false;
      n = n * 10 + (rest[i] - u'0');
    }
    if (n >= 1 && n <= 24) {
      key.virtualKey = uint16_t(0x70 + n - 1);
      return true;
    }
  }
  return false;
}

const AccessibleNode* InputDriver::Find(std::u16string_view name) {
  nodes_ = sink_.Describe();
  // Pages of a wizard reuse their language keys as names ("L1" on several pages): the control
  // a person can see is the one meant.
  const AccessibleNode* hidden = nullptr;
  for (const AccessibleNode& node : nodes_)
    if (node.name == name) {
      if (node.visible)
        return &node;
      if (hidden == nullptr)
        hidden = &node;
    }
  return hidden;
}

bool InputDriver::Fail(std::u16string message) {
  error_ = std::move(message);
  return false;
}

const AccessibleNode* InputDriver::Usable(std::u16string_view name) {
  const AccessibleNode* node = Find(name);
  if (node == nullptr) {
    Fail(u"No control named \"" + std::u16string(name) + u"\"");
    return nullptr;
  }
  if (!node->visible) {
    Fail(u"The control \"" + std::u16string(name) + u"\" is hidden");
    return nullptr;
  }
  if (!node->enabled) {
    Fail(u"The control \"" + std::u16string(name) + u"\" is disabled");
    return nullptr;
  }
  return node;
}

bool InputDriver::Click(std::u16string_view name) {
  const AccessibleNode* node = Usable(name);
  if (node == nullptr)
    return false;
  Point centre = node->bounds.Center();
  sink_.SendMouse({MouseEvent::Kind::Move, centre, MouseButton::None, 0, 0});
  sink_.SendMouse({MouseEvent::Kind::Down, centre, MouseButton::Left, 0, 0});
  sink_.SendMouse({MouseEvent::Kind::Up, centre, MouseButton::Left, 0, 0});
  return true;
}

bool InputDriver::Key(const KeyEvent& key) {
  KeyEvent down = key;
  down.kind = KeyEvent::Kind::Down;
  sink_.SendKey(down);
  if (char16_t c = TypedCharacter(key))
    sink_.SendChar(c);
  KeyEvent up = down;
  up.kind = KeyEvent::Kind::Up;
  sink_.SendKey(up);
  return true;
}

bool InputDriver::Key(std::u16string_view keyName) {
  KeyEvent key;
  if (!ParseKeyName(keyName, key))
    return Fail(u"Unknown key \"" + std::u16string(keyName) + u"\"");
  return Key(key);
}

bool InputDriver::Type(std::u16string_view name, std::u16string_view text) {
  if (!Click(name))
    return false;
  const AccessibleNode* node = Find(name);
  if (node == nullptr || !node->focused)
    return Fail(u"The control \"" + std::u16string(name) + u"\" does not take the focus");
  KeyEvent selectAll{KeyEvent::Kind::Down, 'A', ModControl, false};
  Key(selectAll);
  for (char16_t c : text)
    sink_.SendChar(c);
  return true;
}

bool InputDriver::Choose(std::u16string_view name, std::u16string_view item) {
  const AccessibleNode* node = Usable(name);
  if (node == nullptr)
    return false;
  auto it = std::find(node->items.begin(), node->items.end(), item);
  if (it == node->items.end())
    return Fail(u"The control \"" + std::u16string(name) + u"\" has no item \"" +
                std::u16string(item) + u"\"");
  size_t index = size_t(it - node->items.begin());
  if (!node->focused) {
    if (!Click(name))
      return false;
    node = Find(name);
    if (node == nullptr || !node->focused)
      return Fail(u"The control \"" + std::u16string(name) + u"\" does not take the focus");
    // A click may have dropped the list down; Escape folds it without choosing.
    if (node->expanded)
      Key(KeyEvent{KeyEvent::Kind::Down, VkEscape, 0, false});
  }
  Key(KeyEvent{KeyEvent::Kind::Down, VkHome, 0, false});
  for (size_t i = 0; i < index; ++i)
    Key(KeyEvent{KeyEvent::Kind::Down, VkDown, 0, false});
  return true;
}

} // namespace platform::ui
