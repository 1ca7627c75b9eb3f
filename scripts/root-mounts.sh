# Where clean Debian roots are kept, and the mounts a root is used with
# (scripts/debian-root.sh makes the roots), for the scripts that build and
# test in one: sourced, it gives
#   roots_cache                    the folder the roots are kept in, outside
#                                  the repository ($TAMARO_ROOTS, by default
#                                  ~/.cache/tamaro/roots), with the packages
#                                  apt downloads in the roots beside them
#   bind SOURCE TARGET [--rbind]   a bind mount (recursive and a slave of
#                                  the host's with --rbind), remembered;
#                                  false where it cannot be made
#   unbind_all                     every mount made, the last first
#   leave_folder FOLDER            unbind_all, then FOLDER removed, unless a
#                                  mount under it would not go (removing it
#                                  would then reach the host): false, and
#                                  the folder kept, said on stderr
#   end_processes_in ROOT          every process whose root is ROOT killed
#                                  (what a test left running there)
roots_cache=${TAMARO_ROOTS:-${XDG_CACHE_HOME:-$HOME/.cache}/tamaro/roots}
mounted=()
bind() {  # source target [--rbind]
  mkdir -p "$2"
  mount "${3:---bind}" "$1" "$2" || { echo "cannot mount $1 on $2" >&2; return 1; }
  mounted+=("$2")
  [ "${3:-}" != --rbind ] || mount --make-rslave "$2"
}
unbind_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[$i]}" 2>/dev/null || umount -lR "${mounted[$i]}"
  done
  mounted=()
}
leave_folder() {  # folder
  unbind_all
  if grep -q " $1/" /proc/mounts; then
    echo "mounts remain under $1; it is left in place" >&2
    return 1
  fi
  rm -rf "$1"
}
end_processes_in() {  # root
  local pid
  for pid in $(ls /proc | grep -x '[0-9]*'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$1" ] && kill -KILL "$pid" 2>/dev/null
  done
  return 0
}
