#!/bin/busybox sh
# /init of the VM test: runs two scenario sets, prints one PASS/FAIL line per
# scenario and a summary on the serial console, and powers the machine off.
#   uhid: the keyboard presented through uhid straight to the HID core.
#   usb:  the keyboard as a USB HID gadget on dummy_hcd, driven by usbhid
#         through real control transfers, with a USB device tree in sysfs
#         that the udev rule is tried on.

/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp

passed=0
failed=0
peers=""

say() { echo "vm: $*"; }

finish() {
  echo "VM-SUMMARY passed=$passed failed=$failed"
  if [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]; then echo "VM-RESULT: PASS"; else echo "VM-RESULT: FAIL"; fi
  sync
  poweroff -f
  echo o > /proc/sysrq-trigger
}

# load_modules SET: nothing runs depmod here, so each set has its load order
# (dependencies first); a module already loaded by the set before is skipped.
load_modules() {
  local module parameters
  for module in $(cat /lib/modules/$1.order); do
    [ -d /sys/module/$module ] && continue
    parameters=""
    # Three controllers: gadgets at once for the udev rule's yes and no, and
    # for two identical keyboards beside another product.
    [ "$module" = dummy_hcd ] && parameters="num=3"
    if ! insmod /lib/modules/$module.ko $parameters; then
      say "cannot load $module.ko (set $1)"
      failed=$((failed + 1))
      finish
    fi
  done
}

hidraw_count() { ls /dev/hidraw* 2>/dev/null | wc -l; }
# hidraw_count_is OPERATOR N: for wait_for, which must count anew on each try.
hidraw_count_is() { test "$(hidraw_count)" "$1" "$2"; }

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
  peers="$peers $peer"
  wait_for test -e /tmp/ready || { say "$name: peer did not start"; return 1; }
  wait_for hidraw_count_is -eq "$devices" || { say "$name: no hidraw node"; return 1; }
}

# start_gadget NAME UDC [gadget peer options]: one more USB keyboard, enumerated
# by the host side; the peer's record goes to /tmp/NAME.rec.
start_gadget() {
  local name=$1 udc=$2 before
  shift 2
  before=$(hidraw_count)
  rm -f /tmp/ready
  hidg_peer --gadget $name --udc $udc --record /tmp/$name.rec --ready /tmp/ready "$@" &
  peer=$!
  peers="$peers $peer"
  wait_for test -e /tmp/ready || { say "$name: gadget peer did not start"; return 1; }
  wait_for hidraw_count_is -gt "$before" || { say "$name: the host made no hidraw node"; return 1; }
}

stop_peer() {
  [ -n "$peers" ] || return 0
  kill -TERM $peers
  wait $peers
  peers=""
  peer=""
  wait_for hidraw_count_is -eq 0
}

# expect_outcome WANTED upload-arguments...: WANTED may hold * for any errno.
expect_outcome() {
  local wanted=$1 got
  shift
  got=$(quillo_vm_client upload "$@")
  say "  upload $*: $got"
  case "$got" in "outcome="$wanted) return 0 ;; *) return 1 ;; esac
}

show_record() { sed 's/^/vm:   peer: /' /tmp/$1.rec; }

count_lines() { grep -c "$1" /tmp/$2.rec; }

table_arrives() {
  start_peer $1 1 || return 1
  expect_outcome success $1 || return 1
  stop_peer
  show_record $1
  quillo_vm_client check-record $1 /tmp/$1.rec 0 uhid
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

# Two identical keyboards: a write without --device refuses with the list
# and sends nothing; with --device each is written alone, the reports land on
# that one only, and each keeps a record of its own. $1: uhid or usb.
map_a='{"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps"}, "fn": {}}'
map_b='{"format": "quillo-keymap", "version": 1, "std": {"A": "B"}, "fn": {}}'
twins_written() {
  local kind=$1 out node maps=""
  echo "$map_a" >/tmp/map-a.json
  echo "$map_b" >/tmp/map-b.json
  export XDG_STATE_HOME=/tmp/state-$kind
  quillo_vm_client quillo list | sed 's/^/vm:   list: /'
  out=$(quillo_vm_client quillo apply /tmp/map-a.json 2>&1)
  echo "$out" | sed 's/^/vm:   apply without --device: /'
  echo "$out" | grep -qx "exit=2" || return 1
  echo "$out" | grep -q "2 keyboards with the ids 0C45:7908 are connected" || return 1
  # The first keyboard named by the node that takes its reports, the second
  # by its place, both as list prints them.
  local map=a device
  for device in $(quillo_vm_client quillo list | awk '
      /^keyboard / { place = $2; keyboards++ }
      /takes the reports/ { print (keyboards == 1 ? $1 : place) }'); do
    out=$(quillo_vm_client quillo apply /tmp/map-$map.json --device $device 2>&1)
    echo "$out" | sed "s|^|vm:   apply --device $device: |"
    echo "$out" | grep -qx "exit=0" || return 1
    maps="$maps $device=$map"
    map=b
  done
  [ "$map" = b ] || return 1
  # Each keyboard's own record names the map written to it.
  for pair in $maps; do
    device=${pair%=*}
    map=${pair##*=}
    out=$(quillo_vm_client quillo last --device $device 2>/dev/null)
    case "$map:$out" in
      a:*'"Ctrl": "Caps"'*|b:*'"A": "B"'*) ;;
      *) say "  last --device $device is not map $map: $out"; return 1 ;;
    esac
  done
  [ "$(ls $XDG_STATE_HOME/quillo/*-std.meta.json | wc -l)" -eq 2 ] || return 1
  unset XDG_STATE_HOME
}

two_devices() {
  start_peer twins 2 || return 1
  twins_written uhid || return 1
  stop_peer
  show_record twins
  # One whole table each, in the order written.
  [ "$(grep -c '^dev=0 .*verdict=ok' /tmp/twins.rec)" -eq 3 ] && [ "$(grep -c '^dev=1 .*verdict=ok' /tmp/twins.rec)" -eq 3 ] &&
    [ "$(count_lines . twins)" -eq 6 ]
}

usb_two_devices() {
  start_gadget usb-twin0 dummy_udc.0 || return 1
  start_gadget usb-twin1 dummy_udc.1 || return 1
  # Another product of the vendor beside them is never written.
  start_gadget usb-sibling dummy_udc.2 --product $other_product || return 1
  twins_written usb || return 1
  stop_peer
  show_record usb-twin0
  show_record usb-twin1
  show_record usb-sibling
  [ "$(count_lines . usb-twin0)" -eq 3 ] && [ "$(count_lines . usb-twin1)" -eq 3 ] &&
    [ "$(count_lines . usb-sibling)" -eq 0 ]
}

# One keyboard with a media-key interface beside the vendor one, under the
# same ids: the reports go to the interface whose descriptor declares the
# 64-byte feature report, whichever is listed first, and none to the other.
media_interface() {
  local media=$1 vendor=$2
  start_peer media$media 2 --media $media || return 1
  quillo_vm_client quillo list | sed 's/^/vm:   list: /'
  expect_outcome success std || return 1
  stop_peer
  show_record media$media
  quillo_vm_client check-record std /tmp/media$media.rec $vendor uhid
}

no_permission() {
  start_peer nobody 1 || return 1
  expect_outcome permission std --as-nobody || return 1
  stop_peer
  show_record nobody
  [ "$(count_lines . nobody)" -eq 0 ]
}

# Every keyboard-page usage the keyboard's tables can send, pressed on the
# uhid keyboard: the input device's key code of each must map back to it in
# Quillo's table (the key tester reads presses by that code).
key_codes() {
  local usages
  usages=$(quillo_vm_client keyboard-usages) || return 1
  say "  usages: $usages"
  start_peer keys 1 --type "$usages" || return 1
  local verdict status
  verdict=$(quillo_vm_client check-keys "$usages" $peer)
  status=$?
  say "  $verdict"
  return $status
}

# Every consumer and system control usage of Quillo's table of other pages,
# pressed on a uhid media-key interface (a consumer control declaring the
# usages 0 to 0x3FF and the system controls): each must arrive as the input
# code the table gives it, under the name the key tester shows for that code.
media_keys() {
  local usages
  usages=$(quillo_vm_client media-usages) || return 1
  say "  usages: $usages"
  start_peer media-keys 1 --media-keys "$usages" || return 1
  local verdict status
  verdict=$(quillo_vm_client check-media "$usages" $peer)
  status=$?
  echo "$verdict" | sed 's/^/vm:   /'
  return $status
}

# The site map on plug. udevd does not run here: `udevadm test` runs the rules
# for a node as an add event would (quillo probe included) and prints the
# properties they set; the unit's two command lines then run as systemd would
# run them for that instance.
site_wants() {
  rm -rf /run/udev
  udevadm test --action=add /sys/class/hidraw/$1 >/tmp/site-$1.log 2>&1 ||
    { sed 's/^/vm:   udevadm: /' /tmp/site-$1.log; return 1; }
  sed -n 's/^SYSTEMD_WANTS=//p' /tmp/site-$1.log
}

# Runs the unit's ExecStart= lines for instance $1 (a kernel name, hidraw1),
# with the unit's environment; each line's exit code goes to the log.
run_site_unit() {
  local unit=/lib/systemd/system/quillo-apply@.service line status=0
  mkdir -p /var/lib/quillo /run/quillo
  sed -n 's/^ExecStart=//p' $unit | sed "s/%I/$1/g; s/%i/$1/g" >/tmp/site-commands
  while read -r line; do
    env XDG_STATE_HOME=/var/lib XDG_RUNTIME_DIR=/run/quillo $line >/tmp/site-run.log 2>&1
    local exit=$?
    say "  unit: $line: exit $exit"
    sed 's/^/vm:   unit: /' /tmp/site-run.log
    [ $exit -eq 0 ] || status=1
  done </tmp/site-commands
  return $status
}

site_map_json='{"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps"}, "fn": {"Pause": "F9"}}'

# What one plug of a keyboard with a media interface first does: only the
# interface that takes the reports wants the unit, and the unit writes both
# layers of the site map there.
site_plug() {
  local name=$1 wants0 wants1
  start_peer $name 2 --media 0 || return 1
  wants0=$(site_wants hidraw0) || return 1
  wants1=$(site_wants hidraw1) || return 1
  say "  wants: hidraw0 '$wants0', hidraw1 '$wants1'"
  [ -z "$wants0" ] && [ "$wants1" = "quillo-apply@hidraw1.service" ] || return 1
  run_site_unit hidraw1 || return 1
  stop_peer
  show_record $name
}

# The two tables of the site map, as reports lines.
site_reports() {
  echo "$site_map_json" >/tmp/site-map.json
  /usr/bin/quillo reports --map /tmp/site-map.json --layer std
  /usr/bin/quillo reports --map /tmp/site-map.json --layer fn
}

site_map() {
  mkdir -p /etc/quillo
  echo "$site_map_json" >/etc/quillo/keymap.json
  local plug
  for plug in 1 2; do
    site_plug site$plug || return 1
    # Both layers on the wire, whole, through the vendor interface only.
    [ "$(grep -c '^dev=0 ' /tmp/site$plug.rec)" -eq 0 ] || return 1
    [ "$(sed -n 's/^dev=1 .*verdict=ok report=//p' /tmp/site$plug.rec)" = "$(site_reports)" ] || return 1
  done
  [ -f /var/lib/quillo/0c45-7908-quillo-vm%2F0%20serial%20quillo-vm-0-std.meta.json ] &&
    [ -f /var/lib/quillo/0c45-7908-quillo-vm%2F0%20serial%20quillo-vm-0-fn.meta.json ] || return 1
  # Without the site map nothing wants the unit, and its commands write nothing.
  rm /etc/quillo/keymap.json
  start_peer site3 2 --media 0 || return 1
  [ -z "$(site_wants hidraw1)" ] || return 1
  run_site_unit hidraw1 && return 1
  stop_peer
  [ "$(count_lines . site3)" -eq 0 ]
}

usb_site_map() {
  mkdir -p /etc/quillo
  echo "$site_map_json" >/etc/quillo/keymap.json
  start_gadget usb-site dummy_udc.0 || return 1
  local node wants
  node=$(ls /dev/hidraw* | sed 's|/dev/||')
  wants=$(site_wants $node) || return 1
  say "  wants: $node '$wants'"
  [ "$wants" = "quillo-apply@$node.service" ] || return 1
  run_site_unit $node || return 1
  rm /etc/quillo/keymap.json
  stop_peer
  show_record usb-site
  [ "$(count_lines . usb-site)" -eq 6 ]
}

# The status line's watch over the kernel's own uevents (no udevd here): the
# keyboard appears, disappears and reappears, and the client sees each change.
watch_lines_at_least() { test "$(grep -c "^status=" /tmp/watch.out)" -ge "$1"; }

hot_plug() {
  rm -f /tmp/watch.out
  quillo_vm_client watch 3 30 >/tmp/watch.out &
  local watcher=$!
  wait_for watch_lines_at_least 1 || { say "  the watch did not start"; return 1; }
  start_peer plug1 1 || return 1
  wait_for watch_lines_at_least 2 || { say "  the watch missed the plug"; return 1; }
  stop_peer
  wait_for watch_lines_at_least 3 || { say "  the watch missed the unplug"; return 1; }
  start_peer plug2 1 || return 1
  wait $watcher
  local watched=$?
  sed 's/^/vm:   watch: /' /tmp/watch.out
  [ $watched -eq 0 ] || return 1
  [ "$(sed 's/ .*//' /tmp/watch.out | tr '\n' ' ')" = "status=not-connected status=writable status=not-connected status=writable " ]
}

# The USB set. The gadget peer's record holds each SET_REPORT's data stage.

usb_table_arrives() {
  start_gadget usb-$1 dummy_udc.0 || return 1
  expect_outcome success $1 || return 1
  stop_peer
  show_record usb-$1
  quillo_vm_client check-record $1 /tmp/usb-$1.rec 0 usb
}

# `quillo list` and hidapi on a real USB device: one node, listed once per
# top-level collection (the keys and the vendor page), on interface 0.
usb_listed() {
  start_gadget usb-list dummy_udc.0 || return 1
  local listed entries node
  listed=$(quillo_vm_client quillo list)
  echo "$listed" | sed 's/^/vm:   quillo list: /'
  entries=$(quillo_vm_client hidapi-entries)
  echo "$entries" | sed 's/^/vm:   hidapi: /'
  node=$(ls /dev/hidraw*)
  [ "$(echo "$node" | wc -l)" -eq 1 ] || return 1
  echo "$listed" | grep -qx "keyboard platform-dummy_hcd.0-usb-0:1 serial quillo-usb-usb-list" || return 1
  echo "$listed" | grep -qx "  $node  usage page 0x0001  writable  takes the reports (feature report, 64 bytes, no report id)" || return 1
  echo "$listed" | grep -qx "  $node  usage page 0xff00  writable" || return 1
  echo "$listed" | grep -qx "exit=0" || return 1
  [ "$(echo "$entries" | grep -c "^path=$node .* interface=0 bus=1$")" -eq 2 ]
}

# usb_unplugged WAIT: the gadget leaves its controller right before report 2;
# with WAIT the client goes on once the node is gone, else at once.
usb_unplugged() {
  local wait_gone=""
  [ "$1" = node-gone ] && wait_gone=--wait-gone
  start_gadget usb-unplug dummy_udc.0 || return 1
  expect_outcome "write-failed errno=*" std --before 2 --unplug-gadget usb-unplug $wait_gone || return 1
  stop_peer
  show_record usb-unplug
  # Only the report before the unplug arrived, and it arrived whole.
  [ "$(count_lines . usb-unplug)" -eq 1 ] && [ "$(count_lines verdict=ok usb-unplug)" -eq 1 ]
}

usb_stalled() {
  start_gadget usb-stall dummy_udc.0 --stall || return 1
  expect_outcome "write-failed errno=EPIPE" std || return 1
  stop_peer
  show_record usb-stall
  [ "$(count_lines . usb-stall)" -eq 0 ]
}

# hidraw_of PRODUCT: the hidraw node whose USB device has that product id.
hidraw_of() {
  local node dir
  for node in /sys/class/hidraw/hidraw*; do
    dir=$(readlink -f $node/device)
    while [ "$dir" != /sys ] && [ -n "$dir" ]; do
      if [ -f $dir/idProduct ]; then
        [ "$(cat $dir/idProduct)" = "$1" ] && echo ${node##*/}
        break
      fi
      dir=${dir%/*}
    done
  done
}

# udev_tags PRODUCT: what Debian's udevadm makes of the node with the rules in
# /etc/udev/rules.d (no udevd needed); prints the tags this run gave the node.
udev_tags() {
  local node
  node=$(hidraw_of $1)
  [ -n "$node" ] || { say "  no hidraw node for product $1"; return 1; }
  # udevadm test keeps a database in /run/udev whose tags stick to the node:
  # each run starts without it.
  rm -rf /run/udev
  udevadm test --action=add /sys/class/hidraw/$node > /tmp/udev-$1.log 2>&1 ||
    { say "  udevadm test failed for $node"; sed 's/^/vm:   udevadm: /' /tmp/udev-$1.log; return 1; }
  grep -E '70-quillo.rules|^CURRENT_TAGS=|^DEVPATH=' /tmp/udev-$1.log | sed "s/^/vm:   udevadm $1: /" >&2
  sed -n 's/^CURRENT_TAGS=//p' /tmp/udev-$1.log
}

udev_rule() {
  start_gadget usb-rule dummy_udc.0 || return 1
  start_gadget usb-other dummy_udc.1 --product $other_product || return 1
  local keyboard other
  keyboard=$(udev_tags 7908) || return 1
  other=$(udev_tags $other_product) || return 1
  say "  tags: 7908 '$keyboard', $other_product '$other'"
  case "$keyboard" in *:uaccess:*) ;; *) return 1 ;; esac
  case "$other" in *uaccess*) return 1 ;; esac
  # And the tag is the rule's doing: without it the keyboard's node has none.
  local untagged
  mv /etc/udev/rules.d/70-quillo.rules /tmp/
  untagged=$(udev_tags 7908)
  mv /tmp/70-quillo.rules /etc/udev/rules.d/
  say "  tags without the rule: 7908 '$untagged'"
  case "$untagged" in *uaccess*) return 1 ;; esac
}
other_product=7909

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

say "set uhid: the keyboard through uhid"
load_modules uhid
scenario "standard table arrives" table_arrives std
scenario "Fn table arrives" table_arrives fn
scenario "refused report fails the upload" refused_report
scenario "vanished keyboard fails the upload" vanished_device
scenario "missing keyboard is not found" missing_device
scenario "two keyboards: without --device nothing is written, with it each alone keeps its record" two_devices
scenario "a media interface made first: the vendor interface is written" media_interface 0 1
scenario "a media interface made last: the vendor interface is written" media_interface 1 0
scenario "site map: one plug, one unit for the interface that takes the reports, both layers written" site_map
scenario "no permission is told apart" no_permission
scenario "hot-plug: the watch sees the keyboard come, go and come back" hot_plug
scenario "key codes: each usage the keyboard can send maps back from its input code" key_codes
scenario "media keys: each consumer and system control usage arrives as the table's code and name" media_keys

say "set usb: the keyboard as a USB gadget, through usbhid"
load_modules usb
mkdir -p /sys/kernel/config /run
mount -t configfs none /sys/kernel/config || { say "cannot mount configfs"; failed=$((failed + 1)); finish; }
scenario "USB: standard table arrives as SET_REPORT data" usb_table_arrives std
scenario "USB: Fn table arrives as SET_REPORT data" usb_table_arrives fn
scenario "USB: quillo list shows the USB keyboard" usb_listed
scenario "USB: site map: the keyboard wants the unit, which writes both layers" usb_site_map
scenario "USB: two keyboards: without --device nothing is written, with it each alone keeps its record" usb_two_devices
scenario "USB: unplugged before report 2, node gone, fails the upload" usb_unplugged node-gone
scenario "USB: unplugged before report 2, at once, fails the upload" usb_unplugged at-once
scenario "USB: stalled SET_REPORT fails the upload" usb_stalled
scenario "USB: the udev rule tags the keyboard's node uaccess, not another product's" udev_rule
finish
