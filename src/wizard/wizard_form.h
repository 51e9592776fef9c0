// The main window of every interactive run (install, update, uninstall): the ordered pages shown
// one at a time between a painted header and a footer with Back and Next, the worker's
// notifications turned into page changes and repaints, and the question before the user aborts.
//
// Threading: main thread only; the setup object calls Notify there.
#pragma once

#include "core/setup.h"
#include "platform/ui/image.h"
#include "toolkit/controls/button.h"
#include "toolkit/controls/form.h"
#include "toolkit/controls/label.h"
#include "wizard/setup_page.h"

#include <functional>
#include <memory>

class TWizardForm;

class TWizardCustomViewInfo {
public:
  explicit TWizardCustomViewInfo(TWizardForm& form) : Form(form) {}
  virtual ~TWizardCustomViewInfo() = default;
  int Ppi() const;
  // A length at 96 PPI in the form's pixels.
  int Scale(int value) const;

  TWizardForm& Form;
};

// The band under the header that shows how far through the wizard the user is.
class TWizardProgressViewInfo : public TWizardCustomViewInfo {
public:
  using TWizardCustomViewInfo::TWizardCustomViewInfo;
  void Calculate();
  void Draw(zut::ui::Canvas& canvas, TSetupCustomPage* page) const;

  zut::ui::Rect Bounds;
  zut::ui::Rect BarBounds;
  int SegmentWidth = 0;
};

// The chrome: background, header picture and texts, the accent line and footer.
class TWizardFormViewInfo : public TWizardCustomViewInfo {
public:
  // Raises when the setup package lacks "header.png" or "header_dark.png".
  explicit TWizardFormViewInfo(TWizardForm& form);
  void Draw(zut::ui::Canvas& canvas, TSetupCustomPage* page) const;

  zut::ui::Rect HeaderBounds() const;
  zut::ui::Rect FooterBounds() const;
  zut::ui::Rect HeaderTextBounds() const;
  zut::ui::Rect PageBounds(bool fullScreen) const;

  platform::ui::Image HeaderImage;
  platform::ui::Image HeaderImageDark;
};

class TWizardForm : public zut::ui::TZUTForm {
public:
  // Fills the page list; the default asks the product for its pages (unless the run is
  // automatic) and appends the run's install and finish pages.
  using TPageFactory = std::function<void(TSetupPageList&)>;

  explicit TWizardForm(TSetup& setup, TPageFactory createPages = {});
  ~TWizardForm() override;

  std::u16string_view ClassName() const override { return u"TWizardForm"; }

  zut::ui::TZUTButton* bBack = nullptr;
  zut::ui::TZUTButton* bNext = nullptr;
  zut::ui::TZUTLabel* lbVerInfo = nullptr;
  TSetupCustomPage* ActivePage = nullptr;
  TSetupPageList Pages;
  std::unique_ptr<TWizardProgressViewInfo> ProgressViewInfo;
  std::unique_ptr<TWizardFormViewInfo> ViewInfo;

  void SetActivePage(TSetupCustomPage* page);
  void UpdateButtons();
  void bNextClick();
  void bBackClick();
  void Notify(int32_t code, intptr_t param);

  TSetup& Setup() { return setup_; }

  void OnDpiChanged(int ppi) override;
  void OnThemeChanged(bool dark) override;

protected:
  bool CloseQuery() override;
  // Re-reads the wizard's and every page's captions and repaints.
  void LanguageChanged() override;
  void PaintBackground(zut::ui::Canvas& canvas, const zut::ui::Rect& dirty) override;

private:
  void CreatePages(const TPageFactory& createPages);
  void ApplyLanguage();
  bool IsFullScreen(TSetupCustomPage* page) const;

  TSetup& setup_;
  std::shared_ptr<TNotifyForwarder> listener_;
  // The user confirmed closing while the worker waited for a notification: the worker was
  // told to stop, and its end closes the wizard.
  bool closeWhenFinished_ = false;
};
