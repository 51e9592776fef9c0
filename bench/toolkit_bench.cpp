// Repainting a form of 30 controls of every kind the wizard uses, as one WM_PAINT does: the
// background, each control from its skin textures and text through the real font system, into
// an image of the form's size. The goal is under 5 ms.
#include "support/null_window.h"
#include "toolkit/controls/button.h"
#include "toolkit/controls/check_box.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/form.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/progress_bar.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zut::ui;

void BM_RepaintForm30Controls(benchmark::State& state) {
  test_support::NullWindow* window = nullptr;
  ScopedWindowFactory factory([&](const platform::ui::WindowOptions& options,
                                  platform::ui::WindowEvents& events) {
    auto w = std::make_unique<test_support::NullWindow>(options, events, 96);
    window = w.get();
    return w;
  });
  TFormOptions options;
  options.caption = u"Benchmark";
  TZUTForm form(options);
  for (int i = 0; i < 10; ++i) {
    TZUTButton& b = form.Add<TZUTButton>();
    b.SetCaption(u"&Button " + std::u16string(1, char16_t(u'0' + i)));
    b.SetBounds(12 + (i % 5) * 124, 400 + (i / 5) * 32, 121, 25);
    TZUTCheckBox& c = form.Add<TZUTCheckBox>();
    c.SetCaption(u"Check box with a caption");
    c.SetChecked(i % 2 == 0);
    c.SetBounds(12 + (i % 2) * 300, 12 + (i / 2) * 22, 290, 17);
  }
  for (int i = 0; i < 5; ++i) {
    TZUTLabel& l = form.Add<TZUTLabel>();
    l.SetCaption(u"A label that wraps its words over more than one line when it must");
    l.SetWordWrap(true);
    l.SetBounds(12 + i * 124, 130, 120, 48);
  }
  for (int i = 0; i < 3; ++i) {
    TZUTProgressBar& p = form.Add<TZUTProgressBar>();
    p.SetBounds(12, 190 + i * 24, 600, 18);
    p.SetPosition(30 * i + 10);
  }
  form.Add<TZUTEdit>().SetBounds(12, 270, 600, 23);
  TZUTMemo& memo = form.Add<TZUTMemo>();
  memo.SetBounds(12, 300, 600, 90);
  memo.SetText(u"First error line\nSecond error line\nThird error line\nFourth\nFifth\nSixth");

  platform::ui::Size size = window->ClientSize();
  platform::ui::Image image(size.width, size.height);
  std::unique_ptr<platform::ui::Canvas> canvas = platform::ui::CreateImageCanvas(image, 96);
  for (auto _ : state) {
    window->Paint(*canvas);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RepaintForm30Controls)->Unit(benchmark::kMillisecond);

} // namespace
