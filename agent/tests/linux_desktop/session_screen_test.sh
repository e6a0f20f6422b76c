#!/usr/bin/env bash
# scripts/linux-session --screen: the X server's root window has the size asked for, and a size
# that is not WIDTHxHEIGHT is refused with status 64 before anything starts.
#   session_screen_test.sh PATH_TO_LINUX_SESSION
set -euo pipefail
session=$1
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

size=$("$session" --screen 640x480 sh -c 'xwininfo -root | sed -n "s/^ *\(Width\|Height\): //p"' |
  tr '\n' x)
[[ $size == 640x480x ]] || fail "a 640x480 session's root window is ${size%x}"

for bad in 640 0x480 640x480x24 ""; do
  status=0
  "$session" --screen "$bad" true 2>/dev/null || status=$?
  ((status == 64)) || fail "--screen '$bad' ended with status $status, not 64"
done
exit "$failed"
