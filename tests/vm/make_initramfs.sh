#!/bin/sh
# Packs the VM test's initramfs: busybox, the kernel modules with their load
# orders, the udev rule, the programs (peers, test client, udevadm) with the
# shared libraries they load, and the init script.
#
# usage: make_initramfs.sh OUT.cpio KERNEL_DIR BUSYBOX INIT RULES PROGRAM...
set -eu

usage="usage: make_initramfs.sh OUT.cpio KERNEL_DIR BUSYBOX INIT RULES PROGRAM..."
[ $# -ge 6 ] || { echo "$usage" >&2; exit 2; }
out=$1 kernel=$2 busybox=$(readlink -f "$3") init=$4 rules=$5
shift 5

fail() { echo "make_initramfs: $*" >&2; exit 1; }
for file in "$kernel/modules/uhid.order" "$kernel/modules/usb.order" "$busybox" "$init" "$rules" "$@"; do
  [ -f "$file" ] || fail "$file is missing"
done
for module in $(cat "$kernel/modules/uhid.order" "$kernel/modules/usb.order"); do
  [ -f "$kernel/modules/$module.ko" ] || fail "$kernel/modules/$module.ko is missing"
done
# The init script runs before anything else exists: busybox must need no libraries.
ldd "$busybox" >/dev/null 2>&1 && fail "$busybox is not static (install busybox-static)"

root=$(mktemp -d "${out}.root.XXXXXX")
trap 'rm -rf "$root"' EXIT
# mktemp made it private; as the VM's "/" it must let everyone through.
chmod 755 "$root"
mkdir -p "$root/bin" "$root/lib/modules" "$root/etc/udev/rules.d" "$root/proc" "$root/sys" "$root/dev" \
  "$root/tmp" "$root/run"
chmod 1777 "$root/tmp"
cp "$busybox" "$root/bin/busybox"
cp "$kernel"/modules/*.ko "$kernel"/modules/*.order "$root/lib/modules/"
# udevadm reads the rules from here, as on an installed system.
cp "$rules" "$root/etc/udev/rules.d/"
# The site map's rule and unit, from the same folder as the rule above; the
# rule and the unit call /usr/bin/quillo, which is the VM client under that name.
packaging=$(dirname "$rules")
cp "$packaging/71-quillo-site-map.rules" "$root/etc/udev/rules.d/"
mkdir -p "$root/lib/systemd/system" "$root/usr/bin"
cp "$packaging/quillo-apply@.service" "$root/lib/systemd/system/"
ln -s /bin/quillo_vm_client "$root/usr/bin/quillo"
cp "$init" "$root/init"
for program in "$@"; do cp "$program" "$root/bin/"; done
chmod 755 "$root/init" "$root/bin/"*

# Whatever the programs load (hidapi, libudev, Qt Core, the C++ runtime, libc
# and the loader) goes in at the same path it has here.
for program in "$@"; do
  missing=$(ldd "$program" 2>/dev/null | sed -n 's/^[[:space:]]*\([^ ]*\) => not found.*/\1/p')
  [ -z "$missing" ] || fail "$program needs $(echo $missing) which this machine lacks"
  ldd "$program" 2>/dev/null | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p; s/^[[:space:]]*\(\/[^ ]*\) (.*/\1/p' |
    while read -r library; do
      mkdir -p "$root$(dirname "$library")"
      cp -L "$library" "$root$library"
    done
done

(cd "$root" && find . | sort | "$busybox" cpio -o -H newc -R 0:0 2>/dev/null) > "$out.part"
mv "$out.part" "$out"
