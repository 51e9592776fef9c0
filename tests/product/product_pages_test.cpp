// The product's pages over the real product description on an emulated machine: what each
// control shows for the installed copy in the destination, and what each user action does to
// the setup object's path, flags and settings.
#include "ZUT/Base/ini_file.h"
#include "product/kova_fixture.h"
#include "product/product_pages.h"
#include "wizard/setup_pages.h"
#include "wizard/wizard_fixture.h"

#ifdef _WIN32
#include "platform/ui/input_driver.h"
#include "platform/win32/ui/automation_provider.h"
#include "platform/win32/win_support.h"
#endif

#include <algorithm>
#include <gtest/gtest.h>

using namespace wizard_test;
using zut::ui::TZUTValidationLabel;

namespace {

std::string PagesLanguage() {
  return kova_test::KovaLanguage() +
         "[PageSetup]\r\nBrowse=Browse...\r\nCB1=Update\r\nW1=Will update\r\n"
         "W3=Will overwrite\r\n"
         "[PageIntegration]\r\nCB1=Desktop\r\n[PageUninstallParams]\r\nCB1=Backups\r\n";
}

class ProductPagesTest : public WizardFixture {
protected:
  void SetUp() override {
    WizardFixture::SetUp();
    ProductInfoClass = &ProductInfoKOVAClass;
  }

  // A setup with the welcome page's pictures and a wizard of the welcome page, the
  // integration page and a last page: what a screen reader and a PPI change are tried on.
  std::unique_ptr<TWizardForm> WelcomeAndIntegration(std::string language = PagesLanguage()) {
    setup.reset();
    CreateSetup(u"", {{u"Install.xml", kova_test::KovaScript()},
                      {u"English.lng", std::move(language)},
                      {u"wizard_light.png", Png(0xFF204060)},
                      {u"wizard_dark.png", Png(0xFF604020)}});
    return std::make_unique<TWizardForm>(*setup, [](TSetupPageList& pages) {
      pages.AddPage(std::make_unique<TSetupPageWelcome>());
      pages.AddPage(std::make_unique<TSetupPageIntegration>());
      pages.AddPage(std::make_unique<TSetupPageProbe>(u"Ready"));
    });
  }

  // The setup page, the integration page and a last page, over the interactive setup.
  std::unique_ptr<TWizardForm> Wizard(std::u16string_view commandLine = u"") {
    CreateSetup(commandLine,
                {{u"Install.xml", kova_test::KovaScript()}, {u"English.lng", PagesLanguage()}});
    auto form = std::make_unique<TWizardForm>(*setup, [](TSetupPageList& pages) {
      pages.AddPage(std::make_unique<TSetupPageSetup>());
      pages.AddPage(std::make_unique<TSetupPageIntegration>());
      pages.AddPage(std::make_unique<TSetupPageProbe>(u"Ready"));
    });
    form->SetMeasurer(canvas);
    page = static_cast<TSetupPageSetup*>(form->Pages.Page(0));
    integration = static_cast<TSetupPageIntegration*>(form->Pages.Page(1));
    return form;
  }

  // The folder on the emulated machine (with "\").
  std::u16string ProgramFiles() { return setup->Resources().ProgramFilesFolder(); }
  std::u16string Folder(std::u16string_view name) { return u"C:\\Media\\" + std::u16string(name); }

  static void Install(std::u16string_view folder, int32_t version, bool portable = false,
                      std::u16string_view integration = {}) {
    kova_test::WriteIni(std::u16string(folder) + u"KOVA.ini",
                        u"[System]\r\nUserMode=" + std::u16string(portable ? u"0" : u"1") +
                            u"\r\nVersion=" + zut::IntToStr(version) + u"\r\n" +
                            std::u16string(integration));
  }

  // The user's click: the box changes, then its handler runs.
  template <class Box> static void Click(Box* box, bool checked) {
    box->SetChecked(checked);
    box->onClick();
  }

  std::vector<std::u16string> WarningTexts() const {
    std::vector<std::u16string> texts;
    for (const TZUTValidationLabel* warning : page->Warnings)
      texts.push_back(warning->Caption());
    return texts;
  }

  TSetupPageSetup* page = nullptr;
  TSetupPageIntegration* integration = nullptr;
};

using Texts = std::vector<std::u16string>;

TEST_F(ProductPagesTest, SetupPageShowsTheCopyInTheDestination) {
  struct Case {
    const char* what;
    int32_t version;
    bool portable;
    bool updateVisible, update, radiosEnabled, portableTicked;
    Texts warnings;
  } cases[] = {
      {"nothing installed", 0, false, false, false, true, false, {}},
      {"updatable copy", 5030, false, true, true, false, false, {u"Will update"}},
      {"updatable portable copy", 3500, true, true, true, false, true, {u"Will update"}},
      {"copy too new to update", 5400, false, false, false, true, false, {u"Will overwrite"}},
      {"copy too old to update", 3499, false, false, false, true, false, {u"Will overwrite"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = Wizard();
    const std::u16string folder = Folder(zut::IntToStr(c.version)) + u"\\";
    if (c.version)
      Install(folder, c.version, c.portable);
    page->PathEdit->SetText(folder);
    EXPECT_EQ(setup->DestPath(), folder);
    EXPECT_EQ(page->CB1->Visible(), c.updateVisible);
    EXPECT_EQ(page->CB1->Checked(), c.update);
    EXPECT_EQ(page->CB4->Visible(), c.update);
    EXPECT_TRUE(page->CB4->Checked());
    EXPECT_EQ(page->CB3->Enabled(), c.radiosEnabled);
    EXPECT_EQ(page->CB2->Enabled(), c.radiosEnabled);
    EXPECT_EQ(page->CB3->Checked(), c.portableTicked);
    EXPECT_EQ(page->CB2->Checked(), !c.portableTicked);
    EXPECT_EQ(WarningTexts(), c.warnings);
    EXPECT_EQ(integration->IsAvailable(), !c.update && !c.portableTicked);
  }
}

TEST_F(ProductPagesTest, UntickingUpdateOffersAFreshInstallOverTheCopy) {
  auto form = Wizard();
  Install(Folder(u"KOVA\\"), 5030);
  page->PathEdit->SetText(Folder(u"KOVA\\"));
  ASSERT_TRUE(setup->HasFlag(sfUpdate));

  Click(page->CB4, false);
  EXPECT_TRUE(setup->HasFlag(sfNoBackup));
  Click(page->CB4, true);
  EXPECT_FALSE(setup->HasFlag(sfNoBackup));

  Click(page->CB1, false);
  EXPECT_FALSE(setup->HasFlag(sfUpdate));
  EXPECT_TRUE(page->CB1->Visible()) << "the copy can still be updated";
  EXPECT_FALSE(page->CB4->Visible());
  EXPECT_TRUE(page->CB3->Enabled());
  EXPECT_EQ(WarningTexts(), Texts{u"Will overwrite"});
  EXPECT_TRUE(integration->IsAvailable());

  Click(page->CB1, true);
  EXPECT_TRUE(setup->HasFlag(sfUpdate));
  EXPECT_EQ(WarningTexts(), Texts{u"Will update"});
}

TEST_F(ProductPagesTest, AnUpdateTakesTheInstalledCopysMode) {
  // Portable chosen on the desktop, then the update of a normal copy is ticked: the update
  // must not turn that copy portable.
  auto form = Wizard();
  Install(Folder(u"KOVA\\"), 5030, false);
  page->PathEdit->SetText(Folder(u"KOVA\\"));
  Click(page->CB1, false);
  Click(page->CB3, true);
  ASSERT_TRUE(setup->HasFlag(sfPortable));
  Click(page->CB1, true);
  EXPECT_TRUE(setup->HasFlag(sfUpdate));
  EXPECT_FALSE(setup->HasFlag(sfPortable));
  EXPECT_TRUE(page->CB2->Checked());
}

TEST_F(ProductPagesTest, PortableNeverGoesIntoProgramFiles) {
  auto form = Wizard();
  const std::u16string defaultPath = ProgramFiles() + u"KOVA\\";
  const std::u16string portablePath = setup->ProductInfo().GetDefaultPortablePath();
  ASSERT_EQ(setup->DestPath(), defaultPath);

  Click(page->CB3, true);
  EXPECT_EQ(setup->DestPath(), portablePath);
  EXPECT_EQ(page->PathEdit->Text(), portablePath);
  EXPECT_TRUE(setup->HasFlag(sfPortable));
  EXPECT_TRUE(page->CB3->Checked());
  EXPECT_FALSE(integration->IsAvailable());

  Click(page->CB2, true);
  EXPECT_EQ(setup->DestPath(), defaultPath);
  EXPECT_FALSE(setup->HasFlag(sfPortable));
  EXPECT_TRUE(integration->IsAvailable());

  // Normal install elsewhere than the default portable path keeps the folder.
  page->PathEdit->SetText(Folder(u"Player"));
  Click(page->CB3, true);
  Click(page->CB2, true);
  EXPECT_EQ(setup->DestPath(), Folder(u"Player\\"));
}

TEST_F(ProductPagesTest, TypingFollowsThePathWithoutRewritingTheEdit) {
  auto form = Wizard();
  page->PathEdit->SetText(u"");
  EXPECT_EQ(setup->DestPath(), u"");
  EXPECT_FALSE(page->CanGoNext());
  EXPECT_FALSE(form->bNext->Enabled());

  page->PathEdit->SetText(u"C:\\Media\\Player");
  EXPECT_EQ(setup->DestPath(), u"C:\\Media\\Player\\");
  EXPECT_EQ(page->PathEdit->Text(), u"C:\\Media\\Player") << "the edit is the user's";
  EXPECT_TRUE(form->bNext->Enabled());
}

TEST_F(ProductPagesTest, AFolderTheSetupRefusesIsNamedAndBlocksNext) {
  auto form = Wizard();
  page->PathEdit->SetText(u"C:\\Windows");
  EXPECT_FALSE(page->CanGoNext());
  EXPECT_FALSE(form->bNext->Enabled());
  ASSERT_EQ(page->Warnings.size(), 1u);
  EXPECT_EQ(page->Warnings[0]->Caption(), setup->DestPathError());

  page->PathEdit->SetText(u"C:\\Media\\KOVA");
  EXPECT_TRUE(page->Warnings.empty());
  EXPECT_TRUE(form->bNext->Enabled());
}

TEST_F(ProductPagesTest, ABrowsedFolderGetsTheProductNameUnlessItIsNamedSo) {
  struct Case {
    std::u16string_view folder, destination;
  } cases[] = {
      {u"C:\\Media", u"C:\\Media\\KOVA"},
      {u"C:\\Media\\", u"C:\\Media\\KOVA"},
      {u"C:\\Media\\kova", u"C:\\Media\\kova\\"},
      {u"C:\\Media\\KOVA\\", u"C:\\Media\\KOVA\\"},
      {u"C:\\Media\\KOVA Player", u"C:\\Media\\KOVA Player\\KOVA"},
      {u"D:\\", u"D:\\KOVA"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TSetupPageSetup::BrowsedDestination(c.folder, u"KOVA"), c.destination)
        << platform::Utf16ToUtf8(c.folder);
}

TEST_F(ProductPagesTest, IntegrationPageWritesOnlyWhenClicked) {
  auto form = Wizard();
  integration->Prepare();
  EXPECT_TRUE(integration->CB1->Checked());
  EXPECT_TRUE(integration->CB5->Checked());
  EXPECT_EQ(setup->Settings().ReadSectionText(u"Integration"), u"");

  Click(integration->CB1, false);
  EXPECT_FALSE(setup->Settings().ReadBool(u"Integration", u"ShortcutDesktop", true));
  for (const char16_t* key :
       {u"ShortcutStartMenu", u"AssociateWithFiles", u"IntegrateToWindows", u"RegisterContextMenu"})
    EXPECT_TRUE(setup->Settings().ReadBool(u"Integration", key, false))
        << platform::Utf16ToUtf8(key);

  // Portable: every box starts unticked.
  setup->Settings().EraseSection(u"Integration");
  setup->SetDestPath(Folder(u"Portable"));
  setup->SetFlag(sfPortable, true);
  integration->Prepare();
  EXPECT_FALSE(integration->CB2->Checked());
  EXPECT_FALSE(integration->CB4->Checked());
}

TEST_F(ProductPagesTest, ANewDestinationBringsItsCopysIntegrationChoices) {
  auto form = Wizard();
  Install(Folder(u"Old\\"), 3000, false,
          u"[Integration]\r\nShortcutDesktop=0\r\nAssociateWithFiles=0\r\n");
  page->PathEdit->SetText(Folder(u"Fresh"));
  Click(integration->CB2, false);
  ASSERT_FALSE(setup->Settings().ReadBool(u"Integration", u"ShortcutStartMenu", true));

  page->PathEdit->SetText(Folder(u"Old"));
  integration->Prepare();
  EXPECT_FALSE(integration->CB1->Checked());
  EXPECT_TRUE(integration->CB2->Checked()) << "the earlier click belonged to another folder";
  EXPECT_FALSE(integration->CB3->Checked());
  EXPECT_FALSE(setup->Settings().ValueExists(u"Integration", u"ShortcutStartMenu"));
}

TEST_F(ProductPagesTest, UninstallOptionsStartClearAndStoreOnClick) {
  CreateSetup(u"", {{u"Install.xml", kova_test::KovaScript()}, {u"English.lng", PagesLanguage()}});
  auto form = std::make_unique<TWizardForm>(*setup, [](TSetupPageList& pages) {
    pages.AddPage(std::make_unique<TSetupPageUninstallParams>());
    pages.AddPage(std::make_unique<TSetupPageProbe>(u"Run"));
  });
  auto* options = static_cast<TSetupPageUninstallParams*>(form->Pages.Page(0));
  EXPECT_EQ(options->CB1->Caption(), u"Backups");
  EXPECT_FALSE(options->CB1->Checked());
  EXPECT_FALSE(options->CB2->Checked());
  EXPECT_EQ(setup->Settings().ReadSectionText(u"Common"), u"");

  Click(options->CB2, true);
  EXPECT_FALSE(setup->Settings().ReadBool(u"Common", u"RemoveBackups", true));
  EXPECT_TRUE(setup->Settings().ReadBool(u"Common", u"RemoveContent", false));
  options->Prepare();
  EXPECT_TRUE(options->CB2->Checked());
}

} // namespace

#ifdef _WIN32
// What a screen reader finds on Windows: the wizard's window read through MSAA on the welcome
// and the integration page, every visible control with its name, role and state as the form
// describes it, and a box ticked off by its default action.
namespace {

struct ReleasedAccessible {
  void operator()(IAccessible* p) const { p->Release(); }
};

VARIANT ChildId(LONG id) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// Each visible control against its MSAA child: the name, checked, focused and unavailable
// states; returns the children's names.
std::vector<std::u16string> ReadTree(IAccessible& client, zut::ui::TZUTForm& form) {
  std::vector<platform::ui::AccessibleNode> visible;
  for (auto& node : form.DescribeControls())
    if (node.visible)
      visible.push_back(node);
  LONG count = 0;
  EXPECT_EQ(client.get_accChildCount(&count), S_OK);
  EXPECT_EQ(size_t(count), visible.size());
  std::vector<std::u16string> names;
  for (LONG id = 1; id <= count && size_t(id) <= visible.size(); ++id) {
    const platform::ui::AccessibleNode& node = visible[size_t(id - 1)];
    BSTR name = nullptr;
    client.get_accName(ChildId(id), &name);
    std::u16string text = name ? reinterpret_cast<const char16_t*>(name) : u"";
    ::SysFreeString(name);
    if (node.role != platform::ui::AccessibleRole::Edit &&
        node.role != platform::ui::AccessibleRole::Document) {
      EXPECT_EQ(text, node.text) << platform::Utf16ToUtf8(node.name);
    }
    VARIANT state;
    EXPECT_EQ(client.get_accState(ChildId(id), &state), S_OK);
    EXPECT_EQ((state.lVal & STATE_SYSTEM_CHECKED) != 0,
              node.checked == platform::ui::CheckState::Checked)
        << platform::Utf16ToUtf8(node.name);
    EXPECT_EQ((state.lVal & STATE_SYSTEM_FOCUSED) != 0, node.focused)
        << platform::Utf16ToUtf8(node.name);
    EXPECT_EQ((state.lVal & STATE_SYSTEM_UNAVAILABLE) != 0, !node.enabled)
        << platform::Utf16ToUtf8(node.name);
    names.push_back(node.name);
  }
  return names;
}

} // namespace

TEST_F(ProductPagesTest, AScreenReaderReadsTheWelcomeAndIntegrationPages) {
  zut::ui::ScopedWindowFactory realWindows(
      [](const platform::ui::WindowOptions& options, platform::ui::WindowEvents& events) {
        return platform::ui::Window::Create(options, events);
      });
  ::CoInitialize(nullptr);
  auto form = WelcomeAndIntegration();
  form->Show();
  HWND hwnd = reinterpret_cast<HWND>(form->Window().Handle());
  IAccessible* object = nullptr;
  ASSERT_EQ(::AccessibleObjectFromWindow(hwnd, DWORD(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&object)),
            S_OK);
  std::unique_ptr<IAccessible, ReleasedAccessible> client(object);

  std::vector<std::u16string> welcome = ReadTree(*client, *form);
  EXPECT_NE(std::find(welcome.begin(), welcome.end(), u"bNext"), welcome.end());
  VARIANT focus;
  ASSERT_EQ(client->get_accFocus(&focus), S_OK);
  ASSERT_EQ(focus.vt, VT_I4);
  EXPECT_EQ(welcome.at(size_t(focus.lVal - 1)), u"bNext") << "Next has the focus";

  auto* integrationPage = static_cast<TSetupPageIntegration*>(form->Pages.Page(1));
  form->SetActivePage(integrationPage);
  std::vector<std::u16string> boxes = ReadTree(*client, *form);
  for (const char16_t* box : {u"CB1", u"CB2", u"CB3", u"CB4", u"CB5"})
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), box), boxes.end())
        << platform::Utf16ToUtf8(box);

  const LONG desktop = LONG(std::find(boxes.begin(), boxes.end(), u"CB1") - boxes.begin()) + 1;
  ASSERT_TRUE(integrationPage->CB1->Checked());
  ASSERT_EQ(client->accDoDefaultAction(ChildId(desktop)), S_OK);
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    ::DispatchMessageW(&message);
  EXPECT_FALSE(integrationPage->CB1->Checked());
  EXPECT_FALSE(setup->Settings().ReadBool(u"Integration", u"ShortcutDesktop", true));
  ReadTree(*client, *form);

  client.reset();
  form.reset();
  ::CoUninitialize();
}
// A move to a 144 PPI monitor while the wizard is open: Windows sends WM_DPICHANGED with the
// rectangle the window should take, and the wizard must come out as one opened at 144 PPI, its
// chrome, controls and texts laid out and drawn at that scale rather than stretched.
TEST_F(ProductPagesTest, AWindowsPpiChangeMakesTheWizardOneOpenedAtTheNewPpi) {
  auto open = [this] {
    auto form = WelcomeAndIntegration();
    form->SetMeasurer(canvas);
    form->SetActivePage(form->Pages.Page(1));
    return form;
  };
  auto picture = [](TWizardForm& form) {
    platform::ui::Image image(form.ClientSize().width, form.ClientSize().height);
    auto target = platform::ui::CreateImageCanvas(image, form.FormPpi());
    form.OnPaint(*target, {0, 0, image.Width(), image.Height()});
    return image;
  };

  // Opened at 144 PPI (on a window without a system behind it).
  ppi_ = 144;
  auto opened = open();
  const auto openedControls = opened->DescribeControls();
  const platform::ui::Image openedPicture = picture(*opened);
  ASSERT_EQ(opened->ClientSize().width, 960);
  const zut::ui::Rect header = opened->ViewInfo->HeaderBounds(),
                      band = opened->ProgressViewInfo->Bounds;
  opened.reset();

  // Opened on a real window at the session's 96 PPI, then moved.
  zut::ui::ScopedWindowFactory realWindows(
      [](const platform::ui::WindowOptions& options, platform::ui::WindowEvents& events) {
        return platform::ui::Window::Create(options, events);
      });
  auto form = open();
  form->Show();
  ASSERT_EQ(form->FormPpi(), 96) << "the tests' session runs at 96 PPI";
  HWND hwnd = reinterpret_cast<HWND>(form->Window().Handle());
  RECT suggested{100, 50, 100 + 960, 50 + 720};
  ::AdjustWindowRectEx(&suggested, DWORD(::GetWindowLongW(hwnd, GWL_STYLE)), FALSE,
                       DWORD(::GetWindowLongW(hwnd, GWL_EXSTYLE)));
  ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

  RECT now{};
  ::GetWindowRect(hwnd, &now);
  EXPECT_EQ(zut::ui::Rect(now.left, now.top, now.right, now.bottom),
            zut::ui::Rect(suggested.left, suggested.top, suggested.right, suggested.bottom))
      << "the suggested rectangle is taken";
  EXPECT_EQ(form->FormPpi(), 144);
  EXPECT_EQ(form->ViewInfo->HeaderBounds(), header);
  EXPECT_EQ(form->ProgressViewInfo->Bounds, band);
  const auto controls = form->DescribeControls();
  ASSERT_EQ(controls.size(), openedControls.size());
  for (size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(platform::Utf16ToUtf8(controls[i].name));
    EXPECT_EQ(controls[i].name, openedControls[i].name);
    EXPECT_EQ(controls[i].bounds, openedControls[i].bounds);
    EXPECT_EQ(controls[i].text, openedControls[i].text);
  }
  // Drawn alike to the pixel: the header, the band, the boxes and every text at 144 PPI.
  const platform::ui::Image moved = picture(*form);
  ASSERT_EQ(moved.Width(), openedPicture.Width());
  ASSERT_EQ(moved.Height(), openedPicture.Height());
  const auto pixel = [&](int x, int y) { return openedPicture.Pixels()[y * moved.Width() + x]; };
  ASSERT_NE(pixel(10, 700), pixel(10, 300)) << "the footer and the page are drawn";
  int differing = 0;
  for (int i = 0; i < moved.Width() * moved.Height(); ++i)
    differing += moved.Pixels()[i] != openedPicture.Pixels()[i];
  EXPECT_EQ(differing, 0);
  form.reset();
}
// The same pages through UI Automation: the provider the window answers UiaRootObjectId with,
// walked from the root by its own interfaces, each visible control with its type, name (the
// caption without the access-key marker), access key and state as the form describes it, and
// a box ticked off through its Toggle pattern.
namespace {

// The window's source of nodes for the provider: the form's controls, a default action as the
// click a person makes.
class FormSource : public platform::win32::AccessibleSource, public platform::ui::InputSink {
public:
  explicit FormSource(zut::ui::TZUTForm& form) : form_(form) {}
  std::vector<platform::ui::AccessibleNode> AccessibleNodes() override {
    return form_.DescribeControls();
  }
  void PostDefaultAction(const std::u16string& name) override { pending.push_back(name); }
  void RunPending() {
    platform::ui::InputDriver driver(*this);
    for (const auto& name : pending)
      driver.Click(name);
    pending.clear();
  }
  std::vector<platform::ui::AccessibleNode> Describe() override { return form_.DescribeControls(); }
  void SendMouse(const platform::ui::MouseEvent& e) override { form_.OnMouse(e); }
  void SendKey(const platform::ui::KeyEvent& e) override { form_.OnKey(e); }
  void SendChar(char16_t c) override { form_.OnChar(c); }
  std::vector<std::u16string> pending;

private:
  zut::ui::TZUTForm& form_;
};

std::u16string Property(IRawElementProviderFragment& element, PROPERTYID id) {
  IRawElementProviderSimple* simple = nullptr;
  element.QueryInterface(IID_IRawElementProviderSimple, reinterpret_cast<void**>(&simple));
  VARIANT value;
  ::VariantInit(&value);
  std::u16string out;
  if (simple && simple->GetPropertyValue(id, &value) == S_OK) {
    if (value.vt == VT_BSTR && value.bstrVal)
      out = reinterpret_cast<const char16_t*>(value.bstrVal);
    else if (value.vt == VT_BOOL)
      out = value.boolVal == VARIANT_TRUE ? u"true" : u"false";
    else if (value.vt == VT_I4)
      out = zut::IntToStr(value.lVal);
  }
  ::VariantClear(&value);
  if (simple)
    simple->Release();
  return out;
}

// Every child of the root against the form's visible controls; returns their automation ids.
std::vector<std::u16string> WalkTree(IRawElementProviderFragment& root, zut::ui::TZUTForm& form) {
  std::vector<platform::ui::AccessibleNode> visible;
  for (auto& node : form.DescribeControls())
    if (node.visible)
      visible.push_back(node);
  std::vector<std::u16string> ids;
  IRawElementProviderFragment* child = nullptr;
  EXPECT_EQ(root.Navigate(NavigateDirection_FirstChild, &child), S_OK);
  for (size_t i = 0; child != nullptr; ++i) {
    if (i < visible.size()) {
      const platform::ui::AccessibleNode& node = visible[i];
      SCOPED_TRACE(platform::Utf16ToUtf8(node.name));
      EXPECT_EQ(Property(*child, UIA_AutomationIdPropertyId), node.name);
      if (node.role != platform::ui::AccessibleRole::Edit &&
          node.role != platform::ui::AccessibleRole::Document) {
        EXPECT_EQ(Property(*child, UIA_NamePropertyId), node.text);
        EXPECT_EQ(node.text.find(u'&'), std::u16string::npos);
      }
      EXPECT_EQ(Property(*child, UIA_AccessKeyPropertyId),
                node.accessKey ? u"Alt+" + std::u16string(1, node.accessKey) : u"");
      EXPECT_EQ(Property(*child, UIA_IsEnabledPropertyId), node.enabled ? u"true" : u"false");
      EXPECT_EQ(Property(*child, UIA_HasKeyboardFocusPropertyId),
                node.focused ? u"true" : u"false");
      if (node.role == platform::ui::AccessibleRole::CheckBox) {
        EXPECT_EQ(Property(*child, UIA_ToggleToggleStatePropertyId),
                  node.checked == platform::ui::CheckState::Checked ? u"1" : u"0");
      }
      ids.push_back(Property(*child, UIA_AutomationIdPropertyId));
    }
    IRawElementProviderFragment* next = nullptr;
    EXPECT_EQ(child->Navigate(NavigateDirection_NextSibling, &next), S_OK);
    child->Release();
    child = next;
  }
  EXPECT_EQ(ids.size(), visible.size());
  return ids;
}

} // namespace

// The pages' strings with an access key on the desktop box.
static std::string DesktopWithKey() {
  std::string language = PagesLanguage();
  const std::string plain = "CB1=Desktop";
  language.replace(language.find(plain), plain.size(), "CB1=On the &desktop");
  return language;
}

TEST_F(ProductPagesTest, AUiAutomationClientReadsTheWelcomeAndIntegrationPages) {
  zut::ui::ScopedWindowFactory realWindows(
      [](const platform::ui::WindowOptions& options, platform::ui::WindowEvents& events) {
        return platform::ui::Window::Create(options, events);
      });
  ::CoInitialize(nullptr);
  auto form = WelcomeAndIntegration(DesktopWithKey());
  form->Show();
  ::SetFocus(reinterpret_cast<HWND>(form->Window().Handle()));
  FormSource source(*form);
  {
    platform::win32::AutomationClient client(reinterpret_cast<HWND>(form->Window().Handle()),
                                             source);
    IRawElementProviderSimple* simple = client.Root();
    IRawElementProviderFragment* root = nullptr;
    ASSERT_EQ(
        simple->QueryInterface(IID_IRawElementProviderFragment, reinterpret_cast<void**>(&root)),
        S_OK);
    IRawElementProviderFragmentRoot* fragmentRoot = nullptr;
    ASSERT_EQ(simple->QueryInterface(IID_IRawElementProviderFragmentRoot,
                                     reinterpret_cast<void**>(&fragmentRoot)),
              S_OK);

    std::vector<std::u16string> welcome = WalkTree(*root, *form);
    EXPECT_NE(std::find(welcome.begin(), welcome.end(), u"bNext"), welcome.end());
    IRawElementProviderFragment* focus = nullptr;
    ASSERT_EQ(fragmentRoot->GetFocus(&focus), S_OK);
    ASSERT_TRUE(focus) << "the first page's focus is on Next";
    EXPECT_EQ(Property(*focus, UIA_AutomationIdPropertyId), u"bNext");
    focus->Release();

    auto* integrationPage = static_cast<TSetupPageIntegration*>(form->Pages.Page(1));
    form->SetActivePage(integrationPage);
    std::vector<std::u16string> boxes = WalkTree(*root, *form);
    for (const char16_t* box : {u"CB1", u"CB2", u"CB3", u"CB4", u"CB5"})
      EXPECT_NE(std::find(boxes.begin(), boxes.end(), box), boxes.end())
          << platform::Utf16ToUtf8(box);

    // The desktop box by its Toggle pattern.
    IRawElementProviderFragment* child = nullptr;
    root->Navigate(NavigateDirection_FirstChild, &child);
    while (child && Property(*child, UIA_AutomationIdPropertyId) != u"CB1") {
      IRawElementProviderFragment* next = nullptr;
      child->Navigate(NavigateDirection_NextSibling, &next);
      child->Release();
      child = next;
    }
    ASSERT_TRUE(child);
    EXPECT_EQ(Property(*child, UIA_NamePropertyId), u"On the desktop");
    EXPECT_EQ(Property(*child, UIA_AccessKeyPropertyId), u"Alt+D");
    IRawElementProviderSimple* box = nullptr;
    child->QueryInterface(IID_IRawElementProviderSimple, reinterpret_cast<void**>(&box));
    IUnknown* pattern = nullptr;
    ASSERT_EQ(box->GetPatternProvider(UIA_TogglePatternId, &pattern), S_OK);
    ASSERT_TRUE(pattern);
    ASSERT_TRUE(integrationPage->CB1->Checked());
    EXPECT_EQ(reinterpret_cast<platform::win32::UiaToggleProvider*>(pattern)->Toggle(), S_OK);
    source.RunPending();
    EXPECT_FALSE(integrationPage->CB1->Checked());
    EXPECT_FALSE(setup->Settings().ReadBool(u"Integration", u"ShortcutDesktop", true));
    int state = -1;
    EXPECT_EQ(
        reinterpret_cast<platform::win32::UiaToggleProvider*>(pattern)->get_ToggleState(&state),
        S_OK);
    EXPECT_EQ(state, 0);
    pattern->Release();
    box->Release();
    child->Release();
    fragmentRoot->Release();
    root->Release();
    simple->Release();
  }
  form.reset();
  ::CoUninitialize();
}

#endif
