// Elevator.exe of the demo product: the player's integration program, reduced to what a test
// of the setup needs to see. Each run records the switch text of its command line in the
// REG_MULTI_SZ value HKCU\Software\KOVA\ElevatorCalls. It performs no integration of its own.
#include "call_recorder.h"

int main() {
  return RecordCall("Elevator.exe", u"ElevatorCalls");
}
