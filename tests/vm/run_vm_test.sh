#!/bin/sh
# The VM test: fetches Debian's kernel and udevadm once (cached), packs an
# initramfs with the uhid peer, the USB gadget peer, the test client and the
# udev rule, boots it under QEMU and reads the verdict from the serial
# console. Any step that cannot be done fails the test.
#
# usage: run_vm_test.sh WORK_DIR CACHE_DIR RULES UHID_PEER HIDG_PEER CLIENT
set -u

usage="usage: run_vm_test.sh WORK_DIR CACHE_DIR RULES UHID_PEER HIDG_PEER CLIENT"
[ $# -eq 6 ] || { echo "$usage" >&2; exit 2; }
work=$1 cache=$2 rules=$3 uhid_peer=$4 hidg_peer=$5 client=$6
here=$(cd "$(dirname "$0")" && pwd)
busybox=/bin/busybox
boot_timeout=300

not_run() {
  echo "VM TEST FAILED, NOT RUN: $*"
  echo "(the packages qemu-system-x86 and busybox-static come with 'make deps')"
  exit 1
}
seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.1f", b - a }'; }

command -v qemu-system-x86_64 >/dev/null || not_run "qemu-system-x86_64 is not installed"
[ -x "$busybox" ] || not_run "$busybox is not installed"
mkdir -p "$work" || not_run "cannot create $work"

started=$(seconds)
"$here/fetch_kernel.sh" "$cache" || not_run "the Debian kernel could not be fetched into $cache"
"$here/fetch_udev.sh" "$cache" || not_run "Debian's udevadm could not be fetched into $cache"
echo "kernel ready after $(elapsed "$started") s: $(cat "$cache/complete"), $(cat "$cache/udev/complete")"

"$here/make_initramfs.sh" "$work/initramfs.cpio" "$cache/kernel" "$busybox" "$here/vm_init.sh" "$rules" \
  "$cache/udev/udevadm" "$uhid_peer" "$hidg_peer" "$client" || not_run "the initramfs could not be built"

# The uncompressed kernel boots through PVH, twice as fast as the bzImage under TCG.
kernel="$cache/kernel/vmlinuz"
[ -f "$cache/kernel/vmlinux" ] && kernel="$cache/kernel/vmlinux"
# TCG by default: some hosts offer a /dev/kvm that cannot run this guest (a
# nested KVM that stops at its first cmpxchg16b with an emulation failure, and
# then hangs until the timeout). QUILLO_VM_ACCEL=kvm asks for it where it works.
accel=${QUILLO_VM_ACCEL:-tcg}

booted=$(seconds)
timeout "$boot_timeout" qemu-system-x86_64 -accel "$accel" -m 512 -smp 1 \
  -nodefaults -no-user-config -display none -serial stdio -no-reboot \
  -kernel "$kernel" -initrd "$work/initramfs.cpio" \
  -append "console=ttyS0 panic=-1 quiet" </dev/null >"$work/console.log" 2>&1
qemu_status=$?
echo "VM ran $(elapsed "$booted") s ($accel, $(basename "$kernel")); whole test $(elapsed "$started") s"

if grep -q '^VM-RESULT: ' "$work/console.log"; then
  tr -d '\r' < "$work/console.log" | grep -v '^[[:space:]]*$'
else
  echo "no verdict from the VM (qemu exit $qemu_status); its console:"
  tail -n 60 "$work/console.log"
  exit 1
fi
[ "$qemu_status" -eq 0 ] || { echo "qemu exit status $qemu_status"; exit 1; }
grep -q '^VM-RESULT: PASS' "$work/console.log"
