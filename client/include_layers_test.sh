#!/usr/bin/env bash
# The include check on small trees: a clean tree passes silently; a tree with one forbidden
# include fails, naming the file, the line and the include.
set -uo pipefail

check="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/include_layers.sh"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A tree that keeps every rule: each layer includes only what lies below it.
clean_tree() {
  local t=$1
  mkdir -p "$t"/{app,play,players,widgets,session,ui/testing,net,core,platform/browser,platform/fake,testing}
  printf '#include "app/app_root.h"\n#include "platform/browser/browser_platform.h"\n' >"$t/main.cpp"
  printf '#pragma once\n#include "play/queue_panel.h"\n#include "players/profile_screen.h"\n' >"$t/app/app_root.h"
  printf '#pragma once\n#include <functional>\n#include "session/root_state.h"\n#include "widgets/roster.h"\n' >"$t/play/queue_panel.h"
  printf '#include "app/app_root.h"\n#include "testing/client_harness.h"\n' >"$t/play/queue_panel_test.cpp"
  printf '#pragma once\n#include "session/root_state.h"\n#include "ui/testing/screen.h"\n' >"$t/testing/client_harness.h"
  printf '#pragma once\n#include "app/app_root.h"\n' >"$t/players/screen_for_tests.h"
  printf '#pragma once\n#include "widgets/widgets.h"\n#include "marvolt/symbols_data.h"\n' >"$t/players/profile_screen.h"
  printf '#pragma once\n#include "session/root_state.h"\n#include "ui/node.h"\n' >"$t/widgets/roster.h"
  printf '#pragma once\n#include "net/api_client.h"\n#include "core/records.h"\n' >"$t/session/root_state.h"
  printf '#pragma once\n#include "platform/ports.h"\n' >"$t/ui/node.h"
  printf '#pragma once\n#include "net/bus.h"\n#include "platform/fake/fake_platform.h"\n' >"$t/ui/testing/screen.h"
  printf '#pragma once\n#include "core/json_read.h"\n' >"$t/net/api_client.h"
  printf '#pragma once\n#include "platform/ports.h"\n#include <optional>\n' >"$t/core/records.h"
  printf '#pragma once\n#include <string>\n' >"$t/platform/ports.h"
  printf '#include "ui/node.h"\n#include "platform/ports.h"\n' >"$t/platform/browser/browser_platform.cpp"
  printf 'not a source: "app/app_root.h"\n' >"$t/README.md"
}

n=0
t="$root/clean"
clean_tree "$t"
out=$("$check" "$t/" 2>&1)
rc=$?
[[ $rc == 0 && -z $out ]] || fail "a clean tree: exit $rc, printed: $out"

# file | its third line | what the report must name
cases=(
  'play/chat.cpp|#include "app/root_state.h"|play may not include app'
  'moderation/rosters.cpp|#include "play/roster.h"|moderation may not include play'
  'players/profile.cpp|#include "teams/team_details_dialog.h"|players may not include teams'
  'session/root_state.cpp|#include "widgets/roster.h"|session may not include widgets'
  'ui/scope.h|#include "session/root_state.h"|ui may not include session'
  'net/bus.h|#include "ui/scope.h"|net may not include ui'
  'core/ticker.h|#include "ui/scope.h"|core may not include ui'
  'platform/ports.h|#include "core/records.h"|platform may not include core'
  'widgets/widgets.h|#include "play/play_view.h"|widgets may not include play'
  'app/frame.cpp|#include "platform/browser/browser_platform.h"|app may not include browser'
  'core/records_test.cpp|#include "play/queue_panel.h"|core may not include play'
  'play/room.cpp|  #  include <app/app_root.h>|play may not include app'
  'play/room.cpp|#include "../app/app_root.h"|climbs out of its folder'
  'play/room.cpp|#include "root.h"|name it from the client folder'
  'play/room.cpp|#include "extras/thing.h"|extras/ is no layer'
  'play/queue_panel.cpp|#include "testing/client_harness.h"|play may not include testing'
  'testing/client_harness.cpp|#include "play/queue_panel.h"|testing may not include play'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line want <<<"$c"
  n=$((n + 1))
  t="$root/case$n"
  clean_tree "$t"
  mkdir -p "$(dirname "$t/$file")"
  printf '#pragma once\n#include <string>\n%s\n' "$line" >"$t/$file"
  out=$("$check" "$t" 2>&1)
  rc=$?
  target=${line#*include}
  target=${target#"${target%%[\"<]*}"}
  target=${target:1:${#target}-2}
  expected="$t/$file:3: forbidden include \"$target\": $want"
  [[ $rc == 1 && $out == "$expected"* && $(wc -l <<<"$out") == 1 ]] ||
    fail "$file with $line: exit $rc, printed [$out], wanted exit 1 and [$expected]"
done

n=$((n + 1))
t="$root/case$n"
clean_tree "$t"
mkdir -p "$t/shared"
printf '#include "ui/node.h"\n' >"$t/shared/history_row.cpp"
out=$("$check" "$t" 2>&1)
rc=$?
[[ $rc == 1 && $out == "$t/shared/history_row.cpp:1: the file is in no layer"* ]] ||
  fail "a file in a folder of no layer: exit $rc, printed [$out]"

out=$("$check" "$root/missing" 2>&1)
rc=$?
[[ $rc == 2 ]] || fail "a missing folder: exit $rc, not 2"

echo "include check: $((n + 2 - failures)) of $((n + 2)) cases hold"
[[ $failures == 0 ]]
