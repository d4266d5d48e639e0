#!/usr/bin/env bash
# Builds the web edition once for the browser tests, installing the toolchain and the browser when
# they are missing; the toolchain's cache and the build tree stay for the next run.
set -euo pipefail
root="$1"
. "$root/scripts/deps.sh"
# shellcheck disable=SC2086
install_missing $WEB_TEST_PACKAGES
exec "$root/scripts/web"
