// A wizard over an in-memory setup for tests: the setup object with the pictures and strings
// the wizard needs, windows without a system behind them, and a page whose navigation the test
// decides.
#pragma once

#include "core/setup_fixture.h"
#include "support/null_window.h"
#include "support/recording_canvas.h"
#include "wizard/wizard_form.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace wizard_test {

using test_support::DrawCall;
using test_support::NullWindow;
using test_support::RecordingCanvas;

// A page whose navigation answers the test sets.
class TSetupPageProbe : public TSetupPage {
public:
  explicit TSetupPageProbe(std::u16string title = {}) : title_(std::move(title)) {}
  std::u16string_view ClassName() const override { return u"TSetupPageProbe"; }
  bool IsAvailable() override { return available; }
  bool CanGoNext() override { return canGoNext; }
  bool CanGoBack() override { return canGoBack; }
  int GetProgress() override { return progress; }
  void Prepare() override { ++prepared; }
  void Localize() override {
    TSetupPage::Localize();
    Title = title_;
    Description = u"About " + title_;
  }
  bool available = true, canGoNext = true, canGoBack = true;
  int progress = 0, prepared = 0;

private:
  std::u16string title_;
};

inline std::string Png(uint32_t argb) {
  platform::ui::Image image(4, 4);
  for (int i = 0; i < 16; ++i)
    image.Pixels()[i] = argb;
  std::vector<uint8_t> png;
  EXPECT_TRUE(platform::ui::EncodePng(image, png));
  return std::string(png.begin(), png.end());
}

inline std::string Language() {
  return "[File]\r\nName=English\r\nLangId=1033\r\n[Common]\r\nE4=Cancelled\r\n"
         "Caption=Demo Setup\r\nQM=Abort the setup?\r\nbBack=Back\r\nbNext=Next\r\n"
         "bInstall=Install\r\nbUninstall=Uninstall\r\nbFinish=Finish\r\n"
         "[PageLicense]\r\nTitle=Licence\r\nL1=I accept\r\n"
         "[PageInstall]\r\nL1=Preparing\r\n"
         "[PageFinish]\r\nL1=All done\r\nL2=Installed\r\nE1=Failed\r\nE2=See below\r\n"
         "Start Demo=Start the player\r\nHome page=Visit the home page\r\n";
}

class WizardFixture : public setup_test::SetupFixture {
protected:
  WizardFixture()
      : factory_(
            [this](const platform::ui::WindowOptions& options, platform::ui::WindowEvents& events) {
              auto w = std::make_unique<NullWindow>(options, events, ppi_);
              window_ = w.get();
              return w;
            }) {}

  // The setup files: a script, English and the header pictures, then extra (a script or
  // language of extra's replaces the default).
  TSetup& CreateSetup(std::u16string_view commandLine = u"",
                      std::vector<setup_test::File> extra = {}) {
    TSetup& made = Create(commandLine, SetupFiles(std::move(extra)));
    made.Resources().InitializeLanguages();
    return made;
  }

  // The files CreateSetup puts into the setup package.
  static std::vector<setup_test::File> SetupFiles(std::vector<setup_test::File> extra) {
    std::vector<setup_test::File> files = {{u"Install.xml", setup_test::DefaultScript()},
                                           {u"English.lng", Language()},
                                           {u"header.png", Png(0xFF102030)},
                                           {u"header_dark.png", Png(0xFF302010)}};
    for (auto& file : extra) {
      auto same = std::find_if(files.begin(), files.end(),
                               [&](const auto& f) { return f.name == file.name; });
      if (same != files.end())
        *same = std::move(file);
      else
        files.push_back(std::move(file));
    }
    return files;
  }

  // A wizard over probe pages (their titles), optionally followed by a run page.
  std::unique_ptr<TWizardForm> Wizard(std::vector<std::u16string> titles,
                                      std::unique_ptr<TSetupCustomPage> runPage = nullptr,
                                      int ppi = 96) {
    ppi_ = ppi;
    if (!setup)
      CreateSetup();
    probes.clear();
    auto form = std::make_unique<TWizardForm>(*setup, [&](TSetupPageList& pages) {
      for (auto& title : titles)
        probes.push_back(static_cast<TSetupPageProbe*>(
            &pages.AddPage(std::make_unique<TSetupPageProbe>(title))));
      if (runPage)
        pages.AddPage(std::move(runPage));
    });
    form->SetMeasurer(canvas);
    return form;
  }

  std::vector<DrawCall> Paint(TWizardForm& form) {
    RecordingCanvas paint(form.FormPpi());
    form.OnPaint(paint, {0, 0, form.ClientSize().width, form.ClientSize().height});
    return paint.calls;
  }

  int ppi_ = 96;
  NullWindow* window_ = nullptr;
  RecordingCanvas canvas;
  std::vector<TSetupPageProbe*> probes;
  zut::ui::ScopedWindowFactory factory_;
};

} // namespace wizard_test
