// The wizard's pages: the base through which the wizard drives navigation, the page with the
// setup's strings and settings, and the ordered list of pages with the navigation primitives.
//
// A page is named after its class without the leading "TSetup" (TSetupPageLicense is
// "PageLicense"); that name is also its section in the language strings, and its controls'
// component names are their keys there.
//
// Threading: main thread only.
#pragma once

#include "ZUT/Base/ini_file.h"
#include "core/setup.h"
#include "core/setup_product_info.h"
#include "core/setup_resources.h"
#include "platform/ui/image.h"
#include "toolkit/controls/check_box.h"
#include "toolkit/controls/label.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Registers a window object (the wizard, a page) with the setup object: the setup object holds
// its listeners shared, the controls are owned by their parents.
class TNotifyForwarder : public IInstallerNotify {
public:
  explicit TNotifyForwarder(std::function<void(int32_t, intptr_t)> target)
      : target_(std::move(target)) {}
  void Notify(int32_t code, intptr_t param) override {
    if (target_)
      target_(code, param);
  }
  // Called by the target's destructor: a dispatch already under way holds its own copy of
  // the listener list and must not reach a destroyed object.
  void Disconnect() { target_ = nullptr; }

private:
  std::function<void(int32_t, intptr_t)> target_;
};

class TSetupCustomPage : public zut::ui::TZUTControl {
public:
  TSetupCustomPage();

  std::u16string Description;
  std::u16string Title;

  // Percent shown for the page in the wizard's progress band.
  virtual int GetProgress() { return 0; }
  // Whether Back may leave the page.
  virtual bool CanGoBack() { return true; }
  // Whether Next may leave the page.
  virtual bool CanGoNext() { return true; }
  // Whether navigation visits the page at all.
  virtual bool IsAvailable() { return true; }
  // Each time the page is about to be shown: placed already, not yet visible.
  virtual void Prepare() {}

  // The second phase of construction, once the object is complete (virtual calls reach the
  // page's own class): the name from the class name, then what the page builds.
  virtual void Construct();

  // Asks the wizard to refresh its buttons (something CanGoNext depends on changed).
  void UpdateNavigation();
};

class TSetupPage : public TSetupCustomPage {
public:
  std::u16string_view ClassName() const override { return u"TSetupPage"; }

  void Construct() override;
  // Creates the page's controls; overrides call the inherited one first.
  virtual void CreateControls() {}
  // Title, description and the caption of every named control from the page's section.
  virtual void Localize();

  std::u16string GetString(std::u16string_view key) const;

  // A child of the page at a rectangle given at 96 PPI (the toolkit scales it to the page's
  // PPI), named after its language key (empty for none).
  template <class T>
  T& CreateControl(int left, int top, int width, int height, std::u16string name = {}) {
    T& control = Add<T>();
    control.SetBounds(left, top, width, height);
    control.SetName(std::move(name));
    return control;
  }
  zut::ui::TZUTCheckBox& CreateCheckBox(int left, int top, int width, int height,
                                        std::u16string name, std::function<void()> onClick);
  zut::ui::TZUTRadioBox& CreateRadioBox(int left, int top, int width, int height,
                                        std::u16string name, std::function<void()> onClick);
  // Transparent; a multi-line label wraps words from its top.
  zut::ui::TZUTLabel& CreateLabel(int left, int top, int width, int height, std::u16string name,
                                  bool multiLine);
  // One line at 11 pt.
  zut::ui::TZUTLabel& CreateHeaderLabel(int left, int top, int width, int height,
                                        std::u16string name);
  TZUTIniFile& Settings() const;
  TSetupResources& Resources() const;

  void OnPaint(zut::ui::Canvas& canvas) override;
};

class TSetupPageList {
public:
  // Instantiates the class, finishes its construction and appends it.
  TSetupCustomPage& AddPage(const TSetupPageClass& pageClass);
  // Appends a page made elsewhere (finishing its construction).
  TSetupCustomPage& AddPage(std::unique_ptr<TSetupCustomPage> page);

  int Count() const { return static_cast<int>(pages_.size()); }
  TSetupCustomPage* Page(int index) const { return pages_[size_t(index)]; }
  int IndexOf(const TSetupCustomPage* page) const;
  TSetupCustomPage* First() const;
  TSetupCustomPage* Last() const;
  // The nearest available page after (before) page, or null.
  TSetupCustomPage* FindNext(TSetupCustomPage* page) const;
  TSetupCustomPage* FindPrev(TSetupCustomPage* page) const;
  bool CanMoveNext(TSetupCustomPage* page) const;
  bool CanMoveBack(TSetupCustomPage* page) const;

  // Hands a page to its parent control (the wizard parents a page when it first shows it);
  // the page keeps its place in the list. Null when the list no longer owns it.
  std::unique_ptr<TSetupCustomPage> Detach(TSetupCustomPage* page);

private:
  std::vector<TSetupCustomPage*> pages_;
  std::vector<std::unique_ptr<TSetupCustomPage>> owned_;
};

// A page that covers the header and band: a side picture and a title and text beside it.
class TSetupPageFullScreen : public TSetupPage {
public:
  std::u16string_view ClassName() const override { return u"TSetupPageFullScreen"; }
  void CreateControls() override;
  void OnPaint(zut::ui::Canvas& canvas) override;

  zut::ui::TZUTLabel* L1 = nullptr;
  zut::ui::TZUTLabel* L2 = nullptr;

private:
  platform::ui::Image picture_;
};
