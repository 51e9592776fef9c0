// The toolkit gallery: one form with every control of the toolkit in each of its states, to
// look at the skins light and dark and at any PPI.
#pragma once

#include "toolkit/controls/form.h"

namespace gallery {

class TGalleryForm : public zut::ui::TZUTForm {
public:
  TGalleryForm();
  std::u16string_view ClassName() const override { return u"TGalleryForm"; }
  // Puts the pointer over the "hover" button and holds the "pressed" one down, through the same
  // input dispatch as a mouse, so that a screenshot shows those states too.
  void ShowInteractiveStates();
};

} // namespace gallery
