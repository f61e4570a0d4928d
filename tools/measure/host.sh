#!/bin/sh
# The host's memory against a Chromium app window, both under one private X server with a
# private session bus and keyring (as the host's own tests run). Arguments go to host.mjs.
cd "$(dirname "$0")/../.." || exit 1
exec sh host/gtk/testing/with-display.sh --session node tools/measure/host.mjs "$@"
