# Installs Debian packages for ./forge and web/forge_web.sh (sourced by both):
#   apt_install [APT-OPTION...] PACKAGE...
# through sudo when not run as root; where there is no apt-get, it names the
# packages to install and ends the script.

say() { printf 'forge: %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

apt_install() {
  local options=()
  while [ $# -gt 0 ] && [ "${1#-}" != "$1" ]; do options+=("$1"); shift; done
  if ! command -v apt-get >/dev/null 2>&1; then
    say "please install (Debian's package names; README.md lists every dependency and why): $*"
    exit 1
  fi
  say "installing $*"
  as_root apt-get update -q
  # through env, so that sudo, which drops the caller's environment, passes it on
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${options[@]}" "$@"
}
