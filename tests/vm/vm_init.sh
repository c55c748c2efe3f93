#!/bin/busybox sh
# /init of the VM test: loads the HID modules, runs every scenario against the
# uhid peer, prints one PASS/FAIL line per scenario and a summary on the serial
# console, and powers the machine off.

/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp

passed=0
failed=0
peer=""

say() { echo "vm: $*"; }

finish() {
  echo "VM-SUMMARY passed=$passed failed=$failed"
  if [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]; then echo "VM-RESULT: PASS"; else echo "VM-RESULT: FAIL"; fi
  sync
  poweroff -f
  echo o > /proc/sysrq-trigger
}

# Nothing loads modules here: hid (with hidraw built in), then its generic driver, then uhid.
for module in hid hid-generic uhid; do
  if ! insmod /lib/modules/$module.ko; then
    say "cannot load $module.ko"
    failed=1
    finish
  fi
done

hidraw_count() { ls /dev/hidraw* 2>/dev/null | wc -l; }

# wait_for COMMAND...: up to 15 s for COMMAND to succeed (TCG on a busy machine is slow).
wait_for() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ $tries -ge 1500 ] && return 1
    usleep 10000
  done
}

# start_peer NAME DEVICES [peer options]: the peer's record goes to /tmp/NAME.rec.
start_peer() {
  local name=$1 devices=$2
  shift 2
  rm -f /tmp/ready
  uhid_peer --record /tmp/$name.rec --ready /tmp/ready --devices $devices "$@" &
  peer=$!
  wait_for test -e /tmp/ready || { say "$name: peer did not start"; return 1; }
  wait_for test "$(hidraw_count)" -eq "$devices" || { say "$name: no hidraw node"; return 1; }
}

stop_peer() {
  [ -n "$peer" ] || return 0
  kill -TERM $peer
  wait $peer
  peer=""
  wait_for test "$(hidraw_count)" -eq 0
}

# expect_outcome WANTED upload-arguments...
expect_outcome() {
  local wanted=$1 got
  shift
  got=$(quillo_vm_client upload "$@")
  say "  upload $*: $got"
  [ "$got" = "outcome=$wanted" ]
}

show_record() { sed 's/^/vm:   peer: /' /tmp/$1.rec; }

count_lines() { grep -c "$1" /tmp/$2.rec; }

table_arrives() {
  start_peer $1 1 || return 1
  expect_outcome success $1 || return 1
  stop_peer
  show_record $1
  quillo_vm_client check-record $1 /tmp/$1.rec 0
}

refused_report() {
  start_peer refused 1 --refuse 2 || return 1
  expect_outcome "write-failed errno=EIO" std || return 1
  stop_peer
  show_record refused
  # The refusal really happened, and the chunk after it was still sent.
  [ "$(count_lines verdict=refused refused)" -eq 1 ] && [ "$(count_lines . refused)" -eq 3 ]
}

vanished_device() {
  start_peer vanished 1 || return 1
  expect_outcome "write-failed errno=ENODEV" std --vanish-peer $peer || return 1
  stop_peer
  show_record vanished
  [ "$(count_lines . vanished)" -eq 0 ]
}

missing_device() {
  [ "$(hidraw_count)" -eq 0 ] || { say "a hidraw node is left over"; return 1; }
  expect_outcome not-found std
}

two_devices() {
  start_peer twins 2 || return 1
  local first
  first=$(quillo_vm_client first-serial)
  say "  first listed: $first"
  case "$first" in quillo-vm-0|quillo-vm-1) ;; *) return 1 ;; esac
  expect_outcome success std || return 1
  stop_peer
  show_record twins
  quillo_vm_client check-record std /tmp/twins.rec ${first#quillo-vm-}
}

no_permission() {
  start_peer nobody 1 || return 1
  expect_outcome permission std --as-nobody || return 1
  stop_peer
  show_record nobody
  [ "$(count_lines . nobody)" -eq 0 ]
}

scenario() {
  local name=$1
  shift
  say "scenario $name"
  if "$@"; then
    passed=$((passed + 1))
    say "scenario $name: PASS"
  else
    failed=$((failed + 1))
    say "scenario $name: FAIL"
  fi
  stop_peer
}

scenario "standard table arrives" table_arrives std
scenario "Fn table arrives" table_arrives fn
scenario "refused report fails the upload" refused_report
scenario "vanished keyboard fails the upload" vanished_device
scenario "missing keyboard is not found" missing_device
scenario "two keyboards: only the first listed is written" two_devices
scenario "no permission is told apart" no_permission
finish
