#!/usr/bin/env bash
# The client's folders are layers, and a file includes only its own layer and the layers its
# layer names below. Each forbidden include is printed as FILE:LINE: with the include; the exit
# status is 1 when there is one, 2 when the folder cannot be read, 0 otherwise.
#
#   client/include_layers.sh [CLIENT_DIR]      (default: the folder of this script)
#
# Top down (see README.md beside this script):
#   main.cpp, page_parts.cpp   the entry: mounts the root on the browser's or the fakes' ports
#   platform/browser/          the browser's ports and DOM backend, which implements ui's
#                              backend interface: above ui, and reached only from the entry
#   app/                       start-up, the root, the main frame: composes the areas
#   play/ players/ teams/ moderation/   the areas; none includes another
#   widgets/                   base widgets and the parts several areas show; some read the
#                              session's context, so widgets sit above session
#   session/                   the root's state, its actions and the context screens read
#   ui/                        the UI runtime and its in-memory DOM harness (ui/testing); the
#                              runtime itself uses only platform's ports
#   net/  core/  platform/     requests and the bus; records, texts, settings; the ports
#   testing/                   the screen-test harness: the services on the fakes, the root's
#                              context with recorded actions; sits on session, and only tests
#                              include it
#
# A test (a *_test.cpp file or a *_for_tests.h / *_test_support.h helper) may also include app/
# (a screen test may mount the whole root to reach its screen as a user does) and testing/.
# Generated headers (marvolt/...) may be included anywhere.
set -euo pipefail

dir=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}
while [[ $dir == */ && $dir != / ]]; do dir=${dir%/}; done
if [[ ! -d $dir ]]; then
  echo "include_layers: no folder $dir" >&2
  exit 2
fi

areas="play players teams moderation"
below_areas="widgets session ui net core platform"
declare -A may=(
  [entry]="app browser $areas $below_areas"
  [browser]="ui net core platform"
  [app]="$areas $below_areas"
  [widgets]="session ui net core platform"
  [session]="ui net core platform"
  [ui]="net core platform"
  [net]="core platform"
  [core]="platform"
  [platform]=""
  [testing]="session ui net core platform"
)
for area in $areas; do may[$area]=$below_areas; done  # every area the same, none another

# Sets layer to the layer of a path relative to the client folder, or to nothing.
layer_of() {
  layer=
  case $1 in
    main.cpp | page_parts.cpp) layer=entry ;;
    platform/browser/*) layer=browser ;;
    */*)
      local top=${1%%/*}
      if [[ -v "may[$top]" && $top != entry && $top != browser ]]; then layer=$top; fi
      ;;
  esac
}

is_test() {
  case ${1##*/} in
    *_test.cpp | *_for_tests.h | *_test_support.h) return 0 ;;
  esac
  return 1
}

allowed() {  # from-layer to-layer
  [[ $1 == "$2" ]] && return 0
  local l
  for l in ${may[$1]}; do [[ $l == "$2" ]] && return 0; done
  return 1
}

bad=0
report() {  # file line message
  echo "$1:$2: $3"
  bad=1
}

sources() { find "$dir" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0 | sort -z; }

declare -A layer_of_file=()
while IFS= read -r -d '' path; do
  layer_of "${path#"$dir"/}"
  layer_of_file[$path]=$layer
  [[ -n $layer ]] || report "$path" 1 "the file is in no layer (place its folder in $(basename "$0"))"
done < <(sources)

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"<])([^\">]*)[\">]'
while IFS= read -r hit; do
  # FILE:LINE:TEXT, as grep prints it (the client's paths hold no colon).
  path=${hit%%:*} rest=${hit#*:}
  lineno=${rest%%:*} line=${rest#*:}
  from=${layer_of_file[$path]:-}
  [[ -n $from && $line =~ $include ]] || continue
  quote=${BASH_REMATCH[1]} target=${BASH_REMATCH[2]}
  top=${target%%/*}
  # <...> names a system or library header unless it reaches into the client's folders.
  if [[ $quote == "<" && ! -v "may[$top]" ]]; then continue; fi
  if [[ $target == *..* ]]; then
    report "$path" "$lineno" "forbidden include \"$target\": climbs out of its folder; name it from the client folder"
    continue
  fi
  [[ $top == marvolt && $target == */* ]] && continue
  if [[ $target != */* ]]; then
    report "$path" "$lineno" "forbidden include \"$target\": name it from the client folder (folder/file.h)"
    continue
  fi
  layer_of "$target"
  to=$layer
  if [[ -z $to ]]; then
    report "$path" "$lineno" "forbidden include \"$target\": $top/ is no layer of the client"
    continue
  fi
  allowed "$from" "$to" && continue
  [[ $to == app || $to == testing ]] && is_test "${path#"$dir"/}" && continue
  report "$path" "$lineno" "forbidden include \"$target\": $from may not include $to"
done < <(sources | xargs -0 -r grep -nHE "$include" || true)

exit "$bad"
