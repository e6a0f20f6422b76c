#!/usr/bin/env bash
# scripts/linux-session after a passing command that started the document portal, which
# mounts a FUSE file system in the session's runtime folder: the command's status stays 0, and
# no mount, folder or process of the session is left behind.
#   session_cleanup_test.sh PATH_TO_LINUX_SESSION
set -euo pipefail
session=$1
record=$(mktemp)
trap 'rm -f "$record"' EXIT

status=0
"$session" sh -c '
  echo "$XDG_RUNTIME_DIR" >"$1"
  gdbus call --session --dest org.freedesktop.portal.Documents \
    --object-path /org/freedesktop/portal/documents \
    --method org.freedesktop.portal.Documents.GetMountPoint >/dev/null
  grep -qF " $XDG_RUNTIME_DIR/doc " /proc/mounts || { echo "the portal mounted nothing" >&2; exit 2; }
' sh "$record" || status=$?
runtime=$(cat "$record")

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
((status == 0)) || fail "a passing command ended with status $status"
[[ -n $runtime ]] || fail "the command did not run"
if [[ -n $runtime ]]; then
  ! grep -qF " $runtime/" /proc/mounts || fail "the portal's mount is left: $(grep -F "$runtime" /proc/mounts)"
  [[ ! -e $runtime ]] || fail "the runtime folder $runtime is left"
  for environ in /proc/[0-9]*/environ; do
    if grep -qzxF "XDG_RUNTIME_DIR=$runtime" "$environ" 2>/dev/null; then
      pid=${environ#/proc/}
      pid=${pid%/environ}
      fail "a process of the session is left: $pid $(cat "/proc/$pid/comm" 2>/dev/null)"
    fi
  done
fi
exit "$failed"
