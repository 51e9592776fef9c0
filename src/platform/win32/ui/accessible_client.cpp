#include "platform/win32/ui/accessible_client.h"

#include <atomic>

namespace platform::win32 {
namespace {

LONG RoleOf(AccessibleRole role) {
  switch (role) {
  case AccessibleRole::Pane:
    return ROLE_SYSTEM_PANE;
  case AccessibleRole::Text:
    return ROLE_SYSTEM_STATICTEXT;
  case AccessibleRole::Link:
    return ROLE_SYSTEM_LINK;
  case AccessibleRole::Button:
    return ROLE_SYSTEM_PUSHBUTTON;
  case AccessibleRole::CheckBox:
    return ROLE_SYSTEM_CHECKBUTTON;
  case AccessibleRole::RadioButton:
    return ROLE_SYSTEM_RADIOBUTTON;
  case AccessibleRole::Edit:
    return ROLE_SYSTEM_TEXT;
  case AccessibleRole::Document:
    return ROLE_SYSTEM_DOCUMENT;
  case AccessibleRole::ProgressBar:
    return ROLE_SYSTEM_PROGRESSBAR;
  case AccessibleRole::Image:
    return ROLE_SYSTEM_GRAPHIC;
  case AccessibleRole::ComboBox:
    return ROLE_SYSTEM_COMBOBOX;
  case AccessibleRole::Group:
    return ROLE_SYSTEM_GROUPING;
  }
  return ROLE_SYSTEM_CLIENT;
}

// A BSTR for the text; S_FALSE with none for an empty one, as MSAA has it for absent texts.
HRESULT ReturnText(const std::u16string& text, BSTR* out) {
  if (out == nullptr)
    return E_POINTER;
  *out = nullptr;
  if (text.empty())
    return S_FALSE;
  *out = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), UINT(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

void SetChild(VARIANT* out, LONG id) {
  ::VariantInit(out);
  out->vt = VT_I4;
  out->lVal = id;
}

} // namespace

class ClientAccessible final : public IAccessible {
public:
  ClientAccessible(HWND hwnd, AccessibleSource& source) : hwnd_(hwnd), source_(&source) {}

  void Disconnect() { source_ = nullptr; }

  // --- IUnknown ---------------------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr)
      return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0)
      delete this;
    return left;
  }

  // --- IDispatch: MSAA clients call the interface directly; no type information. -----------
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr)
      return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // --- IAccessible ------------------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (parent == nullptr)
      return E_POINTER;
    *parent = nullptr;
    if (!Connected())
      return CO_E_OBJNOTCONNECTED;
    return ::CreateStdAccessibleObject(hwnd_, OBJID_WINDOW, IID_IDispatch,
                                       reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (count == nullptr)
      return E_POINTER;
    if (!Connected())
      return CO_E_OBJNOTCONNECTED;
    *count = LONG(Nodes().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (out == nullptr)
      return E_POINTER;
    *out = nullptr;
    Lookup found = Find(child);
    if (found.error != S_OK)
      return found.error;
    // The controls are simple elements: their parent answers for them.
    return found.node != nullptr ? S_FALSE : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    Lookup found = Find(child);
    if (found.error != S_OK)
      return found.error;
    if (found.node == nullptr) {
      std::u16string caption(size_t(::GetWindowTextLengthW(hwnd_)) + 1, u'\0');
      caption.resize(size_t(::GetWindowTextW(hwnd_, reinterpret_cast<wchar_t*>(caption.data()),
                                             int(caption.size()))));
      return ReturnText(caption, name);
    }
    // An edit's text is its value; a viewer's its content: neither is the name.
    const bool textIsValue =
        found.node->role == AccessibleRole::Edit || found.node->role == AccessibleRole::Document;
    return ReturnText(textIsValue ? std::u16string() : found.node->text, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    Lookup found = Find(child);
    if (found.error != S_OK)
      return found.error;
    if (found.node == nullptr)
      return ReturnText({}, value);
    const AccessibleNode& node = *found.node;
    if (node.role == AccessibleRole::Edit || node.role == AccessibleRole::Document)
      return ReturnText(node.text, value);
    if (node.role == AccessibleRole::ComboBox && node.selectedIndex >= 0 &&
        size_t(node.selectedIndex) < node.items.size())
      return ReturnText(node.items[size_t(node.selectedIndex)], value);
    return ReturnText({}, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    Lookup found = Find(child);
    return found.error != S_OK ? found.error : ReturnText({}, description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr)
      return E_POINTER;
    Lookup found = Find(child);
    if (found.error != S_OK)
      return found.error;
    SetChild(role, found.node ? RoleOf(found.node->role) : ROLE_SYSTEM_CLIENT);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr)
      return E_POINTER;
    Lookup found = Find(child);
    if (found.error != S_OK)
      return found.error;
    LONG flags = 0;
    if (found.node == nullptr) {
      flags = STATE_SYSTEM_FOCUSABLE;
      if (!::IsWindowVisible(hwnd_))
        flags |= STATE_SYSTEM_INVISIBLE;
      if (!::IsWindowEnabled(hwnd_))
        flags |= STATE_SYSTEM_UNAVAILABLE;
      if (::GetFocus() == hwnd_ && FocusedIndex() == 0)
        flags |= STATE_SYSTEM_FOCUSED;
    } else {
      const AccessibleNode& node = *found.node;
      if (!node.visible)
        flags |= STATE_SYSTEM_INVISIBLE;
      if (!node.enabled)
        flags |= STATE_SYSTEM_UNAVAILABLE;
      if (node.focusable)
        flags |= STATE_SYSTEM_FOCUSABLE;
      if (node.focused && HasKeyboardFocus())
        flags |= STATE_SYSTEM_FOCUSED;
      if (node.checked == CheckState::Checked)
        flags |= STATE_SYSTEM_CHECKED;
      if (node.isDefault)
        flags |= STATE_SYSTEM_DEFAULT;
      if (node.role == AccessibleRole::ComboBox)
        flags |= node.expanded ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
      if (node.role == AccessibleRole::Link)
        flags |= STATE_SYSTEM_LINKED;
      if (node.role == AccessibleRole::Document ||
          (node.role == AccessibleRole::Edit && !node.focusable))
        flags |= STATE_SYSTEM_READONLY;
    }
    SetChild(state, flags);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    Lookup found = Find(child);
    return found.error != S_OK ? found.error : ReturnText({}, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    if (file != nullptr)
      *file = nullptr;
    if (topic != nullptr)
      *topic = 0;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    Lookup found = Find(child);
    if (found.error != S_OK)
      return found.error;
    if (found.node == nullptr || found.node->accessKey == 0)
      return ReturnText({}, shortcut);
    return ReturnText(u"Alt+" + std::u16string(1, found.node->accessKey), shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    if (child == nullptr)
      return E_POINTER;
    ::VariantInit(child);
    if (!Connected())
      return CO_E_OBJNOTCONNECTED;
    if (!HasKeyboardFocus())
      return S_FALSE; // VT_EMPTY: neither the window nor a control of it has the focus
    SetChild(child, FocusedIndex());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    if (children == nullptr)
      return E_POINTER;
    ::VariantInit(children);
    return Connected() ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    Lookup found = Find(child);
    if (found.error != S_OK)
      return found.error;
    return ReturnText(found.node ? found.node->defaultAction : std::u16string(), action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT child) override {
    Lookup found = Find(child);
    return found.error != S_OK ? found.error : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
      return E_POINTER;
    *left = *top = *width = *height = 0;
    Lookup found = Find(child);
    if (found.error != S_OK)
      return found.error;
    RECT rect{};
    if (found.node == nullptr) {
      ::GetClientRect(hwnd_, &rect);
    } else {
      const Rect& b = found.node->bounds;
      rect = {b.left, b.top, b.right, b.bottom};
    }
    POINT corner{rect.left, rect.top};
    ::ClientToScreen(hwnd_, &corner);
    *left = corner.x;
    *top = corner.y;
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    if (end == nullptr)
      return E_POINTER;
    ::VariantInit(end);
    Lookup found = Find(start);
    if (found.error != S_OK)
      return found.error;
    const LONG count = LONG(nodes_.size());
    LONG target = 0;
    if (found.node == nullptr) {
      if (direction == NAVDIR_FIRSTCHILD)
        target = count > 0 ? 1 : 0;
      else if (direction == NAVDIR_LASTCHILD)
        target = count;
      else
        return DISP_E_MEMBERNOTFOUND; // the window's own object answers for its siblings
    } else if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT) {
      target = found.id < count ? found.id + 1 : 0;
    } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT) {
      target = found.id - 1;
    } else {
      return E_INVALIDARG; // a simple element has no children
    }
    if (target <= 0)
      return S_FALSE;
    SetChild(end, target);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    if (child == nullptr)
      return E_POINTER;
    ::VariantInit(child);
    if (!Connected())
      return CO_E_OBJNOTCONNECTED;
    const int at = ControlAtScreenPoint(hwnd_, Nodes(), POINT{x, y});
    if (at == -2)
      return S_FALSE;
    SetChild(child, at >= 0 ? LONG(at + 1) : CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    Lookup found = Find(child);
    if (found.error != S_OK)
      return found.error;
    if (found.node == nullptr || found.node->defaultAction.empty())
      return DISP_E_MEMBERNOTFOUND;
    if (!found.node->enabled)
      return E_FAIL;
    source_->PostDefaultAction(found.node->name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
  struct Lookup {
    HRESULT error = S_OK;
    const AccessibleNode* node = nullptr; // null: the client area itself
    LONG id = CHILDID_SELF;
  };

  bool Connected() const { return source_ != nullptr && ::IsWindow(hwnd_); }

  const std::vector<AccessibleNode>& Nodes() {
    nodes_.clear();
    if (source_ != nullptr)
      nodes_ = VisibleNodes(*source_);
    return nodes_;
  }

  Lookup Find(const VARIANT& child) {
    Lookup out;
    if (!Connected()) {
      out.error = CO_E_OBJNOTCONNECTED;
      return out;
    }
    if (child.vt != VT_I4) {
      out.error = E_INVALIDARG;
      return out;
    }
    out.id = child.lVal;
    const std::vector<AccessibleNode>& nodes = Nodes();
    if (out.id == CHILDID_SELF)
      return out;
    if (out.id < 1 || size_t(out.id) > nodes.size()) {
      out.error = E_INVALIDARG;
      return out;
    }
    out.node = &nodes[size_t(out.id - 1)];
    return out;
  }

  bool HasKeyboardFocus() const { return win32::HasKeyboardFocus(hwnd_); }

  // The child id of the focused control; CHILDID_SELF when none has the focus.
  LONG FocusedIndex() {
    const std::vector<AccessibleNode>& nodes = Nodes();
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].focused)
        return LONG(i + 1);
    return CHILDID_SELF;
  }

  HWND hwnd_;
  AccessibleSource* source_;
  std::atomic<ULONG> references_{1};
  std::vector<AccessibleNode> nodes_;
};

std::vector<AccessibleNode> VisibleNodes(AccessibleSource& source) {
  std::vector<AccessibleNode> nodes;
  for (AccessibleNode& node : source.AccessibleNodes())
    if (node.visible)
      nodes.push_back(std::move(node));
  return nodes;
}

int ControlAtScreenPoint(HWND hwnd, const std::vector<AccessibleNode>& nodes, POINT screen) {
  POINT point = screen;
  ::ScreenToClient(hwnd, &point);
  RECT client{};
  ::GetClientRect(hwnd, &client);
  if (!::PtInRect(&client, point))
    return -2;
  // Later controls lie above earlier ones.
  for (size_t i = nodes.size(); i-- > 0;)
    if (nodes[i].bounds.Contains({int(point.x), int(point.y)}))
      return int(i);
  return -1;
}

bool HasKeyboardFocus(HWND hwnd) {
  HWND focus = ::GetFocus();
  return focus != nullptr && (focus == hwnd || ::IsChild(hwnd, focus));
}

AccessibleClient::AccessibleClient(HWND hwnd, AccessibleSource& source)
    : object_(new ClientAccessible(hwnd, source)) {}

AccessibleClient::~AccessibleClient() {
  object_->Disconnect();
  object_->Release();
}

LRESULT AccessibleClient::Answer(WPARAM wParam) {
  return ::LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(object_));
}

} // namespace platform::win32
