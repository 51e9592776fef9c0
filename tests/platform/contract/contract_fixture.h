// The system a contract test runs against: on the host a fresh emulated machine for each
// test, on Windows the real system (under Wine, the test run's own fresh prefix).
#pragma once

#ifdef _WIN32
class ContractSystem {};
#else
#include "support/temp_machine.h"
using ContractSystem = TempMachine;
#endif
