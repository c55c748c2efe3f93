# Sourced by the VM test's fetch scripts: takes one Debian package's .deb
# from the archive without installing it. Expects fail() and $tag (the
# script's name for messages).

refresh_lists() {
  [ "$(id -u)" -eq 0 ] || return 1
  echo "$tag: refreshing the package lists" >&2
  apt-get update -q >&2
}

# download_package DIR PACKAGE: the package's .deb lands in DIR.
download_package() {
  # As root, apt would hand the download to its _apt user, which cannot write here.
  sandbox=""
  [ "$(id -u)" -eq 0 ] && sandbox="-o APT::Sandbox::User=root"
  if ! (cd "$1" && apt-get download -q $sandbox "$2" >&2); then
    refresh_lists && (cd "$1" && apt-get download -q $sandbox "$2" >&2) ||
      fail "cannot download $2 from the package archive"
  fi
}
