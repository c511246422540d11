# A disk that fails or stalls on demand for the app checks: tandro_failing_disk
# (FailingDisk.cpp, a FUSE passthrough; $TANDRO_FAILING_DISK names it) shows a
# folder's files on another folder. Sourced first in a check, before the
# harness: the check runs again in a mount namespace of its own (unshare), so
# that no other program on the machine sees the mount; a machine without the
# right to mount or without /dev/fuse skips the check (exit code 77).
#
#   mount_failing_disk files mountpoint   mounts (the control file beside files)
#   failing_disk mode                     ok, eio, enxio, enodev, writes-eio, slow MS, stall
#   failing_disk_stalled                  true while a call waits on a stalled disk
#   unmount_failing_disk                  (also at the check's end)

if [ -z "${TANDRO_IN_OWN_MOUNTS:-}" ]; then
  [ -x "${TANDRO_FAILING_DISK:-}" ] || { echo "SKIP: TANDRO_FAILING_DISK does not name the built tandro_failing_disk"; exit 77; }
  [ -w /dev/fuse ] || { echo "SKIP: no /dev/fuse to use"; exit 77; }
  command -v unshare >/dev/null || { echo "SKIP: no unshare"; exit 77; }
  unshare -m --propagation private true 2>/dev/null || { echo "SKIP: no mount namespace of the check's own"; exit 77; }
  TANDRO_IN_OWN_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi

failing_disk_pid="" failing_disk_mount="" failing_disk_control=""
mount_failing_disk() {
  mkdir -p "$1" "$2"
  failing_disk_control="$1.control" failing_disk_mount="$2"
  echo ok >"$failing_disk_control"
  "$TANDRO_FAILING_DISK" --source "$1" --control "$failing_disk_control" "$2" >"$1.log" 2>&1 &
  failing_disk_pid=$!
  local i
  for i in $(seq 1 500); do
    [ "$(stat -f -c %T "$2" 2>/dev/null)" = fuseblk ] || [ "$(stat -f -c %t "$2" 2>/dev/null)" = 65735546 ] && return 0
    kill -0 "$failing_disk_pid" 2>/dev/null || { cat "$1.log"; return 1; }
    sleep 0.02
  done
  return 1
}
failing_disk() { echo "$*" >"$failing_disk_control"; }
failing_disk_stalled() { [ -e "$failing_disk_control.stalled" ]; }
unmount_failing_disk() {
  [ -n "$failing_disk_control" ] && echo ok >"$failing_disk_control"
  [ -n "$failing_disk_mount" ] && umount -l "$failing_disk_mount" 2>/dev/null
  [ -n "$failing_disk_pid" ] && kill "$failing_disk_pid" 2>/dev/null && wait "$failing_disk_pid" 2>/dev/null
  failing_disk_pid="" failing_disk_mount=""
}
