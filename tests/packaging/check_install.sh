#!/bin/sh
# Installs the build into a temporary DESTDIR and prefix, and checks that every
# file is where the desktop, udev and man look for it, and that each is valid.
#
#   check_install.sh BUILD_DIR APPSTREAM_ID LIBDIR
set -eu

build=$1
appstream_id=$2
libdir=$3

fail() { echo "FAIL: $*" >&2; exit 1; }
need() {
    command -v "$1" >/dev/null 2>&1 || fail "$1 is not installed; it comes with the Debian package $2 (make deps installs it)"
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need groff groff-base
need gzip gzip

work=$(mktemp -d "${TMPDIR:-/tmp}/quillo-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

# An unusual prefix under a DESTDIR: both must be honoured, and nothing may be
# written outside DESTDIR.
prefix=/opt/quillo-test
DESTDIR="$work/dest" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
root="$work/dest$prefix"
[ -d "$root" ] || fail "nothing was installed under DESTDIR$prefix"
stray=$(cd "$work/dest" && find . -type f ! -path ".$prefix/*")
[ -z "$stray" ] || fail "files installed outside the prefix: $stray"

# Exactly these files, no more and no fewer.
metainfo="share/metainfo/$appstream_id.metainfo.xml"
expected="bin/quillo
$libdir/quillo/quillo_sheet.so
$libdir/quillo/quillo_window.so
lib/udev/rules.d/70-quillo.rules
lib/udev/rules.d/71-quillo-site-map.rules
lib/systemd/system/quillo-apply@.service
share/applications/quillo.desktop
share/doc/quillo/changelog.gz
share/doc/quillo/copyright
$metainfo
share/man/man1/quillo.1.gz"
for size in 16 24 32 48 64 128 256; do
    expected="$expected
share/icons/hicolor/${size}x${size}/apps/quillo.png"
done
printf '%s\n' "$expected" | sort >"$work/expected"
(cd "$root" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
if ! cmp -s "$work/expected" "$work/installed"; then
    diff "$work/expected" "$work/installed" >&2 || true
    fail "installed files differ from the expected list (- missing, + unexpected)"
fi
[ -x "$root/bin/quillo" ] || fail "bin/quillo is not executable"

# Desktop entry: valid, and it starts the installed program with the installed icon.
desktop="$root/share/applications/quillo.desktop"
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || true
if [ -s "$work/desktop.log" ]; then
    cat "$work/desktop.log" >&2
    fail "desktop-file-validate reports problems in quillo.desktop"
fi
grep -qx 'Exec=quillo' "$desktop" || fail "quillo.desktop does not run quillo"
grep -qx 'Icon=quillo' "$desktop" || fail "quillo.desktop does not name the icon quillo"
grep -qx 'Categories=.*HardwareSettings;.*' "$desktop" || fail "quillo.desktop is not in HardwareSettings"

# Icons: real PNG files of the size their folder names (width and height are
# the big-endian words at bytes 16 and 20 of the IHDR chunk).
for size in 16 24 32 48 64 128 256; do
    png="$root/share/icons/hicolor/${size}x${size}/apps/quillo.png"
    magic=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
    [ "$magic" = 89504e470d0a1a0a ] || fail "$png is not a PNG file"
    width=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    height=$(od -An -tu1 -j20 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    [ "$width" = "$size" ] && [ "$height" = "$size" ] \
        || fail "$png is ${width}x$height, expected ${size}x$size"
done

# AppStream: valid without the network, its file named after its id, and it
# points at the desktop entry above.
appstreamcli validate --no-net "$root/$metainfo" >"$work/appstream.log" 2>&1 \
    || { cat "$work/appstream.log" >&2; fail "appstreamcli validate rejects $metainfo"; }
grep -q "<id>$appstream_id</id>" "$root/$metainfo" || fail "$metainfo does not carry the id $appstream_id"
grep -q '<launchable type="desktop-id">quillo.desktop</launchable>' "$root/$metainfo" \
    || fail "$metainfo does not launch quillo.desktop"

# udev rule. `udevadm verify` (systemd 253 and later) checks the syntax; older
# udevadm (Debian 12 has 252) has no such command, so the shape is checked here.
rule="$root/lib/udev/rules.d/70-quillo.rules"
if command -v udevadm >/dev/null 2>&1 && udevadm verify --help >/dev/null 2>&1; then
    udevadm verify "$rule" >&2 || fail "udevadm verify rejects 70-quillo.rules"
else
    echo "udevadm verify is not available; checking the rule's shape by pattern"
fi
key='[A-Z_]+(\{[A-Za-z0-9_]+\})?'
pair="$key(==|!=|=|\+=|-=|:=)\"[^\"]*\""
rules=$(grep -Ev '^[[:space:]]*(#|$)' "$rule")
[ -n "$rules" ] || fail "70-quillo.rules holds no rule"
printf '%s\n' "$rules" | while IFS= read -r line; do
    printf '%s\n' "$line" | grep -Eqx "[[:space:]]*$pair([[:space:]]*,[[:space:]]*$pair)*[[:space:]]*" \
        || fail "not a well-formed udev rule line: $line"
    # Scoped to this keyboard's hidraw node: never a rule that opens every HID device.
    for match in 'KERNEL=="hidraw\*"|SUBSYSTEM=="hidraw"' 'ATTRS\{idVendor\}=="0c45"' 'ATTRS\{idProduct\}=="7908"' \
                 'TAG\+="uaccess"|MODE="0?6[0-6]0"'; do
        printf '%s\n' "$line" | grep -Eq "(^|[ ,])($match)" || fail "rule line lacks $match: $line"
    done
done

# The site map's rule: well-formed, on hidraw nodes of this keyboard only,
# never running the write itself (RUN), handing it to systemd.
site_rule="$root/lib/udev/rules.d/71-quillo-site-map.rules"
if command -v udevadm >/dev/null 2>&1 && udevadm verify --help >/dev/null 2>&1; then
    udevadm verify "$site_rule" >&2 || fail "udevadm verify rejects 71-quillo-site-map.rules"
fi
site_rules=$(grep -Ev '^[[:space:]]*(#|$)' "$site_rule")
printf '%s
' "$site_rules" | while IFS= read -r line; do
    printf '%s
' "$line" | grep -Eqx "[[:space:]]*$pair([[:space:]]*,[[:space:]]*$pair)*[[:space:]]*" \
        || fail "not a well-formed udev rule line: $line"
    if printf '%s\n' "$line" | grep -q 'RUN'; then fail "the site map's rule runs a program from udev: $line"; fi
done
wanting=$(printf '%s\n' "$site_rules" | grep 'SYSTEMD_WANTS') || fail "the site map's rule wants no unit"
for match in 'KERNELS=="\*:0C45:7908\.\*"' 'PROGRAM="/usr/bin/quillo probe --device \$devnode"' 'TAG\+="systemd"' \
             'ENV\{SYSTEMD_WANTS\}\+="quillo-apply@\$kernel\.service"'; do
    printf '%s\n' "$wanting" | grep -Eq "(^|[ ,])($match)" || fail "the site map's rule lacks $match"
done
grep -q '^TEST!="/etc/quillo/keymap.json", GOTO="quillo_site_map_end"$' "$site_rule" \
    || fail "the site map's rule does not leave off without /etc/quillo/keymap.json"

# Its unit, as systemd reads an instance of it, with the program at the
# installed path: systemd-analyze verify prints nothing for a sound unit.
unit="$root/lib/systemd/system/quillo-apply@.service"
if command -v systemd-analyze >/dev/null 2>&1; then
    mkdir "$work/units"
    sed "s|/usr/bin/quillo|$root/bin/quillo|g" "$unit" >"$work/units/quillo-apply@hidraw7.service"
    systemd-analyze verify --man=no "$work/units/quillo-apply@hidraw7.service" >"$work/verify.log" 2>&1 \
        || { cat "$work/verify.log" >&2; fail "systemd-analyze verify rejects quillo-apply@.service"; }
    if [ -s "$work/verify.log" ]; then
        cat "$work/verify.log" >&2
        fail "systemd-analyze verify warns about quillo-apply@.service"
    fi
else
    fail "systemd-analyze is not installed (make deps installs what the tests need)"
fi
for setting in Type=oneshot BindsTo=dev-%i.device After=dev-%i.device \
               ConditionPathExists=/etc/quillo/keymap.json StateDirectory=quillo ProtectSystem=strict \
               ProtectHome=yes PrivateNetwork=yes NoNewPrivileges=yes DevicePolicy=closed \
               'DeviceAllow=/dev/%I rw' 'RestartPreventExitStatus=1 2 3 4 5 8'; do
    grep -qxF -- "$setting" "$unit" || fail "quillo-apply@.service lacks $setting"
done
if grep -q 'StopWhenUnneeded' "$unit"; then fail "quillo-apply@.service must not stop when unneeded"; fi

# Man page: compressed, renders without a single groff warning, and documents
# every command and option of the command line.
man="$root/share/man/man1/quillo.1.gz"
gzip -t "$man" || fail "quillo.1.gz is not a valid gzip file"
gzip -dc "$man" | groff -man -ww -z -Tutf8 >"$work/groff.log" 2>&1 || true
if [ -s "$work/groff.log" ]; then
    cat "$work/groff.log" >&2
    fail "groff warns about quillo.1"
fi
if command -v man >/dev/null 2>&1; then
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man" 2>"$work/man.log" >"$work/man.txt" \
        || { cat "$work/man.log" >&2; fail "man -l cannot render quillo.1"; }
else
    gzip -dc "$man" | groff -man -Tutf8 -P-c >"$work/man.txt"
fi
for text in NAME SYNOPSIS DESCRIPTION OPTIONS FILES 'EXIT STATUS' \
            'quillo list' 'quillo reports' 'quillo apply' 'quillo restore' \
            --layer --map --vid --pid --simulate --help --version 'quillo 1.0' \
            70-quillo.rules 'udevadm control --reload-rules' quillo-keymap; do
    grep -qF -- "$text" "$work/man.txt" || fail "the man page does not mention $text"
done

echo "installed files are complete and valid under DESTDIR$prefix"
