# Sourced first by a check that mounts small disks of its own: the check runs
# again in a user and mount namespace of its own (unshare -Urm), so that its
# mounts reach no other process; without user namespaces it is skipped.
if [ -z "${TANDRO_FULL_DISK_NAMESPACE:-}" ]; then
  if ! unshare -Urm true 2>/dev/null; then
    echo "SKIP: no user namespaces here (unshare -Urm), so no small disk of the check's own"
    exit 77
  fi
  TANDRO_FULL_DISK_NAMESPACE=1 exec unshare -Urm bash "$0" "$@"
fi
