# shellcheck shell=bash
# The set-up that ./run and ./test share. They set $root and then source this file.
: "${root:?}"

is_installed() {
  case $1 in
    *.h | *.hpp) [[ -e /usr/include/$1 || -e /usr/local/include/$1 ]] ;;
    *) command -v "$1" >/dev/null ;;
  esac
}

install_packages() {
  local package probe missing=() as_root=()
  while read -r package probe; do
    [[ $package == '#'* ]] || is_installed "$probe" || missing+=("$package")
  done <"$root/packages.txt"
  ((${#missing[@]})) || return 0

  ((EUID == 0)) || as_root=(sudo)
  for tool in apt-get "${as_root[@]}"; do
    is_installed "$tool" && continue
    echo "There is no $tool here. Please install these (Debian names): ${missing[*]}" >&2
    exit 1
  done
  echo "Installing ${missing[*]}" >&2
  "${as_root[@]}" apt-get update -qq >&2
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -qq -y --no-install-recommends "${missing[@]}" >&2
}

# build DIRECTORY CONFIGURE_OPTION TARGET...: shows the build's output only if it fails.
build() {
  local directory=$1 option=$2
  shift 2
  echo "Building..." >&2
  mkdir -p "$directory"
  if ! { cmake -S "$root" -B "$directory" "$option" &&
    cmake --build "$directory" --parallel "$(nproc)" --target "$@"; } &>"$directory/build.log"; then
    cat "$directory/build.log" >&2
    exit 1
  fi
}
