#!/bin/sh
# Takes udevadm out of Debian's udev package, without installing it, and keeps
# it in CACHE_DIR/udev/udevadm, for `udevadm test` on the VM's USB device tree
# (no udevd runs there). The libraries it loads come from this machine, as
# the client's do. A second run finds the cache complete and does nothing.
#
# usage: fetch_udev.sh CACHE_DIR
set -eu

cache=${1:?usage: fetch_udev.sh CACHE_DIR}
tag=fetch_udev
fail() { echo "$tag: $*" >&2; exit 1; }
. "$(dirname "$0")/apt_download.sh"

[ -f "$cache/udev/complete" ] && exit 0

for tool in apt-get dpkg-deb tar; do
  command -v "$tool" >/dev/null || fail "'$tool' is missing (this needs Debian's apt and dpkg)"
done

mkdir -p "$cache"
work=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT

download_package "$work" udev
deb=$(ls "$work"/*.deb)
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work" --wildcards '*bin/udevadm' ||
  fail "$deb holds no udevadm"
mkdir -p "$work/out"
mv "$(find "$work" -path '*bin/udevadm' -type f | head -n 1)" "$work/out/udevadm"
dpkg-deb -f "$deb" Version > "$work/out/version"
rm -rf "$cache/udev"
mv "$work/out" "$cache/udev"
echo "udev $(cat "$cache/udev/version")" > "$cache/udev/complete"
