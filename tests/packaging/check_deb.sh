#!/bin/sh
# Builds the Debian package from the build folder and installs it with
# `apt-get install ./quillo_*.deb` on a clean Debian 12 (a minbase chroot made
# with debootstrap), then runs the installed program and the maintainer
# scripts there. Needs root and Debian's archive; when either is missing it
# fails and says why, it never passes without having installed the package.
#
#   check_deb.sh BUILD_DIR CACHE_DIR VERSION
#
# The first run makes the base system with debootstrap and keeps it as a
# tarball in CACHE_DIR, with the packages apt fetches for the install, so
# later runs only unpack it. QUILLO_DEBIAN_MIRROR picks another mirror.
set -eu

build=$(cd "$1" && pwd)
cache=$2
expected_version="quillo $3"
mirror=${QUILLO_DEBIAN_MIRROR:-http://deb.debian.org/debian}
suite=bookworm

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $* ($(date +%T))"; }

[ "$(id -u)" -eq 0 ] || fail "the package test needs root (debootstrap, chroot, mounts); run it as root, or skip it with ctest -LE package"
for tool in cpack dpkg-deb dpkg-shlibdeps debootstrap unshare chroot tar lintian; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (make deps installs what the tests need)"
done

mkdir -p "$cache/apt-archives/partial"
cache=$(cd "$cache" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quillo-deb.XXXXXX")
# Mounts live in a private mount namespace (unshare below) and vanish with it,
# so removing the folder never reaches into /dev or /proc.
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

step "building the package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
set -- "$work"/out/quillo_*_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single quillo_<version>_<arch>.deb (found: $*)"
deb=$1
debname=$(basename "$deb")
echo "$debname"

step "lintian $debname"
# Debian's own checks: not a single error or warning (notes are left alone).
lint=0
lintian --tag-display-limit 0 --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || lint=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
[ "$lint" -eq 0 ] || fail "lintian finds errors or warnings in $debname (above)"

step "inspecting $debname"
dpkg-deb -I "$deb" >"$work/info"
cat "$work/info"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quillo ] || fail "the package is not named quillo"
[ "$debname" = "quillo_$(field Version)_$(field Architecture).deb" ] \
    || fail "$debname is not named quillo_<version>_<arch>.deb after its control fields"
depends=$(field Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libhidapi-hidraw0 libfontconfig1 libstdc++6 libc6; do
    printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | grep -qxF "$lib" \
        || fail "Depends does not name $lib: $depends"
done
recommends=$(field Recommends)
for package in udev qt6-wayland; do
    printf '%s\n' "$recommends" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//' | grep -qxF "$package" \
        || fail "Recommends does not name $package: $recommends"
done
for script in postinst postrm; do
    grep -Eq "^ +[0-9]+ bytes, +[0-9]+ lines +\* +$script " "$work/info" \
        || fail "the package has no executable $script"
done
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/quillo /usr/lib/udev/rules.d/70-quillo.rules /usr/share/applications/quillo.desktop \
            /usr/share/man/man1/quillo.1.gz /usr/share/icons/hicolor/256x256/apps/quillo.png; do
    grep -qx "$path" "$work/contents" || fail "the package does not hold $path"
done
grep -q '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/contents" || fail "the package holds no AppStream metainfo"
if grep -q '^/usr/local/' "$work/contents"; then fail "the package installs into /usr/local"; fi

# A clean bookworm minbase, made once and kept as a tarball.
base="$cache/$suite-minbase.tar.gz"
if [ ! -f "$base" ]; then
    step "making a $suite minbase system with debootstrap from $mirror (first run only)"
    # In a mount namespace of its own too: the /proc and /dev it mounts into
    # the new system go away with it even when it is interrupted.
    if ! unshare --mount --propagation private \
            debootstrap --variant=minbase "$suite" "$work/bootstrap" "$mirror" >"$work/debootstrap.log" 2>&1; then
        tail -n 30 "$work/debootstrap.log" >&2
        tail -n 30 "$work/bootstrap/debootstrap/debootstrap.log" >&2 2>/dev/null || true
        fail "debootstrap could not make a $suite system from $mirror (is Debian's archive reachable?)"
    fi
    rm -rf "$work/bootstrap/var/cache/apt/archives/"*.deb
    tar -C "$work/bootstrap" -czf "$base.tmp" . || fail "could not write $base"
    mv "$base.tmp" "$base"
    rm -rf "$work/bootstrap"
fi

step "unpacking the clean system"
root="$work/root"
mkdir "$root"
tar -C "$root" -xzf "$base" || fail "could not unpack $base (delete it to make it again)"
cp "$deb" "$root/tmp/"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb http://deb.debian.org/debian-security $suite-security main
EOF
# No services start inside the chroot.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

# What runs inside: install, run, and the maintainer scripts with and without udev.
cat >"$root/tmp/inside.sh" <<'EOF'
#!/bin/sh
set -eu
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $* ($(date +%T))"; }
export DEBIAN_FRONTEND=noninteractive
deb=$(ls /tmp/quillo_*.deb)

step "apt-get update"
apt-get update -q >/tmp/update.log 2>&1 || { cat /tmp/update.log >&2; fail "apt-get update failed (is Debian's archive reachable?)"; }
step "apt-get install $deb (Depends only, no Recommends)"
apt-get install -y -q --no-install-recommends "$deb" >/tmp/install.log 2>&1 \
    || { cat /tmp/install.log >&2; fail "apt-get install of the package failed"; }
grep -E '^(Setting up|Unpacking) quillo ' /tmp/install.log || true
[ "$(dpkg-query -W -f='${Status}' quillo)" = "install ok installed" ] || fail "quillo is not installed"
[ -x /usr/bin/quillo ] || fail "/usr/bin/quillo is missing"
[ -f /usr/lib/udev/rules.d/70-quillo.rules ] || fail "the udev rule is missing"

step "running quillo"
# The command line needs no display: the version, and the factory reports.
version=$(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM quillo --version 2>/tmp/version.err) \
    || { cat /tmp/version.err >&2; fail "quillo --version failed"; }
echo "quillo --version: $version"
[ "$version" = "$EXPECTED_VERSION" ] || fail "quillo --version printed '$version', not '$EXPECTED_VERSION'"
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM quillo reports >/tmp/reports.out 2>/tmp/reports.err \
    || { cat /tmp/reports.err >&2; fail "quillo reports failed"; }
[ "$(grep -cE '^[0-9a-f]{130}$' /tmp/reports.out)" -eq 3 ] && [ "$(wc -l </tmp/reports.out)" -eq 3 ] \
    || { cat /tmp/reports.out >&2; fail "quillo reports did not print three reports of 130 hex digits"; }
echo "quillo reports: three reports"
plugins=$(find /usr/lib -type d -path '*/qt6/plugins/platforms' | head -n 1)
[ -n "$plugins" ] || fail "Qt's platform plugins are not installed"
for plugin in libqxcb.so libqoffscreen.so; do
    [ -f "$plugins/$plugin" ] || fail "Qt's platform plugin $plugin is not installed"
    if ldd "$plugins/$plugin" | grep 'not found'; then fail "libraries of $plugin are missing"; fi
done
# The window itself starts on the offscreen platform and keeps running until stopped.
set +e
QT_QPA_PLATFORM=offscreen timeout 5 quillo >/tmp/window.log 2>&1
code=$?
set -e
[ "$code" -eq 124 ] || { cat /tmp/window.log >&2; fail "the window did not keep running (exit $code)"; }
echo "the window ran for 5 s on the offscreen platform"

step "maintainer scripts with udev present"
# A stand-in udevadm records its calls; first as on a host whose udev is not
# running (control fails), then as on one where it is. It sits where udev puts
# the real one: dpkg runs maintainer scripts with PATH=/usr/sbin:/usr/bin:/sbin:/bin.
[ ! -e /usr/bin/udevadm ] || fail "the clean system already has a udevadm"
mkdir -p /run/udev
cat >/usr/bin/udevadm <<'STUB'
#!/bin/sh
echo "udevadm $*" >>/tmp/udevadm.calls
[ "$1" != control ] || [ ! -e /tmp/udev-down ]
STUB
chmod 755 /usr/bin/udevadm
touch /tmp/udev-down
/var/lib/dpkg/info/quillo.postinst configure || fail "postinst fails when udev is not running"
[ "$(cat /tmp/udevadm.calls)" = "udevadm control --reload-rules" ] \
    || fail "postinst without a running udev called: $(cat /tmp/udevadm.calls)"
rm /tmp/udev-down /tmp/udevadm.calls
/var/lib/dpkg/info/quillo.postinst configure || fail "postinst failed"
printf 'udevadm control --reload-rules\nudevadm trigger --subsystem-match=hidraw --action=change\n' >/tmp/expected.calls
cmp -s /tmp/expected.calls /tmp/udevadm.calls || fail "postinst called: $(cat /tmp/udevadm.calls)"
rm /tmp/udevadm.calls

step "apt-get remove quillo"
apt-get remove -y -q quillo >/tmp/remove.log 2>&1 || { cat /tmp/remove.log >&2; fail "apt-get remove quillo failed"; }
[ ! -e /usr/lib/udev/rules.d/70-quillo.rules ] || fail "the udev rule stayed after removal"
[ ! -e /usr/bin/quillo ] || fail "/usr/bin/quillo stayed after removal"
cmp -s /tmp/expected.calls /tmp/udevadm.calls || fail "postrm did not reload udev: $(cat /tmp/udevadm.calls 2>/dev/null)"
echo "package installed, ran and removed cleanly"
EOF
chmod 755 "$root/tmp/inside.sh"

step "installing into the clean system"
# Private mounts: /proc and /dev for apt and the program, and the package
# cache, so that reruns do not download the dependencies again.
unshare --mount --propagation private sh -c '
    set -e
    root=$1; archives=$2; expected_version=$3
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --bind "$archives" "$root/var/cache/apt/archives"
    exec chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 EXPECTED_VERSION="$expected_version" /tmp/inside.sh
' sh "$root" "$cache/apt-archives" "$expected_version" || fail "the package did not install and run on a clean $suite (see above)"
step "done"
