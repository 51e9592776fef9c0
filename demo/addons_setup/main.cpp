// AddonsSetup.exe of the demo setup: the add-ons installer that the Russian setup carries,
// reduced to what a test needs to see. Each run records the switch text of its command line
// in the REG_MULTI_SZ value HKCU\Software\KOVA\AddonsSetupCalls. It installs nothing.
#include "call_recorder.h"

int main() {
  return RecordCall("AddonsSetup.exe", u"AddonsSetupCalls");
}
