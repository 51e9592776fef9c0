// Starting the final actions, which needs the spawn service (linked only by the programs).
#include "core/setup.h"
#include "core/setup_spawn_service.h"

void TSetup::RunFinalActions() {
  for (const std::u16string& command : FinalActionCommands())
    TSetupSpawnService::Execute(command);
}
