#include "toolkit/controls/form.h"

#include "ZUT/Base/exceptions.h"
#include "platform/messaging.h"
#include "toolkit/controls/hint.h"
#include "toolkit/skin/resource_collection.h"

#include <algorithm>

namespace zut::ui {

using platform::ui::KeyEvent;
using platform::ui::MouseEvent;

namespace {

WindowFactory& CurrentFactory() {
  static WindowFactory factory = [](const platform::ui::WindowOptions& options,
                                    platform::ui::WindowEvents& events) {
    return platform::ui::Window::Create(options, events);
  };
  return factory;
}

bool IsModifierKey(uint16_t vk) {
  return vk == platform::ui::VkShift || vk == platform::ui::VkControl || vk == platform::ui::VkMenu;
}

} // namespace

ScopedWindowFactory::ScopedWindowFactory(WindowFactory factory)
    : previous_(std::move(CurrentFactory())) {
  CurrentFactory() = std::move(factory);
}

ScopedWindowFactory::~ScopedWindowFactory() {
  CurrentFactory() = std::move(previous_);
}

TZUTForm::LanguageListener::LanguageListener(TZUTForm& form) : form_(form) {
  zut::LangFile().AddListener(this);
}

TZUTForm::LanguageListener::~LanguageListener() {
  zut::LangFile().RemoveListener(this);
}

TZUTForm::TZUTForm(const TFormOptions& options)
    : designClientSize_(options.clientSize), measurer_(&platform::ui::SystemTextMeasurer()) {
  platform::ui::WindowOptions windowOptions;
  windowOptions.className = options.className;
  windowOptions.caption = options.caption;
  windowOptions.clientSize = options.clientSize;
  windowOptions.closeBox = options.closeBox;
  windowOptions.owner = options.owner;
  windowOptions.topmost = options.topmost;
  windowOptions.popup = options.popup;
  windowOptions.screenPosition = options.screenPosition;
  windowOptions.centered = !options.popup;
  window_ = CurrentFactory()(windowOptions, *this);
  if (!window_)
    RaiseLastOSError();
  ppi_ = window_->Ppi();
  dark_ = platform::ui::AppsUseDarkTheme();
  window_->SetDarkTitleBar(dark_);
  // The skin follows the system's setting from the first form on.
  TZUTRootResourceCollection::SetDarkMode(dark_);
  SetCaption(options.caption);
  PlaceAt({0, 0, window_->ClientSize().width, window_->ClientSize().height});
}

TZUTForm::~TZUTForm() {
  // The controls go while the window still exists: native children are destroyed before it.
  while (!Children().empty())
    RemoveChild(*Children().back());
  focused_ = captured_ = hovered_ = defaultButton_ = cancelButton_ = nullptr;
  // Owned popups go before their owner.
  hintWindow_.reset();
  deferred_.clear();
  for (auto& [id, fn] : timers_)
    if (!closed_)
      window_->KillTimer(id);
  window_.reset();
}

void TZUTForm::Show() {
  window_->Show(true);
  window_->Activate();
  if (focused_ == nullptr)
    AdvanceFocus(false);
}

void TZUTForm::Hide() {
  window_->Show(false);
}

int TZUTForm::ShowModal(TZUTForm* owner) {
  modalResult_ = mrNone;
  if (owner != nullptr && !owner->closed_)
    owner->Window().SetEnabled(false);
  Show();
  platform::Message message;
  while (modalResult_ == mrNone && !closed_) {
    if (!platform::GetMessage(message)) {
      // WM_QUIT belongs to the outer loop: put it back and leave.
      platform::PostQuitMessage(int(message.wParam));
      break;
    }
    HandleMessage(message);
  }
  if (modalResult_ == mrNone)
    modalResult_ = mrCancel;
  if (owner != nullptr && !owner->closed_) {
    owner->Window().SetEnabled(true);
    owner->Window().Activate();
  }
  if (!closed_)
    window_->Show(false);
  return modalResult_;
}

void TZUTForm::SetModalResult(int result) {
  modalResult_ = result;
  // Set from a sent message or a synchronised call, it would otherwise wait for the next
  // posted message to end the modal loop.
  platform::PostWakeUp();
}

void TZUTForm::Close() {
  if (closed_ || !CloseQuery())
    return;
  closed_ = true;
  window_->Destroy();
}

bool TZUTForm::OnCloseRequest() {
  if (!CloseQuery())
    return false;
  closed_ = true;
  return true;
}

void TZUTForm::OnDestroyed() {
  closed_ = true;
}

// --- Focus -----------------------------------------------------------------------------------

bool TZUTForm::FocusControl(TZUTControl* control) {
  if (control != nullptr && !control->CanFocus())
    return false;
  if (control == focused_)
    return true;
  TZUTControl* previous = focused_;
  focused_ = control;
  if (previous != nullptr) {
    previous->OnFocusChanged(false);
    previous->Invalidate();
  }
  if (control == nullptr || !control->HasNativeFocus())
    window_->FocusClient();
  if (control != nullptr) {
    control->OnFocusChanged(true);
    control->Invalidate();
  }
  return true;
}

std::vector<TZUTControl*> TZUTForm::TabOrder() const {
  std::vector<TZUTControl*> out;
  std::function<void(const TZUTControl&)> walk = [&](const TZUTControl& c) {
    for (auto& child : c.Children()) {
      if (!child->Visible() || !child->Enabled())
        continue;
      if (child->CanFocus())
        out.push_back(child.get());
      walk(*child);
    }
  };
  walk(*this);
  return out;
}

void TZUTForm::AdvanceFocus(bool reverse) {
  std::vector<TZUTControl*> order = TabOrder();
  if (order.empty()) {
    FocusControl(nullptr);
    return;
  }
  auto it = std::find(order.begin(), order.end(), focused_);
  size_t index;
  if (it == order.end())
    index = reverse ? order.size() - 1 : 0;
  else if (reverse)
    index = (size_t(it - order.begin()) + order.size() - 1) % order.size();
  else
    index = (size_t(it - order.begin()) + 1) % order.size();
  FocusControl(order[index]);
}

void TZUTForm::RevalidateFocus() {
  if (focused_ != nullptr && !focused_->CanFocus()) {
    TZUTControl* lost = focused_;
    focused_ = nullptr;
    lost->OnFocusChanged(false);
    lost->Invalidate();
    FocusAfter(lost->CreationSerial());
  }
}

void TZUTForm::FocusAfter(uint64_t serial) {
  // The next focusable control after the lost one in creation order, else the first.
  std::vector<TZUTControl*> order = TabOrder();
  TZUTControl* next = nullptr;
  for (TZUTControl* c : order)
    if (c->CreationSerial() > serial &&
        (next == nullptr || c->CreationSerial() < next->CreationSerial()))
      next = c;
  if (next == nullptr && !order.empty())
    next = order.front();
  FocusControl(next);
}

void TZUTForm::ControlAdded(TZUTControl& control) {
  control.NotifyAddedToForm(*this);
  LayoutChildren();
  control.NotifyScaleChanged();
  control.Invalidate();
}

void TZUTForm::ControlRemoving(TZUTControl& control) {
  auto inside = [&control](TZUTControl* c) {
    for (; c != nullptr; c = c->Parent())
      if (c == &control)
        return true;
    return false;
  };
  if (inside(captured_))
    captured_ = nullptr;
  if (inside(hovered_))
    hovered_ = nullptr;
  if (inside(defaultButton_))
    defaultButton_ = nullptr;
  if (inside(cancelButton_))
    cancelButton_ = nullptr;
  if (inside(focused_)) {
    // Detached controls keep no focus; the form picks the next one once the subtree is gone.
    TZUTControl* lost = focused_;
    focused_ = nullptr;
    lost->OnFocusChanged(false);
    lostFocusSerial_ = lost->CreationSerial();
  }
  control.Invalidate();
}

void TZUTForm::ControlRemoved() {
  if (lostFocusSerial_ != 0) {
    uint64_t serial = lostFocusSerial_;
    lostFocusSerial_ = 0;
    if (!closed_)
      FocusAfter(serial);
  }
}

void TZUTForm::ShowingChanged(TZUTControl& control) {
  (void)control;
  RevalidateFocus();
  if (captured_ != nullptr && !captured_->IsShowing())
    captured_ = nullptr;
}

// --- Painting --------------------------------------------------------------------------------

void TZUTForm::SetBackgroundColor(platform::ui::Color color) {
  backgroundColor_ = color;
  InvalidateAll();
}

platform::ui::Color TZUTForm::BackgroundColor() const {
  if (backgroundColor_ != platform::ui::ColorNone)
    return backgroundColor_;
  return dark_ ? platform::ui::MakeColor(0x2A, 0x2A, 0x2A) : platform::ui::MakeColor(255, 255, 255);
}

void TZUTForm::InvalidateRect(const Rect& rect) {
  if (!closed_ && window_ && !rect.IsEmpty())
    window_->Invalidate(&rect);
}

void TZUTForm::InvalidateAll() {
  if (!closed_ && window_)
    window_->Invalidate(nullptr);
}

void TZUTForm::PaintBackground(Canvas& canvas, const Rect& dirty) {
  canvas.FillRect(dirty, BackgroundColor());
}

void TZUTForm::OnPaint(Canvas& canvas, const Rect& dirty) {
  {
    platform::ui::CanvasStateSaver saver(canvas);
    canvas.IntersectClip(dirty);
    PaintBackground(canvas, dirty);
  }
  for (auto& child : Children())
    PaintTree(canvas, *child, dirty);
}

void TZUTForm::PaintTree(Canvas& canvas, TZUTControl& control, const Rect& dirty) {
  if (!control.Visible())
    return;
  Rect screen = control.ScreenBounds();
  if (screen.Intersect(dirty).IsEmpty())
    return;
  platform::ui::CanvasStateSaver saver(canvas);
  canvas.IntersectClip(screen.Intersect(dirty));
  canvas.Translate(screen.left, screen.top);
  {
    platform::ui::CanvasStateSaver inner(canvas);
    control.OnPaint(canvas);
  }
  canvas.Translate(-screen.left, -screen.top);
  if (control.PaintsChildrenAutomatically())
    for (auto& child : control.Children())
      PaintTree(canvas, *child, dirty);
}

// --- Mouse -----------------------------------------------------------------------------------

TZUTControl* TZUTForm::HitTest(TZUTControl& control, Point formPoint) {
  // Later children paint over earlier ones, so they are asked first.
  auto& children = control.Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    TZUTControl& child = **it;
    if (!child.Visible() || !child.ScreenBounds().Contains(formPoint))
      continue;
    if (TZUTControl* deeper = HitTest(child, formPoint))
      return deeper;
    return &child;
  }
  return nullptr;
}

void TZUTForm::UpdateHover(TZUTControl* target) {
  if (target == hovered_)
    return;
  HideHint();
  TZUTControl* previous = hovered_;
  hovered_ = target;
  // A hint appears when the pointer has rested half a second, as the system's default delay.
  if (target != nullptr && !target->Hint().empty())
    hintTimer_ = SetTimer(500, [this] { ShowHint(); });
  if (previous != nullptr)
    previous->SetHovered(false);
  if (target != nullptr)
    target->SetHovered(true);
}

void TZUTForm::ShowHint() {
  KillTimer(hintTimer_);
  hintTimer_ = 0;
  if (hovered_ == nullptr || hovered_->Hint().empty() || closed_)
    return;
  // Below the pointer, clear of the cursor's arrow.
  Point screen = window_->ClientToScreen({lastMouse_.x, lastMouse_.y + Scale(20)});
  hintWindow_ = std::make_unique<TZUTHintWindow>(hovered_->Hint(), screen, window_->Handle(), ppi_,
                                                 *measurer_);
  hintWindow_->Show();
}

void TZUTForm::HideHint() {
  if (hintTimer_ != 0) {
    KillTimer(hintTimer_);
    hintTimer_ = 0;
  }
  if (hintWindow_)
    DeferDelete(std::move(hintWindow_));
}

void TZUTForm::OnMouse(const MouseEvent& event) {
  lastMouse_ = event.position;
  if (event.kind != MouseEvent::Kind::Move)
    HideHint();
  auto local = [&event](TZUTControl& c) {
    MouseEvent e = event;
    Rect screen = c.ScreenBounds();
    e.position = {event.position.x - screen.left, event.position.y - screen.top};
    return e;
  };
  if (event.kind == MouseEvent::Kind::Leave) {
    if (captured_ == nullptr)
      UpdateHover(nullptr);
    return;
  }
  TZUTControl* target = HitTest(*this, event.position);
  if (target != nullptr && !target->IsEffectivelyEnabled())
    target = nullptr;
  switch (event.kind) {
  case MouseEvent::Kind::Move:
    if (captured_ != nullptr) {
      UpdateHover(target == captured_ ? captured_ : nullptr);
      captured_->OnMouseMove(local(*captured_));
    } else {
      UpdateHover(target);
      if (target != nullptr)
        target->OnMouseMove(local(*target));
    }
    window_->SetCursor(hovered_ != nullptr ? hovered_->CursorAt(local(*hovered_).position)
                                           : platform::ui::Cursor::Arrow);
    break;
  case MouseEvent::Kind::Down:
  case MouseEvent::Kind::DoubleClick:
    UpdateHover(target);
    if (target == nullptr)
      break;
    if (target->CanFocus())
      FocusControl(target);
    if (target->OnMouseDown(local(*target))) {
      captured_ = target;
      window_->SetMouseCapture(true);
    }
    break;
  case MouseEvent::Kind::Up:
    if (captured_ != nullptr) {
      TZUTControl* c = captured_;
      captured_ = nullptr;
      window_->SetMouseCapture(false);
      c->OnMouseUp(local(*c));
      UpdateHover(target);
    } else if (target != nullptr) {
      target->OnMouseUp(local(*target));
    }
    break;
  case MouseEvent::Kind::Wheel:
    for (TZUTControl* c = target; c != nullptr && c != this; c = c->Parent())
      if (c->OnMouseWheel(local(*c)))
        break;
    break;
  case MouseEvent::Kind::Leave:
    break;
  }
}

// --- Keyboard --------------------------------------------------------------------------------

TZUTControl* TZUTForm::FindAccessKey(TZUTControl& control, char16_t key) {
  for (auto& child : control.Children()) {
    if (!child->IsShowing() || !child->IsEffectivelyEnabled())
      continue;
    if (child->CaptionText().key == key)
      return child.get();
    if (TZUTControl* found = FindAccessKey(*child, key))
      return found;
  }
  return nullptr;
}

void TZUTForm::OnKey(const KeyEvent& event) {
  HideHint();
  if (IsModifierKey(event.virtualKey))
    return;
  if (event.kind == KeyEvent::Kind::Up) {
    if (focused_ != nullptr)
      focused_->OnKeyUp(event);
    return;
  }
  bool alt = (event.modifiers & platform::ui::ModAlt) != 0;
  if (!alt && focused_ != nullptr && focused_->OnKeyDown(event))
    return;
  switch (event.virtualKey) {
  case platform::ui::VkTab:
    if ((event.modifiers & (platform::ui::ModControl | platform::ui::ModAlt)) == 0)
      AdvanceFocus((event.modifiers & platform::ui::ModShift) != 0);
    return;
  case platform::ui::VkReturn:
    if (defaultButton_ != nullptr && defaultButton_->IsShowing() &&
        defaultButton_->IsEffectivelyEnabled())
      defaultButton_->OnAccessKey();
    return;
  case platform::ui::VkEscape:
    if (cancelButton_ != nullptr && cancelButton_->IsShowing() &&
        cancelButton_->IsEffectivelyEnabled())
      cancelButton_->OnAccessKey();
    else
      window_->Close();
    return;
  default:
    break;
  }
  bool letterOrDigit = (event.virtualKey >= '0' && event.virtualKey <= '9') ||
                       (event.virtualKey >= 'A' && event.virtualKey <= 'Z');
  if (alt && letterOrDigit)
    if (TZUTControl* target = FindAccessKey(*this, char16_t(event.virtualKey)))
      target->OnAccessKey();
}

void TZUTForm::OnChar(char16_t c) {
  if (focused_ != nullptr)
    focused_->OnCharacter(c);
}

void TZUTForm::OnActivate(bool active) {
  active_ = active;
  if (focused_ != nullptr)
    focused_->Invalidate();
}

// --- Scale, theme, timers ------------------------------------------------------------------

void TZUTForm::RelayoutForPpi() {
  Size client = window_->ClientSize();
  PlaceAt({0, 0, client.width, client.height});
  LayoutChildren();
}

void TZUTForm::OnDpiChanged(int ppi) {
  ppi_ = ppi;
  RelayoutForPpi();
  NotifyScaleChanged();
  if (onScaleChanged)
    onScaleChanged();
  InvalidateAll();
}

void TZUTForm::OnThemeChanged(bool dark) {
  dark_ = dark;
  window_->SetDarkTitleBar(dark);
  // Reloads the default skin; every style re-resolves, and the repaint below shows it.
  TZUTRootResourceCollection::SetDarkMode(dark);
  NotifyThemeChanged();
  if (onThemeChanged)
    onThemeChanged();
  InvalidateAll();
}

void TZUTForm::DeferDelete(std::unique_ptr<TZUTForm> form) {
  deferred_.push_back(std::move(form));
  if (deferTimer_ == 0)
    deferTimer_ = SetTimer(0, [this] {
      KillTimer(deferTimer_);
      deferTimer_ = 0;
      deferred_.clear();
    });
}

uint32_t TZUTForm::SetTimer(uint32_t intervalMs, std::function<void()> fn) {
  uint32_t id = nextTimerId_++;
  timers_[id] = std::move(fn);
  window_->SetTimer(id, intervalMs);
  return id;
}

void TZUTForm::KillTimer(uint32_t id) {
  if (timers_.erase(id) != 0 && !closed_)
    window_->KillTimer(id);
}

void TZUTForm::OnTimer(uint32_t id) {
  auto it = timers_.find(id);
  if (it != timers_.end()) {
    auto fn = it->second; // the callback may kill its own timer
    fn();
  }
}

// --- Accessibility ---------------------------------------------------------------------------

std::vector<platform::ui::AccessibleNode> TZUTForm::DescribeControls() {
  std::vector<const TZUTControl*> all;
  std::function<void(const TZUTControl&)> walk = [&](const TZUTControl& c) {
    for (auto& child : c.Children()) {
      all.push_back(child.get());
      walk(*child);
    }
  };
  walk(*this);
  // Unnamed controls are numbered per class in creation order.
  std::vector<const TZUTControl*> byCreation = all;
  std::sort(byCreation.begin(), byCreation.end(),
            [](auto* a, auto* b) { return a->CreationSerial() < b->CreationSerial(); });
  std::map<const TZUTControl*, std::u16string> generated;
  std::map<std::u16string, int, std::less<>> counters;
  for (const TZUTControl* c : byCreation)
    if (c->Name().empty()) {
      std::u16string cls(c->ClassName());
      int n = ++counters[cls];
      std::u16string number;
      for (char ch : std::to_string(n))
        number.push_back(char16_t(ch));
      generated[c] = cls + u"#" + number;
    }
  std::vector<platform::ui::AccessibleNode> nodes;
  nodes.reserve(all.size());
  for (const TZUTControl* c : all) {
    platform::ui::AccessibleNode node;
    c->Describe(node);
    node.name = c->Name().empty() ? generated[c] : c->Name();
    node.isDefault = c == defaultButton_;
    nodes.push_back(std::move(node));
  }
  return nodes;
}

namespace {
TApplicationExceptionHandler& ApplicationExceptionHandler() {
  static TApplicationExceptionHandler handler;
  return handler;
}
} // namespace

void SetApplicationExceptionHandler(TApplicationExceptionHandler handler) {
  ApplicationExceptionHandler() = std::move(handler);
}

void HandleMessage(const platform::Message& message) {
  if (!ApplicationExceptionHandler()) {
    platform::DispatchMessage(message);
    return;
  }
  try {
    platform::DispatchMessage(message);
  } catch (...) {
    // A copy: the display may run a modal loop that replaces the handler.
    const TApplicationExceptionHandler handler = ApplicationExceptionHandler();
    handler(std::current_exception());
  }
}

void ProcessMessages() {
  platform::Message message;
  while (platform::PeekMessage(message)) {
    if (message.message == platform::WmQuit) {
      platform::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    HandleMessage(message);
  }
}

} // namespace zut::ui
