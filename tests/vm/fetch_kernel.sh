#!/bin/sh
# Takes Debian's kernel and the modules the VM test needs out of the kernel
# package, without installing it, and keeps them in CACHE_DIR/kernel:
#   vmlinux (uncompressed, for the faster PVH boot; vmlinuz only if that
#   cannot be had), modules/*.ko, kernel-version, and one load order per
#   scenario set (modules/uhid.order, modules/usb.order: a module's
#   dependencies come before it; nothing in the VM runs depmod).
# A second run finds the cache complete for the same module sets and does nothing.
#
# usage: fetch_kernel.sh CACHE_DIR
set -eu

cache=${1:?usage: fetch_kernel.sh CACHE_DIR}
# The uhid set: the HID core (hidraw built in), its generic driver, uhid, and
# evdev for the key events of the keyboard's input device.
# The USB set: a virtual host and device controller, the configfs gadget HID
# function on the device side, and usbhid on the host side.
uhid_modules="hid hid-generic uhid evdev"
usb_modules="hid hid-generic dummy_hcd libcomposite usb_f_hid usbhid"
module_sets="uhid: $uhid_modules; usb: $usb_modules"

tag=fetch_kernel
fail() { echo "$tag: $*" >&2; exit 1; }
. "$(dirname "$0")/apt_download.sh"

[ -f "$cache/complete" ] && [ "$(cat "$cache/kernel/module-sets" 2>/dev/null)" = "$module_sets" ] && exit 0

for tool in apt-get apt-cache dpkg-deb tar; do
  command -v "$tool" >/dev/null || fail "'$tool' is missing (this needs Debian's apt and dpkg)"
done

# linux-image-amd64 is a meta package; its dependency is the real kernel package.
kernel_package() {
  apt-cache depends linux-image-amd64 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*-amd64\)$/\1/p' | head -n 1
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

download_package "$work" "$package"
deb=$(ls "$work"/*.deb)

# Only the kernel, the HID, USB and configfs module folders and evdev leave the
# package; the rest is ~400 MB.
tree="./lib/modules/$version/kernel"
dpkg-deb --fsys-tarfile "$deb" |
  tar -x -C "$work" --wildcards "./boot/vmlinuz-$version" \
    "$tree/drivers/hid/*" "$tree/drivers/usb/*" "$tree/fs/configfs/*" "$tree/drivers/input/evdev.ko*" ||
  fail "$deb does not hold the kernel and the HID, USB and configfs modules where expected"
rm -f "$deb"

mkdir -p "$work/out/modules"
mv "$work/boot/vmlinuz-$version" "$work/out/vmlinuz"

# Module names use '_' and '-' alike; file names and depends= lines keep either.
plain_name() { echo "$1" | tr - _; }
module_file() {
  find "$work/lib/modules/$version/kernel" \( -name "$(plain_name "$1").ko*" -o \
    -name "$(echo "$1" | tr _ -).ko*" \) | head -n 1
}
# busybox insmod wants plain ELF modules; newer kernels ship them compressed.
take_module() {
  found=$(module_file "$1")
  [ -n "$found" ] || fail "$package has no $1 module (among drivers/hid, drivers/usb, drivers/input, fs/configfs)"
  target="$work/out/modules/$(plain_name "$1").ko"
  [ -f "$target" ] && return 0
  case "$found" in
    *.ko) cp "$found" "$target" ;;
    *.ko.xz) xz -dc "$found" > "$target" ;;
    *.ko.zst) zstd -qdc "$found" > "$target" ;;
    *.ko.gz) gzip -dc "$found" > "$target" ;;
    *) fail "$found: unknown module compression" ;;
  esac
}
module_depends() {
  tr '\0' '\n' < "$work/out/modules/$(plain_name "$1").ko" | sed -n 's/^depends=//p' | tr ',' ' '
}
# add_in_order MODULE ORDER_FILE: the module's dependencies first, each once.
add_in_order() {
  grep -qx "$(plain_name "$1")" "$2" && return 0
  take_module "$1"
  for dependency in $(module_depends "$1"); do add_in_order "$dependency" "$2"; done
  plain_name "$1" >> "$2"
}
for set in uhid usb; do
  : > "$work/out/modules/$set.order"
  eval "wanted=\$${set}_modules"
  for module in $wanted; do add_in_order "$module" "$work/out/modules/$set.order"; done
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
echo "$module_sets" > "$work/out/module-sets"
rm -rf "$cache/kernel"
mv "$work/out" "$cache/kernel"
echo "$package" > "$cache/complete"
