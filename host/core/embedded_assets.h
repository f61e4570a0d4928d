#pragma once
#include <span>

#include "asset_table.h"

// Implemented by the source that the asset generator writes at build time.
namespace mv::host::embedded {

std::span<const AssetEntry> assets();
std::span<const ScriptDigest> scriptDigests();
std::span<const HostModule> hostModules();

}  // namespace mv::host::embedded
