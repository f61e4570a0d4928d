#!/usr/bin/env bash
# Restores the pinned WebView2 SDK from NuGet into <build/windows>/nuget with a restore-only
# project made there; nothing from it is committed.
set -euo pipefail
out=${1:?usage: restore_sdk.sh <build/windows> <version>}
version=${2:?}
[ -f "$out/nuget/microsoft.web.webview2/$version/build/native/include/WebView2.h" ] && exit 0
mkdir -p "$out/sdk-restore"
cat >"$out/sdk-restore/restore.csproj" <<PROJ
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>netstandard2.0</TargetFramework></PropertyGroup>
  <ItemGroup><PackageReference Include="Microsoft.Web.WebView2" Version="[$version]" /></ItemGroup>
</Project>
PROJ
DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 dotnet restore "$out/sdk-restore/restore.csproj" \
  --packages "$out/nuget" -v quiet >/dev/null
