#!/bin/sh
# Packs the VM test's initramfs: busybox, the three HID modules, the uhid peer,
# the test client with the shared libraries it loads, and the init script.
#
# usage: make_initramfs.sh OUT.cpio KERNEL_DIR BUSYBOX PEER CLIENT INIT
set -eu

[ $# -eq 6 ] || { echo "usage: make_initramfs.sh OUT.cpio KERNEL_DIR BUSYBOX PEER CLIENT INIT" >&2; exit 2; }
out=$1 kernel=$2 busybox=$(readlink -f "$3") peer=$4 client=$5 init=$6

fail() { echo "make_initramfs: $*" >&2; exit 1; }
for file in "$kernel/modules/hid.ko" "$kernel/modules/hid-generic.ko" "$kernel/modules/uhid.ko" \
            "$busybox" "$peer" "$client" "$init"; do
  [ -f "$file" ] || fail "$file is missing"
done
# The init script runs before anything else exists: busybox must need no libraries.
ldd "$busybox" >/dev/null 2>&1 && fail "$busybox is not static (install busybox-static)"

root=$(mktemp -d "${out}.root.XXXXXX")
trap 'rm -rf "$root"' EXIT
# mktemp made it private; as the VM's "/" it must let everyone through.
chmod 755 "$root"
mkdir -p "$root/bin" "$root/lib/modules" "$root/proc" "$root/sys" "$root/dev" "$root/tmp"
chmod 1777 "$root/tmp"
cp "$busybox" "$root/bin/busybox"
cp "$peer" "$root/bin/uhid_peer"
cp "$client" "$root/bin/quillo_vm_client"
cp "$kernel"/modules/hid.ko "$kernel"/modules/hid-generic.ko "$kernel"/modules/uhid.ko "$root/lib/modules/"
cp "$init" "$root/init"
chmod 755 "$root/init" "$root/bin/"*

# Whatever the client loads (hidapi, libudev, the C++ runtime, libc and the
# loader) goes in at the same path it has here.
for program in "$peer" "$client"; do
  ldd "$program" 2>/dev/null | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p; s/^[[:space:]]*\(\/[^ ]*\) (.*/\1/p' |
    while read -r library; do
      mkdir -p "$root$(dirname "$library")"
      cp -L "$library" "$root$library"
    done
done

(cd "$root" && find . | sort | "$busybox" cpio -o -H newc -R 0:0 2>/dev/null) > "$out.part"
mv "$out.part" "$out"
