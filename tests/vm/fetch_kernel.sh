#!/bin/sh
# Takes Debian's kernel and the three HID modules the VM test needs out of the
# kernel package, without installing it, and keeps them in CACHE_DIR/kernel:
#   vmlinux (uncompressed, for the faster PVH boot; vmlinuz only if that
#   cannot be had), modules/*.ko, kernel-version
# A second run finds the cache complete and does nothing.
#
# usage: fetch_kernel.sh CACHE_DIR
set -eu

cache=${1:?usage: fetch_kernel.sh CACHE_DIR}
modules="hid hid-generic uhid"

fail() { echo "fetch_kernel: $*" >&2; exit 1; }

[ -f "$cache/complete" ] && exit 0

for tool in apt-get apt-cache dpkg-deb tar; do
  command -v "$tool" >/dev/null || fail "'$tool' is missing (this needs Debian's apt and dpkg)"
done

# linux-image-amd64 is a meta package; its dependency is the real kernel package.
kernel_package() {
  apt-cache depends linux-image-amd64 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*-amd64\)$/\1/p' | head -n 1
}

refresh_lists() {
  [ "$(id -u)" -eq 0 ] || return 1
  echo "fetch_kernel: refreshing the package lists" >&2
  apt-get update -q >&2
}

package=$(kernel_package)
if [ -z "$package" ]; then
  refresh_lists || true
  package=$(kernel_package)
fi
[ -n "$package" ] || fail "apt knows no linux-image-amd64; run 'apt-get update' (as root) first"
version=${package#linux-image-}

mkdir -p "$cache"
work=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT

# As root, apt would hand the download to its _apt user, which cannot write here.
sandbox=""
[ "$(id -u)" -eq 0 ] && sandbox="-o APT::Sandbox::User=root"
download() { (cd "$work" && apt-get download -q $sandbox "$package" >&2); }
if ! download; then
  refresh_lists && download || fail "cannot download $package from the package archive"
fi
deb=$(ls "$work"/*.deb)

# Only the kernel and three modules leave the package; the rest is ~400 MB.
dpkg-deb --fsys-tarfile "$deb" |
  tar -x -C "$work" --wildcards "./boot/vmlinuz-$version" \
    "./lib/modules/$version/kernel/drivers/hid/hid.ko*" \
    "./lib/modules/$version/kernel/drivers/hid/hid-generic.ko*" \
    "./lib/modules/$version/kernel/drivers/hid/uhid.ko*" ||
  fail "$deb does not hold the kernel and the HID modules where expected"
rm -f "$deb"

mkdir -p "$work/out/modules"
mv "$work/boot/vmlinuz-$version" "$work/out/vmlinuz"
for module in $modules; do
  found=$(ls "$work/lib/modules/$version/kernel/drivers/hid/$module.ko"* 2>/dev/null | head -n 1)
  [ -n "$found" ] || fail "$package has no $module module"
  # busybox insmod wants plain ELF modules; newer kernels ship them compressed.
  case "$found" in
    *.ko) mv "$found" "$work/out/modules/$module.ko" ;;
    *.ko.xz) xz -dc "$found" > "$work/out/modules/$module.ko" ;;
    *.ko.zst) zstd -qdc "$found" > "$work/out/modules/$module.ko" ;;
    *.ko.gz) gzip -dc "$found" > "$work/out/modules/$module.ko" ;;
    *) fail "$found: unknown module compression" ;;
  esac
done

# A bzImage carries the compressed kernel ELF at a place its setup header
# names (boot protocol 2.08+): setup sectors at 0x1F1, payload offset and
# length at 0x248. Booting that ELF directly (PVH) halves the boot time under
# emulation. If this fails the test boots the bzImage instead.
extract_vmlinux() {
  image=$1
  setup_sectors=$(od -An -tu1 -j 497 -N 1 "$image" | tr -d ' ')
  set -- $(od -An -tu4 -j 584 -N 8 "$image")
  payload_offset=$1 payload_length=$2
  [ "$setup_sectors" -gt 0 ] && [ "$payload_length" -gt 0 ] || return 1
  start=$(( (setup_sectors + 1) * 512 + payload_offset ))
  magic=$(tail -c +$((start + 1)) "$image" | head -c 4 | od -An -tx1 | tr -d ' \n')
  case "$magic" in
    fd377a58) decompress="xz -dc --single-stream" ;;
    1f8b*) decompress="gzip -dc" ;;
    28b52ffd) decompress="zstd -qdc" ;;
    *) return 1 ;;
  esac
  tail -c +$((start + 1)) "$image" | head -c "$payload_length" | $decompress > "$work/out/vmlinux" 2>/dev/null
  [ "$(head -c 4 "$work/out/vmlinux" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ]
}
if extract_vmlinux "$work/out/vmlinuz"; then
  rm -f "$work/out/vmlinuz"
else
  echo "fetch_kernel: no uncompressed kernel; the test boots the bzImage (slower)" >&2
  rm -f "$work/out/vmlinux"
fi

echo "$version" > "$work/out/kernel-version"
rm -rf "$cache/kernel"
mv "$work/out" "$cache/kernel"
echo "$package" > "$cache/complete"
