#pragma once
// The updater's settings as this build fixes them; only the executable to replace varies.
#include <string>
#include <utility>

#include <marvolt/host_settings.h>
#include <marvolt/identity.h>

#include "updater.h"

namespace mv::host::gtk {

inline UpdaterSettings updaterSettingsAsBuilt(std::string executable) {
  UpdaterSettings us;
  us.manifestUrl = settings::kManifestUrl;
  us.publicKey = settings::kPublicKey;
  us.currentVersion = mv::identity::kVersion;
  us.target = settings::kTarget;
  us.allowLoopbackHttp = settings::kAllowLoopbackHttp;
  us.executable = std::move(executable);
  return us;
}

}  // namespace mv::host::gtk
