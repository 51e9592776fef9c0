// The setup's own exception hierarchy. Every class carries only its message; the program
// entry shows it in the "Setup" error box.
#pragma once

#include "ZUT/Base/exceptions.h"

class EInstallerGeneralError : public Exception {
public:
  using Exception::Exception;
};

class EInstallerBackupError : public EInstallerGeneralError {
public:
  using EInstallerGeneralError::EInstallerGeneralError;
};

class EInstallerInstallError : public EInstallerGeneralError {
public:
  using EInstallerGeneralError::EInstallerGeneralError;
};

class EInstallerUpdateError : public EInstallerInstallError {
public:
  using EInstallerInstallError::EInstallerInstallError;
};

// The user chose to stop the run (for example Cancel where a program of the product would not
// close): a failure of the run all the same, but the exit code tells it apart.
class EInstallerCancelledError : public EInstallerGeneralError {
public:
  using EInstallerGeneralError::EInstallerGeneralError;
};

class EInstallerMysteryError : public EInstallerGeneralError {
public:
  using EInstallerGeneralError::EInstallerGeneralError;
};

class EInstallerNoAdminRightsError : public EInstallerGeneralError {
public:
  EInstallerNoAdminRightsError()
      : EInstallerGeneralError(u"Administrator rights are required to process this operation.") {}
};
