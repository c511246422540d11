# Shared by the program's app checks: the app-test harness of tests/support
# (a private home, a display of its own, the program started and quit, a
# sound server, input, screenshots, the skin's bounds; see the file).
source "$(dirname "${BASH_SOURCE[0]}")/../../../tests/support/app_harness.sh"
